// The ball's tow hook: holds on another vehicle (kept to its shell), on a
// build in its full frame until the build is destroyed, on baked map
// components (the cycling modes counting on), refusals and misses, and the
// cap on components made from client-named paths.

#include "VehicleTestWorld.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingStaticMeshComponent.h"
#include "Game/Building/Map/MapTransforms.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "Rpc/RpcGates.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vorel::test
{
namespace
{

using Shots = ZorvVehicleShots;

constexpr FVector HookGround{36256.0f, -25600.0f, 1950.0f};

class TowHook : public FVehicleWorld
{
protected:
    AZorvOrvaneVehicle* Ball = nullptr;

    void Begin(const std::vector<FSettingPair>& Settings = {})
    {
        Start(Settings);
        Ball = Vehicle(vorel::test::Ball, HookGround);
    }

    AZorvProjectileBase* NewHook()
    {
        auto* Hook = World->SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>());
        Hook->SetActorLocation(HookGround);
        Hook->Velocity = FVector{2000.0f, 0.0f, 0.0f};
        return Hook;
    }

    static FHitResult HitOn(UObject* Actor, const FVector& At, const FVector& Normal = {-1.0f, 0.0f, 0.0f})
    {
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.Actor = Actor;
        Hit.Location = At;
        Hit.ImpactPoint = At;
        Hit.Normal = Normal;
        Hit.TraceStart = HookGround;
        return Hit;
    }

    // One baked component of the map's transform bake: its full path and
    // where it stands.
    static std::pair<std::string, FVector> BakedComponent()
    {
        ZorvMapTransforms::Load();
        const ZorvMapTransforms::FState::FTable* Table = ZorvMapTransforms::Process().Table();
        if (Table == nullptr || Table->empty()) return {};
        for (const auto& [Key, Placements] : *Table)
        {
            const size_t Bar = Key.find('|');
            if (Bar == std::string::npos || Placements.empty()) continue;
            const std::string Package = Key.substr(0, Bar);
            const std::string Level = Package.substr(Package.find_last_of('/') + 1);
            if (Key.find("Landscape") != std::string::npos) continue;
            return {Package + "." + Level + ":PersistentLevel." + Key.substr(Bar + 1), Placements.front().Translation()};
        }
        return {};
    }
};

TEST_F(TowHook, AHoldOnAnotherVehicleStaysOnItsShell)
{
    struct FCase
    {
        float Distance;
        float Held;
        bool bClamped;
    };
    for (const FCase Case : {FCase{400.0f, 250.0f, true}, FCase{200.0f, 200.0f, false}})
    {
        Begin();
        AZorvOrvaneVehicle* Target = Vehicle(GolfCart, FVector{HookGround.X + 2000.0f, HookGround.Y, HookGround.Z}, 90.0f);
        AZorvProjectileBase* Hook = NewHook();
        // Along the target's own forward axis, which its yaw turns onto +Y.
        const FVector At{Target->Location.X, Target->Location.Y + Case.Distance, Target->Location.Z};
        FLogCapture Log;
        ASSERT_TRUE(Shots::AttachHook(*World, *Ball, HitOn(Target, At, {0.0f, 1.0f, 0.0f}), *Hook));
        const auto& Hold = Ball->ReplicatedAttachState;
        EXPECT_EQ(Hold.Component.Get(), static_cast<UObject*>(Target->MeshComponent));
        EXPECT_NEAR(Hold.LocalLocation.X, Case.Held, 1e-2f) << Case.Distance;
        EXPECT_NEAR(Hold.LocalLocation.Y, 0.0f, 1e-2f) << Case.Distance;
        EXPECT_NEAR(Hold.LocalNormal.X, 1.0f, 1e-5f);
        EXPECT_EQ(Log.Contains("units from where this server has it - it has been pushed since it spawned"),
                  Case.bClamped);
        EXPECT_EQ(Ball->HookProjectile.Get(), Hook);
        EXPECT_EQ(Hook->Velocity, FVector{});
        EXPECT_EQ(Hook->AttachmentReplication.AttachParent.Get(), Target);
        EXPECT_EQ(Hook->AttachmentReplication.LocationOffset, Hold.LocalLocation);
        EXPECT_TRUE(Log.Contains(Ball->Name.ToString() + " hooked onto vehicle '" + Target->Name.ToString() + "'"));
    }
}

TEST_F(TowHook, ItselfOrADyingVehicleIsNoVehicleHold)
{
    Begin();
    AZorvOrvaneVehicle* Dying = Vehicle(GolfCart, FVector{HookGround.X + 2000.0f, HookGround.Y, HookGround.Z});
    Dying->bPendingDeath = true;
    for (AZorvOrvaneVehicle* Struck : {Ball, Dying})
    {
        FLogCapture Log;
        FHitResult Hit = HitOn(Struck, Struck->Location);
        Hit.ComponentName = "SomeMesh";
        EXPECT_FALSE(Shots::AttachHook(*World, *Ball, Hit, *NewHook()));
        EXPECT_FALSE(Log.Contains("hooked onto vehicle"));
        EXPECT_TRUE(Log.Contains("not a map prop, so there is no component path the client can resolve; not "
                                 "attaching."))
            << Log.Text();
        EXPECT_FALSE(Ball->ReplicatedAttachState.Component.IsValid());
    }
    // A towing vehicle pending death takes no hold at all.
    Ball->bPendingDeath = true;
    AZorvOrvaneVehicle* Target = Vehicle(GolfCart, FVector{HookGround.X + 4000.0f, HookGround.Y, HookGround.Z});
    EXPECT_FALSE(Shots::AttachHook(*World, *Ball, HitOn(Target, Target->Location), *NewHook()));
    EXPECT_FALSE(Ball->ReplicatedAttachState.Component.IsValid());
}

TEST_F(TowHook, ABuildIsHeldInItsFrameUntilItIsDestroyedAndAMissLetsGo)
{
    Begin();
    ABuildingActor* Wall = PlacePiece(*World, PiecePath("W", 1, "Solid"), FVector{HookGround.X + 1500.0f, HookGround.Y, HookGround.Z});
    Wall->SetActorLocation(Wall->Location);
    Wall->Rotation = FRotator{10.0f, 30.0f, 20.0f};
    AZorvProjectileBase* Hook = NewHook();
    const FVector At{Wall->Location.X - 20.0f, Wall->Location.Y + 100.0f, Wall->Location.Z + 150.0f};
    FLogCapture Log;
    ASSERT_TRUE(Shots::AttachHook(*World, *Ball, HitOn(Wall, At), *Hook));
    const auto& Hold = Ball->ReplicatedAttachState;
    EXPECT_EQ(Hold.Component.Get(), static_cast<UObject*>(Wall->MeshComponent));
    EXPECT_EQ(Hold.LocalLocation, Shots::UnrotateByActor(VectorMath::Sub(At, Wall->Location), Wall->Rotation));
    EXPECT_EQ(Hold.LocalNormal, Shots::UnrotateByActor(FVector{-1.0f, 0.0f, 0.0f}, Wall->Rotation));
    EXPECT_TRUE(Log.Contains(" hooked onto build '" + Wall->Name.ToString() + "' at local "));

    // Destroying the build lets go, naming it; the hook goes half a second later.
    Wall->MarkDestroyed();
    EXPECT_FALSE(Hold.Component.IsValid());
    EXPECT_EQ(Hold.LocalLocation, FVector{});
    EXPECT_FALSE(Ball->HookProjectile.IsValid());
    EXPECT_TRUE(Hook->bHasExploded && Hook->bIsBeingKilled);
    EXPECT_TRUE(Log.Contains(Ball->Name.ToString() + " let go of its hook - the build '" + Wall->Name.ToString() +
                             "' it held was destroyed"));

    // A miss lets go of a hold too.
    AZorvOrvaneVehicle* Target = Vehicle(GolfCart, FVector{HookGround.X + 2000.0f, HookGround.Y + 800.0f, HookGround.Z});
    ASSERT_TRUE(Shots::AttachHook(*World, *Ball, HitOn(Target, Target->Location), *NewHook()));
    FHitResult Miss;
    EXPECT_FALSE(Shots::AttachHook(*World, *Ball, Miss, *NewHook()));
    EXPECT_FALSE(Hold.Component.IsValid());
    EXPECT_TRUE(Log.Contains(" let go of its hook - the hook missed"));

    // VEHICLE_TOWHOOK_ATTACH "0": nothing holds.
    Begin({{VehicleSettings::TowHookAttach.Key(), "0"}});
    Target = Vehicle(GolfCart, FVector{HookGround.X + 2000.0f, HookGround.Y, HookGround.Z});
    EXPECT_FALSE(Shots::AttachHook(*World, *Ball, HitOn(Target, Target->Location), *NewHook()));
    EXPECT_FALSE(Ball->ReplicatedAttachState.Component.IsValid());
}

TEST_F(TowHook, BakedComponentsHoldAndTheCycleCountsOn)
{
    Begin({{VehicleSettings::HookLocalMode.Key(), "cycle"}});
    const auto [Path, Where] = BakedComponent();
    ASSERT_FALSE(Path.empty()) << "the test map bakes component transforms";
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.ComponentName = Path;
    Hit.Location = Where;
    Hit.Normal = FVector{0.0f, 0.0f, 1.0f};
    const int32_t Before = Shots::NextCycleAttempt();
    FLogCapture Log;
    ASSERT_TRUE(Shots::AttachHook(*World, *Ball, Hit, *NewHook()));
    ASSERT_TRUE(Shots::AttachHook(*World, *Ball, Hit, *NewHook()));
    EXPECT_TRUE(Log.Contains(", cycle attempt #" + std::to_string(Before + 2) + ")")) << Log.Text();
    EXPECT_TRUE(Log.Contains(", cycle attempt #" + std::to_string(Before + 3) + ")"));
    EXPECT_TRUE(Log.Contains(" let go of its hook - a new hook took hold"));
    EXPECT_EQ(Ball->ReplicatedAttachState.Component.Get(), World->MapActorRegistry.Find(Path));
}

TEST_F(TowHook, ComponentsFromClientPathsStopAtTheWorldsCap)
{
    Begin();
    const auto [Path, Where] = BakedComponent();
    ASSERT_FALSE(Path.empty());
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Location = Where;
    Hit.Normal = FVector{0.0f, 0.0f, 1.0f};
    size_t Made = 0;
    std::string Last;
    for (size_t Variant = 0; Variant <= RpcGates::InventedLevelActorCap; ++Variant)
    {
        // The bake finds the component whatever lies between its actor and
        // it: every variant is one more path a client could name.
        const size_t LastDot = Path.rfind('.');
        Hit.ComponentName = Path.substr(0, LastDot) + ".Part" + std::to_string(Variant) + Path.substr(LastDot);
        FLogCapture Log;
        const bool bHeld = Shots::AttachHook(*World, *Ball, Hit, *NewHook());
        if (!bHeld)
        {
            Last = Log.Text();
            break;
        }
        ++Made;
    }
    EXPECT_EQ(Made, RpcGates::InventedLevelActorCap);
    EXPECT_NE(Last.find("that this server may not make - not attaching."), std::string::npos) << Last;
}

TEST(TowHookMath, UnrotateAndPathOf)
{
    struct FCase
    {
        FRotator R;
        FVector V;
        FVector Expected;
    };
    const FCase Cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{0, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 90}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const FCase& Case : Cases)
    {
        const FVector Out = Shots::UnrotateByActor(Case.V, Case.R);
        EXPECT_NEAR(Out.X, Case.Expected.X, 1e-5f);
        EXPECT_NEAR(Out.Y, Case.Expected.Y, 1e-5f);
        EXPECT_NEAR(Out.Z, Case.Expected.Z, 1e-5f);
    }
}

} // namespace
} // namespace vorel::test
