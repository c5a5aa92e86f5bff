#pragma once

#include <array>
#include <compare>
#include <atomic>
#include <cstddef>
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
    // By slot, then serial: an order that does not depend on addresses.
    auto operator<=>(const FObjectHandle&) const = default;
    std::string ToString() const;
};

// The process-wide table of live objects, which weak object pointers check
// liveness against. Slots live in fixed chunks that are never moved, so
// resolving a handle takes no lock; taking and freeing a slot takes one short
// lock of its own that never calls out.
class FUObjectArray
{
public:
    struct FSlot
    {
        std::atomic<UObjectBase*> Object{nullptr};
        // Starts at 1, so the zero serial of an unset handle never matches.
        std::atomic<int32_t> Serial{1};
    };
    static constexpr size_t ChunkBits = 16;
    static constexpr size_t ChunkSize = size_t{1} << ChunkBits;
    static constexpr size_t MaxChunks = 4096; // 268 million objects

    // Gives Object a slot. Every object owned by an arena has one.
    static FObjectHandle Register(UObjectBase* Object);

    // Frees the slot; every handle to it goes stale. A stale or unset handle
    // is ignored.
    static void Unregister(FObjectHandle Handle);

    // The object of a handle, or null when the handle is unset or stale.
    // Inline: replication resolves a dozen weak pointers per channel update.
    static UObjectBase* Resolve(FObjectHandle Handle)
    {
        if (!Handle.IsSet()) return nullptr;
        const auto Index = static_cast<size_t>(Handle.Index);
        if ((Index >> ChunkBits) >= MaxChunks) return nullptr;
        const FSlot* Chunk = Chunks[Index >> ChunkBits].load(std::memory_order_acquire);
        if (Chunk == nullptr) return nullptr;
        const FSlot& Slot = Chunk[Index & (ChunkSize - 1)];
        // The object before the serial: see Unregister.
        UObjectBase* Object = Slot.Object.load(std::memory_order_acquire);
        if (Slot.Serial.load(std::memory_order_acquire) != Handle.Serial) return nullptr;
        return Object;
    }

    // The number of registered objects.
    static int32_t NumLive();

private:
    friend class FObjectTable;
    // Constant-initialised, so it is there before any object is made.
    static std::array<std::atomic<FSlot*>, MaxChunks> Chunks;
};

} // namespace vorel
