#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vorel
{

// What every fast-array item carries: the id the array gave it (-1 until it
// has one) and a key bumped on every change. Item types derive from it and
// are read by plain field access.
struct IFastArrayItem
{
    int32_t ReplicationId = -1;
    int32_t ReplicationKey = 0;

    bool operator==(const IFastArrayItem&) const = default;
};

// A list replicated by deltas: per client only the deleted ids and the new
// or changed items are sent. Gameplay code on the tick thread changes it and
// says so with Add, MarkItemDirty or (after a removal) MarkArrayDirty;
// nothing else tells replication about a change.
//
// Ids are handed out here and only here, on the tick thread: the writers on
// the replication workers read the array and never change it.
template <typename TItem>
class FFastArraySerializer
{
public:
    std::vector<TItem> Items;
    // Bumped on every change of the array; never -1 (which a client's base
    // state uses for "never sent").
    int32_t ArrayReplicationKey = 0;
    // The last id handed out.
    int32_t IDCounter = 0;

    // Gives the item an id when it has none, bumps its key and the array's.
    void MarkItemDirty(TItem& Item)
    {
        if (Item.ReplicationId == -1) AssignId(Item);
        Item.ReplicationKey = Bump(Item.ReplicationKey);
        MarkArrayDirty();
    }

    // Bumps the array key (skipping -1). Items that were put into Items
    // directly get their ids here, so no writer ever meets an item without one.
    void MarkArrayDirty()
    {
        ArrayReplicationKey = Bump(ArrayReplicationKey);
        if (ArrayReplicationKey == -1) ArrayReplicationKey = Bump(ArrayReplicationKey);
        for (TItem& Item : Items)
            if (Item.ReplicationId == -1) AssignId(Item);
    }

    // Appends the item and marks it dirty; the reference is valid until Items changes.
    TItem& Add(TItem Item)
    {
        Items.push_back(std::move(Item));
        MarkItemDirty(Items.back());
        return Items.back();
    }

private:
    // Keys and ids wrap like the 32-bit counters they are.
    static int32_t Bump(int32_t Value) { return int32_t(uint32_t(Value) + 1u); }

    void AssignId(TItem& Item)
    {
        IDCounter = Bump(IDCounter);
        if (IDCounter == -1) IDCounter = Bump(IDCounter);
        Item.ReplicationId = IDCounter;
    }
};

} // namespace vorel
