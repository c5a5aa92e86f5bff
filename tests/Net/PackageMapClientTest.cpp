#include "Net/PackageMapClient.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/String.h"
#include "Net/NetGuidCache.h"
#include "Net/NetTestObjects.h"
#include "Net/NetTestUtil.h"
#include "World/Actor.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using NetTest::Bits;
using NetTest::Hex;

struct FPackageMapFixture : ::testing::Test
{
    NetTest::FObjects Objects;
    NetTest::FTestConnection Connection;
    FNetGUIDCache Cache{RErederIzuravi{}};
    UPackageMapClient Map{&Connection, &Cache};

    UObject* Package = Objects.Package("/Game/Items/Rifle");
    UObject* Rifle = Objects.Stable(Package, "Rifle");
};

// One export as the server writes it: GUID, flags, then (with a path) the
// outer's export and the name.
struct FParsedExport
{
    uint32_t Guid = 0;
    int32_t Flags = -1;
    std::string Name;
    std::unique_ptr<FParsedExport> Outer;
};

std::unique_ptr<FParsedExport> ParseExport(FBitReader& Reader)
{
    auto Export = std::make_unique<FParsedExport>();
    Reader.SerializeIntPacked(Export->Guid);
    if (Export->Guid == 0) return Export;
    uint8_t Flags = 0;
    Reader.Serialize(&Flags, 1);
    Export->Flags = Flags;
    if ((Flags & 1) == 0) return Export;
    Export->Outer = ParseExport(Reader);
    Export->Name = FString::Deserialize(Reader);
    return Export;
}

struct FParsedBunch
{
    bool bRepLayout = true;
    int32_t Count = -1;
    std::vector<std::unique_ptr<FParsedExport>> Exports;
};

FParsedBunch ParseBunch(const FOutBunch& Bunch)
{
    EXPECT_TRUE(Bunch.bHasPackageMapExports);
    NetTest::FReaderOf In(Bunch);
    FParsedBunch Parsed;
    Parsed.bRepLayout = In.Reader.ReadBit();
    In.Reader.Serialize(&Parsed.Count, 4);
    for (int32_t I = 0; I < Parsed.Count; ++I) Parsed.Exports.push_back(ParseExport(In.Reader));
    EXPECT_EQ(In.Reader.GetBitsLeft(), 0);
    return Parsed;
}

std::vector<std::unique_ptr<FOutBunch>> TakeExports(UPackageMapClient& Map)
{
    FOutgoingBunchList Outgoing;
    const size_t Added = Map.AppendExportBunches(Outgoing);
    EXPECT_EQ(Added, Outgoing.size());
    std::vector<std::unique_ptr<FOutBunch>> Out;
    for (FOutgoingBunch& Entry : Outgoing) Out.push_back(std::move(Entry.Owned));
    return Out;
}

TEST_F(FPackageMapFixture, DynamicActorIsItsGuidOnly)
{
    UObject* Actor = Objects.Actor(Objects.Stable(Package, "PersistentLevel"), "Pawn");
    FBitWriter Writer(64, true, false);
    EXPECT_EQ(Map.SerializeObject(Writer, Actor), FNetworkGUID(2));
    EXPECT_EQ(Hex(Writer), "04");
    EXPECT_TRUE(Map.GetMustBeMappedGuids().empty());
    EXPECT_TRUE(TakeExports(Map).empty());

    FBitWriter Null(64, true, false);
    EXPECT_EQ(Map.SerializeObject(Null, nullptr), FNetworkGUID(0));
    EXPECT_EQ(Hex(Null), "00");
}

TEST_F(FPackageMapFixture, StaticObjectIsExportedOncePerConnection)
{
    FBitWriter Writer(64, true, false);
    EXPECT_EQ(Map.SerializeObject(Writer, Rifle), FNetworkGUID(3));
    EXPECT_EQ(Hex(Writer), "06"); // the bunch itself holds the GUID only
    ASSERT_EQ(Map.GetMustBeMappedGuids().size(), 1u);
    EXPECT_EQ(Map.GetMustBeMappedGuids()[0], FNetworkGUID(3));

    auto Bunches = TakeExports(Map);
    ASSERT_EQ(Bunches.size(), 1u);
    EXPECT_EQ(Bunches[0]->ExportNetGUIDs, (std::vector<FNetworkGUID>{FNetworkGUID(5), FNetworkGUID(3)}));
    const FParsedBunch Parsed = ParseBunch(*Bunches[0]);
    EXPECT_FALSE(Parsed.bRepLayout);
    ASSERT_EQ(Parsed.Count, 1);
    const FParsedExport& Export = *Parsed.Exports[0];
    EXPECT_EQ(Export.Guid, 3u);
    EXPECT_EQ(Export.Flags, 1);
    EXPECT_EQ(Export.Name, "Rifle");
    ASSERT_TRUE(Export.Outer);
    EXPECT_EQ(Export.Outer->Guid, 5u);
    EXPECT_EQ(Export.Outer->Flags, 1);
    EXPECT_EQ(Export.Outer->Name, "/Game/Items/Rifle");
    EXPECT_EQ(Export.Outer->Outer->Guid, 0u);
    EXPECT_EQ(Export.Outer->Outer->Flags, -1); // no flags byte after GUID 0

    // Again on this connection: the GUID only, no export.
    FBitWriter Again(64, true, false);
    Map.ClearMustBeMappedGuids();
    Map.SerializeObject(Again, Rifle);
    EXPECT_EQ(Hex(Again), "06");
    EXPECT_TRUE(TakeExports(Map).empty());
    EXPECT_EQ(Map.GetMustBeMappedGuids().size(), 1u);

    // Another connection of the same driver exports it again.
    UPackageMapClient Other(&Connection, &Cache);
    FBitWriter OtherWriter(64, true, false);
    Other.SerializeObject(OtherWriter, Rifle);
    EXPECT_EQ(TakeExports(Other).size(), 1u);
}

TEST_F(FPackageMapFixture, ExportedOuterIsReferencedWithoutItsPath)
{
    FBitWriter Writer(256, true, false);
    Map.SerializeObject(Writer, Rifle);
    UObject* Scope = Objects.Stable(Package, "Scope_2");
    Map.SerializeObject(Writer, Scope);
    auto Bunches = TakeExports(Map);
    ASSERT_EQ(Bunches.size(), 1u);
    const FParsedBunch Parsed = ParseBunch(*Bunches[0]);
    ASSERT_EQ(Parsed.Count, 2);
    const FParsedExport& Second = *Parsed.Exports[1];
    EXPECT_EQ(Second.Name, "Scope_2");
    EXPECT_EQ(Second.Outer->Guid, 5u);
    EXPECT_EQ(Second.Outer->Flags, 0); // already known to this client
    EXPECT_EQ(Cache.FindEntry(Map.GetGuidCache()->GetNetGUID(Scope))->PathName, FName("Scope_2"));
}

TEST_F(FPackageMapFixture, NoMustBeMappedGuidsWithoutAsyncLoad)
{
    FNetGUIDCache NoAsync(RErederIzuravi{{"NET_ASYNC_LOAD", "0"}});
    UPackageMapClient Quiet(&Connection, &NoAsync);
    FBitWriter Writer(64, true, false);
    Quiet.SerializeObject(Writer, Rifle);
    EXPECT_TRUE(Quiet.GetMustBeMappedGuids().empty());
    EXPECT_EQ(TakeExports(Quiet).size(), 1u);
}

TEST_F(FPackageMapFixture, NoExportWithoutConnection)
{
    UPackageMapClient Detached(nullptr, &Cache);
    FBitWriter Writer(64, true, false);
    EXPECT_EQ(Detached.SerializeObject(Writer, Rifle), FNetworkGUID(3));
    EXPECT_EQ(Hex(Writer), "06");
    EXPECT_TRUE(TakeExports(Detached).empty());
}

TEST_F(FPackageMapFixture, FullExportBunchSpillsThenDropsWhatCannotFit)
{
    // Room for the header and one short export only.
    Connection.MaxBunchBits = 33 + 8 * 40;
    FBitWriter Writer(4096, true, false);
    Map.SerializeObject(Writer, Rifle); // about 32 bytes of export
    UObject* Second = Objects.Stable(Package, "Scope");
    FLogCapture Capture;
    Map.SerializeObject(Writer, Second);
    EXPECT_TRUE(Capture.Contains("ExportNetGUID: export bunch full at 1 GUID(s)"));
    EXPECT_TRUE(Capture.Contains("spilling 'Scope' into a new one."));

    UObject* TooLong = Objects.Stable(Package, std::string(60, 'L'));
    Map.SerializeObject(Writer, TooLong);
    EXPECT_TRUE(Capture.Contains("does not fit in an empty export bunch - dropping it."));
    EXPECT_FALSE(Map.HasExported(Cache.GetNetGUID(TooLong)));
    EXPECT_TRUE(Map.ShouldSendFullPath(TooLong, Cache.GetNetGUID(TooLong))); // tried again next time

    auto Bunches = TakeExports(Map);
    ASSERT_EQ(Bunches.size(), 2u);
    EXPECT_EQ(ParseBunch(*Bunches[0]).Count, 1);
    const FParsedBunch Spilled = ParseBunch(*Bunches[1]);
    ASSERT_EQ(Spilled.Count, 1);
    EXPECT_EQ(Spilled.Exports[0]->Name, "Scope");
    for (const auto& Bunch : Bunches) EXPECT_FALSE(Bunch->IsError);
}

TEST_F(FPackageMapFixture, VerifyFlagsAnExportCountAboveTheLimit)
{
    FOutBunch Bunch(&Map, 64, false);
    Bunch.WriteBit(false);
    const uint8_t Zero[4] = {};
    Bunch.Serialize(Zero, 4);
    UPackageMapClient::PatchExportBunchHeaderCount(Bunch, 2049);
    EXPECT_EQ(Bunch.GetNumBits(), 33);
    FLogCapture Capture;
    Map.VerifyExportBunchHeader(Bunch, 2049);
    EXPECT_TRUE(Capture.Contains("ExportNetGUIDHeader: THIS BUNCH WILL DISCONNECT THE CLIENT. Read back "
                                 "bRepLayoutExport=False count=2049, expected false/2049."));
    FLogCapture Quiet;
    UPackageMapClient::PatchExportBunchHeaderCount(Bunch, 2048);
    Map.VerifyExportBunchHeader(Bunch, 2048);
    EXPECT_EQ(Quiet.Text(), "");
    FOutBunch Short(&Map, 64, false);
    Short.WriteBit(false);
    Map.VerifyExportBunchHeader(Short, 0);
    EXPECT_TRUE(Quiet.Contains("BUNCH TOO SHORT to hold its own header - 1 bits, expected at least 33"));
}

// New-actor header tail after the two references: a null reference, then the
// location, rotation, scale and velocity presence bits (and values).
std::string NewActorTail(UPackageMapClient& Map, UObject* Actor, UObject* Archetype, const FNewActorTransform& T)
{
    FBitWriter Refs(256, true, false);
    FBitWriter Writer(256, true, false);
    Map.SerializeNewActor(Writer, Actor, T);
    Map.SerializeObject(Refs, Actor);
    Map.SerializeObject(Refs, Archetype);
    const std::string All = Bits(Writer);
    EXPECT_EQ(All.substr(0, static_cast<size_t>(Refs.GetNumBits())), Bits(Refs));
    return All.substr(static_cast<size_t>(Refs.GetNumBits()));
}

TEST_F(FPackageMapFixture, NewActorHeader)
{
    UObject* Level = Objects.Stable(Package, "PersistentLevel");
    UObject* Actor = Objects.Actor(Level, "Pawn");
    // The archetype is the default object of the actor's class.
    Actor->Class = GUClassArray::StaticClassForPath<AActor>("/Game/Pawn.Pawn_C");
    UObject* Archetype = Actor->Class->GetDefaultObject();
    ASSERT_EQ(UPackageMapClient::FullPathOf(Archetype), "/Game/Pawn.Default__Pawn_C");

    FNewActorTransform Still;
    EXPECT_EQ(NewActorTail(Map, Actor, Archetype, Still), "00000000" "0" "0" "0" "0");

    FNewActorTransform Wound; // angles that normalise to 0 are not sent
    Wound.Rotation = FRotator{360.0f, -720.0f, 0.0005f};
    Wound.Scale = FVector{1.0005f, 0.9995f, 1.0f};
    Wound.Location = FVector{0.0009f, 0.0f, -0.001f};
    EXPECT_EQ(NewActorTail(Map, Actor, Archetype, Wound), "00000000" "0" "0" "0" "0");

    FNewActorTransform Scaled;
    Scaled.Scale = FVector{2.0f, 1.0f, 1.0f};
    // 20, 10, 10 at scale 10: 5 bits (4 written as 00100), bias 32, six bits each.
    EXPECT_EQ(NewActorTail(Map, Actor, Archetype, Scaled), "00000000" "0" "0" "1" "00100" "001011" "010101" "010101" "0");

    FNewActorTransform Turned;
    Turned.Rotation = FRotator{0.0f, 90.0f, 0.0f};
    // Pitch 0, yaw 16384 (0x4000 as two bytes), roll 0.
    EXPECT_EQ(NewActorTail(Map, Actor, Archetype, Turned),
              "00000000" "0" "1" "0" "1" "00000000" "00000010" "0" "0" "0");

    FNewActorTransform Moving;
    Moving.Location = FVector{1.0f, -2.5f, 0.0f};
    Moving.Velocity = FVector{0.0f, 0.0f, 0.1f};
    const std::string Tail = NewActorTail(Map, Actor, Archetype, Moving);
    // Location 10, -25, 0: 5 bits (00100), bias 32: 42, 7, 32 in six bits.
    EXPECT_EQ(Tail.substr(0, 8 + 1 + 5 + 18), "00000000" "1" "00100" "010101" "111000" "000001");
    // Velocity (0, 0, 1): 1 bit (0 written as 00000), bias 2: 2, 2, 3 in two bits.
    EXPECT_EQ(Tail.substr(8 + 1 + 5 + 18), "0" "0" "1" "00000" "01" "01" "11");
}

TEST_F(FPackageMapFixture, StaticActorHeaderIsItsReferenceOnly)
{
    UObject* MapActor = Objects.Stable(Objects.Stable(Package, "PersistentLevel"), "Wall_3");
    FBitWriter Writer(256, true, false);
    const FNetworkGUID Guid = Map.SerializeNewActor(Writer, MapActor, FNewActorTransform{});
    EXPECT_TRUE(Guid.IsStatic());
    FBitWriter Ref(64, true, false);
    Map.SerializeObject(Ref, MapActor);
    EXPECT_EQ(Bits(Writer), Bits(Ref));
}

} // namespace
} // namespace vorel
