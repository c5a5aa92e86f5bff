#include "Game/Gadgets/Chill.h"

#include "Abilities/AttributeSetSettings.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Game/Creative/CreativeDeviceTicks.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Loot/ForagedItems.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <typeinfo>
#include <utility>
#include <vector>

namespace vorel
{

const ZorvChill::FKind ZorvChill::Trap{"GameplayCue.Orvane.IceFeet.Trap", 15.0f, 1.0f, 1.0f, 1.0f};
const ZorvChill::FKind ZorvChill::Grenade{"GameplayCue.Orvane.IceFeet.AoE", 7.0f, 1.5f, 1.5f, 1.75f};

namespace
{

// A foraged speed item makes its eater sprint this much faster.
constexpr float ChillItemSprintBoost = 1.4f;

// The icy ground: friction, braking and acceleration while a kind runs (the
// rest of the advanced set keeps its defaults).
void ChillWriteIcyGround(UZorvAdvancedMovementSet& Set)
{
    Set.GroundFriction = 0.1f;
    Set.BrakingDecelerationWalking = 10.0f;
    Set.BrakingDecelerationFalling = 0.0f;
    Set.MaxAcceleration = 350.0f;
    Set.BrakingFrictionFactor = 2.0f;
}

} // namespace

const ZorvChill::FKind* ZorvChill::Active(const FEntry& Entry, float Now)
{
    if (Now < Entry.GrenadeUntil) return &Grenade;
    if (Now < Entry.TrapUntil) return &Trap;
    return nullptr;
}

ZorvChill::FMultipliers ZorvChill::SpeedMultipliers(UWorld& World, const APlayerState& PlayerState)
{
    if (PlayerState.bEliminated) return {};
    const FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Entries.find(TWeakObjectPtr<APlayerState>(&PlayerState));
    if (Found == State.Entries.end()) return {};
    const FKind* Kind = Active(Found->second, World.TimeSeconds);
    if (Kind == nullptr) return {};
    return {Kind->Walk, Kind->Run, Kind->Sprint};
}

ZorvChill::FSpeeds ZorvChill::Speeds(const RErederIzuravi& Options, const FMultipliers& Icy, float ItemBoost, float Pad)
{
    // Left to right in single precision, as every client computes them.
    FSpeeds Speeds;
    Speeds.Walk = Options[AttributeSetSettings::WalkSpeed] * Icy.Walk;
    Speeds.Run = Options[AttributeSetSettings::RunSpeed] * Icy.Run * Pad;
    Speeds.Sprint = Options[AttributeSetSettings::SprintSpeed] * Icy.Sprint * ItemBoost * Pad;
    Speeds.CrouchedRun = Options[AttributeSetSettings::CrouchedRunSpeed] * Pad;
    Speeds.CrouchedSprint = Options[AttributeSetSettings::CrouchedSprintSpeed] * Pad;
    return Speeds;
}

void ZorvChill::ApplySpeeds(UWorld& World, APlayerState& PlayerState)
{
    UZorvMovementSet* Movement = PlayerState.MovementSet;
    if (Movement == nullptr) return;
    const std::optional<float> BoostEnd = World.GetSubsystem<ZorvForagedItems::FState>().SpeedBoostEnd(PlayerState);
    const float ItemBoost = BoostEnd && World.TimeSeconds < *BoostEnd ? ChillItemSprintBoost : 1.0f;
    const FSpeeds Written = Speeds(World.Options, SpeedMultipliers(World, PlayerState), ItemBoost,
                                   ZorvCreativeSpeedPads::Multiplier(World, PlayerState));
    Movement->WalkSpeed = Written.Walk;
    Movement->RunSpeed = Written.Run;
    Movement->SprintSpeed = Written.Sprint;
    Movement->CrouchedRunSpeed = Written.CrouchedRun;
    Movement->CrouchedSprintSpeed = Written.CrouchedSprint;
}

void ZorvChill::Apply(UWorld& World, APawn& Pawn, bool bFromGrenade)
{
    if (!World.Options[GadgetSettings::Chill]) return;
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->bEliminated) return;
    FEntry& Entry = World.GetSubsystem<FState>().Entries[TWeakObjectPtr<APlayerState>(PlayerState)];
    const FKind& Kind = bFromGrenade ? Grenade : Trap;
    (bFromGrenade ? Entry.GrenadeUntil : Entry.TrapUntil) = World.TimeSeconds + Kind.Seconds;
    // A trap fires again and again on a player who stands on it: the name is
    // made only for a line that goes somewhere.
    if (!Log::IsSilenced())
        Log::Format("ZorvChill: {} has icy feet from a {} for {:.0f}s.", Pawn.Name.ToString(),
                    bFromGrenade ? "chiller grenade" : "chiller trap", Kind.Seconds);
    Refresh(World, *PlayerState);
}

void ZorvChill::Refresh(UWorld& World, APlayerState& PlayerState)
{
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<APlayerState> Key(&PlayerState);
    const auto Found = State.Entries.find(Key);
    FEntry Entry = Found != State.Entries.end() ? Found->second : FEntry{};
    const FKind* Kind = PlayerState.bEliminated ? nullptr : Active(Entry, World.TimeSeconds);

    if (UZorvAdvancedMovementSet* Advanced = PlayerState.AdvancedMovementSet)
    {
        Advanced->bInUse = true;
        if (Kind != nullptr)
            ChillWriteIcyGround(*Advanced);
        else
            UZorvAdvancedMovementSet::Restore(*Advanced);
    }
    ApplySpeeds(World, PlayerState);

    const std::optional<std::string_view> NewCue = Kind != nullptr ? std::optional(Kind->Cue) : std::nullopt;
    const bool bCueChanges = NewCue ? !Entry.Cue || *Entry.Cue != *NewCue : Entry.Cue.has_value();
    if (UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent; bCueChanges && Component != nullptr)
    {
        if (Entry.Cue) UZorvAbilitySystemComponent::RemoveGameplayCue(*Component, *Entry.Cue);
        if (NewCue && UZorvAbilitySystemComponent::AddGameplayCue(*Component, *NewCue))
        {
            const auto* Controller = dynamic_cast<const APlayerController*>(PlayerState.Owner.Get());
            if (const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr)
                GadgetClients::SendCueAdded(World, *Pawn, *NewCue);
        }
    }

    if (Kind != nullptr)
    {
        Entry.Cue = NewCue;
        State.Entries[Key] = Entry;
    }
    else
    {
        State.Entries.erase(Key);
        Log::Format("ZorvChill: {}'s feet thawed.", PlayerState.Name.ToString());
    }
    if (World.NetDriver)
    {
        World.NetDriver->FlushActorProperties(PlayerState);
        World.NetDriver->FlushAbilitySystemComponent(PlayerState);
    }
}

void ZorvChill::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Entries.empty()) return;
    const float Now = World.TimeSeconds;
    State.TickSnapshot.assign(State.Entries.begin(), State.Entries.end());
    for (const auto& [Key, Entry] : State.TickSnapshot)
    {
        APlayerState* PlayerState = Key.Get();
        if (PlayerState == nullptr || PlayerState->bActorIsBeingDestroyed)
        {
            State.Entries.erase(Key);
            continue;
        }
        const FKind* Kind = Active(Entry, Now);
        if (Kind != nullptr && Entry.Cue == Kind->Cue && !PlayerState->bEliminated) continue;
        if (Kind == nullptr && !Entry.Cue)
        {
            State.Entries.erase(Key);
            continue;
        }
        Refresh(World, *PlayerState);
    }
}

} // namespace vorel
