#include "Core/RepMovement.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorel
{
namespace
{

using test::BitsOf;
using test::ReaderOf;
using test::Strip;

TEST(FRepMovement, LocationPrecisionFromTheSetting)
{
    struct FCase
    {
        std::optional<std::string_view> Setting;
        FQuantizationPreset Expected;
    };
    const FCase Cases[] = {
        {std::nullopt, {100, 30}}, {"1", {1, 24}},  {"10", {10, 27}}, {"10.0", {100, 30}},
        {" 10", {100, 30}},        {"100", {100, 30}}, {"", {100, 30}}, {"01", {100, 30}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FRepMovement::LocationPrecisionFor(Case.Setting), Case.Expected)
            << (Case.Setting ? *Case.Setting : "unset");
}

TEST(FRepMovement, ANewMovementIsZeroAtTheDefaultPrecision)
{
    const FRepMovement Movement;
    EXPECT_EQ(Movement.LocationScale, FRepMovement::DefaultLocationPrecision().Scale);
    EXPECT_EQ(Movement.LocationBits, FRepMovement::DefaultLocationPrecision().Bits);
    EXPECT_EQ(Movement.VelocityScale, 1);
    EXPECT_EQ(Movement.VelocityBits, 24);
    EXPECT_EQ(Movement.Location, FVector{});
    EXPECT_FALSE(Movement.bRepPhysics || Movement.bSimulatedPhysicSleep || Movement.RotationShort);
}

TEST(FRepMovement, ZeroMovementGoldenBits)
{
    FRepMovement Movement;
    Movement.LocationScale = 100;
    Movement.LocationBits = 30;
    FBitWriter Writer(0, true);
    Movement.NetSerializeWrite(Writer);
    // sleep, physics; zero location (11 bits); three zero byte axes; zero
    // velocity at 1 / 24 (11 bits).
    EXPECT_EQ(BitsOf(Writer), Strip("00 00000 01 01 01 000 00000 01 01 01"));
    EXPECT_EQ(test::HexOf(Writer), "00 15 40 05");
}

// The client's side of the record, for checking what the server writes.
struct FDecodedMovement
{
    bool bSleep = false;
    bool bPhysics = false;
    FVector Location, LinearVelocity, AngularVelocity;
    FRotator Rotation;
};

float ReadAxisByte(FBitReader& Reader)
{
    if (!Reader.ReadBit()) return 0.0f;
    uint8_t Byte = 0;
    Reader.Serialize(&Byte, 1);
    return float(Byte) * 360.0f / 256.0f;
}

FDecodedMovement Decode(FBitReader& Reader, const FRepMovement& Format)
{
    FDecodedMovement Out;
    Out.bSleep = Reader.ReadBit();
    Out.bPhysics = Reader.ReadBit();
    Out.Location = FVector::NetSerializeReadQuantized(Reader, Format.LocationScale, Format.LocationBits);
    if (Format.RotationShort)
        Out.Rotation = FRotator::NetSerializeRead(Reader);
    else
        Out.Rotation = {ReadAxisByte(Reader), ReadAxisByte(Reader), ReadAxisByte(Reader)};
    Out.LinearVelocity = FVector::NetSerializeReadQuantized(Reader, Format.VelocityScale, Format.VelocityBits);
    if (Out.bPhysics)
        Out.AngularVelocity = FVector::NetSerializeReadQuantized(Reader, Format.VelocityScale, Format.VelocityBits);
    return Out;
}

TEST(FRepMovement, RoundTripsWithAndWithoutPhysics)
{
    struct FCase
    {
        bool bPhysics;
        bool bShort;
        FQuantizationPreset Location;
        FQuantizationPreset Velocity;
    };
    const FCase Cases[] = {
        {false, false, {100, 30}, {1, 24}},
        {true, false, {100, 30}, {1, 24}},
        {true, true, FRepMovement::FinePrecision, FRepMovement::FinePrecision}, // a vehicle
        {false, false, FRepMovement::WholeUnitPrecision, {1, 24}},              // a pickup
        {false, false, {10, 27}, {1, 24}},                                      // REP_MOVEMENT_SCALE=10
    };
    for (const auto& Case : Cases)
    {
        FRepMovement Movement;
        Movement.Location = {32256.25f, -25600.5f, 1536.0f};
        Movement.Rotation = {90.0f, 180.0f, 0.0f};
        Movement.LinearVelocity = {600.0f, -20.0f, 3.0f};
        Movement.AngularVelocity = {1.0f, 2.0f, -3.0f};
        Movement.bRepPhysics = Case.bPhysics;
        Movement.bSimulatedPhysicSleep = true;
        Movement.RotationShort = Case.bShort;
        Movement.LocationScale = Case.Location.Scale;
        Movement.LocationBits = Case.Location.Bits;
        Movement.VelocityScale = Case.Velocity.Scale;
        Movement.VelocityBits = Case.Velocity.Bits;

        FBitWriter Writer(0, true);
        Movement.NetSerializeWrite(Writer);
        FBitReader Reader = ReaderOf(Writer);
        const FDecodedMovement Read = Decode(Reader, Movement);
        EXPECT_EQ(Reader.Pos, Reader.Num) << "nothing more and nothing less was written";
        EXPECT_TRUE(Read.bSleep);
        EXPECT_EQ(Read.bPhysics, Case.bPhysics);
        const float Step = 1.0f / float(Case.Location.Scale);
        EXPECT_NEAR(Read.Location.X, Movement.Location.X, Step);
        EXPECT_NEAR(Read.Location.Y, Movement.Location.Y, Step);
        EXPECT_EQ(Read.Location.Z, 1536.0f);
        EXPECT_EQ(Read.Rotation, Movement.Rotation);
        EXPECT_EQ(Read.LinearVelocity, Movement.LinearVelocity);
        EXPECT_EQ(Read.AngularVelocity, Case.bPhysics ? Movement.AngularVelocity : FVector{});
    }
}

TEST(FRepMovement, PhysicsAddsTheAngularVelocityAfterTheLinearOne)
{
    FRepMovement Still;
    FBitWriter Without(0, true);
    Still.NetSerializeWrite(Without);
    FRepMovement Physics = Still;
    Physics.bRepPhysics = true;
    FBitWriter With(0, true);
    Physics.NetSerializeWrite(With);
    // The physics flag plus one more zero vector at 1 / 24 (11 bits).
    EXPECT_EQ(With.GetNumBits(), Without.GetNumBits() + 11);
    EXPECT_EQ(BitsOf(With).substr(2, size_t(Without.GetNumBits()) - 2), BitsOf(Without).substr(2));
}

TEST(FRepMovement, TextForm)
{
    FRepMovement Movement;
    EXPECT_EQ(Movement.ToString(), "(0.00, 0.00, 0.00)|(P=0.00, Y=0.00, R=0.00)|(0.00, 0.00, 0.00)|False|False|");
    Movement.Location = {1.5f, -2.0f, 3.25f};
    Movement.Rotation = {0.0f, 90.0f, 0.0f};
    Movement.LinearVelocity = {10.0f, 0.0f, 0.0f};
    Movement.AngularVelocity = {0.0f, 0.0f, 1.0f};
    Movement.bRepPhysics = true;
    EXPECT_EQ(Movement.ToString(),
              "(1.50, -2.00, 3.25)|(P=0.00, Y=90.00, R=0.00)|(10.00, 0.00, 0.00)|True|False|(0.00, 0.00, 1.00)");
}

} // namespace
} // namespace vorel
