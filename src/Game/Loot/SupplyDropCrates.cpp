// Supply crates: the drop of one crate, its descent under its balloon (moved
// by the server, or by the clients with only the landing time kept here),
// the balloon's hit points and its popping, the landing, the support check
// that lets a landed crate fall again, and the crate's map icon.

#include "Game/Loot/SupplyDrops.h"

#include "Abilities/ZorvHealthBarComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Core/TransparentStringHash.h"
#include "Game/Loot/SupplyDropSettings.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/TeamChanges.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <string>

namespace vorel
{

namespace
{
namespace S = SupplyDropSettings;

constexpr std::array<float, 5> BalloonHealthByTeam{250.0f, 250.0f, 500.0f, 750.0f, 1250.0f};
constexpr std::string_view GravityEvent = "Multicast_ApplyGravityForFall";
constexpr std::string_view MapTag = "SpecialActor.SupplyDrop.Default";
constexpr std::string_view MapIcon =
    "/Game/UI/Foundation/Textures/Icons/Orvane/T-T-Icon-BR-SM-Orvane-SupplyDrop.T-T-Icon-BR-SM-Orvane-SupplyDrop";
// The balloon hangs this far below the crate's origin, shrunk to this size.
constexpr FVector BalloonOffset{0.0f, 0.0f, -56.0f};
constexpr FVector BalloonScale{0.81f, 0.81f, 0.9f};
// The gravity event goes out this long after the drop, and after a pop or a
// lost support.
constexpr float FirstGravityDelay = 0.5f;
constexpr float RepeatGravityDelay = 0.15f;
constexpr float SupportCheckPeriod = 0.25f;
constexpr uint32_t SpawnFlags = 64;
constexpr uint32_t SubObjectFlags = 0x40040;

AGameState* GameStateOf(UWorld& World) { return World.GameMode != nullptr ? World.GameMode->GameState : nullptr; }

AZorvSpecialActorReplicationInfo* SpecialActorsOf(UWorld& World)
{
    AGameState* GameState = GameStateOf(World);
    return GameState != nullptr ? GameState->SpecialActorData.Get() : nullptr;
}

UActorChannel* OpenChannelOf(UNetConnection& Connection, AActor& Actor)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Actor));
    if (Found == Connection.ActorChannels.end() || Found->second == nullptr) return nullptr;
    return Found->second->ChName == FName(EName::Actor) ? static_cast<UActorChannel*>(Found->second) : nullptr;
}

// A float hit-point value as the building actor's integer: truncated, and
// held in int32.
int32_t HitPointsOf(float Value)
{
    if (!(Value > 0.0f)) return 0;
    return Value >= 2147483520.0f ? 2147483647 : int32_t(Value);
}

std::string NameOf(const UObject& Object) { return Object.Name.ToString(); }
} // namespace

// ---- Drop ------------------------------------------------------------------------------

void ZorvSupplyDrops::Drop(UWorld& World, const std::optional<FDropCentre>& Centre, float Now)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    FVector Spot;
    if (!TryPickLandingSpot(World, Centre, Spot)) return;
    FActorSpawnParameters Params;
    Params.ObjectFlags = SpawnFlags;
    auto* Crate = World.TrySpawnActor<AZorvOrvaneSupplyDrop>(GUClassArray::StaticClass<AZorvOrvaneSupplyDrop>(), Params,
                                                             "ZorvSupplyDrops.Drop");
    if (Crate == nullptr) return;
    // A draw only where it is used, so a set height or speed keeps the
    // sequence of the draws that follow.
    const std::optional<float> Height = World.Options[S::Height];
    Crate->FallHeight = Height && *Height > 0.0f ? *Height : 28000.0f + 4000.0f * State.Draw();
    const std::optional<float> Speed = World.Options[S::Speed];
    Crate->FallSpeed = Speed && *Speed > 0.0f ? *Speed : 475.0f + 50.0f * State.Draw();
    Crate->LandingTarget = Spot;
    Crate->ReplicatedMovement.LocationScale = FRepMovement::WholeUnitPrecision.Scale;
    Crate->ReplicatedMovement.LocationBits = FRepMovement::WholeUnitPrecision.Bits;
    const bool bFall = World.Options[ActorChannelSettings::SupplyDropFall];
    Crate->SetActorLocation(bFall ? FVector{Spot.X, Spot.Y, Spot.Z + Crate->FallHeight} : Spot);
    Crate->Rotation = FRotator{0.0f, State.Draw() * 360.0f - 180.0f, 0.0f};
    Crate->SetReplicates(true);
    State.LiveCrates.emplace_back(Crate);
    RaiseBalloon(World, *Crate);
    PutOnMap(World, *Crate);
    if (!bFall)
    {
        Crate->MarkLanded();
        Log::Format("ZorvSupplyDrops: {} placed at ({:.0f}, {:.0f}, {:.0f}) - SUPPLY_DROP_FALL=0, so no descent and "
                    "nothing past handle 39 on the wire. Unset it for the real drop.",
                    NameOf(*Crate), Spot.X, Spot.Y, Spot.Z);
        return;
    }
    const bool bServerFall = World.Options[S::ServerFall];
    if (bServerFall) Crate->MarkFalling();
    FFallingCrate Record;
    Record.Crate = Crate;
    Record.LastUpdate = Now;
    Record.Speed = Crate->FallSpeed;
    Record.LandAt = Now + Crate->FallSeconds();
    Record.SendGravityAt = Now + FirstGravityDelay;
    Record.Accelerating = false;
    Record.ServerFall = bServerFall;
    State.Falling.push_back(std::move(Record));
    Log::Format("ZorvSupplyDrops: {} is falling to ({:.0f}, {:.0f}, {:.0f}) from {:.0f}uu up at {:.0f}uu/s - {:.0f}s "
                "in the air.",
                NameOf(*Crate), Spot.X, Spot.Y, Spot.Z, Crate->FallHeight, Crate->FallSpeed, Crate->FallSeconds());
}

// ---- Balloon -----------------------------------------------------------------------------

void ZorvSupplyDrops::RaiseBalloon(UWorld& World, AZorvOrvaneSupplyDrop& Crate)
{
    if (!World.Options[S::Balloon]) return;
    FActorSpawnParameters Params;
    Params.ObjectFlags = SpawnFlags;
    auto* Balloon = World.TrySpawnActor<AZorvOrvaneSupplyDropBalloon>(
        GUClassArray::StaticClass<AZorvOrvaneSupplyDropBalloon>(), Params, "ZorvSupplyDrops.RaiseBalloon");
    if (Balloon == nullptr) return;
    Balloon->Crate = &Crate;
    Crate.Balloon = Balloon;
    Balloon->SetActorLocation(Crate.Location);
    Balloon->SetAttachParent(&Crate);
    Balloon->AttachmentReplication.LocationOffset = BalloonOffset;
    Balloon->AttachmentReplication.RelativeScale3D = BalloonScale;
    Balloon->AttachmentReplication.RotationOffset = FRotator{};
    float HitPoints = BalloonMaxHealth(World);
    if (const std::optional<float> Set = World.Options[S::BalloonHealth]) HitPoints = *Set;
    // 0 or less leaves the building actor's 200.
    Balloon->InitializeLevelActorHitPoints(HitPointsOf(HitPoints));
    if (World.Options[S::BalloonHealthBar])
        Balloon->HealthBar = UObjectGlobals::NewObject<UZorvHealthBarComponent>(
            Balloon, GUClassArray::StaticClass<UZorvHealthBarComponent>(), FName("ZorvHealthBar"),
            EObjectFlags(SubObjectFlags));
    Balloon->SetReplicates(true);
    World.GetSubsystem<FSupplyDropState>().Balloons.emplace_back(Balloon);
    Log::Format("ZorvSupplyDrops: {} is up over {} with {} health - shoot it down to bring the crate in early "
                "(SUPPLY_DROP_BALLOON=0 leaves it off).",
                NameOf(*Balloon), NameOf(Crate), Balloon->MaxHealth);
}

float ZorvSupplyDrops::BalloonMaxHealth(UWorld& World)
{
    const int32_t TeamSize = ZorvTeamChanges::MaxTeamSize(World);
    const size_t Index = TeamSize <= 1 ? 1 : TeamSize == 2 ? 2 : 3;
    return BalloonHealthByTeam[Index];
}

void ZorvSupplyDrops::TickBalloons(UWorld& World)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    for (size_t Index = State.Balloons.size(); Index-- > 0;)
    {
        AZorvOrvaneSupplyDropBalloon* Balloon = State.Balloons[Index].Get();
        AZorvOrvaneSupplyDrop* Crate = Balloon != nullptr ? Balloon->Crate.Get() : nullptr;
        if (Crate == nullptr || Crate->bActorIsBeingDestroyed)
        {
            State.Balloons.erase(State.Balloons.begin() + ptrdiff_t(Index));
            continue;
        }
        if (Balloon->HealthBar != nullptr && !Balloon->HealthBar->bIsHealthBarVisible &&
            Balloon->Health < Balloon->MaxHealth)
            Balloon->HealthBar->bIsHealthBarVisible = true;
        if (Balloon->bDestroyed || Balloon->bActorIsBeingDestroyed)
        {
            State.Balloons.erase(State.Balloons.begin() + ptrdiff_t(Index));
            PopBalloon(World, *Crate);
        }
    }
}

bool ZorvSupplyDrops::PopBalloon(UWorld& World, AZorvOrvaneSupplyDrop& Crate)
{
    if (!Crate.PopBalloon()) return false;
    const float Now = World.TimeSeconds;
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    for (FFallingCrate& Record : State.Falling)
    {
        if (Record.Crate.Get() != &Crate || Record.Accelerating) continue;
        Record.Accelerating = true;
        Record.GravitySentTo.clear();
        Record.SendGravityAt = Now + RepeatGravityDelay;
        if (!Record.ServerFall) Record.LandAt = Now + std::max(Record.LandAt - Now, 0.0f) * 0.25f;
        Log::Format("ZorvSupplyDrops: {}'s balloon is down at {:.0f} - {:.0f}uu to go, accelerating from {:.0f}uu/s "
                    "(SUPPLY_DROP_POP_GRAVITY scales the pull).",
                    NameOf(Crate), Crate.Location.Z, Crate.Location.Z - Crate.LandingTarget.Z, Record.Speed);
        return true;
    }
    Log::Format("ZorvSupplyDrops: {}'s balloon is down, but it was not in the falling list - nothing to bring down.",
                NameOf(Crate));
    return true;
}

// ---- Descent and landing ---------------------------------------------------------------

void ZorvSupplyDrops::TickLandings(UWorld& World, float Now)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    // Nothing falling, the usual tick: the setting, a cold read, is of no use.
    if (State.Falling.empty()) return;
    const float Gravity = World.Options[S::PopGravity];
    for (size_t Index = State.Falling.size(); Index-- > 0;)
    {
        FFallingCrate& Record = State.Falling[Index];
        AZorvOrvaneSupplyDrop* Crate = Record.Crate.Get();
        if (Crate == nullptr)
        {
            State.Falling.erase(State.Falling.begin() + ptrdiff_t(Index));
            continue;
        }
        if (Record.ServerFall)
        {
            if (Now >= Record.SendGravityAt) SendApplyGravity(World, Record);
            const float Step = std::max(Now - Record.LastUpdate, 0.0f);
            Record.LastUpdate = Now;
            if (Record.Accelerating) Record.Speed += Gravity * Step;
            const FVector At = Crate->Location;
            const float Next = At.Z - Record.Speed * Step;
            if (!Crate->bActorIsBeingDestroyed)
            {
                const FStop Stop = FirstStop(World, At, At.Z, Next);
                if (!Stop.bHit)
                {
                    Crate->SetActorLocation(FVector{At.X, At.Y, Next});
                    continue;
                }
                Crate->LandingTarget = FVector{At.X, At.Y, Stop.Z};
            }
        }
        else if (Now < Record.LandAt)
            continue;
        State.Falling.erase(State.Falling.begin() + ptrdiff_t(Index));
        if (Crate->bActorIsBeingDestroyed) continue;
        Crate->SetActorLocation(Crate->LandingTarget);
        Crate->MarkLanded();
        const FVector& Target = Crate->LandingTarget;
        Log::Format("ZorvSupplyDrops: {} has landed at ({:.0f}, {:.0f}, {:.0f}) - LandingLocation goes out now, half a "
                    "second before the client's own ForceSetLocationOnLanding plants it there. It can be opened.",
                    NameOf(*Crate), Target.X, Target.Y, Target.Z);
    }
}

void ZorvSupplyDrops::SendApplyGravity(UWorld& World, FFallingCrate& Record)
{
    if (!World.Options[S::GravityRpc] || World.NetDriver == nullptr) return;
    AZorvOrvaneSupplyDrop* Crate = Record.Crate.Get();
    if (Crate == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        if (Record.GravitySentTo.contains(Connection)) continue;
        // A connection whose channel opens later gets it on a later tick.
        UActorChannel* Channel = OpenChannelOf(*Connection, *Crate);
        if (Channel == nullptr) continue;
        Channel->SendActorEvent(GravityEvent);
        Record.GravitySentTo.insert(Connection);
    }
}

void ZorvSupplyDrops::TickSupport(UWorld& World, float Now)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    if (Now < State.NextSupportCheckAt) return;
    State.NextSupportCheckAt = Now + SupportCheckPeriod;
    for (const TWeakObjectPtr<AZorvOrvaneSupplyDrop>& Weak : State.LiveCrates)
    {
        AZorvOrvaneSupplyDrop* Crate = Weak.Get();
        if (Crate == nullptr || !Crate->Landed || Crate->Opened || Crate->bActorIsBeingDestroyed) continue;
        if (std::any_of(State.Falling.begin(), State.Falling.end(),
                        [&](const FFallingCrate& Record) { return Record.Crate.Get() == Crate; }))
            continue;
        const FVector At = Crate->Location;
        if (FirstStop(World, At, At.Z + 2.0f, At.Z - 8.0f).bHit) continue;
        Crate->Landed = false;
        FFallingCrate Record;
        Record.Crate = Crate;
        Record.LastUpdate = Now;
        Record.ServerFall = true;
        Record.Accelerating = Crate->BalloonPopped;
        Record.Speed = Crate->BalloonPopped ? 0.0f : Crate->FallSpeed;
        Record.SendGravityAt = Now + RepeatGravityDelay;
        State.Falling.push_back(std::move(Record));
        Log::Format("ZorvSupplyDrops: {} lost what it was resting on at ({:.0f}, {:.0f}, {:.0f}) - falling again.",
                    NameOf(*Crate), At.X, At.Y, At.Z);
    }
}

// ---- Map icon ----------------------------------------------------------------------------

void ZorvSupplyDrops::PutOnMap(UWorld& World, AZorvOrvaneSupplyDrop& Crate)
{
    if (!World.Options[S::MapIcon]) return;
    AZorvSpecialActorReplicationInfo* Info = SpecialActorsOf(World);
    if (Info == nullptr)
    {
        Log::Line("ZorvSupplyDrops: no SpecialActorData actor, so the crate cannot go on the map.");
        return;
    }
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    FSpecialActorRepData Entry;
    Entry.Identifier = "SupplyDrop_" + std::to_string(State.MapIdCounter++);
    Entry.TagName = std::string(MapTag);
    Entry.IconTexturePath = std::string(MapIcon);
    Entry.Location = Crate.LandingTarget;
    Entry.IconSize = 32.0f;
    Entry.SecondValue = 1000000.0f;
    Entry.ThirdValue = Crate.Rotation.Yaw;
    const FSpecialActorRepData& Added = Info->SpecialActorRepList.Add(Entry);
    Info->FlushNetDormancy();
    State.MapEntries.insert_or_assign(TWeakObjectPtr<AZorvOrvaneSupplyDrop>(&Crate), Added);
    Log::Format("ZorvSupplyDrops: {} ({}) is on the map at ({:.0f}, {:.0f}).", Entry.Identifier, NameOf(Crate),
                Entry.Location.X, Entry.Location.Y);
}

void ZorvSupplyDrops::TakeOffMap(UWorld& World, AZorvOrvaneSupplyDrop& Crate, std::string_view Reason)
{
    FSupplyDropState& State = World.GetSubsystem<FSupplyDropState>();
    const auto Found = State.MapEntries.find(TWeakObjectPtr<AZorvOrvaneSupplyDrop>(&Crate));
    if (Found == State.MapEntries.end()) return;
    const std::string Identifier = Found->second.Identifier;
    State.MapEntries.erase(Found);
    AZorvSpecialActorReplicationInfo* Info = SpecialActorsOf(World);
    if (Info == nullptr) return;
    auto& Items = Info->SpecialActorRepList.Items;
    std::erase_if(Items, [&](const FSpecialActorRepData& Item) { return Item.Identifier == Identifier; });
    Info->SpecialActorRepList.MarkArrayDirty();
    Info->FlushNetDormancy();
    Log::Format("ZorvSupplyDrops: {} ({}) is off the map - {}.", Identifier, NameOf(Crate), Reason);
}

} // namespace vorel
