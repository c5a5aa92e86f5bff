// The driving client's physics block, read as golden bit vectors: the field
// framing under a handle bound, the bound learned per class and searched for
// again when it fails, the state's filters; and flipping a vehicle upright.

#include "VehicleTestWorld.h"

#include "Core/BitTestUtil.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "TestKit/VehicleStateBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace vorel::test
{
namespace
{

using Flip = ZorvVehicleFlip;

// The physics field alone under the bound 18: handle 17 in five bits, the
// size 433 packed in two bytes, then the state: valid, location (100, 200,
// 300), rotation components (2.5, 0, -2, -1.2), velocity (10, 0, 0), no
// spin, key 7. 454 bits.
constexpr std::string_view PhysicsOnly =
    "71CC200000B2100000D2100080E5100000081000000000000000B06666E62F0000481000000000000000000000000000000000000000C00100";
constexpr int64_t PhysicsOnlyBits = 454;

FVehicleState GoldenState()
{
    FVehicleState State;
    State.Location = FVector{100.0f, 200.0f, 300.0f};
    State.Linear = FVector{10.0f, 0.0f, 0.0f};
    State.Key = 7;
    return State;
}

// Under the bound 18 this parses without a state (a filler field of handle
// 2 takes the rest); under 19 and above the filler is handle 18 and the
// physics field follows it.
FClientBits StateOnlyFromBound19()
{
    FClientBits Filler;
    for (int Bit = 0; Bit < 114; ++Bit) Filler.Bit(false);
    return VehicleBlockPayload({{18, Filler}, {17, VehicleStateBits(GoldenState())}}, 19);
}

// Parses with a state under 18 and not at all under 19 (its first handle
// takes a fifth bit there).
FClientBits StateFailingAtBound19()
{
    return VehicleBlockPayload({{2, FClientBits{}}, {17, VehicleStateBits(GoldenState())}}, 18);
}

FClientBits VehicleStateBitsBlock() { return VehicleBlockPayload({{17, VehicleStateBits(GoldenState())}}, 18); }

void Read(AZorvOrvaneVehicle& Vehicle, const FClientBits& Bits)
{
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    Flip::ReadBlock(Vehicle, Bytes, 0, Bits.Num());
}

class VehicleFlip : public FVehicleWorld
{
protected:
    // A vehicle of a class no other test uses: the bound cache is the process's.
    AZorvOrvaneVehicle* OwnClass(std::string_view Name)
    {
        const std::string Path = "/Game/Tests/" + std::string(Name) + "." + std::string(Name) + "_C";
        return World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(Path));
    }
};

TEST_F(VehicleFlip, ThePhysicsFieldAloneParsesUpToTheBound49)
{
    const FClientBits Written = VehicleBlockPayload({{17, VehicleStateBits(GoldenState())}}, 18);
    ASSERT_EQ(Written.Num(), PhysicsOnlyBits);
    EXPECT_EQ(Written.Bytes(), FromHex(PhysicsOnly)) << "the test kit writes the golden bits";

    Start();
    AZorvOrvaneVehicle* Car = OwnClass("FlipBounds");
    const std::vector<uint8_t> Bytes = FromHex(PhysicsOnly);
    const struct
    {
        uint32_t Bound;
        int32_t Result;
    } Cases[] = {{18, 1}, {19, 1}, {33, 1}, {49, 1}, {50, -1}, {64, -1}};
    for (const auto& Case : Cases)
        EXPECT_EQ(Flip::TryParse(Bytes, 0, PhysicsOnlyBits, Case.Bound, *Car), Case.Result) << Case.Bound;
    EXPECT_EQ(Car->StateCount, 4);

    // Framing faults: a block cut short, one bit too many, a size of six
    // bytes, and an empty block (it parses, with nothing in it).
    EXPECT_EQ(Flip::TryParse(Bytes, 0, PhysicsOnlyBits - 1, 18, *Car), -1);
    EXPECT_EQ(Flip::TryParse(Bytes, 0, PhysicsOnlyBits + 1, 18, *Car), -1);
    FClientBits Oversized;
    Oversized.Int(5, 18);
    for (int Byte = 0; Byte < 6; ++Byte) Oversized.U8(0x01);
    const std::vector<uint8_t> OversizedBytes = Oversized.Bytes();
    EXPECT_EQ(Flip::TryParse(OversizedBytes, 0, Oversized.Num(), 18, *Car), -1);
    EXPECT_EQ(Flip::TryParse(Bytes, 10, 10, 18, *Car), 0);
    FClientBits ShortState;
    ShortState.Bit(true);
    for (int Bit = 1; Bit < 432; ++Bit) ShortState.Bit(false);
    FClientBits Other = VehicleBlockPayload({{5, FClientBits{}.Bits(0x2A, 7)}, {17, ShortState}}, 18);
    const std::vector<uint8_t> OtherBytes = Other.Bytes();
    EXPECT_EQ(Flip::TryParse(OtherBytes, 0, Other.Num(), 18, *Car), 0) << "432 bits are no physics state";
    EXPECT_EQ(Car->StateCount, 4);

    int64_t Position = 0;
    EXPECT_EQ(Flip::ReadBits(Bytes, Position, 5), 17u);
    EXPECT_EQ(Flip::ReadBits(Bytes, Position, 16), 0x0663u);
    EXPECT_EQ(Position, 21);
    EXPECT_THROW(Flip::ReadBits(Bytes, Position, 64 * 8), std::out_of_range);
}

TEST_F(VehicleFlip, TheBoundThatFoundAStateIsKeptPerClassAndSearchedAgainWhenItFails)
{
    Start();
    const FClientBits Golden = VehicleBlockPayload({{17, VehicleStateBits(GoldenState())}}, 18);

    // The search stops at 18 and keeps it: a block that parses without a
    // state under 18 then ends the reading, though 19 would find one.
    AZorvOrvaneVehicle* Learnt18 = OwnClass("FlipLearnt18");
    Read(*Learnt18, Golden);
    EXPECT_EQ(Learnt18->StateCount, 1);
    Read(*Learnt18, StateOnlyFromBound19());
    EXPECT_EQ(Learnt18->StateCount, 1) << "the kept bound parsed it: no search";

    // A class that first sent the bound-19 block keeps 19 ...
    AZorvOrvaneVehicle* Learnt19 = OwnClass("FlipLearnt19");
    Read(*Learnt19, StateOnlyFromBound19());
    EXPECT_EQ(Learnt19->StateCount, 1);
    // ... a block that fails under 19 is searched for again and found at 18,
    // which replaces it ...
    Read(*Learnt19, StateFailingAtBound19());
    EXPECT_EQ(Learnt19->StateCount, 2);
    Read(*Learnt19, StateOnlyFromBound19());
    EXPECT_EQ(Learnt19->StateCount, 2) << "18 is kept now";
    // ... and another vehicle of the class starts from what the class learnt.
    AZorvOrvaneVehicle* Sibling = OwnClass("FlipLearnt19");
    Read(*Sibling, StateOnlyFromBound19());
    EXPECT_EQ(Sibling->StateCount, 0);

    // A block no bound parses changes nothing and logs nothing.
    AZorvOrvaneVehicle* Garbled = OwnClass("FlipGarbled");
    FLogCapture Log;
    FClientBits Noise;
    Noise.Bits(0xFFFFFFFFFFFFFFFFull, 64).Bits(0xFF, 3);
    Read(*Garbled, Noise);
    EXPECT_EQ(Garbled->StateCount, 0);
    EXPECT_FALSE(Garbled->ReportedLocation.has_value());
    // The listening world's receive thread logs its start when it gets to
    // run, which on a loaded machine can be while the capture runs.
    std::string Logged;
    std::istringstream Lines(Log.Text());
    for (std::string Line; std::getline(Lines, Line);)
        if (!Line.starts_with("Started listening on ")) Logged += Line + "\n";
    EXPECT_EQ(Logged, "");
}

TEST_F(VehicleFlip, AStateIsTakenAsFarAsItsNumbersAreSound)
{
    Start();
    AZorvOrvaneVehicle* Car = OwnClass("FlipFilters");
    SetTime(12.5f);
    FLogCapture Log;
    Read(*Car, VehicleBlockPayload({{17, VehicleStateBits(GoldenState(), {2.5f, 0.0f, -2.0f, -1.2f})}}, 18));
    EXPECT_EQ(Car->StateCount, 1);
    EXPECT_EQ(Car->ReportedLocation, (FVector{100.0f, 200.0f, 300.0f}));
    EXPECT_TRUE(Car->HasReportedRotation);
    EXPECT_EQ(Car->ReportedRotation, (ZorvZiplineSystem::FQuat{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Car->ReportedLinearVelocity, (FVector{10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Car->StateTime, 12.5f);
    EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " physics state #1 at (100.00, 200.00, 300.00) rot=(0.000, 0.000, "
                             "0.000, 1.000) |q|=1.000 upZ=1.00 vel=(10.00, 0.00, 0.00) angular=(0.00, 0.00, 0.00) "
                             "key=7"))
        << Log.Text();

    const struct
    {
        const char* What;
        FVector Location;
        std::array<float, 4> Components;
        FVector Linear;
        FVector Angular;
        bool bValid;
        FVector KeptLocation;
        FVector KeptLinear;
        FVector KeptAngular;
        int32_t Count;
    } Cases[] = {
        // |q| = 1.05: the rotation is ignored, the rest is taken.
        {"not a unit quaternion", {1.0f, 2.0f, 3.0f}, {2.5f, 0.0f, -2.0f, -1.26f}, {5.0f, 0.0f, 0.0f}, {}, true,
         {1.0f, 2.0f, 3.0f}, {5.0f, 0.0f, 0.0f}, {}, 2},
        {"a NaN location", {std::nanf(""), 2.0f, 3.0f}, {2.5f, 0.0f, -2.0f, -1.2f}, {6.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 1.0f}, true, {1.0f, 2.0f, 3.0f}, {6.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 3},
        // A velocity that is no number would reach the replicated movement.
        {"a NaN velocity", {7.0f, 8.0f, 9.0f}, {2.5f, 0.0f, -2.0f, -1.2f}, {std::nanf(""), 0.0f, 0.0f},
         {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, true, {7.0f, 8.0f, 9.0f}, {6.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 1.0f}, 4},
        {"the valid bit off", {9.0f, 9.0f, 9.0f}, {2.5f, 0.0f, -2.0f, -1.2f}, {1.0f, 1.0f, 1.0f}, {}, false,
         {7.0f, 8.0f, 9.0f}, {6.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 4},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        SetTime(World->TimeSeconds + 1.0f);
        FVehicleState State;
        State.Location = Case.Location;
        State.Linear = Case.Linear;
        State.Angular = Case.Angular;
        State.bValid = Case.bValid;
        Read(*Car, VehicleBlockPayload({{17, VehicleStateBits(State, Case.Components)}}, 18));
        EXPECT_EQ(Car->StateCount, Case.Count);
        EXPECT_EQ(Car->ReportedLocation, Case.KeptLocation);
        EXPECT_EQ(Car->ReportedLinearVelocity, Case.KeptLinear);
        EXPECT_EQ(Car->ReportedAngularVelocity, Case.KeptAngular);
        EXPECT_EQ(Car->ReportedRotation, (ZorvZiplineSystem::FQuat{0.0f, 0.0f, 0.0f, 1.0f}));
        if (Case.bValid)
        {
            EXPECT_EQ(Car->StateTime, World->TimeSeconds);
        }
    }
    EXPECT_TRUE(Log.Contains("|q|=1.050 - NOT a unit quaternion, rotation ignored vel=(5.00, 0.00, 0.00)"))
        << Log.Text();

    // The first five states are logged, then every 300th.
    const std::string Line = Car->Name.ToString() + " physics state #";
    Car->StateCount = 5;
    Read(*Car, VehicleStateBitsBlock());
    EXPECT_FALSE(Log.Contains(Line + "6 ")) << "the sixth is not";
    Car->StateCount = 299;
    Read(*Car, VehicleStateBitsBlock());
    EXPECT_TRUE(Log.Contains(Line + "300 "));
}

TEST_F(VehicleFlip, ATippedVehicleIsTurnedUprightOnceInAWhile)
{
    Start();
    APawn* Pawn = AddPlayer(1, FVector{1000.0f, 2000.0f, 500.0f})->Pawn.Get();
    AZorvOrvaneVehicle* Car = Vehicle(Quad, FVector{1100.0f, 2000.0f, 500.0f});
    FLogCapture Log;

    // Never driven: no orientation is known, so the pawn boards as it lies.
    EXPECT_FALSE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_TRUE(Log.Contains(" - no usable orientation (never driven, or its reported rotation was not a unit "
                             "quaternion), boarding."));

    // On its roof, facing +Y, as its last driver reported it.
    SetTime(20.0f);
    Car->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 90.0f, 180.0f});
    Car->HasReportedRotation = true;
    Car->ReportedLocation = FVector{1100.0f, 2000.0f, 480.0f};
    const int32_t SetVersion = Car->ReplicatedPropertySetVersion;
    EXPECT_TRUE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_EQ(Car->CorrectTargetOrientation.UpVector, (FVector{0.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(Car->CorrectTargetOrientation.ForwardVector.X, 0.0f, 1e-5f);
    EXPECT_NEAR(Car->CorrectTargetOrientation.ForwardVector.Y, 1.0f, 1e-5f);
    EXPECT_EQ(Car->CorrectTargetOrientation.Location, (FVector{1100.0f, 2000.0f, 580.0f}));
    EXPECT_EQ(Car->ReportedLocation, Car->CorrectTargetOrientation.Location);
    EXPECT_TRUE(Car->CorrectingOrientation);
    // Once for the flip, once as the server simulation starts moving it.
    EXPECT_EQ(Car->ReplicatedPropertySetVersion, SetVersion + 2);
    EXPECT_TRUE(Car->ReplicatesMovement());
    EXPECT_EQ(Car->LastFlipTime, 20.0f);
    EXPECT_NEAR(ZorvZiplineSystem::ToRotator(Car->ReportedRotation).Yaw, 90.0f, 1e-3f);
    EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " FLIPPED " + Car->Name.ToString() +
                             " (upZ was -1.00) - target (1100.00, 2000.00, 580.00) facing (0.00, 1.00)."))
        << Log.Text();

    // Right after, it is upright: the pawn boards.
    EXPECT_FALSE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_TRUE(Log.Contains(" is upright (upZ=1.00), boarding."));

    // Tipped again within 1.5 s: the interaction is used up, nothing moves.
    SetTime(21.0f);
    Car->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 0.0f, 100.0f});
    EXPECT_TRUE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_TRUE(Log.Contains(" was flipped 1.0s ago - ignoring."));
    EXPECT_EQ(Car->LastFlipTime, 20.0f);

    // Later it flips again; the same target would not reach the clients, so
    // it is raised a unit. A report far from the rider gives way to the
    // rider's own place.
    SetTime(22.0f);
    Car->ReportedLocation = FVector{1100.0f, 2000.0f, 480.0f};
    EXPECT_TRUE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_EQ(Car->CorrectTargetOrientation.Location, (FVector{1100.0f, 2000.0f, 581.0f}));
    SetTime(24.0f);
    Car->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 0.0f, 180.0f});
    Car->ReportedLocation = FVector{4100.0f, 2000.0f, 480.0f};
    EXPECT_TRUE(Flip::TryFlip(*Car, *Pawn));
    EXPECT_EQ(Car->CorrectTargetOrientation.Location, (FVector{1000.0f, 2000.0f, 600.0f}));
    EXPECT_TRUE(Log.Contains("'s last reported position (4100.00, 2000.00, 480.00) is 3100 from " +
                             Pawn->Name.ToString() + " - using the rider's."));

    // The correction ends 3 s after the last flip.
    for (const auto& [Now, bOn] : {std::pair{26.9f, true}, std::pair{27.0f, false}})
    {
        Flip::Tick(*World, Now);
        EXPECT_EQ(Car->CorrectingOrientation, bOn) << Now;
    }
    EXPECT_TRUE(World->GetSubsystem<Flip::FState>().Flipped.empty());

    Start({{"VEHICLE_FLIP", "0"}});
    Pawn = AddPlayer(1, FVector{1000.0f, 2000.0f, 500.0f})->Pawn.Get();
    Car = Vehicle(Quad, FVector{1100.0f, 2000.0f, 500.0f});
    Car->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 0.0f, 180.0f});
    Car->HasReportedRotation = true;
    EXPECT_FALSE(Flip::TryFlip(*Car, *Pawn));
}

} // namespace
} // namespace vorel::test
