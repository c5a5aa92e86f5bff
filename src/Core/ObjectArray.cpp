#include "Core/ObjectArray.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vorel
{

namespace
{

using FSlot = FUObjectArray::FSlot;
} // namespace

// The table's lock, free list and chunk storage; the chunk pointers are
// FUObjectArray's own, so that resolving needs no call.
class FObjectTable
{
public:
    static constexpr size_t ChunkBits = FUObjectArray::ChunkBits;
    static constexpr size_t ChunkSize = FUObjectArray::ChunkSize;
    static constexpr size_t MaxChunks = FUObjectArray::MaxChunks;

    FObjectHandle Register(UObjectBase* Object)
    {
        std::lock_guard Guard(Lock);
        int32_t Index;
        if (!FreeSlots.empty())
        {
            Index = FreeSlots.back();
            FreeSlots.pop_back();
        }
        else
        {
            const size_t Next = static_cast<size_t>(Allocated);
            if ((Next >> ChunkBits) >= MaxChunks) throw std::length_error("FUObjectArray: the object table is full");
            if (Chunks[Next >> ChunkBits].load(std::memory_order_relaxed) == nullptr)
            {
                ChunkStore.push_back(std::make_unique<FSlot[]>(ChunkSize));
                Chunks[Next >> ChunkBits].store(ChunkStore.back().get(), std::memory_order_release);
            }
            Index = Allocated++;
        }
        FSlot& Slot = SlotAt(Index);
        Slot.Object.store(Object, std::memory_order_release);
        ++Live;
        return FObjectHandle{Index, Slot.Serial.load(std::memory_order_relaxed)};
    }

    void Unregister(FObjectHandle Handle)
    {
        if (!Handle.IsSet()) return;
        std::lock_guard Guard(Lock);
        if (Handle.Index >= Allocated) return;
        FSlot& Slot = SlotAt(Handle.Index);
        if (Slot.Serial.load(std::memory_order_relaxed) != Handle.Serial) return;
        // The serial changes before the slot can be reused, and readers load the
        // object before the serial: a reader that sees the old serial saw the
        // old object, one that sees a new object also sees a new serial.
        Slot.Object.store(nullptr, std::memory_order_release);
        int32_t Next = Handle.Serial + 1;
        if (Next <= 0) Next = 1;
        Slot.Serial.store(Next, std::memory_order_release);
        FreeSlots.push_back(Handle.Index);
        --Live;
    }

    int32_t NumLive()
    {
        std::lock_guard Guard(Lock);
        return Live;
    }

private:
    FSlot& SlotAt(int32_t Index)
    {
        const auto At = static_cast<size_t>(Index);
        return Chunks[At >> ChunkBits].load(std::memory_order_relaxed)[At & (ChunkSize - 1)];
    }

    std::mutex Lock;
    std::array<std::atomic<FSlot*>, MaxChunks>& Chunks = FUObjectArray::Chunks;
    std::vector<std::unique_ptr<FSlot[]>> ChunkStore;
    std::vector<int32_t> FreeSlots;
    int32_t Allocated = 0;
    int32_t Live = 0;
};

namespace
{
FObjectTable& ObjectTable()
{
    // Never destroyed: process-wide registries free their objects while the
    // process exits, and those objects leave the table as they go.
    static FObjectTable* const Instance = new FObjectTable();
    return *Instance;
}

} // namespace

std::string FObjectHandle::ToString() const
{
    return fmt::format("FObjectHandle {{ Index = {}, Serial = {} }}", Index, Serial);
}

FObjectHandle FUObjectArray::Register(UObjectBase* Object)
{
    return ObjectTable().Register(Object);
}

void FUObjectArray::Unregister(FObjectHandle Handle)
{
    ObjectTable().Unregister(Handle);
}

constinit std::array<std::atomic<FSlot*>, FUObjectArray::MaxChunks> FUObjectArray::Chunks{};

int32_t FUObjectArray::NumLive()
{
    return ObjectTable().NumLive();
}

} // namespace vorel
