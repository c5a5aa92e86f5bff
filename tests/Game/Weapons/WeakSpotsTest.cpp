// The harvesting weak spots on a player-built wall in front of a player:
// placement, the timeout, pitch reuse, reach looking ahead and up, the
// searches that find nothing, the cone's shape and the angle normalisation;
// the traces themselves: a piece's hulls, a baked prop's own shapes and the
// world near the hit on the small map.

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Weapons/WeakSpots.h"
#include "Physics/HitResult.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace vorel;
using namespace vorel::test;

namespace
{

using W = ZorvWeakSpots;
using VectorMath::Length;

constexpr float Degree = std::numbers::pi_v<float> / 180.0f;

struct FWeakSpotRig
{
    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;

    // A seed makes the world's cone draws, and so the placements, repeat.
    explicit FWeakSpotRig(std::initializer_list<FSettingPair> Settings = {},
                          std::optional<uint64_t> Seed = std::nullopt)
        : World(MakeWorldForTest(Settings, Seed))
    {
        Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        Controller->PlayerState = State;
        State->Owner = Controller;
        Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Controller->Possess(Pawn);
        Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
        Pawn->ViewRotation = FRotator{};
    }

    // A wall across the aim: its face toward the player at X = Distance - 8.
    ABuildingActor* WallAt(float Distance)
    {
        return SpawnPiece(*World, PiecePath("W", 1, "Solid"), FVector{Distance, 35.0f, 0.0f}, 90.0f);
    }

    FHitResult HitOn(const ABuildingActor& Wall) const
    {
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.ImpactPoint = FVector{Wall.Location.X - 8.0f, 35.0f, 60.0f};
        Hit.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
        Hit.Actor = const_cast<ABuildingActor*>(&Wall);
        return Hit;
    }

    void Strike(ABuildingActor& Wall, float Now, bool bOnSpot = false)
    {
        World->TimeSeconds = Now;
        W::OnMeleeHit(*World, *State, Wall, HitOn(Wall), bOnSpot, std::nullopt);
    }

    std::optional<W::FEntry> Entry(const ABuildingActor& Wall) const { return W::EntryFor(Wall, *State); }
};

TEST(WeakSpots, NormalizeBringsAnglesIntoHalfTurns)
{
    struct FCase
    {
        float In;
        float Out;
    };
    for (const FCase Case : {FCase{190.0f, -170.0f}, FCase{-190.0f, 170.0f}, FCase{540.0f, 180.0f},
                             FCase{-540.0f, -180.0f}, FCase{0.0f, 0.0f}, FCase{180.0f, 180.0f},
                             FCase{725.0f, 5.0f}})
        EXPECT_EQ(W::Normalize(Case.In), Case.Out) << Case.In;
}

TEST(WeakSpots, ThePlacedSpotLiesOnTheFaceTowardThePlayer)
{
    FWeakSpotRig Rig({}, 11);
    ABuildingActor* Wall = Rig.WallAt(200.0f);
    Rig.Strike(*Wall, 10.0f);
    const std::optional<W::FEntry> Placed = Rig.Entry(*Wall);
    ASSERT_TRUE(Placed);
    EXPECT_TRUE(Placed->Placed);
    EXPECT_FLOAT_EQ(Placed->ExpiresAt, 16.0f) << "now + timeout 5 + 1";
    EXPECT_EQ(Placed->Pitch, 0.0f);
    EXPECT_NEAR(Placed->Location.X, 192.0f, 0.01f);
    // Within the cone: 30 degrees sideways and 12 up or down of the aim,
    // seen from 35 units right of the pawn and 60 up.
    EXPECT_LE(std::abs(Placed->Location.Y - 35.0f), 192.0f * std::tan(30.5f * Degree));
    EXPECT_LE(std::abs(Placed->Location.Z - 60.0f), 192.0f * std::tan(12.5f * Degree) / std::cos(31.0f * Degree));
}

TEST(WeakSpots, PlainHitsWaitForTheTimeoutAndHitsOnTheSpotMoveIt)
{
    FWeakSpotRig Rig({}, 12);
    ABuildingActor* Wall = Rig.WallAt(200.0f);
    Rig.Strike(*Wall, 0.0f);
    const W::FEntry First = *Rig.Entry(*Wall);
    struct FStep
    {
        const char* What;
        float Now;
        bool bOnSpot;
        bool bMoves;
    };
    // Each placement expires 6 s after it was made.
    for (const FStep& Step : {FStep{"a plain hit 2 s later", 2.0f, false, false},
                              FStep{"one just short of the timeout", 4.9f, false, false},
                              FStep{"one at the timeout", 5.0f, false, true},
                              FStep{"a hit on the spot at once", 5.1f, true, true},
                              FStep{"a plain hit after that", 6.0f, false, false}})
    {
        const W::FEntry Before = *Rig.Entry(*Wall);
        Rig.Strike(*Wall, Step.Now, Step.bOnSpot);
        const W::FEntry After = *Rig.Entry(*Wall);
        EXPECT_EQ(After != Before, Step.bMoves) << Step.What;
        if (Step.bMoves)
        {
            EXPECT_FLOAT_EQ(After.ExpiresAt, Step.Now + 6.0f) << Step.What;
        }
    }
    EXPECT_NE(Rig.Entry(*Wall)->Location, First.Location);
}

TEST(WeakSpots, LaterPlacementsKeepTheFirstPitch)
{
    FWeakSpotRig Rig({}, 13);
    ABuildingActor* Wall = Rig.WallAt(200.0f);
    Rig.Pawn->ViewRotation = FRotator{350.0f, 0.0f, 0.0f};
    Rig.Strike(*Wall, 0.0f);
    ASSERT_TRUE(Rig.Entry(*Wall));
    EXPECT_FLOAT_EQ(Rig.Entry(*Wall)->Pitch, -10.0f) << "the view pitch, normalised";
    Rig.Pawn->ViewRotation = FRotator{20.0f, 0.0f, 0.0f};
    Rig.Strike(*Wall, 1.0f, true);
    EXPECT_FLOAT_EQ(Rig.Entry(*Wall)->Pitch, -10.0f);
    // Another object starts from the view again.
    ABuildingActor* Other = Rig.WallAt(250.0f);
    Rig.Strike(*Other, 2.0f);
    ASSERT_TRUE(Rig.Entry(*Other));
    EXPECT_FLOAT_EQ(Rig.Entry(*Other)->Pitch, 20.0f);
}

TEST(WeakSpots, SearchesThatFindNothing)
{
    {
        // Looking straight ahead the search reaches 400 units: a wall whose
        // face is beyond that is never found, and a spot placed before goes.
        FWeakSpotRig Rig({}, 14);
        ABuildingActor* Near = Rig.WallAt(380.0f);
        Rig.Strike(*Near, 0.0f);
        EXPECT_TRUE(Rig.Entry(*Near)) << "a face at 372 is in reach";
        ABuildingActor* Far = Rig.WallAt(600.0f);
        FLogCapture Capture;
        Rig.Strike(*Far, 0.0f);
        EXPECT_FALSE(Rig.Entry(*Far));
        EXPECT_TRUE(Capture.Contains("ZorvWeakSpots: no weak spot found on '" + Far->Name.ToString() +
                                     "' in 30 tries."))
            << Capture.Text();
        // Moved out of reach, the placed spot is removed after 30 tries.
        Rig.Pawn->SetActorLocation(FVector{-500.0f, 0.0f, 0.0f});
        Rig.Strike(*Near, 1.0f, true);
        EXPECT_FALSE(Rig.Entry(*Near));
    }
    {
        // From inside the wall no surface faces the player.
        FWeakSpotRig Rig({}, 14);
        ABuildingActor* Wall = Rig.WallAt(0.0f);
        Rig.Pawn->SetActorLocation(FVector{0.0f, -35.0f, 0.0f});
        Rig.Strike(*Wall, 0.0f);
        EXPECT_FALSE(Rig.Entry(*Wall));
    }
    {
        // No pawn: nothing is placed.
        FWeakSpotRig Rig({}, 14);
        ABuildingActor* Wall = Rig.WallAt(200.0f);
        Rig.Controller->UnPossess();
        Rig.Strike(*Wall, 0.0f);
        EXPECT_FALSE(Rig.Entry(*Wall));
    }
    {
        // A pawn that was never placed has no location to search from, not
        // the origin: nothing is placed, though the wall stands in reach of it.
        FWeakSpotRig Rig({}, 14);
        ABuildingActor* Wall = Rig.WallAt(200.0f);
        Rig.Controller->UnPossess();
        APawn* Unplaced = Rig.World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Rig.Controller->Possess(Unplaced);
        Unplaced->ViewRotation = FRotator{};
        ASSERT_FALSE(Unplaced->bHasLocation);
        Rig.Strike(*Wall, 0.0f);
        EXPECT_FALSE(Rig.Entry(*Wall));
    }
}

TEST(WeakSpots, LookingStraightUpSearchesThreeHundredUnitsInAConeTurnedOnItsSide)
{
    // The search starts 35 units right of the pawn and 60 up; the pawn looks
    // straight up at a floor above it.
    const FVector Start{0.0f, 35.0f, 60.0f};
    const auto FloorWithUndersideAt = [&](FWeakSpotRig& Rig, float Height) {
        ABuildingActor* Floor = SpawnPiece(*Rig.World, PiecePath("W", 1, "Floor"), FVector{0.0f, 35.0f, 1000.0f});
        const FHullHit Up = ZorvBuildingHulls::Sweep(*Floor, Start, FVector{Start.X, Start.Y, 2000.0f}, true);
        EXPECT_TRUE(Up.Hit) << "the floor covers the search's start";
        const float Underside = Start.Z + (2000.0f - Start.Z) * Up.Fraction;
        Floor->Location.Z += Start.Z + Height - Underside;
        return Floor;
    };
    struct FCase
    {
        float Height;
        bool bFound;
    };
    // In reach at 290; at 330 only a search ahead (400 units) would reach it.
    for (const FCase Case : {FCase{290.0f, true}, FCase{330.0f, false}})
    {
        FWeakSpotRig Rig({}, 15);
        Rig.Pawn->ViewRotation = FRotator{90.0f, 0.0f, 0.0f};
        ABuildingActor* Floor = FloorWithUndersideAt(Rig, Case.Height);
        Rig.Strike(*Floor, 0.0f);
        const std::optional<W::FEntry> Entry = Rig.Entry(*Floor);
        EXPECT_EQ(Entry.has_value(), Case.bFound) << "underside " << Case.Height << " above the start";
        if (Entry)
        {
            EXPECT_NEAR(Entry->Location.Z, Start.Z + Case.Height, 0.5f);
            EXPECT_FLOAT_EQ(Entry->Pitch, 90.0f);
        }
    }

    // Up the cone is 12 degrees across the aim's yaw and 30 along it: the
    // other way round from looking ahead.
    FWeakSpotRig Rig({}, 15);
    Rig.Pawn->ViewRotation = FRotator{90.0f, 0.0f, 0.0f};
    ABuildingActor* Floor = FloorWithUndersideAt(Rig, 200.0f);
    float MostAlong = 0.0f;
    float MostAcross = 0.0f;
    for (int Strike = 0; Strike < 60; ++Strike)
    {
        Rig.Strike(*Floor, float(Strike), true);
        const std::optional<W::FEntry> Entry = Rig.Entry(*Floor);
        ASSERT_TRUE(Entry) << "strike " << Strike;
        MostAlong = std::max(MostAlong, std::abs(Entry->Location.X - Start.X));
        MostAcross = std::max(MostAcross, std::abs(Entry->Location.Y - Start.Y));
    }
    EXPECT_LE(MostAcross, 200.0f * std::tan(12.0f * Degree) + 0.5f);
    EXPECT_LE(MostAlong, 200.0f * std::tan(30.0f * Degree) + 0.5f);
    EXPECT_GT(MostAlong, 200.0f * std::tan(20.0f * Degree)) << "wider along the yaw than 12 degrees";
}

TEST(WeakSpots, WithoutTheNativeSearchTheSpotIsTheHit)
{
    FWeakSpotRig Rig({{"WEAKSPOT_NATIVE", "0"}, {"WEAKSPOT_TIMEOUT", " 1,000.5 "}});
    ABuildingActor* Wall = Rig.WallAt(2000.0f);
    Rig.Controller->UnPossess();
    Rig.Strike(*Wall, 3.0f);
    const std::optional<W::FEntry> Entry = Rig.Entry(*Wall);
    ASSERT_TRUE(Entry) << "placed at the hit, with no pawn and out of any reach";
    EXPECT_FALSE(Entry->Placed);
    EXPECT_FLOAT_EQ(Entry->ExpiresAt, 3.0f + 1000.5f + 1.0f) << "thousands allowed in the timeout";
}

TEST(WeakSpots, TheTimeoutFallsBackWhenItDoesNotParse)
{
    FWeakSpotRig Rig({{"WEAKSPOT_NATIVE", "0"}, {"WEAKSPOT_TIMEOUT", "soon"}});
    ABuildingActor* Wall = Rig.WallAt(200.0f);
    Rig.Strike(*Wall, 0.0f);
    EXPECT_FLOAT_EQ(Rig.Entry(*Wall)->ExpiresAt, 6.0f);
}

TEST(WeakSpots, TheWorldTraceFindsOnlyWhatLiesNearTheHit)
{
    // Open ground of the small map: a sweep down onto it meets the landscape.
    const auto TraceNear = [](std::initializer_list<FSettingPair> Settings, const FVector& Impact, const FVector& From,
                              const FVector& To) {
        auto World = MakeWorldForTest(Settings);
        FHitResult Hit;
        Hit.ImpactPoint = Impact;
        return W::NearHitTrace(*World, Hit)(From, To);
    };
    std::optional<FVector> Ground;
    for (float X = -20000.0f; X <= 20000.0f && !Ground; X += 2500.0f)
        for (float Y = -20000.0f; Y <= 20000.0f && !Ground; Y += 2500.0f)
        {
            const std::optional<float> Land = TerrainHeightMap::LandscapeAt(X, Y);
            if (!Land) continue;
            const FVector Above{X, Y, *Land + 100.0f};
            const FVector Below{X, Y, *Land - 100.0f};
            const W::FTrace Probe = TraceNear({{"WEAKSPOT_FALLBACK_REACH", "1e9"}}, Above, Above, Below);
            if (Probe.Hit && std::abs(Probe.Location.Z - *Land) < 1.0f) Ground = Probe.Location;
        }
    ASSERT_TRUE(Ground) << "open landscape on the small map";
    const FVector From{Ground->X, Ground->Y, Ground->Z + 100.0f};
    const FVector To{Ground->X, Ground->Y, Ground->Z - 100.0f};
    const auto Aside = [&](float Distance) { return FVector{Ground->X + Distance, Ground->Y, Ground->Z}; };
    struct FCase
    {
        const char* Reach;
        float Distance;
        bool bHit;
    };
    for (const FCase& Case : {FCase{nullptr, 0.0f, true}, FCase{nullptr, 349.0f, true}, FCase{nullptr, 351.0f, false},
                              FCase{"500", 499.0f, true}, FCase{"500", 501.0f, false},
                              FCase{" 1,000.5 ", 1000.0f, true}, FCase{"far", 351.0f, false}})
    {
        const std::string What = std::string("reach ") + (Case.Reach ? Case.Reach : "unset") + ", hit " +
                                 std::to_string(Case.Distance) + " away";
        const W::FTrace Trace = Case.Reach != nullptr
                                    ? TraceNear({{"WEAKSPOT_FALLBACK_REACH", Case.Reach}}, Aside(Case.Distance), From, To)
                                    : TraceNear({}, Aside(Case.Distance), From, To);
        EXPECT_EQ(Trace.Hit, Case.bHit) << What;
        if (!Trace.Hit) continue;
        EXPECT_NEAR(Trace.Location.Z, Ground->Z, 0.01f) << What;
        EXPECT_NEAR(Length(Trace.Normal), 1.0f, 1e-4f) << What << ": a unit normal";
        EXPECT_GT(Trace.Normal.Z, 0.5f) << What;
    }
    // A sweep that stops short of the ground finds nothing, however near.
    EXPECT_FALSE(TraceNear({}, *Ground, From, FVector{Ground->X, Ground->Y, Ground->Z + 10.0f}).Hit);
}

TEST(WeakSpots, TheTargetsOwnTraceIsItsHullsOrItsBakedPropsShapes)
{
    FWeakSpotRig Rig;
    FHitResult Hit;
    // A player's piece: its class's hulls, or nothing for a class without.
    ABuildingActor* Wall = Rig.WallAt(200.0f);
    const std::optional<W::FTracer> Hulls = W::TraceFor(*Wall, std::nullopt, Hit);
    ASSERT_TRUE(Hulls);
    const W::FTrace Through = (*Hulls)(FVector{0.0f, 35.0f, 60.0f}, FVector{400.0f, 35.0f, 60.0f});
    EXPECT_TRUE(Through.Hit);
    EXPECT_NEAR(Through.Location.X, 192.0f, 0.01f);
    auto* Bare = Rig.World->SpawnActor<ABuildingActor>(GUClassArray::StaticClass<ABuildingActor>());
    Bare->ClassShortName = "NoSuchPiece_C";
    EXPECT_FALSE(W::TraceFor(*Bare, std::nullopt, Hit));

    // A map piece: the baked prop of its path nearest the hit, and only that
    // prop's shapes.
    const ZorvMapProps::FMapProp* Near = nullptr;
    const ZorvMapProps::FMapProp* Other = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        if (ZorvMapStructures::InstancesOf(Prop).empty()) continue;
        if (Near == nullptr)
            Near = &Prop;
        else if (FVector::DistSquared(Prop.Location, Near->Location) > 10000.0f * 10000.0f)
        {
            Other = &Prop;
            break;
        }
    }
    ASSERT_TRUE(Near != nullptr && Other != nullptr);
    const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(*Near);
    const FVector Centre = ZorvMapStructures::CentreOf(Box.Min, Box.Max);
    const FVector Before{Box.Min.X - 100.0f, Centre.Y, Centre.Z};
    const FVector After{Box.Max.X + 100.0f, Centre.Y, Centre.Z};
    Bare->bPlayerPlaced = false;
    Hit.ImpactPoint = Centre;
    const std::optional<W::FTracer> Own = W::TraceFor(*Bare, Near->CookedPath(), Hit);
    ASSERT_TRUE(Own) << Near->Name;
    EXPECT_TRUE((*Own)(Before, After).Hit) << Near->Name;
    Hit.ImpactPoint = Other->Location;
    const std::optional<W::FTracer> Elsewhere = W::TraceFor(*Bare, Other->CookedPath(), Hit);
    ASSERT_TRUE(Elsewhere) << Other->Name;
    EXPECT_FALSE((*Elsewhere)(Before, After).Hit) << "another prop's shapes only";
    // No path, or a path the bake does not hold: no trace of its own.
    EXPECT_FALSE(W::TraceFor(*Bare, std::nullopt, Hit));
    EXPECT_FALSE(W::TraceFor(*Bare, "/Game/Nowhere.Nowhere:PersistentLevel.Nothing_1", Hit));
}

TEST(WeakSpots, TheConeIsAnEllipseAroundTheAim)
{
    W::FRandom Random(99);
    const FVector Ahead{1.0f, 0.0f, 0.0f};
    const float H = 30.0f * Degree;
    const float V = 12.0f * Degree;
    float MostUp = 0.0f;
    float MostAside = 0.0f;
    for (int Draw = 0; Draw < 20000; ++Draw)
    {
        const FVector D = W::RandCone(Random, Ahead, H, V);
        ASSERT_NEAR(D.X * D.X + D.Y * D.Y + D.Z * D.Z, 1.0f, 1e-4f);
        const float Up = std::abs(std::asin(std::clamp(D.Z, -1.0f, 1.0f)));
        const float Aside = std::abs(std::atan2(D.Y, D.X));
        ASSERT_LE(Up, V + 1e-4f) << Draw;
        ASSERT_LE(Aside, H + 1e-4f) << Draw;
        MostUp = std::max(MostUp, Up);
        MostAside = std::max(MostAside, Aside);
    }
    EXPECT_GT(MostUp, 0.9f * V);
    EXPECT_GT(MostAside, 0.9f * H);

    // A seed repeats its draws.
    W::FRandom A(5);
    W::FRandom B(5);
    for (int Draw = 0; Draw < 8; ++Draw)
    {
        const double Got = A.Next();
        EXPECT_EQ(Got, B.Next());
        EXPECT_GE(Got, 0.0);
        EXPECT_LT(Got, 1.0);
    }
}

} // namespace
