#pragma once

// Fixtures of the fiend invasion's tests: the fiend zone's floor (the small
// map's slab, its top at ZoneFloor), hull boxes added over it as an island
// set with their owners (walls, ledges, shrubs), and a match world with
// players on socketless connections standing where a test puts them.

#include "../../Abilities/DamageTestWorld.h"
#include "Physics/CollisionTestKit.h"

#include "Game/Ai/RaduriNav.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test
{

// The top of the small map's floor over the fiends' box (tools/map-bakes).
inline constexpr float ZoneFloor = 1060.0f;
// Where a player standing on the floor has its location.
inline constexpr float PlayerLift = 90.0f;

// The zone's centre, where the tests stand their fiends and players.
inline constexpr float CX = ZorvRaduri::ZoneCentre.X;
inline constexpr float CY = ZorvRaduri::ZoneCentre.Y;

// The distance in x and y, by which the fiends measure.
inline float FlatDistance(const FVector& A, const FVector& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Boxes of static collision for the life of the object: one island set of
// the process's collision world, each box owned by the name given (what the
// foliage test reads). The floor caches of the path search forget what they
// learnt before and after, since the static collision changed under them.
class FFiendHulls
{
public:
    FFiendHulls() = default;
    FFiendHulls(const FFiendHulls&) = delete;
    FFiendHulls& operator=(const FFiendHulls&) = delete;
    ~FFiendHulls()
    {
        if (bLoaded) WorldCollision::SetDynamic(Key, std::nullopt, 0.0f, 0.0f, 0.0f);
        ZorvRaduriNav::ForgetFloors();
    }

    FFiendHulls& Box(const FVector& Min, const FVector& Max, std::string Owner = "/Game/Fixture\tFixture_Box")
    {
        const FVector Centre{(Min.X + Max.X) * 0.5f, (Min.Y + Max.Y) * 0.5f, (Min.Z + Max.Z) * 0.5f};
        const FVector Half{(Max.X - Min.X) * 0.5f, (Max.Y - Min.Y) * 0.5f, (Max.Z - Min.Z) * 0.5f};
        Bake.Place(Bake.Box({-Half.X, -Half.Y, -Half.Z}, Half), Centre);
        Owners += Owner + "\n";
        return *this;
    }
    // A slab whose top is at Top, over [X0, X1] x [Y0, Y1].
    FFiendHulls& Slab(float X0, float Y0, float X1, float Y1, float Top, float Thickness = 50.0f)
    {
        return Box({X0, Y0, Top - Thickness}, {X1, Y1, Top});
    }

    void Load()
    {
        Folder.WriteText("fixture.hullowners.txt", Owners);
        WorldCollision::SetDynamic(Key, Folder.Write("fixture.hulls.bin", Bake.Bytes()), 0.0f, 0.0f, 0.0f);
        bLoaded = true;
        ZorvRaduriNav::ForgetFloors();
    }

private:
    static std::string NextKey()
    {
        static std::atomic<int32_t> Count{0};
        return "fiend fixture " + std::to_string(++Count);
    }

    FHullBakeBuilder Bake;
    std::string Owners;
    FCollisionTempFolder Folder;
    const std::string Key = NextKey();
    bool bLoaded = false;
};

// A match world out of its warm-up (the warm-up floor would keep players
// alive), seeded, with players standing on the zone's floor; the fiend
// state is the world's own.
struct FFiendWorld : FDamageTestWorld
{
    FFiendWorld() : FFiendWorld(std::vector<FSettingPair>{}) {}
    FFiendWorld(std::initializer_list<FSettingPair> Settings, uint32_t PlayerCount = 1)
        : FFiendWorld(std::vector<FSettingPair>(Settings), PlayerCount)
    {
    }
    explicit FFiendWorld(std::vector<FSettingPair> Settings, uint32_t PlayerCount = 1)
        : FDamageTestWorld(std::move(Settings), PlayerCount)
    {
        for (uint32_t Index = 0; Index < PlayerCount; ++Index)
            Stand(Index, ZorvRaduri::ZoneCentre.X + 2000.0f * float(Index), ZorvRaduri::ZoneCentre.Y);
        // The same draws in every run.
        Fiends().Random = FSubtractiveRandom(20240613);
    }

    ZorvRaduri::FState& Fiends() { return World->GetSubsystem<ZorvRaduri::FState>(); }
    APawn& Pawn(size_t Index) const { return *Players[Index]->Pawn.Get(); }

    // The player's pawn at (X, Y) on the floor, in that movement mode.
    void Stand(size_t Index, float X, float Y, uint8_t Mode = APawn::MoveWalking)
    {
        APawn& Player = Pawn(Index);
        Player.SetActorLocation(FVector{X, Y, ZoneFloor + PlayerLift});
        Player.LastClientMovementMode = Mode;
    }

    // A fiend of the kind standing on the floor at (X, Y), as Spawn makes one.
    AZorvRaduriPawn& AddFiend(const FRaduriProfile& Kind, float X, float Y)
    {
        auto* Fiend = RaduriShared::SpawnActorOf<AZorvRaduriPawn>(*World, Kind.ClassPath);
        Fiend->Profile = Kind;
        Fiend->Health = Fiend->MaxHealth = Kind.Health;
        Fiend->SetActorLocation(FVector{X, Y, ZoneFloor + Kind.HalfHeight});
        Fiend->SetReplicates(true);
        Fiend->SetReplicateMovement(true);
        Fiends().Fiends.emplace_back(Fiend);
        return *Fiend;
    }

    // A rift standing at (X, Y) on the floor, as PlaceRift sets one up,
    // placed at PlacedAt.
    AZorvRaduriRift& AddRift(float X, float Y, float PlacedAt, int32_t HitPoints = 4000)
    {
        auto* Rift = RaduriShared::SpawnActorOf<AZorvRaduriRift>(*World, ZorvRaduri::RiftClassPath);
        Rift->SetActorLocation(FVector{X, Y, ZoneFloor});
        Rift->bPlayerPlaced = false;
        Rift->EnsureAbilitySystemComponent(false);
        Rift->InitializeLevelActorHitPoints(HitPoints);
        Rift->PlacedAt = PlacedAt;
        Rift->StateUntil = PlacedAt + 2.0f;
        Rift->SetReplicates(true);
        Fiends().Rifts.emplace_back(Rift);
        return *Rift;
    }

    // Ticks of Seconds each until the world's clock passes Until.
    void TickUntil(float Until, float Seconds = 1.0f / 60.0f)
    {
        while (World->TimeSeconds < Until) Tick(Seconds);
    }

    size_t LiveFiends()
    {
        size_t Count = 0;
        for (const auto& Weak : Fiends().Fiends) Count += Weak.Get() != nullptr && !Weak.Get()->bActorIsBeingDestroyed;
        return Count;
    }
};

} // namespace vorel::test
