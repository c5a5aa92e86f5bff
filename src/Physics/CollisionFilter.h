#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace vorel
{

// A filter a query calls for each candidate it reaches: true leaves the
// candidate out. Nullable and non-owning (the callable must outlive the
// query, as a lambda written in the call does), so passing one costs no
// allocation and calling it one indirect call.
template <typename TArg>
class TCollisionFilter
{
public:
    TCollisionFilter() = default;
    TCollisionFilter(std::nullptr_t) {}
    TCollisionFilter(bool (*Function)(TArg)) : Plain(Function) {}
    template <typename TCallable>
        requires(!std::is_same_v<std::remove_cvref_t<TCallable>, TCollisionFilter> &&
                 !std::is_pointer_v<std::remove_cvref_t<TCallable>> && std::is_invocable_r_v<bool, const TCallable&, TArg>)
    TCollisionFilter(const TCallable& Callable)
        : Context(&Callable), Call([](const void* Self, TArg Arg) -> bool { return (*static_cast<const TCallable*>(Self))(Arg); })
    {
    }

    explicit operator bool() const { return Plain != nullptr || Call != nullptr; }
    bool operator()(TArg Arg) const { return Plain != nullptr ? Plain(Arg) : Call(Context, Arg); }

private:
    bool (*Plain)(TArg) = nullptr;
    const void* Context = nullptr;
    bool (*Call)(const void*, TArg) = nullptr;
};

} // namespace vorel
