#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ServerAbilityRPCBatch.h"

#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/String.h"
#include "Net/NetTestUtil.h"
#include "Replication/RepTestObjects.h"
#include "Replication/RepWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace RepTest;

std::string BitsOfWrite(const std::function<void(FBitWriter&)>& Write)
{
    FBitWriter Writer(0, true);
    Write(Writer);
    return BitString(Writer);
}

std::string QuantizedBits(const FVector& Location)
{
    return BitsOfWrite([&](FBitWriter& Writer) { Location.NetSerializeWriteQuantized(Writer, 10, 24); });
}

FPredictionKey Key(int16_t Current, int16_t Base, bool bServerInitiated)
{
    return FPredictionKey{Current, Base, bServerInitiated, true};
}

// The effect context of the cue parameters: no package map, no references.
const std::string EmptyEffectContext = "100" + U(0, 5) + "0" + "1" + "000" + U(0, 64) + "01";

TEST(GameplayTypes, WritersAreBitExact)
{
    FRepTestConnection Net;
    UObject* Instigator = Net.NewObject("Instigator");
    UObject* Causer = Net.NewObject("Causer");

    struct FCase
    {
        const char* What;
        std::function<void(FBitWriter&)> Write;
        std::string Bits;
    };
    const FVector Location{12.5f, -3.0f, 400.0f};
    const FCase Cases[] = {
        {"tag 0", [](FBitWriter& W) { FGameplayTypes::WriteTag(W, 0); }, U(0, 14)},
        {"tag 13503", [](FBitWriter& W) { FGameplayTypes::WriteTag(W, 13503); }, U(13503, 14)},
        {"tag 20000 is clamped", [](FBitWriter& W) { FGameplayTypes::WriteTag(W, 20000); }, U(16383, 14)},
        {"owner key, no base", [](FBitWriter& W) { FPredictionKey::Write(W, Key(5, 0, false)); }, "100" + U(5, 16)},
        {"owner key, server-initiated", [](FBitWriter& W) { FPredictionKey::Write(W, Key(5, 0, true)); },
         "101" + U(5, 16)},
        {"owner key, base 7", [](FBitWriter& W) { FPredictionKey::Write(W, Key(5, 7, false)); },
         "110" + U(5, 16) + U(7, 16)},
        {"owner key, base -2 sends no base", [](FBitWriter& W) { FPredictionKey::Write(W, Key(5, -2, false)); },
         "100" + U(5, 16)},
        {"non-owner key",
         [](FBitWriter& W) {
             const FPredictionKey::FReplicatingForNonOwnerScope NonOwner(true);
             FPredictionKey::Write(W, Key(5, 7, true));
         },
         "01"},
        {"invalid key", [](FBitWriter& W) { FPredictionKey::Write(W, FPredictionKey{5, 7, false, false}); }, "00"},
        {"effect context without package map writes no references",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteEffectContext(Rep, Instigator, Causer, true);
         },
         EmptyEffectContext},
        {"effect context, flag false",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteEffectContext(Rep, nullptr, nullptr, false);
         },
         "100" + U(0, 5) + "0" + "0" + "000" + U(0, 64) + "01"},
        {"cue parameters, location only",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteCueParameters(Rep, nullptr, Location, std::nullopt, false, std::nullopt, std::nullopt);
         },
         U(0x008, 12) + "11" + QuantizedBits(Location)},
        {"cue parameters, both magnitudes in mask order",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteCueParameters(Rep, nullptr, std::nullopt, 2.0f, false, 1.0f, std::nullopt);
         },
         U(0x003, 12) + "11" + F32(1.0f) + F32(2.0f)},
        {"cue parameters, effect context and normal",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteCueParameters(Rep, nullptr, std::nullopt, std::nullopt, true, std::nullopt,
                                                FVector{0.0f, 1.0f, -1.0f});
         },
         U(0x014, 12) + "11" + EmptyEffectContext + U(32768, 16) + U(65535, 16) + U(1, 16)},
        {"event data with a null tag",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteEventData(Rep, Instigator, nullptr, std::nullopt, nullptr, 0.5f);
         },
         U(13503, 14) + P(0) + P(0) + P(0) + P(0) + "011" + F32(0.5f) + U(0, 16)},
        {"event data with a known tag",
         [&](FBitWriter& W) {
             FRepWriter Rep(W, nullptr);
             FGameplayTypes::WriteEventData(Rep, nullptr, nullptr, KnownTagA, nullptr, 1.0f);
         },
         U(TagIndexOf(KnownTagA), 14) + P(0) + P(0) + P(0) + P(0) + "011" + F32(1.0f) + U(0, 16)},
    };
    FLogCapture Capture;
    for (const FCase& Case : Cases) EXPECT_EQ(BitsOfWrite(Case.Write), Case.Bits) << Case.What;
    EXPECT_EQ(Capture.Text(), "") << "a null event tag is the empty tag without a warning";
    EXPECT_FALSE(FPredictionKey::ReplicatingForNonOwner()) << "the scope puts the flag back";
}

TEST(GameplayTypes, TheEffectContextWithAPackageMapCarriesTheInstigator)
{
    FRepTestConnection Net;
    UObject* Instigator = Net.NewObject("Instigator");
    Net.Cache.GetOrAssignNetGUID(Instigator);
    FBitWriter Writer(0, true);
    FRepWriter Rep(Writer, &Net.Map);
    FGameplayTypes::WriteEffectContext(Rep, Instigator, nullptr, true);
    const std::string Bits = BitString(Writer);
    const std::string Tail = "0" + std::string("1") + "000" + U(0, 64) + "01";
    ASSERT_GT(Bits.size(), 8 + Tail.size());
    EXPECT_EQ(Bits.substr(0, 8), "110" + U(0, 5));
    EXPECT_EQ(Bits.substr(Bits.size() - Tail.size()), Tail);
    EXPECT_EQ(Bits.size(), 8 + Tail.size() + 8) << "one reference of a known GUID";
}

TEST(GameplayTypes, TagWidthSettingIsReadByItsRule)
{
    struct FCase
    {
        std::optional<std::string> Text;
        int32_t Bits;
        bool bLogs = false;
    };
    const FCase Cases[] = {
        {std::nullopt, 14}, {"10", 10}, {" +10 ", 10}, {"abc", 14},      {"0", 14},
        {"-3", 14},         {"1", 1},   {"31", 31},    {"32", 14, true}, {"40", 14, true},
    };
    for (const FCase& Case : Cases)
    {
        const RErederIzuravi Settings =
            Case.Text ? RErederIzuravi{{"TAG_NET_INDEX_BITS", *Case.Text}} : RErederIzuravi{};
        FLogCapture Capture;
        EXPECT_EQ(FGameplayTypes::TagNetIndexBitsFrom(Settings), Case.Bits) << Case.Text.value_or("(absent)");
        EXPECT_EQ(Capture.CountOf("TAG_NET_INDEX_BITS"), Case.bLogs ? 1u : 0u) << Case.Text.value_or("(absent)");
    }
    // With 10 bits every index of 1023 or more goes out as 1023.
    EXPECT_EQ(BitsOfWrite([](FBitWriter& W) {
                  uint32_t Index = 5000;
                  W.SerializeInt(Index, 1u << 10);
              }),
              U(1023, 10));
}

TEST(GameplayTypes, KeysReadBackAndPrint)
{
    const FPredictionKey Keys[] = {Key(5, 0, false), Key(5, 7, true), Key(-4, 0, false), FPredictionKey{}};
    for (const FPredictionKey& Written : Keys)
    {
        FBitWriter Writer(0, true);
        FPredictionKey::Write(Writer, Written);
        NetTest::FReaderOf In(Writer);
        const FPredictionKey Read = FPredictionKey::NetSerializeRead(In.Reader);
        EXPECT_EQ(Read, Written.IsValid ? Written : FPredictionKey{}) << Written.ToString();
        EXPECT_EQ(In.Reader.GetBitsLeft(), 0);
    }
    EXPECT_EQ(Key(5, 7, true).ToString(), "Current=5 Base=7 ServerInitiated=True");

    // The bits 0, 1: no key, server-initiated.
    FBitWriter Writer(0, true);
    Writer.WriteBit(false);
    Writer.WriteBit(true);
    NetTest::FReaderOf In(Writer);
    const FPredictionKey Read = FPredictionKey::NetSerializeRead(In.Reader);
    EXPECT_FALSE(Read.IsValid);
    EXPECT_TRUE(Read.ServerInitiated);
    EXPECT_EQ(Read.Current, 0);
    EXPECT_EQ(Read.Base, 0);
    EXPECT_EQ(Read.ToString(), "(no key)");
}

// What a client sends: bytes, packed ints and object references.
struct FClientBytes
{
    FBitWriter Writer{64, true, false};

    FClientBytes& Byte(uint8_t Value)
    {
        Writer.Serialize(&Value, 1);
        return *this;
    }
    FClientBytes& Int32(int32_t Value)
    {
        WriteLittleEndian(Writer, Value);
        return *this;
    }
    FClientBytes& Bit(bool bValue)
    {
        Writer.WriteBit(bValue);
        return *this;
    }
    // A reference exporting the path Segments[0].Segments[1]...: each
    // level GUID 1 with an exported path, the chain ended by the null
    // reference, then the names from the outermost.
    FClientBytes& StructRef(const std::vector<std::string>& Segments)
    {
        for (size_t Index = 0; Index < Segments.size(); ++Index)
        {
            Writer.WriteIntPacked(1);
            Byte(1);
        }
        Writer.WriteIntPacked(0);
        for (const std::string& Segment : Segments) FString::Serialize(Writer, Segment);
        return *this;
    }
    FClientBytes& Hit(const FHitResult& Hit)
    {
        FRepWriter Rep(Writer, nullptr);
        Hit.NetSerializeWrite(Rep);
        return *this;
    }
    FClientBytes& Key(const FPredictionKey& Key)
    {
        FPredictionKey::Write(Writer, Key);
        return *this;
    }
};

TEST(GameplayTypes, ReadersFollowTheirStopRules)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Time = 0.5f;
    Hit.ImpactPoint = FVector{1.0f, 2.0f, 3.0f};
    const std::string HitText = Hit.ToString();
    const std::string Plain = "GameplayAbilityTargetData_SingleTargetHit";
    const std::string Zorv = "ZorvGameplayAbilityTargetData_SingleTargetHit";

    struct FCase
    {
        const char* What;
        FClientBytes Bytes;
        size_t Entries;
        bool bStoppedEarly;
        std::string Text;
        std::string Logged = "";
    };
    std::vector<FCase> Cases;
    Cases.push_back({"no targets", std::move(FClientBytes{}.Byte(0).Byte(0)), 0, false, "(no targets)"});
    Cases.push_back({"one plain hit", std::move(FClientBytes{}.Byte(3).Byte(1).StructRef({Plain}).Hit(Hit)), 1, false,
                     Plain + ": " + HitText});
    Cases.push_back({"multi-part path, Zorv shape",
                     std::move(FClientBytes{}.Byte(0).Byte(1).StructRef({"/Script/Zorv", Zorv}).Hit(Hit).Int32(4).Int32(
                         -9)),
                     1, false, Zorv + ": " + HitText + " Cartridge=4 WeaponInfo=-9"});
    Cases.push_back({"unknown second shape",
                     std::move(FClientBytes{}.Byte(0).Byte(3).StructRef({Plain}).Hit(Hit).StructRef({"Pkg", "Other"})),
                     2, true, Plain + ": " + HitText + "; Other (shape unknown)"});
    Cases.push_back({"a case variant is neither shape",
                     std::move(FClientBytes{}.Byte(0).Byte(1).StructRef({"gameplayabilitytargetdata_singletargethit"})),
                     1, true, "gameplayabilitytargetdata_singletargethit (shape unknown)"});
    Cases.push_back({"an error after one entry keeps it",
                     std::move(FClientBytes{}.Byte(0).Byte(2).StructRef({Plain}).Hit(Hit).StructRef({Zorv})), 2, true,
                     Plain + ": " + HitText + "; " + Zorv, "decode failed after 2 entries"});
    Cases.push_back({"cut inside the first hit", std::move(FClientBytes{}.Byte(0).Byte(1).StructRef({Plain}).Bit(true)),
                     1, true, Plain, "decode failed after 1 entry"});
    Cases.push_back({"cut inside the count", std::move(FClientBytes{}.Byte(0)), 0, true, "(no targets)",
                     "decode failed after 0 entries"});

    for (FCase& Case : Cases)
    {
        NetTest::FReaderOf In(Case.Bytes.Writer);
        FLogCapture Capture;
        const FGameplayAbilityTargetDataHandle Handle = FGameplayAbilityTargetDataHandle::NetSerializeRead(In.Reader, nullptr);
        EXPECT_EQ(Handle.Data.size(), Case.Entries) << Case.What;
        EXPECT_EQ(Handle.bStoppedEarly(), Case.bStoppedEarly) << Case.What;
        EXPECT_EQ(Handle.ToString(), Case.Text) << Case.What;
        if (Case.Logged.empty())
            EXPECT_EQ(Capture.Text(), "") << Case.What;
        else
            EXPECT_EQ(Capture.CountOf("FGameplayAbilityTargetDataHandle: " + Case.Logged + ": "), 1u)
                << Case.What << ": " << Capture.Text();
    }
}

TEST(GameplayTypes, BatchesReadAsFarAsTheyDecode)
{
    FHitResult Hit;
    const std::string Plain = "GameplayAbilityTargetData_SingleTargetHit";
    struct FCase
    {
        const char* What;
        FClientBytes Bytes;
        std::string Text;
        bool bLogs = false;
    };
    std::vector<FCase> Cases;
    Cases.push_back({"whole batch",
                     std::move(FClientBytes{}.Int32(7).Key(Key(3, 0, false)).Byte(0).Byte(0).Bit(true).Bit(false)),
                     "Handle=7 PredictionKey=[Current=3 Base=0 ServerInitiated=False] InputPressed=True Ended=False "
                     "TargetData=[(no targets)]"});
    Cases.push_back({"cut inside the key", std::move(FClientBytes{}.Int32(7)),
                     "Handle=7 PredictionKey=[(no key)] InputPressed=False Ended=False TargetData=[(no targets)]", true});
    Cases.push_back({"an unknown shape leaves the bits unread",
                     std::move(FClientBytes{}.Int32(-1).Key(FPredictionKey{}).Byte(0).Byte(1).StructRef({"X"}).Bit(true)),
                     "Handle=-1 PredictionKey=[(no key)] InputPressed=False Ended=False TargetData=[X (shape unknown)]"});
    for (FCase& Case : Cases)
    {
        NetTest::FReaderOf In(Case.Bytes.Writer);
        FLogCapture Capture;
        const FServerAbilityRPCBatch Batch = FServerAbilityRPCBatch::NetSerializeRead(In.Reader, nullptr);
        EXPECT_EQ(Batch.ToString(), Case.Text) << Case.What;
        EXPECT_EQ(Capture.CountOf("FServerAbilityRPCBatch: handle 7 read, but the rest of the batch did not decode: "),
                  Case.bLogs ? 1u : 0u)
            << Case.What << ": " << Capture.Text();
    }
}

TEST(GameplayTypes, TargetDataTextNamesAStructWithoutPathByItsGuid)
{
    FGameplayAbilityTargetData Entry;
    Entry.StructNetGUID = 4000000000u;
    Entry.bShapeUnknown = true;
    EXPECT_EQ(Entry.ToString(), "(struct guid 4000000000, no path and no name for it)");
}

} // namespace
} // namespace vorel
