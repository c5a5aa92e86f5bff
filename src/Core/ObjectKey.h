#pragma once

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"

namespace vorel
{

// An object's identity kept across ticks: its slot in the object table with
// the slot's serial, so that an object made later at a freed one's address
// (or in its slot) is never taken for it. An object no arena owns has no
// slot; its address alone names it.
class FObjectKey
{
public:
    FObjectKey() = default;
    explicit FObjectKey(const UObject* Object) : Weak(Object), Address(Object) {}

    bool IsSet() const { return Address != nullptr; }
    // The object named, while it lives (null for one no arena owns).
    UObject* Get() const { return Weak.Get(); }
    // Named an object of the object table that has since gone.
    bool IsStale() const { return Weak.IsStale(); }

    bool operator==(const FObjectKey&) const = default;

private:
    TWeakObjectPtr<UObject> Weak;
    const UObject* Address = nullptr;
};

} // namespace vorel
