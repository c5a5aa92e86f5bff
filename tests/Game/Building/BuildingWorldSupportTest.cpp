// Whether the world itself holds a piece, rule by rule, on the small test
// map: placed by a tool, attested ground, the native slot test against the
// exact landscape and the level's hulls, the landscape grid, the placed-mesh
// grid and the lowest piece where there is no terrain data.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/NumberText.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "Physics/WorldCollisionState.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vorel::BuildingWorldSupportTests
{
namespace
{

const std::string WoodWall = test::PiecePath("W", 1, "Solid");
const std::string WoodFloor = test::PiecePath("W", 1, "Floor");
const std::string WoodCorner = test::PiecePath("W", 1, "Corner");

// Far beyond the small map: no landscape, no grid, no hulls.
constexpr float Nowhere = 1000000.0f;

std::string Whole(float Value) { return FormatFixed(Value, 0); }

std::optional<float> GridLandscape(float X, float Y)
{
    return TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), X, Y, 256.0f, std::numeric_limits<float>::max());
}

// The lowest corner of a yaw-0 floor's slot at a pivot (its centroid is 256 along +Y).
FVector FloorSlotLo(float X, float Y) { return {X - 248.0f, Y + 256.0f - 248.0f, 0.0f}; }

// A pivot on the test map whose floor slot is open ground: the exact
// landscape under every sample, no hull anywhere near it.
std::optional<FVector> OpenGroundPivot()
{
    for (float X = -20000.0f; X <= 20000.0f; X += 1024.0f)
        for (float Y = -20000.0f; Y <= 20000.0f; Y += 1024.0f)
        {
            const FVector Lo = FloorSlotLo(X, Y);
            const std::optional<float> Ground = FLandscapeCollision::HeightAt(Lo.X, Lo.Y, 100000.0f);
            if (!Ground || !GridLandscape(X, Y)) continue;
            if (WorldCollision::WorldOverlapsBox({X - 1024.0f, Y - 1024.0f, *Ground - 2000.0f},
                                                 {X + 1024.0f, Y + 1024.0f, *Ground + 4000.0f}))
                continue;
            return FVector{X, Y, *Ground};
        }
    return std::nullopt;
}

class BuildingWorldSupport : public ::testing::Test
{
protected:
    void Make(std::initializer_list<FSettingPair> Settings = {})
    {
        World = test::MakeWorldForTest(Settings);
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
    }
    void SetUp() override { Make(); }

    test::FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    BuildingStructuralSupportSystem* Support = nullptr;
};

TEST_F(BuildingWorldSupport, ThePhoneAndAttestedGroundHoldAPieceWhateverLiesUnderIt)
{
    ABuildingActor* Placed = test::PlacePiece(*World, WoodFloor, {Nowhere, Nowhere, 5000.0f});
    EXPECT_EQ(Support->WorldSupportOf(*Placed), std::nullopt);
    Placed->bPlacedByTool = true;
    EXPECT_EQ(Support->WorldSupportOf(*Placed), "placed by the phone or a prefab");

    ABuildingActor* Attested = test::PlacePiece(*World, WoodFloor, {Nowhere, Nowhere + 4096.0f, 5000.0f});
    Support->AttestedCells.insert(BuildingStructuralSupportSystem::StructuralCellOf(*Attested));
    EXPECT_EQ(Support->WorldSupportOf(*Attested), "client-attested ground");
}

TEST_F(BuildingWorldSupport, TheNativeSlotTestNamesTheLandscapeInTheSlotAndStopsTheRules)
{
    ASSERT_TRUE(Support->NativeGroundEnabled()) << "the test map's hull bake marks its building actors";
    const std::optional<FVector> Open = OpenGroundPivot();
    ASSERT_TRUE(Open);
    // The first sample of the slot is its lowest corner: a pivot at the
    // ground there finds it at once.
    ABuildingActor* Floor = test::PlacePiece(*World, WoodFloor, *Open);
    EXPECT_EQ(Support->WorldSupportOf(*Floor), "landscape " + Whole(Open->Z) + " (slot " + Whole(Open->Z - 18.0f) +
                                                   ".." + Whole(Open->Z + 15.0f) + ")");

    // 30 above the highest sample the slot (18 below the pivot) finds no
    // landscape; no hull and no map structure: no support, although the
    // landscape grid is less than a storey down.
    const FVector Lo = FloorSlotLo(Open->X, Open->Y);
    float Highest = -std::numeric_limits<float>::max();
    for (float X = Lo.X; X <= Lo.X + 496.5f; X += 64.0f)
        for (float Y = Lo.Y; Y <= Lo.Y + 496.5f; Y += 64.0f)
            Highest = std::max(Highest, FLandscapeCollision::HeightAt(X, Y, 100000.0f).value_or(Highest));
    ABuildingActor* Above = test::PlacePiece(*World, WoodFloor, {Open->X, Open->Y, Highest + 30.0f});
    ASSERT_TRUE(GridLandscape(Above->Location.X, Above->Location.Y));
    ASSERT_LT(Above->Location.Z - *GridLandscape(Above->Location.X, Above->Location.Y), 384.0f);
    EXPECT_EQ(Support->WorldSupportOf(*Above), std::nullopt);
    EXPECT_EQ(BuildingStructuralSupportSystem::NativeWorldSupportOf(*Above), "");

    // Switched off, the landscape grid holds it.
    const FVector AbovePivot = Above->Location;
    Make({{"STRUCTURAL_NATIVE_GROUND", "0"}});
    EXPECT_FALSE(Support->NativeGroundEnabled());
    ABuildingActor* Grid = test::PlacePiece(*World, WoodFloor, AbovePivot);
    EXPECT_EQ(Support->WorldSupportOf(*Grid), "landscape " + Whole(*GridLandscape(Grid->Location.X, Grid->Location.Y)));
}

TEST_F(BuildingWorldSupport, LevelGeometryInTheSlotHoldsAPiece)
{
    // The top of a hull that stands well clear of the ground: a floor laid
    // on it overlaps the hull and reaches no landscape.
    WorldCollision::EnsureLoaded();
    std::optional<FVector> Pivot;
    for (int32_t I = 0; I < WorldCollision::InstanceCount() && !Pivot; ++I)
    {
        if (WorldCollision::IsBuildingActorInstance(I)) continue;
        const auto [Min, Max] = WorldCollision::InstanceBounds(I);
        const FVector Centre{(Min.X + Max.X) * 0.5f, (Min.Y + Max.Y) * 0.5f, Max.Z - 5.0f};
        if (Max.X - Min.X < 64.0f || Max.Y - Min.Y < 64.0f) continue;
        const FVector Candidate{Centre.X, Centre.Y - 256.0f, Centre.Z};
        const FVector Lo = FloorSlotLo(Candidate.X, Candidate.Y);
        bool bLandscapeInSlot = false;
        for (float X = Lo.X; X <= Lo.X + 496.5f; X += 64.0f)
            for (float Y = Lo.Y; Y <= Lo.Y + 496.5f; Y += 64.0f)
                if (const auto H = FLandscapeCollision::HeightAt(X, Y, Candidate.Z + 100015.0f);
                    H && *H >= Candidate.Z - 18.0f)
                    bLandscapeInSlot = true;
        if (!bLandscapeInSlot) Pivot = Candidate;
    }
    ASSERT_TRUE(Pivot) << "the test map has a hull standing clear of the ground";
    ABuildingActor* Floor = test::PlacePiece(*World, WoodFloor, *Pivot);
    EXPECT_EQ(Support->WorldSupportOf(*Floor),
              "world geometry in its slot (" + Whole(Pivot->Z - 18.0f) + ".." + Whole(Pivot->Z + 15.0f) + ")");
}

TEST_F(BuildingWorldSupport, WithoutTheSlotTestTheLandscapeGridHoldsWithinAStorey)
{
    Make({{"STRUCTURAL_NATIVE_GROUND", "0"}});
    const std::optional<FVector> Open = OpenGroundPivot();
    ASSERT_TRUE(Open);
    const float Grid = *GridLandscape(Open->X, Open->Y);
    struct FCase
    {
        float Above;
        bool bHeld;
    };
    for (const FCase Case : {FCase{383.0f, true}, FCase{384.0f, false}})
    {
        SCOPED_TRACE(Case.Above);
        ABuildingActor* Piece = test::SpawnPiece(*World, WoodWall, {Open->X, Open->Y, Grid + Case.Above});
        const std::optional<std::string> Reason = Support->WorldSupportOf(*Piece);
        if (Case.bHeld)
            EXPECT_EQ(Reason, "landscape " + Whole(Grid));
        else
            EXPECT_NE(Reason.value_or("").rfind("landscape", 0), 0u) << *Reason;
        Piece->Destroy();
    }
    // Walked ground only counts with its switch and a recording; without one
    // the landscape grid still answers.
    Make({{"STRUCTURAL_NATIVE_GROUND", "0"}, {"STRUCTURAL_WALKED_GROUND", "1"}});
    ABuildingActor* Walked = test::SpawnPiece(*World, WoodWall, {Open->X, Open->Y, Grid + 10.0f});
    EXPECT_EQ(Support->WorldSupportOf(*Walked), "landscape " + Whole(Grid));
}

TEST_F(BuildingWorldSupport, ACornerHasNoSlotTestAndTheGridsDecide)
{
    const std::optional<FVector> Open = OpenGroundPivot();
    ASSERT_TRUE(Open);
    ABuildingActor* Corner = test::SpawnPiece(*World, WoodCorner, {Open->X, Open->Y, Open->Z + 100.0f});
    ASSERT_EQ(Corner->BuildingType, EZorvBuildingType::Corner);
    EXPECT_EQ(BuildingStructuralSupportSystem::NativeWorldSupportOf(*Corner), std::nullopt);
    EXPECT_EQ(Support->WorldSupportOf(*Corner), "landscape " + Whole(*GridLandscape(Open->X, Open->Y)));
}

TEST_F(BuildingWorldSupport, OnAMapBuildingThePlacedMeshGridHolds)
{
    Make({{"STRUCTURAL_NATIVE_GROUND", "0"}});
    // A roof of the map's towns: the placed-mesh grid stands more than a
    // storey above the landscape grid there.
    const auto Cells = TerrainHeightMap::PlacedMeshes().Current();
    ASSERT_NE(Cells, nullptr);
    std::optional<FVector> Roof;
    float Tallest = 0.0f;
    for (int32_t Row = 0; Row < Cells->SizeY; ++Row)
        for (int32_t Column = 0; Column < Cells->SizeX; ++Column)
        {
            const float X = Cells->OriginX + float(Column) * Cells->CellSize;
            const float Y = Cells->OriginY + float(Row) * Cells->CellSize;
            const std::optional<float> Mesh = TerrainHeightMap::Highest(TerrainHeightMap::PlacedMeshes(), X, Y, 256.0f,
                                                                        std::numeric_limits<float>::max());
            // The landscape's answer costs an exact query of its own; most
            // cells hold no mesh and cannot be the roof.
            if (!Mesh) continue;
            const std::optional<float> Land = GridLandscape(X, Y);
            if (Land && *Mesh - *Land > std::max(Tallest, 400.0f))
            {
                Tallest = *Mesh - *Land;
                Roof = FVector{X, Y, *Mesh + 10.0f};
            }
        }
    ASSERT_TRUE(Roof) << "the test map has a town";
    ABuildingActor* Piece = test::SpawnPiece(*World, WoodWall, *Roof);
    const std::optional<float> Surface = TerrainHeightMap::GetSurfaceUnder(Roof->X, Roof->Y, 256.0f, Roof->Z, 128.0f);
    ASSERT_TRUE(Surface);
    EXPECT_EQ(Support->WorldSupportOf(*Piece), "placed-mesh surface " + Whole(*Surface));
    // A storey above it nothing holds it.
    Piece->Location.Z = *Surface + 384.0f + 1.0f;
    EXPECT_EQ(Support->WorldSupportOf(*Piece), std::nullopt);
}

TEST_F(BuildingWorldSupport, WithoutTerrainDataTheLowestPieceOfItsColumnsStands)
{
    Make({{"STRUCTURAL_NATIVE_GROUND", "0"}});
    ASSERT_FALSE(TerrainHeightMap::GetSurfaceUnder(Nowhere, Nowhere, 256.0f, 0.0f, 128.0f));
    ABuildingActor* Ground = test::PlacePiece(*World, WoodWall, {Nowhere, Nowhere, 0.0f});
    // One column over, half a unit higher: within 1 of the 3 × 3 columns' floor.
    ABuildingActor* Beside = test::PlacePiece(*World, WoodWall, {Nowhere + 512.0f, Nowhere, 0.5f});
    ABuildingActor* Second = test::PlacePiece(*World, WoodWall, {Nowhere, Nowhere, 384.0f});
    EXPECT_EQ(Support->WorldSupportOf(*Ground), "lowest piece in its column (no terrain data)");
    EXPECT_EQ(Support->WorldSupportOf(*Beside), "lowest piece in its column (no terrain data)");
    EXPECT_EQ(Support->WorldSupportOf(*Second), std::nullopt);
    // The floor is never raised: once the ground piece goes, the second storey still is not the lowest.
    Ground->Destroy();
    EXPECT_EQ(Support->WorldSupportOf(*Second), std::nullopt);
}

} // namespace
} // namespace vorel::BuildingWorldSupportTests
