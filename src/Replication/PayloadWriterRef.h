#pragma once

#include <memory>
#include <type_traits>

namespace vorel
{

class FRepWriter;

// A borrowed callable that writes bits into a payload: the parameters of an
// RPC or the bits of a custom-delta field. It is a pointer pair, not a
// std::function, so that sending allocates nothing for it; the callable must
// outlive the call it is passed to (a lambda written at the call site does).
// Callables for parameters return void; those for fields return whether they
// wrote anything.
template <typename TResult>
class TPayloadWriterRef
{
public:
    TPayloadWriterRef() = default;

    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TPayloadWriterRef>)
    TPayloadWriterRef(F&& Callable)
        : Context(const_cast<void*>(static_cast<const void*>(std::addressof(Callable))))
        , Invoke([](void* InContext, FRepWriter& Writer) -> TResult {
            return (*static_cast<std::remove_reference_t<F>*>(InContext))(Writer);
        })
    {
    }

    bool IsSet() const { return Invoke != nullptr; }
    TResult operator()(FRepWriter& Writer) const
    {
        if constexpr (std::is_void_v<TResult>)
        {
            if (Invoke) Invoke(Context, Writer);
        }
        else
        {
            return Invoke ? Invoke(Context, Writer) : TResult{};
        }
    }

private:
    void* Context = nullptr;
    TResult (*Invoke)(void*, FRepWriter&) = nullptr;
};

using FRpcParameterWriter = TPayloadWriterRef<void>;
using FCustomDeltaFieldWriter = TPayloadWriterRef<bool>;

} // namespace vorel
