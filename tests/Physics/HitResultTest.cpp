#include "Physics/HitResult.h"

#include "Core/BitWriter.h"
#include "Net/NetTestUtil.h"
#include "Replication/RepTestObjects.h"
#include "Replication/RepWriter.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using namespace RepTest;

struct FHitResultFixture : ::testing::Test
{
    FRepTestConnection Net;
    UObject* Other = Net.NewObject("Other");

    std::string Bits(const FHitResult& Hit)
    {
        FBitWriter Writer(0, true);
        FRepWriter Rep(Writer, &Net.Map);
        Hit.NetSerializeWrite(Rep);
        return BitString(Writer);
    }

    FHitResult RoundTrip(const FHitResult& Hit, const FHitResult::FNameResolver& Resolver = {})
    {
        FBitWriter Writer(0, true);
        FRepWriter Rep(Writer, &Net.Map);
        Hit.NetSerializeWrite(Rep);
        NetTest::FReaderOf Copy(Writer);
        FHitResult Read = FHitResult::NetSerializeRead(Copy.Reader, &Net.Map, Resolver);
        EXPECT_FALSE(Copy.Reader.IsError);
        EXPECT_EQ(Copy.Reader.GetBitsLeft(), 0);
        return Read;
    }
};

// A zero vector packed at scale 1: one bit per component (count 0 in 5 bits),
// each biased by 2 in 2 bits.
const std::string ZeroLocation = U(0, 5) + U(2, 2) + U(2, 2) + U(2, 2);
const std::string ZeroNormal = U(32768, 16) + U(32768, 16) + U(32768, 16);
// The name None, hard-coded number 0.
const std::string NoneName = "1" + P(0);

TEST_F(FHitResultFixture, ADefaultHitIsSevenFlagsZerosThreeNullReferencesAndNone)
{
    const FHitResult Hit;
    EXPECT_EQ(Hit.Item, -1);
    EXPECT_EQ(Hit.FaceIndex, -1);
    EXPECT_EQ(Hit.Time, 0.0f);
    EXPECT_FALSE(Hit.BoneName.has_value());
    EXPECT_EQ(Bits(Hit), "0011111" + F32(0.0f) + ZeroLocation + ZeroNormal + ZeroLocation + ZeroLocation + P(0) + P(0) +
                             P(0) + NoneName);
    EXPECT_EQ(Hit.HitName(), "(nothing)");
    EXPECT_EQ(Hit.ToString(), "(nothing) at (0.00, 0.00, 0.00) Blocking=False Time=0.000");
}

TEST_F(FHitResultFixture, AFullHitIsBitExact)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Time = 0.75f;
    Hit.Location = {10.4f, -3.6f, 0.5f};
    Hit.Normal = {0, 0, 1};
    Hit.ImpactPoint = {20, 0, 0};
    Hit.ImpactNormal = {1, 0, 0};
    Hit.TraceStart = {0, 0, 100};
    Hit.TraceEnd = {0, 0, -100};
    Hit.PenetrationDepth = 2.5f;
    Hit.Item = 7;
    Hit.FaceIndex = 3;
    Hit.Actor = Other;
    Hit.BoneName = FName("head");
    const uint32_t Guid = Net.Cache.GetOrAssignNetGUID(Other).Value;
    const std::string Expected =
        "1000000" + F32(0.75f) +
        // Location (10, -4, 0): 4 bits each (count 3), biased by 16.
        U(3, 5) + U(26, 5) + U(12, 5) + U(16, 5) +
        // Normal (0, 0, 1).
        U(32768, 16) + U(32768, 16) + U(65535, 16) +
        // Impact point (20, 0, 0): 5 bits each, biased by 32; impact normal (1, 0, 0).
        // The count 4 takes four bits only: a fifth set bit would reach the maximum 20.
        U(4, 4) + U(52, 6) + U(32, 6) + U(32, 6) + U(65535, 16) + U(32768, 16) + U(32768, 16) +
        // Trace start and end: 7 bits each, biased by 128; the count 6 in four bits too.
        U(6, 4) + U(128, 8) + U(128, 8) + U(228, 8) + U(6, 4) + U(128, 8) + U(128, 8) + U(28, 8) +
        // Depth, item, then material, actor, component, the bone by text, the face.
        F32(2.5f) + U(7, 32) + P(0) + P(Guid) + P(0) + "0" + S("head") + U(0, 32) + U(3, 32);
    EXPECT_EQ(Bits(Hit), Expected);
    EXPECT_EQ(Hit.ToString(), "Other at (20.00, 0.00, 0.00) Bone=head Blocking=True Time=0.750");
}

TEST_F(FHitResultFixture, TheReaderMirrorsTheWriter)
{
    FHitResult Hit;
    Hit.bStartPenetrating = true;
    Hit.Time = 0.1234567f;
    Hit.Location = {10.4f, -3.6f, 0.5f};
    Hit.ImpactPoint = {10.4005f, -3.6f, 0.5f};
    Hit.Normal = {0, 1, 0};
    Hit.ImpactNormal = {0, 1, 0};
    Hit.Actor = Other;
    Hit.PenetrationDepth = -0.0f;
    Hit.FaceIndex = 12;
    const FHitResult Read = RoundTrip(Hit);
    EXPECT_TRUE(Read.bStartPenetrating);
    // The time travels raw; the location in whole units, ties to even.
    EXPECT_EQ(Read.Time, 0.1234567f);
    EXPECT_EQ(Read.Location, (FVector{10, -4, 0}));
    // An impact point within 0.001 of the location is not sent: the reader
    // takes the decoded location.
    EXPECT_EQ(Read.ImpactPoint, Read.Location);
    EXPECT_EQ(Read.ImpactNormal, Read.Normal);
    EXPECT_EQ(Read.PenetrationDepth, 0.0f);
    EXPECT_EQ(Read.Item, -1);
    EXPECT_EQ(Read.FaceIndex, 12);
    EXPECT_EQ(Read.Actor, Other);
    EXPECT_EQ(Read.ActorName, "Other");
    EXPECT_EQ(Read.HitName(), "Other");
    // No bone was set: None went, and None comes back, present.
    ASSERT_TRUE(Read.BoneName.has_value());
    EXPECT_EQ(Read.BoneName->ToString(), "None");
    EXPECT_EQ(Read.ToString().find("Bone="), std::string::npos);
}

TEST_F(FHitResultFixture, MinusZeroDepthIsNoDepthAndANaNDepthIsSent)
{
    FHitResult Hit;
    Hit.PenetrationDepth = -0.0f;
    EXPECT_EQ(Bits(Hit).substr(0, 7), "0011111");
    Hit.PenetrationDepth = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Bits(Hit).substr(0, 7), "0011110");
}

TEST_F(FHitResultFixture, UnresolvedReferencesKeepANameFromThePathOrTheResolver)
{
    // Material: a path the client exported; actor: an id the server does not
    // know; component: none.
    FBitWriter Writer(0, true);
    Writer.WriteBit(false);
    Writer.WriteBit(false);
    for (int I = 0; I < 5; ++I) Writer.WriteBit(true);
    const FHitResult Blank;
    const std::string Head = BitString(Writer);
    std::string Tail = F32(0.0f) + ZeroLocation + ZeroNormal + ZeroLocation + ZeroLocation + P(1) + U(1, 8) + P(0) +
                       S("Ice_Material") + P(41) + P(0) + NoneName;
    std::string All = Head + Tail;
    std::vector<uint8_t> Data((All.size() + 7) / 8, 0);
    for (size_t Bit = 0; Bit < All.size(); ++Bit)
        if (All[Bit] == '1') Data[Bit / 8] |= uint8_t(1u << (Bit % 8));
    NetTest::FReaderOf Copy(Data, int64_t(All.size()));
    const FHitResult Read = FHitResult::NetSerializeRead(Copy.Reader, &Net.Map,
                                                         [](uint32_t Id) { return "Pawn_" + std::to_string(Id); });
    EXPECT_FALSE(Copy.Reader.IsError);
    EXPECT_EQ(Read.PhysMaterial, nullptr);
    EXPECT_EQ(Read.PhysMaterialName, "Ice_Material");
    EXPECT_EQ(Read.Actor, nullptr);
    EXPECT_EQ(Read.ActorName, "Pawn_41");
    EXPECT_EQ(Read.HitName(), "Pawn_41");
    EXPECT_EQ(Read.ComponentName, "Pawn_0");
    EXPECT_EQ(Blank.HitName(), "(nothing)");
}

} // namespace
} // namespace vorel
