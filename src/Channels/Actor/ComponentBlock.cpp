#include "Channels/Actor/ComponentBlock.h"

#include "Replication/CustomDeltaFields.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{

std::vector<const FComponentBlockRow*>& ComponentBlockRows()
{
    static std::vector<const FComponentBlockRow*> Rows;
    return Rows;
}

std::atomic<bool> ComponentBlockRowsFrozen{false};

struct FComponentBlockSets
{
    std::mutex Mutex;
    std::deque<FComponentBlockSet> Sets;
};

FComponentBlockSets& ComponentBlockResolvedSets()
{
    // Never destroyed: a channel may be freed while the process exits.
    static FComponentBlockSets* const Sets = new FComponentBlockSets();
    return *Sets;
}

uint32_t ComponentBlockAlignUp(uint32_t Offset, uint32_t Align) { return (Offset + Align - 1) / Align * Align; }

bool ComponentBlockPassOrder(const FComponentBlockRow* A, const FComponentBlockRow* B)
{
    if (A->Order != B->Order) return A->Order < B->Order;
    return A->Name < B->Name;
}

} // namespace

FComponentBlockRegistrar::FComponentBlockRegistrar(const FComponentBlockRow& Row)
{
    if (ComponentBlockRowsFrozen.load())
        throw std::logic_error("ComponentBlocks: " + std::string(Row.Name) + " registered after the first channel");
    if (Row.Applies == nullptr || Row.Replicate == nullptr)
        throw std::logic_error("ComponentBlocks: " + std::string(Row.Name) + " has no class test or writer");
    ComponentBlockRows().push_back(&Row);
}

const FComponentBlockSet::FSlot* FComponentBlockSet::Find(const FComponentBlockRow& Row) const
{
    for (const FSlot& Slot : Slots)
        if (Slot.Row == &Row) return &Slot;
    return nullptr;
}

std::vector<const FComponentBlockRow*> ComponentBlocks::Registered()
{
    std::vector<const FComponentBlockRow*> Rows = ComponentBlockRows();
    std::sort(Rows.begin(), Rows.end(), ComponentBlockPassOrder);
    return Rows;
}

const FComponentBlockSet& ComponentBlocks::Of(const FReplicatedClass& Class, const AActor& Sample)
{
    if (const FComponentBlockSet* Known = Class.ComponentBlocks.load(std::memory_order_acquire)) return *Known;
    FComponentBlockSets& Resolved = ComponentBlockResolvedSets();
    std::lock_guard Lock(Resolved.Mutex);
    if (const FComponentBlockSet* Known = Class.ComponentBlocks.load(std::memory_order_acquire)) return *Known;
    ComponentBlockRowsFrozen.store(true);

    FComponentBlockSet& Set = Resolved.Sets.emplace_back();
    std::vector<const FComponentBlockRow*> Rows;
    for (const FComponentBlockRow* Row : ComponentBlockRows())
        if (Row->Applies(Sample)) Rows.push_back(Row);
    std::sort(Rows.begin(), Rows.end(), ComponentBlockPassOrder);
    uint32_t Offset = 0;
    for (const FComponentBlockRow* Row : Rows)
    {
        const uint32_t Align = std::max<uint32_t>(Row->StateAlign, 1);
        Offset = ComponentBlockAlignUp(Offset, Align);
        if (Row->ReplicateAbilitySystem != nullptr && Set.AbilitySystemSlot < 0)
            Set.AbilitySystemSlot = int32_t(Set.Slots.size());
        Set.bWritesIntoOpeningBunch |= Row->WriteIntoOpeningBunch != nullptr;
        Set.bWatchesBaseStates |= Row->BaseStatesCommitted != nullptr;
        Set.Slots.push_back({Row, Offset});
        Set.StateAlign = std::max(Set.StateAlign, Align);
        Offset += Row->StateSize;
    }
    if (const FCustomDeltaFields* Fields = Class.CustomDelta; Fields != nullptr && Fields->StateSize > 0)
    {
        const uint32_t Align = std::max<uint32_t>(Fields->StateAlign, 1);
        Offset = ComponentBlockAlignUp(Offset, Align);
        Set.CustomDeltaOffset = Offset;
        Set.StateAlign = std::max(Set.StateAlign, Align);
        Offset += Fields->StateSize;
    }
    Set.StateSize = ComponentBlockAlignUp(Offset, Set.StateAlign);
    Class.ComponentBlocks.store(&Set, std::memory_order_release);
    return Set;
}

} // namespace vorel
