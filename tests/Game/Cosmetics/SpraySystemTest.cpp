// Spray decals on a fixture far out from the test map: a baked hull wall
// (an island hull set), a player-built wall with its hull record and one
// without (its coarse box), the test map's terrain, the empty sky; the limit
// per player, a leaver's decals, the switch; and the pure geometry.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Game/Cosmetics/SpraySystem.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Physics/CollisionTestKit.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace SpraySystemTests
{

using S = ZorvSpraySystem;

// Far out east of the test map, where no terrain is baked.
constexpr float FarX = 700000.0f;
// A baked hull slab across the X axis, its near face at FarX + 250.
constexpr float HullFace = FarX + 250.0f;
// Player-built walls along the Y axis, 20,000 apart.
constexpr float HullPieceX = FarX + 20000.0f;
constexpr float BoxPieceX = FarX + 40000.0f;

class FSprayHulls
{
public:
    FSprayHulls()
    {
        FHullBakeBuilder Bake;
        Bake.Place(Bake.Box({0, -2000, -2000}, {100, 2000, 2000}), {HullFace, 0, 0});
        WorldCollision::SetDynamic(Key, Folder.Write("spray.hulls.bin", Bake.Bytes()), 0.0f, 0.0f, 0.0f);
    }
    ~FSprayHulls() { WorldCollision::SetDynamic(Key, std::nullopt, 0.0f, 0.0f, 0.0f); }
    FSprayHulls(const FSprayHulls&) = delete;
    FSprayHulls& operator=(const FSprayHulls&) = delete;

private:
    static constexpr const char* Key = "spray fixture";
    FCollisionTempFolder Folder;
};

class SpraySystem : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        HullPiece = PlacePiece(*World, PiecePath("W", 1, "Solid"), {HullPieceX, 0, 0});
        BoxPiece = PlacePiece(*World, PiecePath("W", 4, "Solid"), {BoxPieceX, 0, 0});
        State = &World->GetSubsystem<S>();
    }
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
    }

    // A player standing at Feet (its pawn's location is the capsule's
    // centre, 96 above the feet) looking along Aim.
    APlayerController* Player(uint32_t Index, const FVector& Feet, std::optional<FRotator> Aim)
    {
        APlayerController* Controller = AddMatchPlayer(*World, Index);
        APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, Feet);
        EXPECT_NE(Pawn, nullptr);
        Pawn->Location = Feet;
        Controller->CameraRotation = Aim;
        return Controller;
    }
    std::vector<AZorvSprayDecalInstance*> LiveDecalsOf(APlayerController& Controller)
    {
        std::vector<AZorvSprayDecalInstance*> Out;
        const auto Found = State->Decals.find(TWeakObjectPtr<APlayerController>(&Controller));
        if (Found == State->Decals.end()) return Out;
        for (const auto& Decal : Found->second)
            if (Decal.Get() != nullptr && !Decal->bActorIsBeingDestroyed) Out.push_back(Decal.Get());
        return Out;
    }

    FSprayHulls Hulls;
    std::unique_ptr<UWorld> World;
    S* State = nullptr;
    ABuildingActor* HullPiece = nullptr;
    ABuildingActor* BoxPiece = nullptr;
    UObject* Spray = nullptr;
};

TEST_F(SpraySystem, TheDecalSitsOnTheNearestSurfaceFacingOutOfIt)
{
    Spray = UAssetRegistry::GetOrCreate("/Game/Sprays/SPID_Test.SPID_Test");
    struct FCase
    {
        const char* What;
        FVector Feet;
        FRotator Aim;
        const char* Kind;
        FVector Location;
        FVector Normal;
    };
    const FCase Cases[] = {
        // The hull's hit is backed off 0.1 along the ray.
        {"a baked hull wall", {HullFace - 300, 0, -96}, {0, 0, 0}, "hull", {HullFace - 0.1f, 0, 0}, {-1, 0, 0}},
        // The built wall's hull record: the hit point with the hull's normal.
        {"a built wall with its hull record", {HullPieceX, -300, 4}, {0, 90, 0}, "playerBuild", {HullPieceX, -8, 100},
         {0, -1, 0}},
        // Without a hull record: onto the centre plane across Y, facing the player.
        {"a built wall without a hull record", {BoxPieceX, -300, 4}, {0, 90, 0}, "playerBuild", {BoxPieceX, 0, 100},
         {0, -1, 0}},
    };
    for (const FCase& Case : Cases)
    {
        APlayerController* Controller = Player(uint32_t(&Case - Cases), Case.Feet, Case.Aim);
        FLogCapture Log;
        S::Paint(*State, *Controller, Spray);
        const std::vector<AZorvSprayDecalInstance*> Decals = LiveDecalsOf(*Controller);
        ASSERT_EQ(Decals.size(), 1u) << Case.What << "\n" << Log.Text();
        const AZorvSprayDecalInstance& Decal = *Decals[0];
        EXPECT_NEAR(Decal.Location.X, Case.Location.X, 0.01f) << Case.What;
        EXPECT_NEAR(Decal.Location.Y, Case.Location.Y, 0.01f) << Case.What;
        EXPECT_NEAR(Decal.Location.Z, Case.Location.Z, 0.01f) << Case.What;
        EXPECT_EQ(Decal.SprayInfo.SprayAsset, Spray);
        EXPECT_EQ(Decal.Owner.Get(), Controller);
        EXPECT_FALSE(Decal.bPlayerPlaced);
        EXPECT_TRUE(Decal.bReplicates);
        EXPECT_EQ(Decal.Role, ENetRole::Authority);
        const FRotator Facing = S::MakeRotationFromAxes(
            Case.Normal, {std::sin(Case.Aim.Yaw * 3.1415927f / 180.0f), -std::cos(Case.Aim.Yaw * 3.1415927f / 180.0f), 0});
        EXPECT_EQ(Decal.Rotation, Facing) << Case.What;
        EXPECT_TRUE(Log.Contains(std::string("ZorvSpraySystem: painted SPID_Test on ") + Case.Kind + " at ")) << Log.Text();
        EXPECT_TRUE(Log.Contains("from the camera")) << Case.What;
    }
}

TEST_F(SpraySystem, ADecalWithoutHullRecordIsPushedTheInsetIntoThePiece)
{
    World->DisposeAsync().get();
    Start({{"SPRAY_BUILD_INSET", "12.5"}});
    APlayerController* Controller = Player(0, {BoxPieceX, -300, 4}, FRotator{0, 90, 0});
    S::Paint(*State, *Controller, nullptr);
    ASSERT_EQ(LiveDecalsOf(*Controller).size(), 1u);
    EXPECT_NEAR(LiveDecalsOf(*Controller)[0]->Location.Y, 12.5f, 0.01f) << "away from the viewer";
}

TEST_F(SpraySystem, TheTerrainTakesADecalWithinAFractionOfAStepOfItsSurface)
{
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    ASSERT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY));
    const float X = (MinX + MaxX) * 0.5f;
    const float Y = (MinY + MaxY) * 0.5f;
    const std::optional<float> Ground = TerrainHeightMap::GetSurfaceUnder(X, Y, 100.0f, 1.0e6f, 0.0f);
    ASSERT_TRUE(Ground.has_value());
    APlayerController* Controller = Player(0, {X, Y, *Ground + 150.0f}, FRotator{-50.0f, 30.0f, 0.0f});
    FLogCapture Log;
    S::Paint(*State, *Controller, nullptr);
    ASSERT_EQ(LiveDecalsOf(*Controller).size(), 1u) << Log.Text();
    const FVector Hit = LiveDecalsOf(*Controller)[0]->Location;
    EXPECT_TRUE(Log.Contains("ZorvSpraySystem: painted None on terrain at ")) << Log.Text();
    // The hit lies on or just under the surface, a 1/1024 of a 25-unit step
    // from the crossing along the ray.
    const float StartZ = *Ground + 150.0f + 96.0f;
    const std::optional<float> Under = TerrainHeightMap::GetSurfaceUnder(Hit.X, Hit.Y, 100.0f, StartZ, 0.0f);
    ASSERT_TRUE(Under.has_value());
    EXPECT_LE(Hit.Z, *Under + 0.01f);
    const S::FHit Again = S::SweepTerrain({X, Y, StartZ}, Hit);
    EXPECT_TRUE(Again.has_value());
    EXPECT_EQ(S::TerrainNormal(Hit), S::TerrainNormal(Hit)) << "a pure function";
}

TEST_F(SpraySystem, AimingAtTheSkyLogsTheMissWithEveryKindMissing)
{
    struct FCase
    {
        std::optional<FRotator> Camera;
        std::optional<FRotator> MoveView;
        const char* Label;
    };
    const FCase Cases[] = {
        {FRotator{89.0f, 0, 0}, std::nullopt, "(from the camera)"},
        {std::nullopt, FRotator{89.0f, 0, 0}, "(from the moveView)"},
        {std::nullopt, std::nullopt, "(from the NOTHING)"},
    };
    for (const FCase& Case : Cases)
    {
        APlayerController* Controller = Player(uint32_t(&Case - Cases), {FarX + 60000, 0, 50000}, Case.Camera);
        Controller->Pawn->ViewRotation = Case.MoveView;
        FLogCapture Log;
        S::Paint(*State, *Controller, nullptr);
        EXPECT_TRUE(LiveDecalsOf(*Controller).empty());
        EXPECT_TRUE(Log.Contains("ZorvSpraySystem: nothing within 600 units - no decal. from=")) << Log.Text();
        EXPECT_TRUE(Log.Contains(Case.Label)) << Log.Text();
        EXPECT_TRUE(Log.Contains("| hulls=miss playerBuilds=miss terrain=miss | surfaceZ at the end=nothing baked here"))
            << Log.Text();
        EXPECT_TRUE(Log.Contains("buildsNearby=0"));
    }
}

TEST_F(SpraySystem, TheFourthSprayDestroysTheFirstAndALeaversDecalsGoAtTheNextSpray)
{
    APlayerController* First = Player(0, {HullFace - 300, 0, -96}, FRotator{});
    APlayerController* Second = Player(1, {HullFace - 300, 500, -96}, FRotator{});
    S::Paint(*State, *Second, nullptr);
    std::vector<AZorvSprayDecalInstance*> Painted;
    FLogCapture Log;
    for (int Spray = 0; Spray < 4; ++Spray)
    {
        S::Paint(*State, *First, nullptr);
        Painted.push_back(State->Decals.at(TWeakObjectPtr<APlayerController>(First)).back().Get());
    }
    EXPECT_TRUE(Painted[0]->bActorIsBeingDestroyed);
    EXPECT_EQ(LiveDecalsOf(*First), (std::vector<AZorvSprayDecalInstance*>{Painted[1], Painted[2], Painted[3]}));
    EXPECT_EQ(Log.CountOf("ZorvSpraySystem: over the 3-decal limit - destroyed the oldest one (SPRAY_DECAL_LIMIT raises it)"),
              1u);
    EXPECT_EQ(LiveDecalsOf(*Second).size(), 1u) << "another player's decals stay";

    // The second player leaves; the first one's next spray clears its decals.
    AZorvSprayDecalInstance* Left = LiveDecalsOf(*Second)[0];
    Second->Destroy();
    World->Tick(0.01f);
    ASSERT_FALSE(Left->bActorIsBeingDestroyed);
    S::Paint(*State, *First, nullptr);
    EXPECT_TRUE(Left->bActorIsBeingDestroyed);
    EXPECT_EQ(State->Decals.size(), 1u);
}

TEST_F(SpraySystem, SwitchedOffOrWithoutAPawnNothingIsPaintedOrLogged)
{
    World->DisposeAsync().get();
    Start({{"SPRAY_DECALS", "0"}});
    APlayerController* Controller = Player(0, {HullFace - 300, 0, -96}, FRotator{});
    {
        FLogCapture Log;
        S::Paint(*State, *Controller, nullptr);
        EXPECT_TRUE(State->Decals.empty());
        EXPECT_FALSE(Log.Contains("ZorvSpraySystem"));
    }
    World->DisposeAsync().get();
    Start({{"SPRAY_DECALS", "false"}, {"SPRAY_DECAL_LIMIT", "-2"}});
    EXPECT_TRUE(State->Enabled()) << "off only for exactly 0";
    EXPECT_EQ(State->MaxPerPlayer(), 3);
    APlayerController* Bodiless = AddMatchPlayer(*World, 7);
    Bodiless->Pawn = nullptr;
    FLogCapture Log;
    S::Paint(*State, *Bodiless, nullptr);
    EXPECT_TRUE(State->Decals.empty());
    EXPECT_FALSE(Log.Contains("ZorvSpraySystem"));
}

TEST(SprayGeometry, AxesNormalsInsetsAndTies)
{
    struct FAxisCase
    {
        FVector V;
        int32_t Axis;
    };
    for (const FAxisCase& Case : {FAxisCase{{1, 1, 1}, 0}, FAxisCase{{0, 2, 2}, 1}, FAxisCase{{0, 0, -3}, 2},
                                  FAxisCase{{-3, 2, 0}, 0}, FAxisCase{{0, -1, 0.5f}, 1}})
        EXPECT_EQ(S::AxisOf(Case.V), Case.Axis) << Case.V.ToString();
    EXPECT_EQ(S::AxisNormal(0, {1, 0, 0}), (FVector{-1, 0, 0}));
    EXPECT_EQ(S::AxisNormal(0, {-1, 0, 0}), (FVector{1, 0, 0}));
    EXPECT_EQ(S::AxisNormal(2, {0, 0, 0}), (FVector{0, 0, 1}));
    EXPECT_EQ(S::Inset({1, 2, 3}, {0, -1, 0}, 0.0f), (S::FCandidate{{1, 2, 3}, {0, -1, 0}}));
    EXPECT_EQ(S::Inset({1, 2, 3}, {0, -1, 0}, 4.0f), (S::FCandidate{{1, 6, 3}, {0, -1, 0}}));
    EXPECT_EQ(S::Inset({1, 2, 3}, {0, -1, 0}, -4.0f), (S::FCandidate{{1, -2, 3}, {0, -1, 0}}));

    const S::FHit Near = S::FCandidate{{10, 0, 0}, {-1, 0, 0}};
    const S::FHit Tie = S::FCandidate{{0, 10, 0}, {0, -1, 0}};
    const S::FHit Far = S::FCandidate{{20, 0, 0}, {-1, 0, 0}};
    EXPECT_EQ(S::Nearest({}, Near, Tie), Near) << "a tie goes to the first";
    EXPECT_EQ(S::Nearest({}, Tie, Near), Tie);
    EXPECT_EQ(S::Nearest({}, Far, Near), Near);
    EXPECT_EQ(S::Nearest({}, std::nullopt, Far), Far);
    EXPECT_EQ(S::Nearest({}, Far, std::nullopt), Far);
    EXPECT_EQ(S::Nearest({}, std::nullopt, std::nullopt), std::nullopt);

    EXPECT_EQ(S::Normalize({0, 0, 1e-7f}), (FVector{1, 0, 0}));
    EXPECT_EQ(S::Normalize({0, 3, 4}), (FVector{0, 0.6f, 0.8f}));
    EXPECT_EQ(S::Cross({1, 0, 0}, {0, 1, 0}), (FVector{0, 0, 1}));
    EXPECT_EQ(S::SweepTerrain({1, 2, 3}, {1, 2, 3.0005f}), std::nullopt);
    EXPECT_EQ(S::TerrainNormal({FarX, 0, 0}), (FVector{0, 0, 1})) << "no samples: straight up";
}

TEST(SprayGeometry, TheRotationLooksAlongTheNormalRolledTowardTheHint)
{
    struct FCase
    {
        FVector Normal;
        FVector Hint;
        FRotator Rotation;
    };
    const FCase Cases[] = {
        {{-1, 0, 0}, {0, -1, 0}, {0, 180, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, -90, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 1}, {0, -1, 0}, {90, 0, 180}},
    };
    for (const FCase& Case : Cases)
    {
        const FRotator Got = S::MakeRotationFromAxes(Case.Normal, Case.Hint);
        EXPECT_NEAR(Got.Pitch, Case.Rotation.Pitch, 1e-3f) << Case.Normal.ToString();
        EXPECT_NEAR(Got.Yaw, Case.Rotation.Yaw, 1e-3f) << Case.Normal.ToString();
        EXPECT_NEAR(std::fabs(Got.Roll), std::fabs(Case.Rotation.Roll), 1e-3f) << Case.Normal.ToString();
    }
}

} // namespace SpraySystemTests
