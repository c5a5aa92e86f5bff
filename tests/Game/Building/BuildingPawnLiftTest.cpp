// Pawns caught in new pieces: who is lifted, launched or teleported, when a
// piece turns see-through and when it stops being so; and the start-up check
// of the coarse wall box.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::BuildingPawnLiftTests
{
namespace
{

using S = BuildingStructuralSupportSystem;

// The lines this system logged; the listening world's receive loop prints
// its first line from its own thread, at any moment.
std::string SupportLines(const FLogCapture& Capture)
{
    std::string Out;
    const std::string Text = Capture.Text();
    for (size_t At = 0; At < Text.size();)
    {
        const size_t End = std::min(Text.find('\n', At), Text.size() - 1) + 1;
        const std::string_view Line(Text.data() + At, End - At);
        if (Line.starts_with("BuildingStructuralSupportSystem:")) Out += Line;
        At = End;
    }
    return Out;
}

// A listening world whose client connections control pawns.
struct FLiftRig
{
    explicit FLiftRig(const std::vector<FSettingPair>& Settings = {}) : World(test::MakeWorldForTest())
    {
        World->Options = RErederIzuravi(RErederIzuravi::FMap(Settings.begin(), Settings.end()));
        Log::SetSilenced(true);
        World->InitializeActorsForPlay(test::LoopbackUrlForTest(), true);
        EXPECT_TRUE(World->Listen());
        Support = &World->GetSubsystem<S>();
    }
    ~FLiftRig()
    {
        World->DisposeAsync().get();
        Log::SetSilenced(false);
    }

    APawn* AddPawn(const FVector& Location, bool bFreshMover = true)
    {
        auto Connection = std::make_unique<UIpConnection>();
        Connection->InitBase(*World->NetDriver, nullptr, FUrl{}, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(127, 0, 0, uint8_t(10 + Pawns.size()), 7000);
        UNetConnection* Added = World->NetDriver->AddClientConnection(std::move(Connection));
        auto* Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Pawn->Location = Location;
        Pawn->EstimatedVelocity = FVector{30, -40, 5};
        Pawn->LastUnbasedLocationTime = bFreshMover ? World->TimeSeconds : -10.0f;
        Controller->Pawn = Pawn;
        Added->PlayerController = Controller;
        Pawns.push_back(Pawn);
        return Pawn;
    }

    ABuildingActor* Place(std::string_view Path, const FVector& Pivot)
    {
        ABuildingActor* Piece = test::SpawnPiece(*World, Path, Pivot);
        Support->Register(*Piece, false, true);
        return Piece;
    }

    std::unique_ptr<UWorld> World;
    S* Support = nullptr;
    std::vector<APawn*> Pawns;
};

const std::string Ramp = test::PiecePath("W", 1, "StairW");
const std::string Floor = test::PiecePath("W", 1, "Floor");
const std::string Wall = test::PiecePath("W", 1, "Solid");
const std::string BoxFloor = test::PiecePath("W", 4, "Floor");

// On the ramp at pivot (0, 0, 0) the top is 0.75·y high: at y = 400 a pawn at
// Z 294 is lifted 100, at y = 480 one at Z 204 would need 250.
const FVector HundredUp{0, 400, 294};
const FVector TwoFiftyUp{100, 480, 204};

struct FPawnAfter
{
    FVector Location;
    bool bCorrection = false;
    uint8_t Mode = 0;
    std::optional<FVector> CorrectionAt = std::nullopt;
    std::optional<FVector> Velocity = std::nullopt;
};

TEST(BuildingPawnLift, WhoIsLiftedAndWhenAPieceTurnsSeeThrough)
{
    struct FPawnCase
    {
        FVector At;
        bool bFresh;
        FPawnAfter After;
    };
    struct FCase
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        const std::string* Piece;
        FVector Pivot;
        std::vector<FPawnCase> Pawns;
        bool bSeeThrough;
        std::string Log;
    };
    const float Launch = std::sqrt(2.0f * 980.0f * 125.0f);
    const std::vector<FCase> Cases = {
        {"a rise of 40 is a step: nothing moves", {}, &Floor, {0, 0, 0}, {{{0, 256, 62}, true, {{0, 256, 62}}}}, false,
         ""},
        {"100 up, a fresh mover: launched", {}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp, true, 3, std::nullopt, FVector{30, -40, Launch}}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"100 up, teleport mode", {{"BUILD_PAWN_LIFT_MODE", "teleport"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {{0, 400, 394}, true, 1, FVector{0, 400, 394}, std::nullopt}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"teleport is exact", {{"BUILD_PAWN_LIFT_MODE", "Teleport"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp, true, 3, std::nullopt, FVector{30, -40, Launch}}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"100 up, a stale mover: teleported", {}, &Ramp, {0, 0, 0},
         {{HundredUp, false, {{0, 400, 394}, true, 1, FVector{0, 400, 394}, std::nullopt}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"a launch scaled by gravity", {{"BUILD_PAWN_LIFT_GRAVITY", "4"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp, true, 3, std::nullopt, FVector{30, -40, 2.0f * Launch}}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"a negative gravity launches with no upward speed", {{"BUILD_PAWN_LIFT_GRAVITY", "-1"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp, true, 3, std::nullopt, FVector{30, -40, 0}}}}, false,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"},
        {"250 up: see-through", {}, &Ramp, {0, 0, 0}, {{TwoFiftyUp, true, {TwoFiftyUp}}}, true,
         "BuildingStructuralSupportSystem: PIECE was built into 1 player(s) - see-through until they leave it\n"},
        {"a wall never lifts", {}, &Wall, {0, 0, 0}, {{{0, 0, 100}, true, {{0, 0, 100}}}}, true,
         "BuildingStructuralSupportSystem: PIECE was built into 1 player(s) - see-through until they leave it\n"},
        {"a class without hulls never lifts", {}, &BoxFloor, {0, 0, 0}, {{{0, 256, 60}, true, {{0, 256, 60}}}}, true,
         "BuildingStructuralSupportSystem: PIECE was built into 1 player(s) - see-through until they leave it\n"},
        {"two pawns, one liftable", {}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp, true, 3, std::nullopt, FVector{30, -40, Launch}}},
          {TwoFiftyUp, true, {TwoFiftyUp}}},
         true,
         "BuildingStructuralSupportSystem: PIECE lifted PAWN0 100 onto it\n"
         "BuildingStructuralSupportSystem: PIECE was built into 1 player(s) - see-through until they leave it\n"},
        {"a pawn elsewhere is left alone", {}, &Ramp, {0, 0, 0}, {{{0, 2000, 294}, true, {{0, 2000, 294}}}}, false, ""},
        {"BUILD_PAWN_LIFT 0: every caught pawn makes it see-through", {{"BUILD_PAWN_LIFT", "0"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp}}}, true,
         "BuildingStructuralSupportSystem: PIECE was built into 1 player(s) - see-through until they leave it\n"},
        {"BUILD_PAWN_OVERLAP 0: nothing at all", {{"BUILD_PAWN_OVERLAP", "0"}}, &Ramp, {0, 0, 0},
         {{HundredUp, true, {HundredUp}}, {TwoFiftyUp, true, {TwoFiftyUp}}}, false, ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLiftRig Rig(Case.Settings);
        for (const FPawnCase& Pawn : Case.Pawns) Rig.AddPawn(Pawn.At, Pawn.bFresh);
        ABuildingActor* Piece = Rig.Place(*Case.Piece, Case.Pivot);
        std::string Expected = Case.Log;
        for (size_t At; (At = Expected.find("PIECE")) != std::string::npos;)
            Expected.replace(At, 5, Piece->Name.ToString());
        for (size_t At; (At = Expected.find("PAWN0")) != std::string::npos;)
            Expected.replace(At, 5, Rig.Pawns[0]->Name.ToString());
        FLogCapture Capture;
        Rig.Support->CheckPlacedOverPawns(*Piece);
        EXPECT_EQ(SupportLines(Capture), Expected);
        EXPECT_EQ(Piece->bCollisionBlockedByPawns, Case.bSeeThrough);
        EXPECT_EQ(Rig.Support->SeeThroughPieces.size(), Case.bSeeThrough ? 1u : 0u);
        for (size_t Index = 0; Index < Case.Pawns.size(); ++Index)
        {
            SCOPED_TRACE(Index);
            const APawn& Pawn = *Rig.Pawns[Index];
            const FPawnAfter& After = Case.Pawns[Index].After;
            EXPECT_NEAR(Pawn.Location.Z, After.Location.Z, 1e-3f);
            EXPECT_EQ(Pawn.bMovementModeCorrectionPending, After.bCorrection);
            if (!After.bCorrection) continue;
            EXPECT_EQ(Pawn.CorrectionMovementMode, After.Mode);
            EXPECT_EQ(Pawn.CorrectionLocation.has_value(), After.CorrectionAt.has_value());
            if (Pawn.CorrectionLocation && After.CorrectionAt)
            {
                EXPECT_NEAR(Pawn.CorrectionLocation->Z, After.CorrectionAt->Z, 1e-3f);
            }
            ASSERT_EQ(Pawn.CorrectionVelocity.has_value(), After.Velocity.has_value());
            if (!After.Velocity) continue;
            EXPECT_EQ(Pawn.CorrectionVelocity->X, After.Velocity->X);
            EXPECT_EQ(Pawn.CorrectionVelocity->Y, After.Velocity->Y);
            EXPECT_NEAR(Pawn.CorrectionVelocity->Z, After.Velocity->Z, 0.01f);
        }
    }
    EXPECT_NEAR(std::sqrt(2.0f * 980.0f * 125.0f), 494.97f, 0.01f);
}

TEST(BuildingPawnLift, ARiseOfThirtyNeedsNoLift)
{
    // A floor's top is 8 above its pivot; a pawn 72 above it would be lifted 30.
    FLiftRig Rig;
    APawn* Pawn = Rig.AddPawn({0, 256, 72});
    ABuildingActor* Piece = Rig.Place(Floor, {0, 0, 0});
    FLogCapture Capture;
    EXPECT_TRUE(Rig.Support->TryLiftOnto(*Piece, *Pawn));
    EXPECT_EQ(Pawn->Location, (FVector{0, 256, 72}));
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    EXPECT_EQ(SupportLines(Capture), "");
    EXPECT_FALSE(Piece->bCollisionBlockedByPawns);
}

TEST(BuildingPawnLift, APieceStopsBeingSeeThroughOnceNobodyIsInside)
{
    FLiftRig Rig;
    APawn* Pawn = Rig.AddPawn(TwoFiftyUp);
    ABuildingActor* Piece = Rig.Place(Ramp, {0, 0, 0});
    Rig.Support->CheckPlacedOverPawns(*Piece);
    ASSERT_TRUE(Piece->bCollisionBlockedByPawns);
    Rig.Support->Tick(1.0f);
    EXPECT_TRUE(Piece->bCollisionBlockedByPawns) << "still inside";
    Pawn->Location = FVector{0, 2000, 204};
    Rig.Support->Tick(1.1f);
    EXPECT_FALSE(Piece->bCollisionBlockedByPawns);
    EXPECT_TRUE(Rig.Support->SeeThroughPieces.empty());

    // A destroyed piece leaves the list with its flag as it was.
    Pawn->Location = TwoFiftyUp;
    ABuildingActor* Second = Rig.Place(Ramp, {0, 0, 0});
    Rig.Support->CheckPlacedOverPawns(*Second);
    ASSERT_TRUE(Second->bCollisionBlockedByPawns);
    Second->MarkDestroyed();
    Rig.Support->Tick(1.2f);
    EXPECT_TRUE(Rig.Support->SeeThroughPieces.empty());
    EXPECT_TRUE(Second->bCollisionBlockedByPawns);

    // And one whose actor is gone.
    ABuildingActor* Third = Rig.Place(Ramp, {0, 0, 0});
    Rig.Support->CheckPlacedOverPawns(*Third);
    ASSERT_EQ(Rig.Support->SeeThroughPieces.size(), 1u);
    Third->Destroy();
    Rig.World->Tick(0.01f);
    Rig.Support->Tick(2.0f);
    EXPECT_TRUE(Rig.Support->SeeThroughPieces.empty());
}

TEST(BuildingCollisionSelfCheck, TheWallBoxSitsOnItsEdge)
{
    {
        FLogCapture Capture;
        S::VerifyCollisionGeometry();
        EXPECT_EQ(Capture.Text(), "BuildingStructuralSupportSystem: player-build collision sits on the piece it belongs "
                                  "to (wall box X -256..256, Y 224..288, Z 0..384).\n");
    }
    {
        // The box turned across the cell: 32 along X, 256 along Y.
        FLogCapture Capture;
        S::ReportCollisionGeometry(FBuildingBox{{-32, 0, 0}, {32, 512, 384}});
        EXPECT_EQ(Capture.Text(),
                  "BuildingStructuralSupportSystem: COLLISION IS IN THE WRONG PLACE - projectiles will pass through "
                  "player builds and blasts will not be blocked by them:\n"
                  "    - a wall does not span the full width of the edge it stands on - it is turned 90 degrees, "
                  "across the doorway instead of along it\n"
                  "    - a wall reaches the middle of the cell in front of it\n"
                  "    - a wall reaches the middle of the cell behind it\n");
    }
}

} // namespace
} // namespace vorel::BuildingPawnLiftTests
