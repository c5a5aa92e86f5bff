// Launch, jump and bounce pads: the client normally launches its own pawn;
// the server notices it in the pawn's sampled velocity, does the bookkeeping,
// and launches the pawn itself only when the client did not within a grace.

#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingTrap.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Weapons/WeaponTicks.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

namespace
{

using namespace VectorMath;
using FPawnTime = ZorvTrapSystem::FPawnTime;

bool Holds(const std::vector<FPawnTime>& Entries, const APawn* Pawn)
{
    return std::any_of(Entries.begin(), Entries.end(), [&](const FPawnTime& E) { return E.Pawn.Get() == Pawn; });
}

bool Holds(const std::vector<TWeakObjectPtr<APawn>>& Entries, const APawn* Pawn)
{
    return std::any_of(Entries.begin(), Entries.end(), [&](const auto& E) { return E.Get() == Pawn; });
}

bool Holds(const std::vector<APawn*>& Entries, const APawn* Pawn)
{
    return std::find(Entries.begin(), Entries.end(), Pawn) != Entries.end();
}

void SetTime(std::vector<FPawnTime>& Entries, APawn& Pawn, float Time)
{
    for (FPawnTime& E : Entries)
        if (E.Pawn.Get() == &Pawn)
        {
            E.Time = Time;
            return;
        }
    Entries.push_back({&Pawn, Time});
}

bool IsBouncer(ETrapKind Kind)
{
    return Kind == ETrapKind::FloorBouncer || Kind == ETrapKind::WallBouncer || Kind == ETrapKind::CeilingBouncer;
}

void GrantShockwaveImmunity(UWorld& World, APawn& Pawn)
{
    Pawn.ShockwaveImmuneUntil = World.TimeSeconds + World.Options[GameModeSettings::ShockwaveImmunitySeconds];
}

void Flush(UWorld& World, AActor& Actor)
{
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Actor);
}

// The fastest a pad throws a pawn (a launch pad, straight up); a bounce or a
// jump pad throws it slower, in any direction.
constexpr float PadLaunchSpeed = 4500.0f;

// A pawn that a pad throws, or is about to (the client launches its own pawn
// as it touches the pad, before the server sees it there): its moves may
// follow the throw.
void RaiseMoveBoundForClientLaunch(APawn& Pawn)
{
    Pawn.RaiseMoveBound(FVector{PadLaunchSpeed, 0.0f, PadLaunchSpeed},
                        FPawnMoveBound::LaunchSeconds(FVector{0.0f, 0.0f, PadLaunchSpeed}));
}

} // namespace

bool ZorvTrapSystem::LaunchedByClient(ETrapKind Kind, const FVector& V)
{
    const float Horizontal = V.X * V.X + V.Y * V.Y;
    switch (Kind)
    {
    case ETrapKind::LaunchPad:
        return V.Z > 1500.0f;
    case ETrapKind::FloorBouncer:
        return V.Z > 1000.0f;
    case ETrapKind::CeilingBouncer:
        return V.Z < -1000.0f;
    case ETrapKind::JumpPad:
        return V.Z > 1200.0f;
    case ETrapKind::JumpPadDirectional:
        return V.Z > 900.0f && Horizontal > 1440000.0f;
    default:
        return Horizontal > 1440000.0f;
    }
}

void ZorvTrapSystem::TickLaunchTrap(UWorld& World, FState& State, FTrapRuntime& Record,
                                    const FTrapBehaviour& Behaviour, const FFrame& Frame,
                                    const std::vector<APawn*>& Live, const std::vector<APawn*>& Inside, float Now)
{
    ABuildingTrap& Pad = *Record.Actor.Get();
    const ETrapKind Kind = Behaviour.Kind;
    std::erase_if(Record.RecentlyLaunched, [&](const FPawnTime& E) {
        const APawn* Pawn = E.Pawn.Get();
        return Pawn == nullptr || Pawn->bActorIsBeingDestroyed || Now >= E.Time;
    });

    // A client that launched itself before the server saw it in the box.
    const bool bLiveKnown = State.LiveVelocities.size() == Live.size();
    for (size_t Index = 0; Index < Live.size(); ++Index)
    {
        APawn* Pawn = Live[Index];
        if (!LaunchedByClient(Kind, bLiveKnown ? State.LiveVelocities[Index] : Pawn->EstimatedVelocity)) continue;
        if (Holds(Inside, Pawn) || Holds(Record.PendingLaunch, Pawn) || Holds(Record.RecentlyLaunched, Pawn)) continue;
        if (!OverlapsNear(Pad, Behaviour, Pawn->Location)) continue;
        AfterClientLaunch(World, Record, Kind, *Pawn, "near the trap, never seen in its box", Now);
    }

    const std::optional<std::string>& Mode = World.Options[TrapSettings::ServerLaunch];
    const bool bServerMode = Mode && *Mode == "server";
    const bool bNeverFromServer = Mode && *Mode == "0";
    const float Grace = bServerMode ? 0.0f : (Kind == ETrapKind::LaunchPad ? 0.3f : 0.2f);

    for (APawn* Pawn : Inside)
        if (!Holds(Record.Inside, Pawn) && !Holds(Record.PendingLaunch, Pawn) && !Holds(Record.RecentlyLaunched, Pawn))
        {
            Record.PendingLaunch.push_back({Pawn, Now + Grace});
            RaiseMoveBoundForClientLaunch(*Pawn);
        }

    State.LaunchScratch.assign(Record.PendingLaunch.begin(), Record.PendingLaunch.end());
    for (const FPawnTime& Entry : State.LaunchScratch)
    {
        APawn* Pawn = Entry.Pawn.Get();
        const bool bLaunched = !bServerMode && Pawn != nullptr && LaunchedByClient(Kind, Pawn->EstimatedVelocity);
        if (!bLaunched && Pawn != nullptr && Now < Entry.Time) continue;
        std::erase_if(Record.PendingLaunch, [&](const FPawnTime& E) { return E.Pawn.Get() == Pawn; });
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed) continue;
        if (bLaunched)
        {
            AfterClientLaunch(World, Record, Kind, *Pawn, "stepped into the box", Now);
            continue;
        }
        if (bNeverFromServer)
        {
            if (Log::WantsPeerLine())
                Log::Format("ZorvTrapSystem: {} did not launch itself off {} and TRAP_SERVER_LAUNCH=0 - leaving it.",
                            Pawn->Name.ToString(), Pad.Name.ToString());
            continue;
        }
        if (Grace > 0.0f && Log::WantsPeerLine())
            Log::Format("ZorvTrapSystem: {} did not launch itself off {} within {}s - launching it from the server",
                        Pawn->Name.ToString(), Pad.Name.ToString(), FormatFixed(Grace, 2));
        Launch(World, Pad, Frame, Kind, *Pawn, Now);
        SetTime(Record.RecentlyLaunched, *Pawn, Now + 2.0f);
    }
}

void ZorvTrapSystem::AfterClientLaunch(UWorld& World, FTrapRuntime& Record, ETrapKind Kind, APawn& Pawn,
                                       std::string_view Reason, float Now)
{
    ABuildingTrap& Pad = *Record.Actor.Get();
    SetTime(Record.RecentlyLaunched, Pawn, Now + 2.0f);
    if (Kind == ETrapKind::LaunchPad)
    {
        Pawn.bIsSkydivingFromLaunchPad = true;
        Pawn.bAirborneSinceLaunch = false;
        Pawn.LaunchTime = Now;
        Pad.LaunchServerTime = Now;
        Pad.LaunchedPawn = &Pawn;
    }
    GrantShockwaveImmunity(World, Pawn);
    RaiseMoveBoundForClientLaunch(Pawn);
    if (Kind != ETrapKind::LaunchPad && Kind != ETrapKind::JumpPad && Kind != ETrapKind::JumpPadDirectional)
    {
        ZorvProjectileSystem::SendLowGravityCues(World, Pawn);
        ApplyBounceLowGravity(World, Pawn, Now);
    }
    SendCue(World, Pad, ActivateCue, false);
    if (Log::WantsPeerLine())
        Log::Format("ZorvTrapSystem: {} launched itself off {} (client-side, {}, velocity {} up)",
                    Pawn.Name.ToString(), Pad.Name.ToString(), Reason, FormatFixed(Pawn.EstimatedVelocity.Z, 0));
}

void ZorvTrapSystem::Launch(UWorld& World, ABuildingTrap& Pad, const FFrame& Frame, ETrapKind Kind, APawn& Pawn,
                            float Now)
{
    const FVector V0 = Pawn.EstimatedVelocity;
    FVector V;
    switch (Kind)
    {
    case ETrapKind::LaunchPad:
        V = {V0.X, V0.Y, 4500.0f};
        break;
    case ETrapKind::FloorBouncer:
        V = FloorBounceVelocity(V0, Frame.Up);
        break;
    case ETrapKind::WallBouncer:
        V = WallBounceVelocity(Frame.Right);
        break;
    case ETrapKind::CeilingBouncer:
        V = FloorBounceVelocity(V0, Mul(Frame.Up, -1.0f));
        break;
    case ETrapKind::JumpPad:
        V = {V0.X, V0.Y, 2150.0f};
        break;
    case ETrapKind::JumpPadDirectional:
        if (Log::WantsPeerLine())
            Log::Format("ZorvTrapSystem: {} did not launch itself off {} - a directional pad is not launched from "
                        "the server.",
                        Pawn.Name.ToString(), Pad.Name.ToString());
        return;
    default:
        SendCue(World, Pad, ActivateCue, false);
        return;
    }

    const bool bSkydive = Kind == ETrapKind::LaunchPad && World.Options[TrapSettings::LaunchPadSkydive];
    if (Kind == ETrapKind::LaunchPad)
    {
        Pawn.bIsSkydivingFromLaunchPad = true;
        Pawn.bAirborneSinceLaunch = false;
        Pawn.LaunchTime = Now;
        if (World.Options[TrapSettings::LaunchPadBusFlag])
        {
            Pawn.bIsSkydivingFromBus = true;
            Pawn.bFreshFromBus = true;
        }
    }
    if (IsBouncer(Kind)) Pawn.Velocity = V;
    Pawn.RequestMovementModeCorrection(bSkydive ? APawn::MoveSkydiving : APawn::MoveFalling, std::nullopt);
    Pawn.CorrectionVelocity = V;
    Flush(World, Pawn);
    GrantShockwaveImmunity(World, Pawn);
    if (Kind == ETrapKind::LaunchPad)
    {
        Pad.LaunchServerTime = Now;
        Pad.LaunchedPawn = &Pawn;
    }
    if (IsBouncer(Kind))
    {
        ZorvProjectileSystem::SendLowGravityCues(World, Pawn);
        ZorvProjectileSystem::WatchFlight(World, Pawn, true, false, std::nullopt, false, false);
        ApplyBounceLowGravity(World, Pawn, Now);
    }
    if (Log::WantsPeerLine())
    {
        const std::string Pad_ = Pad.Name.ToString(), Who = Pawn.Name.ToString(), At = V.ToString();
        switch (Kind)
        {
        case ETrapKind::LaunchPad:
            Log::Format("ZorvTrapSystem: {} launched {} at {} ({})", Pad_, Who, At, bSkydive ? "skydiving" : "falling");
            break;
        case ETrapKind::FloorBouncer:
            Log::Format("ZorvTrapSystem: {} bounced {} at {}", Pad_, Who, At);
            break;
        case ETrapKind::WallBouncer:
            Log::Format("ZorvTrapSystem: {} bounced {} off the wall at {}", Pad_, Who, At);
            break;
        case ETrapKind::CeilingBouncer:
            Log::Format("ZorvTrapSystem: {} bounced {} down at {}", Pad_, Who, At);
            break;
        default:
            Log::Format("ZorvTrapSystem: {} launched {} at {}", Pad_, Who, At);
            break;
        }
    }
    SendCue(World, Pad, ActivateCue, false);
}

FVector ZorvTrapSystem::FloorBounceVelocity(const FVector& Velocity, const FVector& Normal)
{
    const float D = Dot(Velocity, Normal);
    FVector Mirrored{Velocity.X - 2.0f * D * Normal.X, Velocity.Y - 2.0f * D * Normal.Y, 0.0f};
    Mirrored = ClampSize(Mirrored, 800.0f);
    return WithSize(Add(Mul(Normal, 1500.0f), Mirrored), 1600.0f);
}

FVector ZorvTrapSystem::WallBounceVelocity(const FVector& Right)
{
    const FVector H = WithSize(FVector{Right.X, Right.Y, 0.0f}, 1600.0f);
    return {H.X, H.Y, 800.0f};
}

void ZorvTrapSystem::ApplyBounceLowGravity(UWorld& World, APawn& Pawn, float Now)
{
    if (!World.Options[TrapSettings::BouncerLowGravity]) return;
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->MovementSet == nullptr) return;
    FState& State = World.GetSubsystem<FState>();
    bool bFound = false;
    for (FLowGravity& Entry : State.LowGravityUntil)
        if (Entry.Pawn.Get() == &Pawn)
        {
            Entry.Until = Now + 2.0f;
            Entry.PlayerState = PlayerState;
            bFound = true;
        }
    if (!bFound) State.LowGravityUntil.push_back({&Pawn, PlayerState, Now + 2.0f});
    UZorvMovementSet& Set = *PlayerState->MovementSet;
    if (Set.GravityZScale != 0.4f)
    {
        Set.GravityZScale = 0.4f;
        Set.bGravityZScaleChanged = true;
        Flush(World, *PlayerState);
    }
}

void ZorvTrapSystem::TickLowGravity(UWorld& World, FState& State, float Now)
{
    if (State.LowGravityUntil.empty()) return;
    for (size_t Index = State.LowGravityUntil.size(); Index-- > 0;)
    {
        const FLowGravity Entry = State.LowGravityUntil[Index];
        const APawn* Pawn = Entry.Pawn.Get();
        if (Pawn != nullptr && !Pawn->bActorIsBeingDestroyed && Now < Entry.Until) continue;
        State.LowGravityUntil.erase(State.LowGravityUntil.begin() + std::ptrdiff_t(Index));
        if (APlayerState* PlayerState = Entry.PlayerState.Get(); PlayerState != nullptr && PlayerState->MovementSet)
        {
            PlayerState->MovementSet->GravityZScale = 1.0f;
            Flush(World, *PlayerState);
        }
    }
}

} // namespace vorel
