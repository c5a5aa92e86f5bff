// The baked props in a building slot, on the generated small map: which of
// them block a slot a trap asks about (the wall slot's thin axis by yaw, the
// floor slot's height, the block flags, props already gone) and which a
// player piece placed there clears (flagged props only, the centroid rule,
// the setting, the log line). Each case leaves only the prop it is about
// standing, so no neighbour can answer for it.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel
{
namespace
{
using FMapProp = ZorvMapProps::FMapProp;
using namespace vorel::test;

const FMapProp& PropNamed(std::string_view Name)
{
    const std::span<const int32_t> Found = ZorvMapStructures::ByName(Name);
    EXPECT_FALSE(Found.empty()) << Name;
    return ZorvMapProps::All()[size_t(Found.front())];
}

// The first prop whose name starts so and whose flags are exactly these.
const FMapProp* WithFlags(std::string_view Start, bool bDestroy, bool bDoNotBlock, bool bForce, bool bCentroid)
{
    for (const FMapProp& P : ZorvMapProps::All())
        if (P.Name.starts_with(Start) && P.DestroyOnPlayerBuildingPlacement == bDestroy &&
            P.DoNotBlockBuildings == bDoNotBlock && P.ForceBlockBuildings == bForce &&
            P.UseCentroidForBlockBuildingsCheck == bCentroid && !P.Instance)
            return &P;
    return nullptr;
}

FVector Moved(const FVector& P, float DX, float DY, float DZ) { return FVector{P.X + DX, P.Y + DY, P.Z + DZ}; }

// Every other prop of the map counts as destroyed.
void LeaveOnly(ZorvMapStructures& State, const FMapProp& Kept)
{
    State.Destroyed.clear();
    State.Scheduled.clear();
    for (const FMapProp& P : ZorvMapProps::All())
        if (P.Index != Kept.Index) State.Destroyed.insert(P.Index);
}

TEST(MapPropSlots, WhatBlocksASlot)
{
    UWorld World;
    ZorvMapStructures& State = World.GetSubsystem<ZorvMapStructures>();
    ASSERT_TRUE(ZorvMapProps::HasPieceKinds());
    // The balcony's wall runs along X at yaw 0, 12 thick either side of its
    // pivot; its floor reaches 24 below its pivot.
    const FMapProp& Wall = PropNamed("Balcony_Wall_C_1");
    const FMapProp& Floor = PropNamed("Balcony_Floor_C_1");
    ASSERT_EQ(Wall.Kind, EMapPieceKind::Wall);
    ASSERT_EQ(Wall.Yaw, 0.0f);
    const ZorvMapStructures::FBox FloorBox = ZorvMapStructures::BoxOf(Floor);
    const FVector W = Wall.Location;
    const FVector F{Floor.Location.X, Floor.Location.Y, FloorBox.Min.Z};
    const FMapProp* Plain = WithFlags("Tree_", false, false, false, false);
    const FMapProp* Passable = WithFlags("Tree_", false, true, false, false);
    const FMapProp* Forced = WithFlags("Tree_", false, true, true, false);
    const FMapProp* Cleared = WithFlags("Prop_Crate_", true, false, false, false);
    ASSERT_TRUE(Plain && Passable && Forced && Cleared) << "the small map has trees and crates of each flag";

    enum class EGone { No, Destroyed, Scheduled };
    const struct
    {
        const char* Label;
        const FMapProp* Prop;
        FVector Pivot;
        uint8_t Type;
        float Yaw;
        EGone Gone;
        bool bBlocked;
        bool bBlocker;
    } Cases[] = {
        {"wall slot on the wall", &Wall, W, 0, 0.0f, EGone::No, true, true},
        {"yaw 0: 6 across in Y, 40 beside the wall misses it", &Wall, Moved(W, 0, 40, 0), 0, 0.0f, EGone::No, false,
         false},
        {"yaw 45 is still thin in Y", &Wall, Moved(W, 0, 40, 0), 0, 45.0f, EGone::No, false, false},
        {"yaw 90: 248 in Y reaches the wall, 40 away is its own", &Wall, Moved(W, 0, 40, 0), 0, 90.0f, EGone::No,
         true, true},
        {"yaw 90, 100 away: blocked but not the same piece", &Wall, Moved(W, 0, 100, 0), 0, 90.0f, EGone::No, true,
         false},
        {"yaw 90 beyond 248 plus the wall's 12", &Wall, Moved(W, 0, 261, 0), 0, 90.0f, EGone::No, false, false},
        {"a floor slot is no wall's own", &Wall, W, 1, 0.0f, EGone::No, true, false},
        {"a destroyed wall blocks nothing", &Wall, W, 0, 0.0f, EGone::Destroyed, false, false},
        {"a falling wall blocks nothing", &Wall, W, 0, 0.0f, EGone::Scheduled, false, false},
        {"floor slot reaching 1 into the floor's bottom", &Floor, Moved(F, 0, 0, -14), 1, 0.0f, EGone::No, true,
         true},
        {"the floor wholly 16 above the slot's base", &Floor, Moved(F, 0, 0, -16), 1, 0.0f, EGone::No, false, false},
        {"the floor's top 17 below the base, within its 18", &Floor, Moved(Floor.Location, 0, 0, 17), 1, 0.0f, EGone::No, true,
         true},
        {"the floor's top 19 below the base", &Floor, Moved(Floor.Location, 0, 0, 19), 1, 0.0f, EGone::No, false,
         false},
        {"a blocking tree", Plain, Plain->Location, 0, 0.0f, EGone::No, true, false},
        {"a tree that lets builds through", Passable, Passable->Location, 0, 0.0f, EGone::No, false, false},
        {"one that lets builds through but is forced to block", Forced, Forced->Location, 0, 0.0f, EGone::No, true,
         false},
        {"a prop building clears never blocks", Cleared, Cleared->Location, 0, 0.0f, EGone::No, false, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        LeaveOnly(State, *Case.Prop);
        if (Case.Gone == EGone::Destroyed) State.Destroyed.insert(Case.Prop->Index);
        if (Case.Gone == EGone::Scheduled) State.Scheduled.insert(Case.Prop->Index);
        const FMapProp* Blocker = &Floor;
        EXPECT_EQ(State.SlotBlocked(Case.Pivot, Case.Type, Blocker, Case.Yaw), Case.bBlocked);
        EXPECT_EQ(Blocker, Case.bBlocker ? Case.Prop : nullptr);
    }
}

class MapPropClearing : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        Connection = AddMatchPlayer(*World, 0)->NetConnection;
        for (const FMapProp& P : ZorvMapProps::All()) Connection->VisibleLevelNames.insert(P.Package);
        Connection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
    }
    // A floor whose slot is centred on Point in X and Y, its base at Z.
    ABuildingActor* FloorAt(const FVector& Point, float Z)
    {
        const FVector Offset = FBuildingSupportCellIndex::CentroidOf(FVector{0, 0, 0}, 1, 0.0f);
        return PlacePiece(*World, PiecePath("W", 1, "Floor"), FVector{Point.X - Offset.X, Point.Y - Offset.Y, Z});
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    UNetConnection* Connection = nullptr;
};

TEST_F(MapPropClearing, APiecePlacedOverAFlaggedPropClearsIt)
{
    // A crate, flagged to be cleared, its box 56 each side of its centre.
    const FMapProp* Crate = WithFlags("Prop_Crate_", true, false, false, false);
    // A barrel on a floor, cleared only when its centroid (its pivot) lies
    // strictly inside the slot and 13 or more above a floor slot's base.
    const FMapProp* Barrel = WithFlags("FloorProp_Barrel_", true, false, false, true);
    ASSERT_TRUE(Crate && Barrel);
    const ZorvMapStructures::FBox CrateBox = ZorvMapStructures::BoxOf(*Crate);
    const FVector B = Barrel->Centroid();
    const struct
    {
        const char* Label;
        std::vector<FSettingPair> Settings;
        const FMapProp* Prop;
        FVector Point;
        float Base;
        bool bCleared;
    } Cases[] = {
        {"a floor on the crate's bottom", {}, Crate, Crate->Location, CrateBox.Min.Z, true},
        {"BUILD_CLEARS_PROPS 0", {{"BUILD_CLEARS_PROPS", "0"}}, Crate, Crate->Location, CrateBox.Min.Z, false},
        {"BUILD_CLEARS_PROPS off only for exactly 0", {{"BUILD_CLEARS_PROPS", "false"}}, Crate, Crate->Location,
         CrateBox.Min.Z, true},
        {"the crate wholly 16 above a floor's base", {}, Crate, Crate->Location, CrateBox.Min.Z - 16.0f, false},
        {"the crate 15 above a floor's base", {}, Crate, Crate->Location, CrateBox.Min.Z - 15.0f, true},
        {"the centroid inside the slot", {}, Barrel, Moved(B, 247, 0, 0), B.Z - 13.0f, true},
        {"the centroid on the slot's edge", {}, Barrel, Moved(B, 248, 0, 0), B.Z - 13.0f, false},
        {"the centroid below the floor's margin", {}, Barrel, B, B.Z - 12.0f, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        Start(Case.Settings);
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        LeaveOnly(State, *Case.Prop);
        State.Destroyed.erase(Case.Prop->Index);
        FLogCapture Log;
        ABuildingActor* Piece = FloorAt(Case.Point, Case.Base);
        State.ClearPropsUnder(*Piece, nullptr);
        EXPECT_EQ(State.Destroyed.contains(Case.Prop->Index), Case.bCleared);
        const std::string Line = "ZorvMapStructures: " + Piece->Name.ToString() + " (1) was placed over 1 prop(s) - "
                                 "cleared: " + Case.Prop->Name;
        EXPECT_EQ(Log.Contains(Line), Case.bCleared) << Log.Text();
        if (!Case.bCleared)
        {
            EXPECT_FALSE(Log.Contains("was placed over")) << "nothing cleared, nothing said";
        }
    }
}

TEST_F(MapPropClearing, ACopyTheClientHoldsTwiceIsLeftAndCounted)
{
    Start();
    // The camp level is placed twice; a client holding both copies and
    // having said nothing of either has no path for the camp's props.
    const FMapProp* Camp = nullptr;
    for (const FMapProp& P : ZorvMapProps::All())
        if (P.Instance && P.DestroyOnPlayerBuildingPlacement) Camp = &P;
    ASSERT_NE(Camp, nullptr);
    Connection->LevelInstancesByFile[Camp->Package] = {"/Temp/Camp_1", "/Temp/Camp_2"};
    ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    LeaveOnly(State, *Camp);
    State.Destroyed.erase(Camp->Index);
    FLogCapture Log;
    ABuildingActor* Piece = FloorAt(Camp->Location, ZorvMapStructures::BoxOf(*Camp).Min.Z);
    State.ClearPropsUnder(*Piece, Connection);
    EXPECT_FALSE(State.Destroyed.contains(Camp->Index));
    EXPECT_TRUE(Log.Contains("ZorvMapStructures: " + Piece->Name.ToString() +
                             " (1) was placed over 0 prop(s) (+1 left: their sublevel has several copies loaded) - "
                             "cleared: "))
        << Log.Text();
}

} // namespace
} // namespace vorel
