#include "Replication/PropertyBlock.h"

#include "Core/Log.h"
#include "Core/Text.h"
#include "Net/GravikNetException.h"
#include "Net/NetTestUtil.h"
#include "Replication/HandleProbe.h"
#include "Replication/RepLayout.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"
#include "Replication/RepTestReader.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using namespace RepTest;

// One kind on the wire: the object's value, the value's bits (between the
// handle and the terminator), and what the client decodes.
struct FRepGoldenRow
{
    const char* Label;
    ERepPropertyKind Kind;
    int32_t EnumMaxValue;
    void (*Set)(FRepTestObject& Object, UObject* Other);
    std::string (*ValueBits)(uint32_t OtherGuid);
    void (*Check)(const FDecodedValue& Value, uint32_t OtherGuid);
};

const FRepGoldenRow RepGoldenRows[] = {
    {"Bool takes the low bit", ERepPropertyKind::Bool, 0, [](FRepTestObject& O, UObject*) { O.Byte = 3; },
     [](uint32_t) { return std::string("1"); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 1); }},
    {"ByteEnum of 4 values in 2 bits", ERepPropertyKind::ByteEnum, 4, [](FRepTestObject& O, UObject*) { O.Byte = 2; },
     [](uint32_t) { return U(2, 2); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 2); }},
    {"ByteEnum of 5 values in 3 bits", ERepPropertyKind::ByteEnum, 5, [](FRepTestObject& O, UObject*) { O.Byte = 3; },
     [](uint32_t) { return U(3, 3); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 3); }},
    {"RepMovement", ERepPropertyKind::RepMovement, 0,
     [](FRepTestObject& O, UObject*) {
         O.Movement.LocationScale = 100;
         O.Movement.LocationBits = 30;
         O.Movement.Location = {1, 0, 0};
     },
     [](uint32_t) {
         return "00" + U(6, 5) + U(228, 8) + U(128, 8) + U(128, 8) + "000" + U(0, 5) + U(2, 2) + U(2, 2) + U(2, 2);
     },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Movement.Location, (FVector{1, 0, 0})); }},
    {"HitResult", ERepPropertyKind::HitResult, 0,
     [](FRepTestObject& O, UObject* Other) {
         O.Hit.bBlockingHit = true;
         O.Hit.Actor = Other;
     },
     [](uint32_t G) {
         // Seven flags (blocking, no impact point or normal of their own, no
         // item, face index or depth), the time, the location and normal, the
         // trace ends, the three references and the bone None.
         const std::string ZeroLocation = U(0, 5) + U(2, 2) + U(2, 2) + U(2, 2);
         const std::string ZeroNormal = U(32768, 16) + U(32768, 16) + U(32768, 16);
         return "1011111" + F32(0.0f) + ZeroLocation + ZeroNormal + ZeroLocation + ZeroLocation + P(0) + P(G) + P(0) +
                "1" + P(0);
     },
     [](const FDecodedValue& V, uint32_t) {
         EXPECT_TRUE(V.Hit.bBlockingHit);
         EXPECT_EQ(V.Hit.BoneName, FName());
     }},
    {"ObjectRefArray numbers its elements", ERepPropertyKind::ObjectRefArray, 0,
     [](FRepTestObject& O, UObject* Other) { O.Objects = {Other, nullptr}; },
     [](uint32_t G) { return U(2, 16) + P(1) + P(G) + P(2) + P(0) + P(0); },
     [](const FDecodedValue& V, uint32_t G) { EXPECT_EQ(V.Guids, (std::vector<uint32_t>{G, 0})); }},
    {"ObjectRef", ERepPropertyKind::ObjectRef, 0, [](FRepTestObject& O, UObject* Other) { O.Object = Other; },
     [](uint32_t G) { return P(G); }, [](const FDecodedValue& V, uint32_t G) { EXPECT_EQ(V.Guid, G); }},
    {"ObjectRef none", ERepPropertyKind::ObjectRef, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return P(0); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Guid, 0u); }},
    {"Name by text and number", ERepPropertyKind::Name, 0, [](FRepTestObject& O, UObject*) { O.NameValue = FName("Wall_7"); },
     [](uint32_t) { return "0" + S("Wall") + U(8, 32); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Name.ToString(), "Wall_7"); }},
    {"String", ERepPropertyKind::String, 0, [](FRepTestObject& O, UObject*) { O.String = "Hi"; },
     [](uint32_t) { return S("Hi"); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Text, "Hi"); }},
    {"String none is empty", ERepPropertyKind::String, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return U(0, 32); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Text, ""); }},
    {"NetId", ERepPropertyKind::NetId, 0,
     [](FRepTestObject& O, UObject*) { O.NetId = FUniqueNetIdRepl(FName("QUAR"), "ab12"); },
     [](uint32_t) { return U(0xF9, 8) + S("QUAR") + U(2, 8) + U(0xAB, 8) + U(0x12, 8); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.NetId.ToDebugString(), "QUAR:ab12"); }},
    {"NetId none is the empty id", ERepPropertyKind::NetId, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return U(3, 8); }, [](const FDecodedValue& V, uint32_t) { EXPECT_FALSE(V.NetId.IsValid()); }},
    {"Int", ERepPropertyKind::Int, 0, [](FRepTestObject& O, UObject*) { O.Int = -2; },
     [](uint32_t) { return U(0xFFFFFFFEu, 32); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, -2); }},
    {"Float", ERepPropertyKind::Float, 0, [](FRepTestObject& O, UObject*) { O.Float = 1.5f; },
     [](uint32_t) { return F32(1.5f); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Float, 1.5f); }},
    {"VectorQuantize10", ERepPropertyKind::VectorQuantize10, 0,
     [](FRepTestObject& O, UObject*) { O.Vector = FVector{1.5f, 0, -2}; },
     [](uint32_t) { return U(4, 5) + U(47, 6) + U(32, 6) + U(12, 6); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Vector, (FVector{1.5f, 0, -2})); }},
    {"VectorQuantize", ERepPropertyKind::VectorQuantize, 0, [](FRepTestObject& O, UObject*) { O.Vector = FVector{3, -1, 0}; },
     [](uint32_t) { return U(1, 5) + U(7, 3) + U(3, 3) + U(4, 3); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Vector, (FVector{3, -1, 0})); }},
    {"VectorQuantize100", ERepPropertyKind::VectorQuantize100, 0,
     [](FRepTestObject& O, UObject*) { O.Vector = FVector{0.25f, 0, 0}; },
     [](uint32_t) { return U(4, 5) + U(57, 6) + U(32, 6) + U(32, 6); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Vector, (FVector{0.25f, 0, 0})); }},
    {"Rotator", ERepPropertyKind::Rotator, 0, [](FRepTestObject& O, UObject*) { O.Rotator = FRotator{90, 0, 0}; },
     [](uint32_t) { return "1" + U(16384, 16) + "00"; },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Rotator, (FRotator{90, 0, 0})); }},
    {"Rotator none is zero", ERepPropertyKind::Rotator, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return std::string("000"); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Rotator, FRotator()); }},
    {"UInt16", ERepPropertyKind::UInt16, 0, [](FRepTestObject& O, UObject*) { O.Int = 0x51234; },
     [](uint32_t) { return U(0x1234, 16); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 0x1234); }},
    {"QuantizedBuildingAttribute", ERepPropertyKind::QuantizedBuildingAttribute, 0,
     [](FRepTestObject& O, UObject*) { O.Float = 60.0f; }, [](uint32_t) { return U(65528, 16); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 65528); }},
    {"EmptyDynamicArray", ERepPropertyKind::EmptyDynamicArray, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return U(0, 16) + P(0); }, [](const FDecodedValue&, uint32_t) {}},
    {"VectorNormal", ERepPropertyKind::VectorNormal, 0, [](FRepTestObject& O, UObject*) { O.Vector = FVector{1, 0, -1}; },
     [](uint32_t) { return U(65535, 16) + U(32768, 16) + U(1, 16); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Vector, (FVector{1, 0, -1})); }},
    {"Vector", ERepPropertyKind::Vector, 0, [](FRepTestObject& O, UObject*) { O.Vector = FVector{1, 2, 3}; },
     [](uint32_t) { return F32(1) + F32(2) + F32(3); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Vector, (FVector{1, 2, 3})); }},
    {"Text", ERepPropertyKind::Text, 0, [](FRepTestObject& O, UObject*) { O.String = "Hi"; },
     [](uint32_t) { return U(0, 32) + U(0, 8) + U(0, 32) + S(FText::KeyFor("Hi")) + S("Hi"); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Text, "Hi"); }},
    {"Int64", ERepPropertyKind::Int64, 0, [](FRepTestObject& O, UObject*) { O.Long = -3; },
     [](uint32_t) { return U(0xFFFFFFFFFFFFFFFDull, 64); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, -3); }},
    {"StructArray skips the member that is not modelled", ERepPropertyKind::StructArray, 0,
     [](FRepTestObject& O, UObject*) { O.Elements = {{7, 1, 0.5f, {}}, {8, 0, 2.0f, {}}}; },
     [](uint32_t) {
         return U(2, 16) + P(1) + U(7, 32) + P(2) + "1" + P(4) + F32(0.5f) + P(5) + U(8, 32) + P(6) + "0" + P(8) +
                F32(2.0f) + P(0);
     },
     [](const FDecodedValue& V, uint32_t) {
         ASSERT_EQ(V.Elements.size(), 2u);
         EXPECT_EQ(V.Elements[1][0].Value.Int, 8);
         EXPECT_EQ(V.Elements[1][2].Value.Float, 2.0f);
     }},
    {"MinimalTagCountMap", ERepPropertyKind::MinimalTagCountMap, 0,
     [](FRepTestObject& O, UObject*) { O.Tags = {std::string(KnownTagA), "Gameplay.Test.Nope"}; },
     [](uint32_t) { return U(2, 5) + U(TagIndexOf(KnownTagA), 14) + U(13503, 14); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Tags, (std::vector<uint32_t>{TagIndexOf(KnownTagA), 13503})); }},
    {"GameplayTag", ERepPropertyKind::GameplayTag, 0, [](FRepTestObject& O, UObject*) { O.Tag = KnownTagB; },
     [](uint32_t) { return U(TagIndexOf(KnownTagB), 14); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, TagIndexOf(KnownTagB)); }},
    {"GameplayTag none is the empty tag", ERepPropertyKind::GameplayTag, 0, [](FRepTestObject&, UObject*) {},
     [](uint32_t) { return U(13503, 14); }, [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Int, 13503); }},
    {"GameplayTagContainer keeps the tags with an index", ERepPropertyKind::GameplayTagContainer, 0,
     [](FRepTestObject& O, UObject*) { O.Tags = {"Gameplay.Test.Nope", std::string(KnownTagB)}; },
     [](uint32_t) { return "0" + U(1, 7) + U(TagIndexOf(KnownTagB), 14); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_EQ(V.Tags, std::vector<uint32_t>{TagIndexOf(KnownTagB)}); }},
    {"GameplayTagContainer without a known tag", ERepPropertyKind::GameplayTagContainer, 0,
     [](FRepTestObject& O, UObject*) { O.Tags = {"Gameplay.Test.Nope"}; }, [](uint32_t) { return std::string("1"); },
     [](const FDecodedValue& V, uint32_t) { EXPECT_TRUE(V.bEmptyContainer); }},
};

struct FPropertyBlockFixture : ::testing::Test
{
    FRepTestConnection Net;
    FRepTestObject* Object = Net.NewObject("Golden");
    UObject* Other = Net.NewObject("Other");

    std::string Block(const FRepLayout& Layout, const FRepNameSet& Set)
    {
        FBitWriter Bits(0, true);
        FRepWriter Writer(Bits, &Net.Map);
        Layout.WriteChangedProperties(Writer, *Object, Set);
        return BitString(Bits);
    }
};

TEST_F(FPropertyBlockFixture, EveryWireKindIsBitExactAndDecodes)
{
    const uint32_t OtherGuid = Net.Cache.GetOrAssignNetGUID(Other).Value;
    for (const FRepGoldenRow& Row : RepGoldenRows)
    {
        SCOPED_TRACE(Row.Label);
        Object = Net.NewObject("Golden");
        Row.Set(*Object, Other);
        FRepPropertyDef Def = TestDef("Value", Row.Kind);
        Def.EnumMaxValue = Row.EnumMaxValue;
        const FRepLayout Layout{FRepPropertyDef("Before", ERepPropertyKind::Int), Def};

        FBitWriter Bits(0, true);
        FRepWriter Writer(Bits, &Net.Map);
        Layout.WriteChangedProperties(Writer, *Object, FRepNameSet{"Value"});
        EXPECT_EQ(BitString(Bits), "0" + P(2) + Row.ValueBits(OtherGuid) + P(0));

        NetTest::FReaderOf Copy(Bits);
        const std::vector<FDecodedCommand> Commands = FRepBlockReader(Layout).ReadPropertyBlock(Copy.Reader);
        ASSERT_EQ(Commands.size(), 1u);
        EXPECT_EQ(Commands[0].Handle, 2u);
        Row.Check(Commands[0].Value, OtherGuid);
        EXPECT_EQ(Copy.Reader.GetBitsLeft(), 0);
    }
}

TEST_F(FPropertyBlockFixture, NothingToSendIsTheLeadingBitAndTheTerminator)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int)};
    EXPECT_EQ(Block(Layout, FRepNameSet{"NotThere"}), "0" + P(0));
}

TEST_F(FPropertyBlockFixture, PlaceholdersAreRefusedWithTheirKindsMessage)
{
    struct FCase
    {
        ERepPropertyKind Kind;
        const char* Ending;
        bool bHandleWritten;
    };
    const FCase Cases[] = {
        {ERepPropertyKind::ObjectRefArray, "has no object-array serializer yet", false},
        {ERepPropertyKind::StructArray, "has no struct-array serializer yet", false},
        {ERepPropertyKind::RepMovement, "has no movement value serializer yet", true},
        {ERepPropertyKind::HitResult, "has no hit-result value serializer yet", true},
        {ERepPropertyKind::ObjectRef, "has no object value serializer yet", true},
        {ERepPropertyKind::Name, "has no name value serializer yet", true},
        {ERepPropertyKind::String, "has no string value serializer yet", true},
        {ERepPropertyKind::NetId, "has no net-id value serializer yet", true},
        {ERepPropertyKind::Int, "has no int value serializer yet", true},
        {ERepPropertyKind::UInt16, "has no int value serializer yet", true},
        {ERepPropertyKind::Float, "has no float value serializer yet", true},
        {ERepPropertyKind::QuantizedBuildingAttribute, "has no float value serializer yet", true},
        {ERepPropertyKind::VectorNormal, "has no vector value serializer yet", true},
        {ERepPropertyKind::Rotator, "has no rotator value serializer yet", true},
        {ERepPropertyKind::Text, "has no text value serializer yet", true},
        {ERepPropertyKind::Int64, "has no 64-bit value serializer yet", true},
        {ERepPropertyKind::MinimalTagCountMap, "has no tag-list serializer yet", true},
        {ERepPropertyKind::GameplayTag, "has no tag serializer yet", true},
        {ERepPropertyKind::Bool, "has no value serializer yet", true},
        {ERepPropertyKind::ByteEnum, "has no value serializer yet", true},
        {ERepPropertyKind::StructAtomic, "has no value serializer yet", true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(RepPropertyKindName(Case.Kind));
        const FRepLayout Layout{FRepPropertyDef("Slot", Case.Kind)};
        FBitWriter Bits(0, true);
        FRepWriter Writer(Bits, &Net.Map);
        try
        {
            Layout.WriteChangedProperties(Writer, *Object, FRepNameSet{"Slot"});
            ADD_FAILURE() << "not refused";
        }
        catch (const GravikNetException& Error)
        {
            EXPECT_EQ(std::string(Error.what()), std::string("FRepLayout: 'Slot' ") + Case.Ending +
                                                     ", can't be in a changed set.");
        }
        EXPECT_EQ(BitString(Bits), Case.bHandleWritten ? "0" + P(1) : std::string("0"));
    }
    // The two kinds that are always writable.
    const FRepLayout Always{FRepPropertyDef("Tags", ERepPropertyKind::GameplayTagContainer),
                            FRepPropertyDef("Empty", ERepPropertyKind::EmptyDynamicArray)};
    EXPECT_EQ(Block(Always, FRepNameSet{"Tags", "Empty"}), "0" + P(1) + "1" + P(2) + U(0, 16) + P(0) + P(0));
}

TEST(PropertyBlockTest, BuildingAttributesQuantizeAndClamp)
{
    struct FCase
    {
        float Value;
        uint16_t Code;
    };
    // 0.5 / 546 rounds to even below; 1.5 / 546 to even above.
    for (const FCase& Case : {FCase{0, 32768}, FCase{60, 65528}, FCase{61, 65535}, FCase{-60, 8}, FCase{-61, 0},
                              FCase{1.0f, 33314}, FCase{1e9f, 65535}, FCase{-1e9f, 0}})
    {
        EXPECT_EQ(FPropertyBlock::QuantizeBuildingAttribute(Case.Value), Case.Code) << Case.Value;
    }
}

TEST_F(FPropertyBlockFixture, MinimalTagCountMapSendsAtMost31Tags)
{
    const FRepLayout Layout{TestDef("Tags", ERepPropertyKind::MinimalTagCountMap)};
    Object->Tags.assign(40, std::string(KnownTagA));
    std::string Expected = "0" + P(1) + U(31, 5);
    for (int I = 0; I < 31; ++I) Expected += U(TagIndexOf(KnownTagA), 14);
    EXPECT_EQ(Block(Layout, FRepNameSet{"Tags"}), Expected + P(0));
}

TEST_F(FPropertyBlockFixture, UnknownTagsWarnOnlyWhereTheLookupWarns)
{
    FLogCapture Log;
    const FRepLayout Layout{TestDef("Container", ERepPropertyKind::GameplayTagContainer),
                            TestDef("Tag", ERepPropertyKind::GameplayTag)};
    Object->Tags = {"Gameplay.Test.OnlyInAContainer"};
    Object->Tag = "";
    EXPECT_EQ(Block(Layout, FRepNameSet{"Container", "Tag"}), "0" + P(1) + "1" + P(2) + U(13503, 14) + P(0));
    EXPECT_EQ(Log.CountOf("OnlyInAContainer"), 0u);
    EXPECT_EQ(Log.CountOf("has no derivable net index"), 0u);
}

TEST_F(FPropertyBlockFixture, NullVectorsSendTheOriginAndLogOncePerName)
{
    FLogCapture Log;
    const FRepLayout Layout{TestDef("NullTestLocation", ERepPropertyKind::Vector)};
    const std::string Expected = "0" + P(1) + F32(0) + F32(0) + F32(0) + P(0);
    EXPECT_EQ(Block(Layout, FRepNameSet{"NullTestLocation"}), Expected);
    EXPECT_EQ(Block(Layout, FRepNameSet{"NullTestLocation"}), Expected);
    EXPECT_EQ(Log.CountOf("FRepLayout: 'NullTestLocation' is null on "), 1u);
    EXPECT_EQ(Log.CountOf("sending the origin instead. A null here used to crash ServerReplicateActors; whatever left "
                          "it null is still a bug worth finding."),
              1u);
}

TEST_F(FPropertyBlockFixture, FirstStringWriteLogsWhereItsBytesStart)
{
    FLogCapture Log;
    const FRepLayout Layout{TestDef("FirstTestString", ERepPropertyKind::String)};
    Object->String = "Bench";
    Block(Layout, FRepNameSet{"FirstTestString"});
    Block(Layout, FRepNameSet{"FirstTestString"});
    // 1 leading bit and 8 bits of handle, then the 32-bit length.
    EXPECT_EQ(Log.CountOf("FRepLayout: 'FirstTestString' = \"Bench\" - string bytes start at bit 41 of this payload "
                          "(1 mod 8). Compare with what the client reports for it (console: GetAll "),
              1u);
}

TEST_F(FPropertyBlockFixture, ChangeListsSendEveryCommandOfAChangedName)
{
    const FRepLayout Layout{TestDef("Ammo", ERepPropertyKind::Int), TestDef("Other", ERepPropertyKind::Float),
                            TestDef("Ammo", ERepPropertyKind::UInt16)};
    Object->Int = 7;
    FRepShadow Shadow;
    FRepChangeList Changes;
    Layout.CompareProperties(*Object, FRepNameSet{"Ammo"}, Shadow, Changes);
    FBitWriter Bits(0, true);
    FRepWriter Writer(Bits, &Net.Map);
    Layout.WriteChangedProperties(Writer, *Object, Changes);
    EXPECT_EQ(BitString(Bits), "0" + P(1) + U(7, 32) + P(3) + U(7, 16) + P(0));
}

// A change list is written in command order, whatever order its changes
// were listed in and whichever layout listed them.
TEST_F(FPropertyBlockFixture, ChangeListsAreWrittenInCommandOrder)
{
    const FRepLayout Layout{TestDef("Ammo", ERepPropertyKind::Int), TestDef("Other", ERepPropertyKind::Float),
                            TestDef("Health", ERepPropertyKind::UInt16)};
    const FRepLayout Elsewhere{TestDef("Health", ERepPropertyKind::UInt16), TestDef("Ammo", ERepPropertyKind::Int)};
    Object->Int = 7;
    const std::string AmmoAndHealth = "0" + P(1) + U(7, 32) + P(3) + U(7, 16) + P(0);
    struct FCase
    {
        const FRepLayout* ListedBy;
        std::vector<std::string> Names;
        std::string Expected;
    };
    const FCase Cases[] = {
        {&Layout, {"Ammo", "Health"}, AmmoAndHealth},
        {&Layout, {"Health", "Ammo"}, AmmoAndHealth},
        {&Layout, {"Ammo", "Ammo"}, "0" + P(1) + U(7, 32) + P(0)},
        {&Elsewhere, {"Health", "Ammo"}, AmmoAndHealth},
        {&Elsewhere, {"Health"}, "0" + P(3) + U(7, 16) + P(0)},
    };
    for (const FCase& Case : Cases)
    {
        FRepChangeList Changes;
        Changes.Reset(Case.ListedBy);
        for (const std::string& Name : Case.Names)
        {
            FRepChange& Change = Changes.Append();
            Change.Index = Case.ListedBy->IndexOf(Name);
            Change.Name = &Case.ListedBy->PropertyNames()[size_t(Change.Index)];
            Change.Value.SetInt(7);
        }
        FBitWriter Bits(0, true);
        FRepWriter Writer(Bits, &Net.Map);
        Layout.WriteChangedProperties(Writer, *Object, Changes);
        EXPECT_EQ(BitString(Bits), Case.Expected) << ::testing::PrintToString(Case.Names);
    }
}

TEST(PropertyBlockTest, TruncatedProbeCarriesTheRoleAndTheProbeHandle)
{
    FBitWriter Bits(0, true);
    HandleProbe::WriteTruncatedNameProbe(Bits, 2, 300);
    EXPECT_EQ(BitString(Bits), "0" + P(5) + U(2, 2) + P(300));
}

} // namespace
} // namespace vorel
