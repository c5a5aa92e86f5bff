#pragma once

#include "Core/ObjectArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace vorel
{

class UObjectBase;

// A reference to an object that is kept across ticks. It holds the object's
// slot in the object table and the slot's serial, so once the object is
// destroyed (or freed with its world) it resolves to null instead of
// dangling. An object that no arena owns has no slot, and a pointer to it is
// null from the start.
template <typename T>
class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) { Set(Object); }

    template <typename U>
        requires std::is_convertible_v<U*, T*>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other)
        : Handle(Other.Handle)
    {
    }

    TWeakObjectPtr& operator=(const T* Object)
    {
        Set(Object);
        return *this;
    }
    TWeakObjectPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // The object, or null when it is gone or was never set.
    T* Get() const
    {
        // The slot was taken by a T, and a slot's serial changes before it can
        // hold anything else.
        return static_cast<T*>(const_cast<UObjectBase*>(FUObjectArray::Resolve(Handle)));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // Was set to an object that has since gone.
    bool IsStale() const { return Handle.IsSet() && !IsValid(); }

    void Reset() { Handle = FObjectHandle{}; }

    // Two pointers are equal when they were set to the same object (both
    // stale ones compare by the object they had).
    template <typename U>
    bool operator==(const TWeakObjectPtr<U>& Other) const
    {
        return Handle == Other.Handle;
    }

    // Ordered maps keyed by weak pointers walk in slot order, which is the
    // same from run to run, where an order by address is not.
    template <typename U>
    auto operator<=>(const TWeakObjectPtr<U>& Other) const
    {
        return Handle <=> Other.Handle;
    }

    FObjectHandle ObjectHandle() const { return Handle; }

private:
    template <typename U>
    friend class TWeakObjectPtr;

    void Set(const T* Object)
    {
        static_assert(std::is_base_of_v<UObjectBase, T>, "TWeakObjectPtr points at objects");
        Handle = Object != nullptr ? Object->ObjectHandle() : FObjectHandle{};
    }

    FObjectHandle Handle;
};

} // namespace vorel

// Weak pointers key maps kept across ticks: by slot and serial, so that a new
// object in a reused slot (or reused memory) is never taken for an old one.
template <typename T>
struct std::hash<vorel::TWeakObjectPtr<T>>
{
    size_t operator()(const vorel::TWeakObjectPtr<T>& Pointer) const noexcept
    {
        const vorel::FObjectHandle Handle = Pointer.ObjectHandle();
        return (static_cast<size_t>(static_cast<uint32_t>(Handle.Index)) << 32) ^ static_cast<uint32_t>(Handle.Serial);
    }
};
