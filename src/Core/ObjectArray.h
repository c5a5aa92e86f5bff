#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

class UObjectBase;

// A live object's slot in the process-wide object table and the serial number
// the slot had when the object took it. Freeing the slot changes its serial,
// so a handle kept past the object's end resolves to nothing.
struct FObjectHandle
{
    int32_t Index = -1;
    int32_t Serial = 0;

    bool IsSet() const { return Index >= 0; }
    bool operator==(const FObjectHandle&) const = default;
    std::string ToString() const;
};

// The process-wide table of live objects, which weak object pointers check
// liveness against. Slots live in fixed chunks that are never moved, so
// resolving a handle takes no lock; taking and freeing a slot takes one short
// lock of its own that never calls out.
class FUObjectArray
{
public:
    // Gives Object a slot. Every object owned by an arena has one.
    static FObjectHandle Register(UObjectBase* Object);

    // Frees the slot; every handle to it goes stale. A stale or unset handle
    // is ignored.
    static void Unregister(FObjectHandle Handle);

    // The object of a handle, or null when the handle is unset or stale.
    static UObjectBase* Resolve(FObjectHandle Handle);

    // The number of registered objects.
    static int32_t NumLive();
};

} // namespace vorel
