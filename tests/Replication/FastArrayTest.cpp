#include "Replication/FastArraySerializerWriter.h"

#include "Core/ErederIzuravi.h"
#include "Net/GravikNetException.h"
#include "Net/NetTestUtil.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/GameMemberInfo.h"
#include "Replication/PropertyOverrideRepl.h"
#include "Replication/SpecialActorRepData.h"
#include "Replication/RepTestObjects.h"
#include "Replication/RepTestReader.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/PredictionKeyItem.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using namespace RepTest;

const auto OverrideItemPlain = [](FRepWriter& Writer, const FPropertyOverrideRepl& Item) {
    FFastArrayItemWriters::WritePropertyOverridePlain(Writer, Item);
};
const auto OverrideItemDelta = [](FRepWriter& Writer, const FPropertyOverrideRepl& Item) {
    FFastArrayItemWriters::WritePropertyOverrideDeltaStruct(Writer, Item);
};

FPropertyOverrideRepl OverrideItem(std::string Name, std::string Value)
{
    FPropertyOverrideRepl Item;
    Item.OptionName = std::move(Name);
    Item.OptionValue = std::move(Value);
    return Item;
}

// An override item as a changed item of a delta-struct delta.
std::string OverrideItemBits(const FPropertyOverrideRepl& Item)
{
    return U(uint32_t(Item.ReplicationId), 32) + "1" + P(1) + S(Item.OptionName) + P(2) + S(Item.OptionValue) + P(0);
}

std::string FastArrayHeader(bool bDeltaStruct, int32_t Key, int32_t Base, uint32_t Deletes, uint32_t Changed)
{
    return std::string(bDeltaStruct ? "1" : "0") + U(uint32_t(Key), 32) + U(uint32_t(Base), 32) + U(Deletes, 32) +
           U(Changed, 32);
}

struct FFastArrayFixture : ::testing::Test
{
    FRepTestConnection Net;
    FFastArraySerializer<FPropertyOverrideRepl> Array;
    FNetFastTArrayBaseState Base;

    FFastArrayFixture()
    {
        Array.Add(OverrideItem("MaxPlayers", "16"));
        Array.Add(OverrideItem("Storm", "Off"));
        Array.Add(OverrideItem("Gravity", "Low"));
    }

    // The delta's bits, or "" when there was nothing to write.
    std::string Delta(FNetFastTArrayBaseState& State)
    {
        FBitWriter Bits(0, true);
        FRepWriter Writer(Bits, &Net.Map);
        if (!FFastArraySerializerWriter::WriteDelta(Writer, Array, State, OverrideItemPlain, OverrideItemDelta))
        {
            EXPECT_EQ(Bits.GetNumBits(), 0);
            return {};
        }
        return BitString(Bits);
    }
};

TEST_F(FFastArrayFixture, NewClientGetsEveryItemAgainstTheNeverSentBase)
{
    ASSERT_EQ(Array.ArrayReplicationKey, 3);
    const std::string Bits = Delta(Base);
    EXPECT_EQ(Bits, FastArrayHeader(true, 3, -1, 0, 3) + OverrideItemBits(Array.Items[0]) + OverrideItemBits(Array.Items[1]) +
                        OverrideItemBits(Array.Items[2]));
    EXPECT_TRUE(Base.HasPending);

    FBitWriter Copy(0, true);
    FRepWriter Writer(Copy, &Net.Map);
    FFastArraySerializerWriter::WriteDelta(Writer, Array, Base, OverrideItemPlain, OverrideItemDelta);
    NetTest::FReaderOf Reader(Copy);
    const FDecodedFastArrayDelta Decoded = FFastArrayDeltaReader(PropertyOverrideMembers(), nullptr).Read(Reader.Reader);
    ASSERT_EQ(Decoded.Changed.size(), 3u);
    EXPECT_EQ(Decoded.BaseReplicationKey, -1);
    EXPECT_EQ(Decoded.Changed[2].ReplicationId, 3);
    EXPECT_EQ(Decoded.Changed[2].Commands[1].Value.Text, "Low");
}

TEST_F(FFastArrayFixture, DirtyItemRemovalAndUnsentDeltas)
{
    Delta(Base);
    Base.Commit();
    EXPECT_EQ(Delta(Base), "");

    // A second client in step with the first, whose next bunch is not sent.
    FNetFastTArrayBaseState Late = Base;

    Array.Items[1].OptionValue = "On";
    Array.MarkItemDirty(Array.Items[1]);
    const std::string Dirty = FastArrayHeader(true, 4, 3, 0, 1) + OverrideItemBits(Array.Items[1]);
    EXPECT_EQ(Delta(Base), Dirty);
    Base.Commit();
    EXPECT_EQ(Delta(Late), Dirty);
    Late.DropPending();
    // Not sent: written again in full at the next opportunity.
    EXPECT_EQ(Delta(Late), Dirty);
    Late.Commit();

    Array.Items.erase(Array.Items.begin());
    Array.MarkArrayDirty();
    const std::string Removal = FastArrayHeader(true, 5, 4, 1, 0) + U(1, 32);
    EXPECT_EQ(Delta(Base), Removal);
    EXPECT_EQ(Delta(Late), Removal);
    Base.Commit();
    EXPECT_EQ(Delta(Base), "");
}

TEST_F(FFastArrayFixture, FilteredItemsCountAsDeletedForThatClient)
{
    Delta(Base);
    Base.Commit();
    Array.MarkItemDirty(Array.Items[2]);
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, &Net.Map);
    ASSERT_TRUE(FFastArraySerializerWriter::WriteDelta(
        Writer, Array, Base, OverrideItemPlain, OverrideItemDelta,
        [](const FPropertyOverrideRepl& Item) { return Item.OptionName != "Storm"; }));
    EXPECT_EQ(BitString(Bits), FastArrayHeader(true, 4, 3, 1, 1) + U(2, 32) + OverrideItemBits(Array.Items[2]));
}

TEST(FastArrayTest, ArrayKeySkipsMinusOneAndIdsComeFromTheTickThread)
{
    FFastArraySerializer<FPropertyOverrideRepl> Array;
    Array.ArrayReplicationKey = -2;
    Array.MarkArrayDirty();
    EXPECT_EQ(Array.ArrayReplicationKey, 0);

    // An item put in directly has no id: no writer gives it one, and it is
    // left out until the array is marked dirty, which hands out the id.
    Array.Items.push_back(OverrideItem("Direct", "1"));
    FNetFastTArrayBaseState Base;
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, nullptr);
    ASSERT_TRUE(FFastArraySerializerWriter::WriteDelta(Writer, Array, Base, OverrideItemPlain, OverrideItemDelta));
    EXPECT_EQ(BitString(Bits), FastArrayHeader(true, 0, -1, 0, 0));
    EXPECT_EQ(Array.Items[0].ReplicationId, -1);
    Base.Commit();
    Array.MarkArrayDirty();
    EXPECT_EQ(Array.Items[0].ReplicationId, 1);
    EXPECT_EQ(Array.IDCounter, 1);
}

TEST(FastArrayTest, EmptyArrayIsWrittenOnceToANewClient)
{
    FFastArraySerializer<FPropertyOverrideRepl> Array;
    FNetFastTArrayBaseState Base;
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, nullptr);
    ASSERT_TRUE(FFastArraySerializerWriter::WriteDelta(Writer, Array, Base, OverrideItemPlain, OverrideItemDelta));
    EXPECT_EQ(BitString(Bits), FastArrayHeader(true, 0, -1, 0, 0));
    Base.Commit();
    FBitWriter Again(0, true);
    FRepWriter AgainWriter(Again, nullptr);
    EXPECT_FALSE(FFastArraySerializerWriter::WriteDelta(AgainWriter, Array, Base, OverrideItemPlain, OverrideItemDelta));
}

TEST(FastArrayTest, PlainFormWithoutADeltaStructWriterOrWhenSwitchedOff)
{
    EXPECT_FALSE(FFastArraySerializerWriter::UseDeltaStruct(RErederIzuravi{{"FASTARRAY_DELTA_STRUCT", "0"}}));
    EXPECT_TRUE(FFastArraySerializerWriter::UseDeltaStruct(RErederIzuravi{{"FASTARRAY_DELTA_STRUCT", "false"}}));
    EXPECT_TRUE(FFastArraySerializerWriter::UseDeltaStruct(RErederIzuravi{}));

    FFastArraySerializer<FGameMemberInfo> Members;
    FGameMemberInfo Member;
    Member.SquadId = 4;
    Member.TeamIndex = 9;
    Member.MemberUniqueId = FUniqueNetIdRepl(FName("QUAR"), "ab");
    Members.Add(Member);
    FNetFastTArrayBaseState Base;
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, nullptr);
    ASSERT_TRUE(FFastArraySerializerWriter::WriteDelta(
        Writer, Members, Base, [](FRepWriter& W, const FGameMemberInfo& Item) { FFastArrayItemWriters::WriteGameMemberInfo(W, Item); }));
    EXPECT_EQ(BitString(Bits), FastArrayHeader(false, 1, -1, 0, 1) + U(1, 32) + U(4, 8) + U(9, 8) + U(0xF9, 8) + S("QUAR") +
                                   U(1, 8) + U(0xAB, 8));
    NetTest::FReaderOf Reader(Bits);
    const FDecodedFastArrayDelta Decoded = FFastArrayDeltaReader({}, ReadGameMemberInfoPlain).Read(Reader.Reader);
    ASSERT_EQ(Decoded.Changed.size(), 1u);
    EXPECT_EQ(Decoded.Changed[0].Fields.at("TeamIndex").Int, 9);
}

TEST(FastArrayTest, GuidWordsFollowTheGuidByteLayout)
{
    // 00112233-4455-6677-8899-aabbccddeeff in its 16-byte layout.
    const std::array<uint8_t, 16> Guid = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(FFastArraySerializerWriter::GuidToAbcd(Guid),
              (std::array<uint32_t, 4>{0x00112233u, 0x66774455u, 0xBBAA9988u, 0xFFEEDDCCu}));
}

TEST(FastArrayTest, ItemEntryDeltaStructRoundTrips)
{
    FRepTestConnection Net;
    FFastArraySerializer<FZorvItemEntry> Inventory;
    FZorvItemEntry Entry;
    Entry.Count = 30;
    Entry.OrderIndex = 2;
    Entry.bWasGifted = true;
    Entry.ItemGuid = FGuid{0x00112233u, 0x66774455u, 0xBBAA9988u, 0xFFEEDDCCu};
    Inventory.Add(Entry);
    FNetFastTArrayBaseState Base;
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, &Net.Map);
    ASSERT_TRUE(FFastArraySerializerWriter::WriteDelta(
        Writer, Inventory, Base,
        [](FRepWriter& W, const FZorvItemEntry& Item) { FFastArrayItemWriters::WriteItemEntry(W, Item); },
        [](FRepWriter& W, const FZorvItemEntry& Item) { FFastArrayItemWriters::WriteItemEntryDeltaStruct(W, Item); }));
    NetTest::FReaderOf Reader(Bits);
    const FDecodedFastArrayDelta Decoded = FFastArrayDeltaReader(ItemEntryMembers(), nullptr).Read(Reader.Reader);
    ASSERT_EQ(Decoded.Changed.size(), 1u);
    const std::vector<FDecodedCommand>& Commands = Decoded.Changed[0].Commands;
    ASSERT_EQ(Commands.size(), 20u);
    EXPECT_EQ(Commands[0].Value.Int, 30);
    EXPECT_EQ(Commands[2].Value.Int, 2);
    EXPECT_EQ(uint32_t(Commands[7].Value.Int), 0x66774455u);
    EXPECT_EQ(Commands[11].Value.Int, 1);
    EXPECT_EQ(Commands[17].Value.Int, -1);
    EXPECT_EQ(Reader.Reader.GetBitsLeft(), 0);
}

TEST(FastArrayTest, SpecialActorsTravelOnlyAsDeltaStructsAndSkipTheIconWithoutAPath)
{
    FSpecialActorRepData Item;
    Item.Identifier = "SupplyDrop_3";
    Item.TagName = RepTest::KnownSupplyDropTag;
    Item.Location = {1, 2, 3};
    Item.ThirdValue = 90.0f;
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, nullptr);
    EXPECT_THROW(FFastArrayItemWriters::WriteSpecialActorPlain(Writer, Item), GravikNetException);
    FFastArrayItemWriters::WriteSpecialActorDeltaStruct(Writer, Item);
    Bits.WriteIntPacked(0);

    FItemMembers Members = {{1, FRepPropertyDef("Identifier", ERepPropertyKind::Name)},
                            {2, FRepPropertyDef("Tag", ERepPropertyKind::GameplayTag)},
                            {54, FRepPropertyDef("Second", ERepPropertyKind::Float)},
                            {55, FRepPropertyDef("Location", ERepPropertyKind::VectorQuantize100)},
                            {56, FRepPropertyDef("Third", ERepPropertyKind::Float)}};
    NetTest::FReaderOf Reader(Bits);
    const std::vector<FDecodedCommand> Commands = FFastArrayDeltaReader(Members, nullptr).ReadItemCommands(Reader.Reader);
    std::vector<uint32_t> Handles;
    for (const FDecodedCommand& Command : Commands) Handles.push_back(Command.Handle);
    ASSERT_EQ(Commands.size(), 5u);
    EXPECT_EQ(Commands[0].Value.Name.ToString(), "SupplyDrop_3");
    EXPECT_EQ(Commands[1].Value.Int, RepTest::TagIndexOf(RepTest::KnownSupplyDropTag));
    EXPECT_EQ(Commands[3].Value.Vector, (FVector{1, 2, 3}));
    EXPECT_EQ(Commands[4].Value.Float, 90.0f);
    EXPECT_EQ(Handles, (std::vector<uint32_t>{1, 2, 54, 55, 56}));
}

TEST(FastArrayTest, PlaylistCustomDeltaIsFixed)
{
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, nullptr);
    FFastArraySerializerWriter::WritePlaylistPropertyArrayDelta(Writer, nullptr);
    EXPECT_EQ(BitString(Bits), "01" + P(0) + U(0, 31));
}

} // namespace
} // namespace vorel

namespace vorel
{
namespace
{

using namespace RepTest;

TEST(FastArrayTest, AbilitySpecFormsAndPredictionKeysForOwnersAndOthers)
{
    FRepTestConnection Net;
    UObject* Ability = Net.NewObject("Ability");
    UObject* Instance = Net.NewObject("Instance");
    const uint32_t AbilityGuid = Net.Cache.GetOrAssignNetGUID(Ability).Value;
    const uint32_t InstanceGuid = Net.Cache.GetOrAssignNetGUID(Instance).Value;
    FGameplayAbilitySpec Spec;
    Spec.Handle = 12;
    Spec.Ability = Ability;
    Spec.Instances = {Instance};

    FBitWriter Plain(0, true);
    FRepWriter PlainWriter(Plain, &Net.Map);
    FFastArrayItemWriters::WriteAbilitySpec(PlainWriter, Spec);
    EXPECT_EQ(BitString(Plain), U(12, 32) + P(AbilityGuid) + U(1, 32) + U(0xFFFFFFFFu, 32) + P(0) + U(1, 16) + P(InstanceGuid));

    FBitWriter Delta(0, true);
    FRepWriter DeltaWriter(Delta, &Net.Map);
    FFastArrayItemWriters::WriteAbilitySpecDeltaStruct(DeltaWriter, Spec);
    EXPECT_EQ(BitString(Delta), P(1) + U(12, 32) + P(2) + P(AbilityGuid) + P(3) + U(1, 32) + P(4) + U(0xFFFFFFFFu, 32) +
                                    P(5) + P(0) + P(6) + U(1, 16) + P(1) + P(InstanceGuid) + P(0));

    FReplicatedPredictionKeyItem Item;
    Item.PredictionKey.Current = 5;
    Item.PredictionKey.Base = 3;
    Item.PredictionKey.IsValid = true;
    FBitWriter Owner(0, true);
    FRepWriter OwnerWriter(Owner, nullptr);
    FFastArrayItemWriters::WritePredictionKeyItemDeltaStruct(OwnerWriter, Item);
    EXPECT_EQ(BitString(Owner), P(1) + "110" + U(5, 16) + U(3, 16));

    FPredictionKey::SetReplicatingForNonOwner(true);
    FBitWriter Other(0, true);
    FRepWriter OtherWriter(Other, nullptr);
    FFastArrayItemWriters::WritePredictionKeyItem(OtherWriter, Item);
    FPredictionKey::SetReplicatingForNonOwner(false);
    EXPECT_EQ(BitString(Other), "00");
}

} // namespace
} // namespace vorel
