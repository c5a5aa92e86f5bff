#include "TestKit/ClientRpcEncoder.h"

#include "Core/BitReader.h"
#include "Data/GameplayTags.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcReader.h"
#include "Rpc/RpcReadStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{
using K = ERpcParamKind;

FBitReader ReaderOf(const FClientBits& Bits)
{
    return FBitReader(Bits.Bytes(), Bits.Num());
}

struct FReadResult
{
    FRpcArgs Args;
    int64_t Consumed = 0;
};

FReadResult Read(const FClientBits& Bits, std::span<const FRpcParamDef> Params)
{
    FBitReader Reader = ReaderOf(Bits);
    FReadResult Result{FRpcReader::ReadParams(Reader, Params), 0};
    Result.Consumed = Reader.Pos;
    return Result;
}

FReadResult ReadOne(const FClientBits& Bits, FRpcParamDef Param)
{
    return Read(Bits, std::span<const FRpcParamDef>(&Param, 1));
}

// One case of the table: the bits a client writes for a present value of
// the kind, the bits it takes, and a check of the value read.
struct FKindCase
{
    std::string Name;
    FRpcParamDef Param;
    std::function<void(FClientBits&)> Write;
    int64_t Bits;
    std::function<void(const FRpcArg&)> Check;
};

// A read that runs out of bits leaves the position past the end: not checked.
constexpr int64_t SkipCount = -2;

std::string TagName(int32_t Index) { return std::string(ZorvGameplayTags::NameOf(Index).value()); }

std::vector<FKindCase> KindCases()
{
    std::vector<FKindCase> Cases;
    const auto Add = [&](std::string Name, FRpcParamDef Param, std::function<void(FClientBits&)> Write, int64_t Bits,
                         std::function<void(const FRpcArg&)> Check) {
        Cases.push_back({std::move(Name), Param, std::move(Write), Bits, std::move(Check)});
    };
    Add("Bool", RpcParam("B", K::Bool), [](FClientBits& W) { W.Bit(true); }, 1,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<bool>(A), true); });
    Add("Byte", RpcParam("B", K::Byte), [](FClientBits& W) { W.Bit(true).U8(0xA5); }, 9,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<uint8_t>(A), 0xA5); });
    Add("UInt32", RpcParam("U", K::UInt32), [](FClientBits& W) { W.Bit(true).U32(0x40000001); }, 33,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<uint32_t>(A), 0x40000001u); });
    Add("Int32", RpcParam("I", K::Int32), [](FClientBits& W) { W.Bit(true).I32(-7); }, 33,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<int32_t>(A), -7); });
    Add("Guid", RpcParam("G", K::Guid), [](FClientBits& W) { W.Bit(true).U32(1).U32(2).U32(3).U32(0xFFFFFFFF); }, 129,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FGuid>(A), (FGuid{1, 2, 3, 0xFFFFFFFF})); });
    Add("Object by unknown id", RpcParam("O", K::Object), [](FClientBits& W) { W.Bit(true).ObjectId(12); }, 9,
        [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("Object sent as a path", RpcParam("O", K::Object), [](FClientBits& W) { W.Bit(true).ObjectPath("Lvl.Door"); },
        -1, [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("ObjectOrPath path", RpcParam("O", K::ObjectOrPath),
        [](FClientBits& W) { W.Bit(true).ObjectPath("Athena_Terrain.Wall_3"); }, -1,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string>(A), "Athena_Terrain.Wall_3"); });
    Add("ObjectOrPath by id alone", RpcParam("O", K::ObjectOrPath), [](FClientBits& W) { W.Bit(true).ObjectId(40); },
        9, [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("ObjectPath by id alone", RpcParam("O", K::ObjectPath), [](FClientBits& W) { W.Bit(true).ObjectId(40); }, 9,
        [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("ObjectPath", RpcParam("O", K::ObjectPath), [](FClientBits& W) { W.Bit(true).ObjectPath("Pkg.Wall_C"); }, -1,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string>(A), "Pkg.Wall_C"); });
    Add("AssetPath", RpcParam("A", K::AssetPath), [](FClientBits& W) { W.Bit(true).ObjectPath("Emote.Dance"); }, -1,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string>(A), "Emote.Dance"); });
    Add("Name hard-coded", RpcParam("N", K::Name), [](FClientBits& W) { W.Bit(true).Bit(true).Packed(102); }, 10,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string>(A), "Actor"); });
    Add("Name unknown to the server", RpcParam("N", K::Name),
        [](FClientBits& W) { W.Bit(true).NameText("bone_that_no_one_knows"); }, -1,
        [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("Float", RpcParam("F", K::Float), [](FClientBits& W) { W.Bit(true).F32(1.5f); }, 33,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<float>(A), 1.5f); });
    Add("Vector", RpcParam("V", K::Vector), [](FClientBits& W) { W.Bit(true).Vector(1, -2, 3.5f); }, 97,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FVector>(A), (FVector{1, -2, 3.5f})); });
    Add("VectorQuantize", RpcParam("V", K::VectorQuantize),
        [](FClientBits& W) { W.Bit(true).Quantized(4, 20, 7, -3, 0); }, 1 + 4 + 18,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FVector>(A), (FVector{7, -3, 0})); });
    Add("VectorQuantize10 n = 0", RpcParam("V", K::VectorQuantize10),
        [](FClientBits& W) { W.Bit(true).Quantized(0, 24, -2, -1, 1); }, 1 + 5 + 6, [](const FRpcArg& A) {
            EXPECT_EQ(std::get<FVector>(A), (FVector{-2 / 10.0f, -1 / 10.0f, 1 / 10.0f}));
        });
    Add("VectorQuantize100", RpcParam("V", K::VectorQuantize100),
        [](FClientBits& W) { W.Bit(true).Quantized(14, 30, 12345, -1, 2); }, 1 + 4 + 48,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FVector>(A), (FVector{12345 / 100.0f, -1 / 100.0f, 2 / 100.0f})); });
    Add("Rotator zero", RpcParam("R", K::Rotator), [](FClientBits& W) { W.Bit(true).Rotator({}, {}, {}); }, 4,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FRotator>(A), (FRotator{0, 0, 0})); });
    Add("Rotator 180", RpcParam("R", K::Rotator), [](FClientBits& W) { W.Bit(true).Rotator({}, 32768, {}); }, 20,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FRotator>(A).Yaw, 180.0f); });
    Add("String", RpcParam("S", K::String), [](FClientBits& W) { W.Bit(true).String("hello"); }, 1 + 32 + 48,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string>(A), "hello"); });
    Add("PredictionKey", RpcParam("P", K::PredictionKey),
        [](FClientBits& W) { W.Bit(true).Bit(true).Bit(false).Bit(false).U16(77); }, 1 + 3 + 16,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FPredictionKey>(A).Current, 77); });
    Add("TargetDataHandle, no entries", RpcParam("T", K::TargetDataHandle),
        [](FClientBits& W) { W.Bit(true).U8(9).U8(0); }, 17, [](const FRpcArg& A) {
            const auto& Handle = std::get<FGameplayAbilityTargetDataHandle>(A);
            EXPECT_EQ(Handle.LeadingByte, 9);
            EXPECT_TRUE(Handle.Data.empty());
            EXPECT_FALSE(Handle.bStoppedEarly());
        });
    Add("TargetDataHandle, unknown shape", RpcParam("T", K::TargetDataHandle),
        [](FClientBits& W) { W.Bit(true).U8(0).U8(2).ObjectPath("Script.SomethingElse"); }, -1,
        [](const FRpcArg& A) {
            const auto& Handle = std::get<FGameplayAbilityTargetDataHandle>(A);
            ASSERT_EQ(Handle.Data.size(), 1u);
            EXPECT_TRUE(Handle.bStoppedEarly());
            EXPECT_EQ(Handle.ToString(), "SomethingElse (shape unknown)");
        });
    Add("AbilityRpcBatch", RpcParam("B", K::AbilityRpcBatch),
        [](FClientBits& W) { W.Bit(true).I32(5).Bit(false).Bit(false).U8(0).U8(0).Bit(true).Bit(false); },
        1 + 32 + 2 + 16 + 2, [](const FRpcArg& A) {
            const auto& Batch = std::get<FServerAbilityRPCBatch>(A);
            EXPECT_EQ(Batch.Handle, 5);
            EXPECT_TRUE(Batch.InputPressed);
            EXPECT_FALSE(Batch.Ended);
        });
    Add("CreateBuildingActorData", RpcParam("C", K::CreateBuildingActorData),
        [](FClientBits& W) {
            W.Bit(true).Int(17, 511).U32(1).Vector(1, 2, 3).U8(2).Int(8388608 + 13, 16777216).U8(7);
        },
        1 + 9 + 32 + 96 + 8 + 24 + 8, [](const FRpcArg& A) {
            const auto& Data = std::get<FCreateBuildingActorData>(A);
            EXPECT_EQ(Data.BuildingClassHandle, 17u);
            EXPECT_TRUE(Data.bMirrored);
            EXPECT_EQ(Data.BuildLoc, (FVector{1, 2, 3}));
            EXPECT_EQ(Data.UpgradeLevel, 2);
            EXPECT_EQ(Data.SyncKey, 1.0f);
            EXPECT_EQ(Data.BuildRot.Yaw, -90.0f);
            EXPECT_EQ(Data.ToString(),
                      "BuildLoc=(1.00, 2.00, 3.00) Yaw=-90 Mirrored=True Handle=17 UpgradeLevel=2 SyncKey=1.00");
        });
    Add("Enum of 1 bit", RpcEnumParam("E", 1), [](FClientBits& W) { W.Bit(true).Bit(true); }, 2,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<uint8_t>(A), 1); });
    Add("Enum of 4 bits", RpcEnumParam("E", 4), [](FClientBits& W) { W.Bit(true).Bits(0xB, 4); }, 5,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<uint8_t>(A), 0xB); });
    Add("ClientMarkerRequest", RpcParam("M", K::ClientMarkerRequest),
        [](FClientBits& W) { W.Bit(true).I32(4).Bits(6, 3).Vector(1, 2, 3).Vector(0, 0, 0).Vector(0, 0, 1).ObjectId(0); },
        1 + 32 + 3 + 288 + 8, [](const FRpcArg& A) {
            const auto& Marker = std::get<FZorvClientMarkerRequest>(A);
            EXPECT_EQ(Marker.MarkerType, 6);
            EXPECT_EQ(FZorvClientMarkerRequest::TypeName(Marker.MarkerType), "#6");
            EXPECT_EQ(Marker.ToString(),
                      "#4 #6 at (1.00, 2.00, 3.00) offset (0.00, 0.00, 0.00) normal (0.00, 0.00, 1.00)");
        });
    Add("MarkerId", RpcParam("M", K::MarkerId), [](FClientBits& W) { W.Bit(true).I32(3).I32(-4); }, 65,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FRpcMarkerId>(A), (FRpcMarkerId{3, -4})); });
    Add("ZiplinePawnState", RpcParam("Z", K::ZiplinePawnState),
        [](FClientBits& W) { W.Bit(true).ObjectPath("Lvl.Zip").Bit(true).Bit(false).I32(9).Vector(0, 0, 5); }, -1,
        [](const FRpcArg& A) {
            EXPECT_EQ(std::get<FZiplinePawnStateParam>(A).ToString(),
                      "FZiplinePawnStateParam { Zipline = Lvl.Zip, bIsZiplining = True, bJumped = False, "
                      "AuthoritativeValue = 9, SocketOffset = (0.00, 0.00, 5.00) }");
        });
    Add("GameplayEventTag", RpcParam("T", K::GameplayEventTag), [](FClientBits& W) { W.Bit(true).Int(5, 16384); }, 15,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<std::string_view>(A), TagName(5)); });
    Add("GameplayEventTag without a name", RpcParam("T", K::GameplayEventTag),
        [](FClientBits& W) { W.Bit(true).Int(13503, 16384); }, 15,
        [](const FRpcArg& A) { EXPECT_TRUE(std::holds_alternative<std::monostate>(A)); });
    Add("GameplayEventData, context", RpcParam("D", K::GameplayEventData),
        [](FClientBits& W) {
            W.Bit(true).Int(5, 16384).ObjectId(0).ObjectId(0).ObjectId(0).ObjectId(0).Bit(true);
        },
        1 + 14 + 32 + 1, [](const FRpcArg& A) {
            const auto& Data = std::get<FGameplayEventDataParam>(A);
            EXPECT_EQ(Data.EventTag, TagName(5));
            EXPECT_FALSE(Data.InstigatorTags.has_value());
        });
    Add("GameplayEventData, empty tags", RpcParam("D", K::GameplayEventData),
        [](FClientBits& W) {
            W.Bit(true).Int(5, 16384).ObjectId(0).ObjectId(0).ObjectId(0).ObjectId(0).Bit(false).Bit(true);
        },
        1 + 14 + 32 + 2, [](const FRpcArg& A) {
            const auto& Data = std::get<FGameplayEventDataParam>(A);
            ASSERT_TRUE(Data.InstigatorTags.has_value());
            EXPECT_TRUE(Data.InstigatorTags->empty());
        });
    Add("GameplayEventData, cut short after the tag", RpcParam("D", K::GameplayEventData),
        [](FClientBits& W) { W.Bit(true).Int(5, 16384).ObjectId(0); }, SkipCount, [](const FRpcArg& A) {
            const auto& Data = std::get<FGameplayEventDataParam>(A);
            EXPECT_EQ(Data.EventTag, TagName(5));
            EXPECT_FALSE(Data.InstigatorTags.has_value());
        });
    Add("CreativeItemEntry", RpcParam("C", K::CreativeItemEntry),
        [](FClientBits& W) { W.Bit(true).I32(3).ObjectId(0); }, 1 + 32 + 8, [](const FRpcArg& A) {
            EXPECT_EQ(std::get<FCreativeItemEntryParam>(A), (FCreativeItemEntryParam{3, std::nullopt}));
        });
    Add("ObjectOrPathArray", RpcParam("A", K::ObjectOrPathArray),
        [](FClientBits& W) { W.Bit(true).U16(2).ObjectPath("L.A").ObjectId(0); }, -1, [](const FRpcArg& A) {
            const auto& Items = std::get<std::vector<FRpcObjectOrPath>>(A);
            ASSERT_EQ(Items.size(), 2u);
            EXPECT_EQ(std::get<std::string>(Items[0]), "L.A");
            EXPECT_TRUE(std::holds_alternative<std::monostate>(Items[1]));
        });
    Add("Transform", RpcParam("T", K::Transform),
        [](FClientBits& W) { W.Bit(true).Vector(0, 0, 0).Vector(1, 2, 3).Vector(1, 1, 1); }, 1 + 288,
        [](const FRpcArg& A) {
            const auto& Transform = std::get<FTransformParam>(A);
            EXPECT_EQ(Transform.Rotation, (FRpcQuat{0, 0, 0, 1}));
            EXPECT_EQ(Transform.Translation, (FVector{1, 2, 3}));
            EXPECT_EQ(Transform.Scale3D, (FVector{1, 1, 1}));
        });
    Add("Quat longer than 1", RpcParam("Q", K::Quat), [](FClientBits& W) { W.Bit(true).Vector(3, 0, 4); }, 97,
        [](const FRpcArg& A) { EXPECT_EQ(std::get<FRpcQuat>(A), (FRpcQuat{0.6f, 0, 0.8f, 0})); });
    Add("StringArray", RpcParam("S", K::StringArray), [](FClientBits& W) { W.Bit(true).U16(2).String("a").String(""); },
        1 + 16 + 48 + 32, [](const FRpcArg& A) {
            EXPECT_EQ(std::get<std::vector<std::string>>(A), (std::vector<std::string>{"a", ""}));
        });
    Add("TagContainerArray", RpcParam("T", K::TagContainerArray),
        [](FClientBits& W) { W.Bit(true).U16(2).Bit(true).Bit(false).Bits(2, 7).Int(5, 16384).Int(13503, 16384); },
        1 + 16 + 1 + 1 + 7 + 28, [](const FRpcArg& A) {
            const auto& Containers = std::get<std::vector<std::vector<FRpcTagName>>>(A);
            ASSERT_EQ(Containers.size(), 2u);
            EXPECT_TRUE(Containers[0].empty());
            ASSERT_EQ(Containers[1].size(), 2u);
            EXPECT_EQ(Containers[1][0], TagName(5));
            EXPECT_FALSE(Containers[1][1].has_value());
        });
    Add("LevelVisibility, one name", RpcParam("L", K::LevelVisibility),
        [](FClientBits& W) { W.Bit(true).Bit(true).Bit(true).Bit(false).String("/Game/Maps/A").I32(0); }, -1,
        [](const FRpcArg& A) {
            const auto& Level = std::get<FUpdateLevelVisibilityLevelInfo>(A);
            EXPECT_EQ(Level, (FUpdateLevelVisibilityLevelInfo{"/Game/Maps/A", "/Game/Maps/A", true}));
            EXPECT_TRUE(Level.LooksSane());
        });
    Add("LevelVisibilityArray", RpcParam("L", K::LevelVisibilityArray),
        [](FClientBits& W) {
            W.Bit(true).U16(2);
            W.Bit(true).Bit(false).Bit(false).String("/Game/A").I32(4);
            W.Bit(false).Bit(true).Bit(true).Packed(42).Bit(false).String("/Game/B").I32(0);
        },
        -1, [](const FRpcArg& A) {
            const auto& Levels = std::get<std::vector<FUpdateLevelVisibilityLevelInfo>>(A);
            ASSERT_EQ(Levels.size(), 2u);
            EXPECT_EQ(Levels[0].PackageName, "/Game/A_3");
            EXPECT_EQ(Levels[1], (FUpdateLevelVisibilityLevelInfo{"EName(42)", "/Game/B", true}));
        });
    return Cases;
}

TEST(RpcReaderTest, EveryKindReadsItsFormAndEveryKindButBoolCanBeAbsent)
{
    std::vector<bool> Covered(RpcClientParamKindCount, false);
    for (const FKindCase& Case : KindCases())
    {
        SCOPED_TRACE(Case.Name);
        Covered[size_t(Case.Param.Kind)] = true;
        FClientBits Bits;
        Case.Write(Bits);
        const FReadResult Result = ReadOne(Bits, Case.Param);
        ASSERT_EQ(Result.Args.size(), 1u);
        Case.Check(Result.Args[0]);
        if (Case.Bits != SkipCount)
        {
            EXPECT_EQ(Result.Consumed, Case.Bits >= 0 ? Case.Bits : Bits.Num());
        }
        if (Case.Param.Kind == K::Bool) continue;
        FClientBits Absent;
        Absent.Bit(false);
        const FReadResult None = ReadOne(Absent, Case.Param);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(None.Args[0]));
        EXPECT_EQ(None.Consumed, 1);
    }
    for (int32_t Kind = 0; Kind < RpcClientParamKindCount; ++Kind)
        EXPECT_TRUE(Covered[size_t(Kind)]) << RpcParamKindName(ERpcParamKind(Kind));
}

TEST(RpcReaderTest, InventoryDropWithBothParametersTakes162Bits)
{
    const FRpcDef& Drop = NativeRpcHandlers::PlayerControllerRpcs().at("ServerAttemptInventoryDrop");
    FClientBits Bits;
    Bits.Bit(true).U32(1).U32(2).U32(3).U32(4).Bit(true).I32(2);
    const FReadResult Result = Read(Bits, Drop.Params);
    EXPECT_EQ(Result.Consumed, 162);
    EXPECT_EQ(std::get<int32_t>(Result.Args[1]), 2);
}

TEST(RpcReaderTest, ErrorsThatEndTheDecoding)
{
    const auto ThrowsWith = [](const FClientBits& Bits, FRpcParamDef Param, std::string_view Text) {
        FBitReader Reader = ReaderOf(Bits);
        try
        {
            FRpcReader::ReadParams(Reader, std::span<const FRpcParamDef>(&Param, 1));
            ADD_FAILURE() << "no error for " << Text;
        }
        catch (const std::exception& Error)
        {
            EXPECT_EQ(std::string(Error.what()), Text);
        }
    };
    FClientBits Kind35;
    Kind35.Bit(true);
    ThrowsWith(Kind35, RpcParam("X", ERpcParamKind(35)), "FRpcReader: unhandled param kind 35");
    FClientBits Strings;
    Strings.Bit(true).U16(1025);
    ThrowsWith(Strings, RpcParam("S", K::StringArray), "FRpcReader: string array of 1025 elements");
    FClientBits Objects;
    Objects.Bit(true).U16(1025);
    ThrowsWith(Objects, RpcParam("O", K::ObjectOrPathArray), "FRpcReader: object array of 1025 elements");
    FClientBits Tags;
    Tags.Bit(true).U16(1025);
    ThrowsWith(Tags, RpcParam("T", K::TagContainerArray), "FRpcReader: tag container array of 1025 elements");

    // 1024 is the cap itself.
    FClientBits Full;
    Full.Bit(true).U16(1024);
    for (int32_t Index = 0; Index < 1024; ++Index) Full.String("");
    EXPECT_EQ(std::get<std::vector<std::string>>(ReadOne(Full, RpcParam("S", K::StringArray)).Args[0]).size(), 1024u);
}

TEST(RpcReaderTest, AFailingOptionalParameterLeavesItAndTheRestAbsent)
{
    const FRpcDef& TargetData = NativeRpcHandlers::AbilitySystemComponentRpcs().at("ServerSetReplicatedTargetData");
    FClientBits Bits;
    Bits.Bit(true).I32(11);                      // AbilityHandle
    Bits.Bit(true).Bit(false).Bit(false);        // AbilityOriginalPredictionKey: none
    Bits.Bit(true).U8(0).U8(0);                  // ReplicatedTargetDataHandle: no entries
    Bits.Bit(true).Bits(1, 3);                   // ApplicationTag: cut short
    const FReadResult Result = Read(Bits, TargetData.Params);
    ASSERT_EQ(Result.Args.size(), 5u);
    EXPECT_EQ(std::get<int32_t>(Result.Args[0]), 11);
    EXPECT_TRUE(std::holds_alternative<FGameplayAbilityTargetDataHandle>(Result.Args[2]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Result.Args[3]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Result.Args[4]));
}

TEST(RpcReaderTest, BuildingRequestYawAndSyncKey)
{
    struct FCase
    {
        uint8_t Turn;
        uint32_t Sync;
        float Yaw;
        float SyncKey;
    };
    for (const FCase& Case : {FCase{7, 8388608, -90, 0}, FCase{2, 8388608 + 13, 0, 1}, FCase{0, 8388608 - 13, 180, -1},
                              FCase{1, 8388608, 90, 0}})
    {
        FClientBits Bits;
        Bits.Int(3, 511).U32(0).Vector(0, 0, 0).U8(0).Int(Case.Sync, 16777216).U8(Case.Turn);
        FBitReader Reader = ReaderOf(Bits);
        const FCreateBuildingActorData Data = FCreateBuildingActorData::NetSerializeRead(Reader);
        EXPECT_EQ(Data.BuildRot.Yaw, Case.Yaw) << int(Case.Turn);
        EXPECT_EQ(Data.SyncKey, Case.SyncKey) << Case.Sync;
        EXPECT_FALSE(Data.bMirrored);
    }
}

TEST(RpcReaderTest, LevelNamesAndLists)
{
    const auto ReadName = [](const FClientBits& Bits) {
        FBitReader Reader = ReaderOf(Bits);
        return FUpdateLevelVisibilityLevelInfo::ReadName(Reader);
    };
    FClientBits Plain;
    Plain.Bit(false).String("/Game/Lvl").I32(0);
    EXPECT_EQ(ReadName(Plain), "/Game/Lvl");
    FClientBits Numbered;
    Numbered.Bit(false).String("/Game/Lvl").I32(3);
    EXPECT_EQ(ReadName(Numbered), "/Game/Lvl_2");
    FClientBits HardCoded;
    HardCoded.Bit(true).Packed(42);
    EXPECT_EQ(ReadName(HardCoded), "EName(42)");
    FClientBits Short;
    Short.Bit(false).U16(3);
    EXPECT_EQ(ReadName(Short), std::nullopt);

    FClientBits TooMany;
    TooMany.U16(2049).U32(0);
    FBitReader TooManyReader = ReaderOf(TooMany);
    EXPECT_EQ(FUpdateLevelVisibilityLevelInfo::NetSerializeReadArray(TooManyReader), std::nullopt);
    EXPECT_EQ(TooManyReader.Pos, 16);
    FClientBits SecondFails;
    SecondFails.U16(2).Bit(true).Bit(true).Bit(false).String("/Game/A").I32(0).Bit(true);
    FBitReader SecondFailsReader = ReaderOf(SecondFails);
    EXPECT_EQ(FUpdateLevelVisibilityLevelInfo::NetSerializeReadArray(SecondFailsReader), std::nullopt);
}

TEST(RpcReaderTest, LooksSane)
{
    const auto Sane = [](std::string Name) { return FUpdateLevelVisibilityLevelInfo{Name, Name, true}.LooksSane(); };
    EXPECT_TRUE(Sane("/Game/Maps/Athena"));
    EXPECT_TRUE(Sane("/" + std::string(510, 'a')));
    EXPECT_FALSE(Sane(""));
    EXPECT_FALSE(Sane("/"));
    EXPECT_FALSE(Sane("Game/Maps"));
    EXPECT_FALSE(Sane("/Game\tMaps"));
    EXPECT_FALSE(Sane("/Game/\xC3\xA9"));
    EXPECT_FALSE(Sane("/" + std::string(511, 'a')));
}

TEST(RpcReaderTest, RecordTextForms)
{
    EXPECT_EQ((FUpdateLevelVisibilityLevelInfo{"/Game/A", "/Game/A", false}).ToString(), "/Game/A (visible=False)");
    EXPECT_EQ((FCreativeItemEntryParam{2, std::string("Item.Wall")}).ToString(),
              "FCreativeItemEntryParam { Count = 2, ItemPath = Item.Wall }");
    EXPECT_EQ((FGameplayEventDataParam{std::nullopt, std::vector<FRpcTagName>{}}).ToString(),
              "FGameplayEventDataParam { EventTag = null, InstigatorTags = [] }");
    EXPECT_EQ(FZorvClientMarkerRequest::TypeName(2), "Enemy");
    EXPECT_EQ(FZorvClientMarkerRequest::TypeName(4), "SpecialLocal");
}

} // namespace
} // namespace vorel::test
