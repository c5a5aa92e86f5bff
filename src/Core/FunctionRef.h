#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace vorel
{

template <typename TSignature>
class TFunctionRef;

// A borrowed callable: a pointer pair, not a std::function, so that passing
// one allocates nothing. The callable must outlive the call it is passed to
// (a lambda written at the call site does).
template <typename TResult, typename... TArgs>
class TFunctionRef<TResult(TArgs...)>
{
public:
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> && std::is_invocable_r_v<TResult, F&, TArgs...>)
    TFunctionRef(F&& Callable)
        : Context(const_cast<void*>(static_cast<const void*>(std::addressof(Callable))))
        , Invoke([](void* InContext, TArgs... Args) -> TResult {
            return (*static_cast<std::remove_reference_t<F>*>(InContext))(std::forward<TArgs>(Args)...);
        })
    {
    }

    TResult operator()(TArgs... Args) const { return Invoke(Context, std::forward<TArgs>(Args)...); }

private:
    void* Context;
    TResult (*Invoke)(void*, TArgs...);
};

} // namespace vorel
