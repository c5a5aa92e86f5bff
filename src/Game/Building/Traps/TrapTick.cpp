// The trap tick: retiring records, surfaces, cooldowns and the dispatch of
// every armed trap by its kind, with the trigger boxes and trap cues.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ClientRpc.h"
#include "Core/Log.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeDevices.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

using namespace VectorMath;

constexpr float DegreesToRadians = 0.017453292f;

using K = ERpcParamKind;
constexpr FRpcParamDef TrapCueParams[] = {RpcParam("GameplayCueTag", K::GameplayEventTag),
                                          RpcParam("PredictionKey", K::PredictionKey),
                                          RpcParam("Parameters", K::CueParameters)};
constexpr FClientRpcDef TrapCueAdded{"NetMulticast_InvokeGameplayCueAdded_WithParams", TrapCueParams};
constexpr FClientRpcDef TrapCueExecuted{"NetMulticast_InvokeGameplayCueExecuted_WithParams", TrapCueParams};

// Whether the point's trap-local offset from the box centre lies within the
// half-size grown by the slack on each side (below and above for Z).
bool InBox(const ZorvTrapSystem::FFrame& Frame, const FTrapBehaviour& Box, const FVector& Point, float SlackXY,
           float SlackBelow, float SlackAbove)
{
    const FVector L = Frame.Local(Point);
    const float DZ = L.Z - Box.Center.Z;
    return std::fabs(L.X - Box.Center.X) <= Box.Extent.X + SlackXY &&
           std::fabs(L.Y - Box.Center.Y) <= Box.Extent.Y + SlackXY && -(Box.Extent.Z + SlackBelow) <= DZ &&
           DZ <= Box.Extent.Z + SlackAbove;
}

} // namespace

ZorvTrapSystem::FFrame ZorvTrapSystem::FFrame::Of(const AActor& Actor)
{
    const float P = Actor.Rotation.Pitch * DegreesToRadians;
    const float Y = Actor.Rotation.Yaw * DegreesToRadians;
    const float R = Actor.Rotation.Roll * DegreesToRadians;
    const float SP = std::sin(P), CP = std::cos(P), SY = std::sin(Y), CY = std::cos(Y), SR = std::sin(R),
                CR = std::cos(R);
    FFrame Frame;
    Frame.Location = Actor.Location;
    Frame.Forward = {CP * CY, CP * SY, SP};
    Frame.Right = {SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP};
    Frame.Up = {-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP};
    return Frame;
}

FVector ZorvTrapSystem::FFrame::ToWorldDir(const FVector& V) const
{
    return Add(Add(Mul(Forward, V.X), Mul(Right, V.Y)), Mul(Up, V.Z));
}

FVector ZorvTrapSystem::FFrame::Local(const FVector& Point) const
{
    const FVector D = Sub(Point, Location);
    return {Dot(D, Forward), Dot(D, Right), Dot(D, Up)};
}

FVector ZorvTrapSystem::AxisOf(const AActor& Actor, int32_t Axis)
{
    const FFrame Frame = FFrame::Of(Actor);
    return Axis == 0 ? Frame.Forward : (Axis == 1 ? Frame.Right : Frame.Up);
}

bool ZorvTrapSystem::Overlaps(const AActor& Trap, const FTrapBehaviour& Behaviour, const FVector& Point)
{
    return InBox(FFrame::Of(Trap), Behaviour, Point, 40.0f, 96.0f, 96.0f);
}

bool ZorvTrapSystem::OverlapsNear(const AActor& Trap, const FTrapBehaviour& Behaviour, const FVector& Point)
{
    return InBox(FFrame::Of(Trap), Behaviour, Point, 190.0f, 246.0f, 1146.0f);
}

bool ZorvTrapSystem::OverlapsBox(const AActor& Actor, const FTrapBehaviour& Box, const FVector& Point)
{
    return InBox(FFrame::Of(Actor), Box, Point, 0.0f, 0.0f, 0.0f);
}

FVector ZorvTrapSystem::ClampSize(const FVector& Vector, float MaxLength)
{
    const float Size = Length(Vector);
    if (Size <= MaxLength || Size < 0.0001f) return Vector;
    return Mul(Vector, MaxLength / Size);
}

FVector ZorvTrapSystem::WithSize(const FVector& Vector, float Size)
{
    const float Current = Length(Vector);
    if (Current < 0.0001f) return {0.0f, 0.0f, Size};
    return Mul(Vector, Size / Current);
}

void ZorvTrapSystem::LivePawns(UWorld& World, std::vector<APawn*>& Out)
{
    Out.clear();
    if (!World.NetDriver) return;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed) continue;
        const APlayerState* PlayerState = Pawn->PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->bEliminated) continue;
        Out.push_back(Pawn);
    }
}

void ZorvTrapSystem::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Traps.empty() && State.Poisoned.empty() && State.LowGravityUntil.empty() && State.Expiring.empty())
        return;
    LivePawns(World, State.LivePawnScratch);
    const std::vector<APawn*>& Live = State.LivePawnScratch;
    State.LiveLocations.clear();
    State.LiveVelocities.clear();
    for (const APawn* Pawn : Live)
    {
        State.LiveLocations.push_back(Pawn->Location);
        State.LiveVelocities.push_back(Pawn->EstimatedVelocity);
    }

    for (size_t Index = State.Traps.size(); Index-- > 0;)
    {
        FTrapRuntime& Record = *State.Traps[Index];
        ABuildingTrap* Trap = Record.Actor.Get();
        if (Trap == nullptr || Trap->bActorIsBeingDestroyed)
        {
            AActor* Vehicle = Record.Vehicle.Get();
            if (Vehicle != nullptr && !Vehicle->bActorIsBeingDestroyed && !IsDriven(Vehicle))
                TakeAway(World, *Vehicle, Now);
            State.Traps.erase(State.Traps.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Trap->bDestroyed) continue;
        if (Trap->AttachedTo.IsStale() ||
            (Trap->AttachedTo.IsValid() && (Trap->AttachedTo->bDestroyed || Trap->AttachedTo->bActorIsBeingDestroyed)))
        {
            if (!Log::IsSilenced())
                Log::Format("ZorvTrapSystem: {} lost the {} it sat on - destroyed with it", Trap->Name.ToString(),
                            Trap->AttachedTo.IsValid() ? Trap->AttachedTo->Name.ToString() : std::string("piece"));
            Trap->bBypassInvulnerability = true;
            World.GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(*Trap, std::max(Trap->Health, 1));
            continue;
        }
        if (Record.InCooldown && Now >= Record.CooldownEndsAt) EndCooldown(World, Record);
        if (Record.Behaviour != nullptr && Now >= Record.ArmedAt)
            Behave(World, State, Record, *Record.Behaviour, FFrame::Of(*Trap), Live, Now);
    }

    TickPoison(World, State, Now);
    TickLowGravity(World, State, Now);

    for (size_t Index = State.Expiring.size(); Index-- > 0;)
    {
        if (State.Expiring[Index].Time > Now) continue;
        if (AActor* Actor = State.Expiring[Index].Actor.Get(); Actor != nullptr && !Actor->bActorIsBeingDestroyed)
            Actor->Destroy();
        State.Expiring.erase(State.Expiring.begin() + std::ptrdiff_t(Index));
    }
}

void ZorvTrapSystem::Behave(UWorld& World, FState& State, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                            const FFrame& Frame, const std::vector<APawn*>& Live, float Now)
{
    ABuildingTrap& Trap = *Record.Actor.Get();
    const bool bFriendlyFire = World.Options[TrapSettings::FriendlyFire];
    std::vector<APawn*>& Inside = State.InsideScratch;
    Inside.clear();
    // The box with its slack as a world-aligned box first: most pawns are
    // far from most traps, and three comparisons tell.
    const FVector Centre = Add(Frame.Location, Frame.ToWorldDir(Behaviour.Center));
    const float HX = Behaviour.Extent.X + 40.0f, HY = Behaviour.Extent.Y + 40.0f, HZ = Behaviour.Extent.Z + 96.0f;
    const FVector Half{std::fabs(Frame.Forward.X) * HX + std::fabs(Frame.Right.X) * HY + std::fabs(Frame.Up.X) * HZ,
                       std::fabs(Frame.Forward.Y) * HX + std::fabs(Frame.Right.Y) * HY + std::fabs(Frame.Up.Y) * HZ,
                       std::fabs(Frame.Forward.Z) * HX + std::fabs(Frame.Right.Z) * HY + std::fabs(Frame.Up.Z) * HZ};
    const bool bLiveKnown = State.LiveLocations.size() == Live.size();
    for (size_t Index = 0; Index < Live.size(); ++Index)
    {
        APawn* Pawn = Live[Index];
        const FVector& At = bLiveKnown ? State.LiveLocations[Index] : Pawn->Location;
        // A little margin keeps rounding in the rotation from dropping a pawn on the limit.
        if (std::fabs(At.X - Centre.X) > Half.X + 1.0f || std::fabs(At.Y - Centre.Y) > Half.Y + 1.0f ||
            std::fabs(At.Z - Centre.Z) > Half.Z + 1.0f)
            continue;
        if (!InBox(Frame, Behaviour, At, 40.0f, 96.0f, 96.0f)) continue;
        if (Behaviour.EnemiesOnly && !bFriendlyFire)
            if (const APlayerState* PlayerState = Pawn->PlayerState.Get();
                PlayerState != nullptr && PlayerState->TeamIndex == Trap.TrapTeam)
                continue;
        Inside.push_back(Pawn);
    }

    switch (Behaviour.Kind)
    {
    case ETrapKind::LaunchPad:
    case ETrapKind::FloorBouncer:
    case ETrapKind::WallBouncer:
    case ETrapKind::CeilingBouncer:
    case ETrapKind::JumpPad:
    case ETrapKind::JumpPadDirectional:
        TickLaunchTrap(World, State, Record, Behaviour, Frame, Live, Inside, Now);
        Record.Inside.resize(Inside.size());
        for (size_t I = 0; I < Inside.size(); ++I) Record.Inside[I] = Inside[I];
        break;
    case ETrapKind::SpeedAdjust:
    case ETrapKind::Damage:
    case ETrapKind::PoisonDart:
    case ETrapKind::Chiller:
    case ETrapKind::DamageRail:
    case ETrapKind::SpeedBoost:
    case ETrapKind::OilSlick:
        TickTriggered(World, State, Record, Behaviour, Frame, Inside, Now);
        break;
    case ETrapKind::Campfire:
        TickCampfire(World, Record, Inside, Now);
        break;
    case ETrapKind::VehicleSpawner:
        TickVehicleSpawner(World, Record, Behaviour, Frame, Now);
        break;
    case ETrapKind::EliminationZone:
    case ETrapKind::Barrier:
    case ETrapKind::NoWeaponZone:
        ZorvCreativeDevices::TickVolume(World, Trap, Behaviour, Live, Now);
        break;
    case ETrapKind::Checkpoint:
        ZorvCreativeDevices::TickCheckpoint(World, Trap, Inside);
        break;
    case ETrapKind::ItemSpawner:
    case ETrapKind::StartingInventory:
        ZorvCreativeDevices::TickItemDevice(World, Trap, Behaviour, Now);
        break;
    default:
        break;
    }
}

void ZorvTrapSystem::SendCue(UWorld& World, ABuildingTrap& Trap, std::string_view CueTag, bool bAdded)
{
    if (!World.Options[TrapSettings::Cues] || Trap.AbilitySystem == nullptr || !World.NetDriver) return;
    UZorvAbilitySystemComponent& Component = *Trap.AbilitySystem;
    const int32_t TagIndex = ZorvGameplayTags::IndexOrWarn(CueTag);
    const FClientRpcDef& Rpc = bAdded ? TrapCueAdded : TrapCueExecuted;
    FRpcCueParameters Parameters;
    Parameters.Location = Trap.Location;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, &Trap) : nullptr;
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, Rpc.Name, &Component, TagIndex);
        auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel);
        if (ActorChannel == nullptr) continue;
        SendClientSubObjectRpc(*ActorChannel, static_cast<UObject&>(Component),
                               NativeClassNetCache::ZorvAbilitySystemLevel(), Rpc, TagIndex, RpcAbsent, Parameters);
    }
}

} // namespace vorel
