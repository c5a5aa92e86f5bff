#pragma once

// The client's reading of an inventory's update bunch: the rows its
// fast-array delta changes.

#include "TestKit/JoinedBunches.h"
#include "../../Replication/RepTestReader.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Game/Items/ZorvInventory.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace vorel::test
{

inline std::vector<RepTest::FDecodedItem> InventoryRowsOf(const FJoinedChannelBunch& Bunch,
                                                          const AZorvInventory& Inventory)
{
    std::vector<uint8_t> Bytes = Bunch.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    if (Reader.ReadBit() || !Reader.ReadBit()) return {};
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    FBitReader Payload;
    Payload.SetData(Reader, PayloadBits);
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Inventory));
    uint32_t Index = 0;
    Payload.SerializeInt(Index, uint32_t(Cache.GetMaxIndex()) + 1);
    uint32_t FieldBits = 0;
    Payload.SerializeIntPacked(FieldBits);
    EXPECT_EQ(Cache.GetFromIndex(int32_t(Index))->Name, "Inventory");
    return RepTest::FFastArrayDeltaReader(RepTest::ItemEntryMembers(), nullptr).Read(Payload).Changed;
}

} // namespace vorel::test
