#include "Game/Zones/SleepyStars.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/LootTables.h"
#include "Game/Zones/ZonePawns.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/SweepHit.h"
#include "Physics/TerrainHeightMap.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace vorel
{

namespace
{

constexpr uint32_t StarSpawnFlags = 64;
constexpr double StarPi = std::numbers::pi;

std::string_view DropItemName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

// The three-component text of a landing point: "<x, y, z>".
std::string PointText(const FVector& P)
{
    return "<" + FormatShortest(P.X) + ", " + FormatShortest(P.Y) + ", " + FormatShortest(P.Z) + ">";
}

float StarLength(const FVector& V) { return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }

// A player within the town's reach, horizontally and strictly.
bool AnyPlayerNear(UWorld& World)
{
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || !Pawn->bHasLocation) continue;
        const float DX = Pawn->Location.X - ZorvSleepyStars::Town.X;
        const float DY = Pawn->Location.Y - ZorvSleepyStars::Town.Y;
        if (std::sqrt(DX * DX + DY * DY) < ZorvSleepyStars::NearRadius) return true;
    }
    return false;
}

} // namespace

void ZorvSleepyStars::Tick(UWorld& World)
{
    if (!World.Options[ZoneSettings::SleepyStars] || !World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    for (size_t Index = State.Stars.size(); Index-- > 0;)
    {
        FStar& Star = State.Stars[Index];
        AZorvSleepyStar* Actor = Star.Actor.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed)
        {
            State.Stars.erase(State.Stars.begin() + static_cast<std::ptrdiff_t>(Index));
            continue;
        }
        if (!std::isnan(Star.RemoveAt))
        {
            if (Now < Star.RemoveAt) continue;
            Actor->Destroy();
            State.Stars.erase(State.Stars.begin() + static_cast<std::ptrdiff_t>(Index));
            continue;
        }
        if (!Actor->Landed && Now >= Star.LandsAt)
        {
            Actor->Landed = true;
            Actor->SetActorLocation(Star.Landing);
            Actor->FlushNetDormancy();
        }
        if (Now >= Star.ExpiresAt)
        {
            Actor->Hide = true;
            Actor->FlushNetDormancy();
            Star.RemoveAt = Now + ExpiredRemoveDelay;
        }
    }

    if (std::isnan(State.NextSpawnAt)) State.NextSpawnAt = Now + SpawnPeriod;
    if (Now < State.NextSpawnAt) return;
    // Periods without a player near skip their star but keep the clock.
    State.NextSpawnAt = Now + SpawnPeriod;
    if (AnyPlayerNear(World)) Spawn(World, State, Now);
}

void ZorvSleepyStars::Spawn(UWorld& World, FState& State, float Now)
{
    const double R1 = State.Random.NextDouble();
    const double R2 = State.Random.NextDouble();
    const double R3 = State.Random.NextDouble();
    const double R4 = State.Random.NextDouble();
    const double Tilt = R1 * MaxTiltDegrees * StarPi / 180.0;
    const double Azimuth = R2 * 2.0 * StarPi;
    const FVector Start{Town.X + static_cast<float>(std::sin(Tilt) * std::cos(Azimuth)) * StartDistance,
                        Town.Y + static_cast<float>(std::sin(Tilt) * std::sin(Azimuth)) * StartDistance,
                        Town.Z + static_cast<float>(std::cos(Tilt)) * StartDistance};
    const double Angle = R3 * 2.0 * StarPi;
    const float Distance = static_cast<float>((R4 * 0.89 + 0.01) * 10000.0);
    const FVector Target{Town.X + static_cast<float>(std::cos(Angle)) * Distance,
                         Town.Y + static_cast<float>(std::sin(Angle)) * Distance, Town.Z};

    const FVector ToTarget{Target.X - Start.X, Target.Y - Start.Y, Target.Z - Start.Z};
    const float Span = StarLength(ToTarget);
    const FVector U{ToTarget.X / Span, ToTarget.Y / Span, ToTarget.Z / Span};
    const FVector Delta{U.X * Span * 1.5f, U.Y * Span * 1.5f, U.Z * Span * 1.5f};
    const FSweepHit Hit =
        FPhysicsWorld::SweepSphere(&World, nullptr, false, Start.X, Start.Y, Start.Z, Delta.X, Delta.Y, Delta.Z, 0.0f);
    FVector Landing;
    if (Hit.Time <= 1.0f && !Hit.bStartPenetrating)
        Landing = FVector{Start.X + Delta.X * Hit.Time, Start.Y + Delta.Y * Hit.Time, Start.Z + Delta.Z * Hit.Time};
    else
        Landing = FVector{Target.X, Target.Y, TerrainHeightMap::LandscapeAt(Target.X, Target.Y).value_or(Town.Z)};
    const FVector Fall{Start.X - Landing.X, Start.Y - Landing.Y, Start.Z - Landing.Z};
    const float FallSeconds = StarLength(Fall) / FallSpeed;

    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = StarSpawnFlags;
        auto* Actor =
            World.SpawnActor<AZorvSleepyStar>(GUClassArray::StaticClassForPath<AZorvSleepyStar>(StarClass), Params);
        if (Actor == nullptr) return;
        Actor->SetActorLocation(Start);
        constexpr double Degrees = 180.0 / StarPi;
        Actor->Rotation = FRotator{static_cast<float>(std::asin(std::clamp(U.Z, -1.0f, 1.0f)) * Degrees),
                                   static_cast<float>(std::atan2(U.Y, U.X) * Degrees), 0.0f};
        Actor->Role = ENetRole::Authority;
        Actor->SetReplicates(true);
        FStar Star;
        Star.Actor = Actor;
        Star.LandsAt = Now + FallSeconds;
        Star.ExpiresAt = Now + FallSeconds + LyingSeconds;
        Star.Landing = Landing;
        State.Stars.push_back(Star);
        Log::Line("ZorvSleepyStars: a Loot Star falls at the ruined town - lands at " + PointText(Landing) + " in " +
                  FormatFixed(FallSeconds, 1) + " s.");
    }
    catch (const std::exception& Error)
    {
        Log::Line(std::string("ZorvSleepyStars: could not spawn a star - ") + Error.what());
    }
}

void ZorvSleepyStars::Open(APlayerController& Controller, AActor& Star)
{
    UWorld* World = Star.GetWorld();
    if (World == nullptr) return;
    FState& State = World->GetSubsystem<FState>();
    const auto Found = std::find_if(State.Stars.begin(), State.Stars.end(),
                                    [&](const FStar& Entry) { return Entry.Actor.Get() == &Star; });
    if (Found == State.Stars.end() || Found->Opened || !std::isnan(Found->RemoveAt)) return;
    FStar& Entry = *Found;
    Entry.Opened = true;
    const std::vector<ZorvLootTables::FLootDrop> Drops = ZorvLootTables::Roll(LootGroup, State.Random);
    const size_t Count = Drops.size();
    const float Radius = Count >= 2 ? DropRing : 0.0f;
    std::string Listed;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const double Angle = static_cast<double>(Index) * 2.0 * StarPi / static_cast<double>(std::max<size_t>(Count, 1));
        ZorvFloorLoot::SpawnAt(*World, Drops[Index].ItemPath, Drops[Index].Count,
                               Entry.Landing.X + static_cast<float>(std::cos(Angle)) * Radius,
                               Entry.Landing.Y + static_cast<float>(std::sin(Angle)) * Radius, Entry.Landing.Z);
        Listed += (Index == 0 ? "" : ", ") + std::to_string(Drops[Index].Count) + "x" +
                  std::string(DropItemName(Drops[Index].ItemPath));
    }
    if (auto* Actor = Entry.Actor.Get())
    {
        Actor->Hide = true;
        Actor->FlushNetDormancy();
    }
    Entry.RemoveAt = World->TimeSeconds + OpenedRemoveDelay;
    const APawn* Pawn = Controller.Pawn.Get();
    if (Log::WantsPeerLine())
        Log::Line("ZorvSleepyStars: " + (Pawn != nullptr ? ZonePawns::NameOf(*Pawn) : std::string()) +
              " opened a Loot Star - " + Listed);
}

} // namespace vorel
