#include "Game/Gadgets/RiftSystem.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/SubtractiveRandom.h"
#include "Core/TransparentStringHash.h"
#include "Game/Gadgets/GadgetRpcs.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view ItemRiftClass =
    "/Game/Orvane/Items/Consumables/RiftItem/ZOV_RiftPortal_Item_Orvane.ZOV_RiftPortal_Item_Orvane_C";
constexpr std::string_view MapRiftClass =
    "/Game/Orvane/Items/ForagedItems/Rift/ZOV_RiftPortal_Orvane.ZOV_RiftPortal_Orvane_C";
constexpr std::string_view TeleportCue = "GameplayCue.Orvane.ForagedItem.Rift.Teleport";
constexpr std::string_view SkydiveAbility = "GA_Rift_Orvane_Skydive";
constexpr std::string_view SkydiveEvent = "Abilities.Generic.Rift.Trigger";

const FVector ZeroPointLocation{66048.0f, -42752.0f, -874.0f};
constexpr float ZeroPointRadius = 716.0f;
constexpr float ZeroPointHalfHeight = 770.0f;
constexpr float ZeroPointZOffset = 176.8f;

constexpr float OpeningDelay = 0.6f;
constexpr float CancelMargin = 0.1f;
constexpr float ItemRiftLifetime = 10.0f;
constexpr float MapRiftAfterUse = 10.0f;
constexpr float CollapseSeconds = 1.3f;
constexpr float ReuseGuard = 2.0f;
constexpr float TeleportHeight = 20000.0f;
constexpr float TeleportCueSeconds = 1.0f;
constexpr float MapRiftGrid = 512.0f;
// A map rift spot is raised by n × 222 × 0.5 − 65 for a draw n of 2 to 4.
constexpr float RaiseStep = 222.0f;
constexpr float RaiseDrop = 65.0f;

bool IsRiftItem(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr && Weapon.WeaponData->Name.ToString() == ZorvRiftSystem::ItemName;
}

// False only when no portal holds a pawn and no pawn the portals could be
// given stands in one; asks no more of a pawn than its place.
bool AnyPawnMayPass(UWorld& World, const std::vector<ZorvRiftSystem::FPortal>& Portals)
{
    for (const ZorvRiftSystem::FPortal& Portal : Portals)
        if (!Portal.Inside.empty()) return true;
    for (const TWeakObjectPtr<APawn>& Candidate : ThrownSpecials::PawnCandidates(World))
    {
        const APawn* Pawn = Candidate.Get();
        if (Pawn == nullptr || !Pawn->bHasLocation) continue;
        for (const ZorvRiftSystem::FPortal& Portal : Portals)
            if (Portal.Contains(Pawn->Location)) return true;
    }
    return false;
}

} // namespace

bool ZorvRiftSystem::FPortal::Contains(const FVector& Point) const
{
    const float DX = Point.X - Location.X;
    const float DY = Point.Y - Location.Y;
    return DX * DX + DY * DY <= Radius * Radius && std::fabs(Point.Z - (Location.Z + ZOffset)) <= HalfHeight;
}

ZorvRiftSystem::FState& ZorvRiftSystem::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

void ZorvRiftSystem::OnItemActivated(APlayerState& PlayerState, APawn* Pawn, int32_t AbilityHandle)
{
    AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || AbilityHandle != Weapon->PrimaryAbilitySpecHandle || !IsRiftItem(*Weapon)) return;
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr || !World->Options[GadgetSettings::RiftItem]) return;
    StateOf(*World).Pending.push_back(FPendingRift{Pawn, &PlayerState, Weapon, World->TimeSeconds + OpeningDelay});
    Log::FormatFromPeer("ZorvRiftSystem: {} is opening a rift.", Pawn->Name.ToString());
}

void ZorvRiftSystem::OnAbilityEnded(APlayerState& PlayerState, int32_t AbilityHandle)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    FState& State = StateOf(*World);
    const float Now = World->TimeSeconds;
    for (size_t Index = State.Pending.size(); Index-- > 0;)
    {
        const FPendingRift& Entry = State.Pending[Index];
        const AZorvWeapon* Weapon = Entry.Weapon.Get();
        if (Entry.PlayerState.Get() != &PlayerState || Weapon == nullptr ||
            Weapon->PrimaryAbilitySpecHandle != AbilityHandle || !(Now < Entry.OpenAt - CancelMargin))
            continue;
        const APawn* Pawn = Entry.Pawn.Get();
        Log::FormatFromPeer("ZorvRiftSystem: {} cancelled the rift.", Pawn != nullptr ? Pawn->Name.ToString() : "");
        State.Pending.erase(State.Pending.begin() + std::ptrdiff_t(Index));
    }
}

void ZorvRiftSystem::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    const float Now = World.TimeSeconds;
    if (!State.bZeroPointPlaced)
    {
        State.bZeroPointPlaced = true;
        if (World.Options[GadgetSettings::ZeroPointRift])
        {
            FPortal Special;
            Special.Location = ZeroPointLocation;
            Special.ExpiresAt = Never;
            Special.Radius = ZeroPointRadius;
            Special.HalfHeight = ZeroPointHalfHeight;
            Special.ZOffset = ZeroPointZOffset;
            State.Portals.push_back(std::move(Special));
            Log::Format("ZorvRiftSystem: the Zero Point's rift is open at {} (ZERO_POINT_RIFT=0 closes it)",
                        ZeroPointLocation.ToString());
        }
    }

    for (size_t Index = State.Pending.size(); Index-- > 0;)
    {
        if (Now < State.Pending[Index].OpenAt) continue;
        const FPendingRift Entry = State.Pending[Index];
        State.Pending.erase(State.Pending.begin() + std::ptrdiff_t(Index));
        APawn* Pawn = Entry.Pawn.Get();
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !Pawn->bHasLocation) continue;
        AZorvWeapon* Weapon = Entry.Weapon.Get();
        if (Weapon != nullptr && Pawn->CurrentWeapon.Get() == Weapon)
        {
            Open(World, Pawn->Location, ItemRiftClass, false, 0.0f, Now + ItemRiftLifetime);
            ZorvConsumableSystem::ConsumeOne(Entry.PlayerState.Get(), Weapon, ItemName);
        }
        else
            Log::Format("ZorvRiftSystem: {} put the rift away before it opened.", Pawn->Name.ToString());
    }

    if (!State.Portals.empty())
    {
        thread_local std::vector<APawn*> Candidates;
        thread_local std::vector<APawn*> Pawns;
        Pawns.clear();
        // A portal acts on a pawn only while it is inside the portal, or was
        // at the last tick: with no portal holding one and no pawn standing
        // in any, every test below fails, so the pawns are not gathered.
        if (AnyPawnMayPass(World, State.Portals))
        {
            ThrownSpecials::PawnActors(World, Candidates);
            for (APawn* Pawn : Candidates)
                if (Pawn->PlayerState.Get() != nullptr && !Pawn->bActorIsBeingDestroyed && Pawn->bHasLocation)
                    Pawns.push_back(Pawn);
        }

        for (size_t Index = State.Portals.size(); Index-- > 0;)
        {
            FPortal& Portal = State.Portals[Index];
            if (!std::isnan(Portal.ClosingAt))
            {
                if (Now < Portal.ClosingAt) continue;
                AActor* Actor = Portal.Actor.Get();
                State.Portals.erase(State.Portals.begin() + std::ptrdiff_t(Index));
                if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
                continue;
            }
            if (Now >= Portal.ExpiresAt)
            {
                Portal.ClosingAt = Now + CollapseSeconds;
                if (AActor* Actor = Portal.Actor.Get(); Portal.bSingleUse && Actor != nullptr)
                    ThrownSpecials::SendEvent(World, *Actor, "DestroyRift");
                Log::Format("ZorvRiftSystem: rift at {} is collapsing.", Portal.Location.ToString());
                continue;
            }
            std::erase_if(Portal.Inside, [&](const TWeakObjectPtr<APawn>& Entry) {
                const APawn* Pawn = Entry.Get();
                return Pawn == nullptr || std::find(Pawns.begin(), Pawns.end(), Pawn) == Pawns.end() ||
                       !Portal.Contains(Pawn->Location);
            });
            for (APawn* Pawn : Pawns)
            {
                if (!Portal.Contains(Pawn->Location) || !Portal.Inside.emplace(Pawn).second) continue;
                const TWeakObjectPtr<APawn> Key(Pawn);
                if (const auto Last = Portal.LastTeleport.find(Key);
                    Last != Portal.LastTeleport.end() && Now - Last->second < ReuseGuard)
                    continue;
                Portal.LastTeleport[Key] = Now;
                AActor* Actor = Portal.Actor.Get();
                if (Portal.bSingleUse && Portal.ExpiresAt == Never)
                {
                    Portal.ExpiresAt = Now + Portal.SecondsAfterUse;
                    if (Actor != nullptr) ThrownSpecials::SendEvent(World, *Actor, "PortalOpened");
                    Log::Format("ZorvRiftSystem: map rift at {} used - closes in {}s.", Portal.Location.ToString(),
                                FormatFixed(Portal.SecondsAfterUse, 0));
                }
                if (Actor != nullptr)
                {
                    const FVector At = Pawn->Location;
                    ThrownSpecials::ForEachChannel(World, *Actor, "PlayTeleportFX", Pawn, [&](UActorChannel& Channel) {
                        SendRiftTeleportFX(Channel, At);
                    });
                }
                Teleport(World, *Pawn, Portal.Location);
            }
            // Forget the throws of pawns that are gone, so the table stays
            // as large as the pawns that still play.
            std::erase_if(Portal.LastTeleport, [](const auto& Entry) { return !Entry.first.IsValid(); });
        }
    }

    for (size_t Index = State.CueRemovals.size(); Index-- > 0;)
    {
        if (Now < State.CueRemovals[Index].second) continue;
        APlayerState* PlayerState = State.CueRemovals[Index].first.Get();
        State.CueRemovals.erase(State.CueRemovals.begin() + std::ptrdiff_t(Index));
        if (PlayerState != nullptr && PlayerState->AbilitySystemComponent != nullptr &&
            UZorvAbilitySystemComponent::RemoveGameplayCue(*PlayerState->AbilitySystemComponent, TeleportCue) &&
            World.NetDriver)
            World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    }
}

void ZorvRiftSystem::Open(UWorld& World, const FVector& Location, std::string_view ClassPath, bool bSingleUse,
                          float SecondsAfterUse, float ExpiresAt)
{
    FPortal Portal;
    Portal.Location = Location;
    Portal.ExpiresAt = ExpiresAt;
    Portal.bSingleUse = bSingleUse;
    Portal.SecondsAfterUse = SecondsAfterUse;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Actor =
            World.SpawnActor<AZorvDeployedActor>(GUClassArray::StaticClassForPath<AZorvDeployedActor>(ClassPath), Params);
        if (Actor == nullptr) throw std::runtime_error("the spawn gave no actor");
        Actor->ClassPath = std::string(ClassPath);
        Actor->Indestructible = true;
        Actor->SetActorLocation(Location);
        Actor->Role = ENetRole::Authority;
        Actor->SetReplicates(true);
        Portal.Actor = Actor;
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvRiftSystem: could not spawn the portal - {}", Error.what());
    }
    StateOf(World).Portals.push_back(std::move(Portal));
    if (!bSingleUse)
        Log::Format("ZorvRiftSystem: rift open at {} for {}s.", Location.ToString(), FormatFixed(ItemRiftLifetime, 0));
}

FVector ZorvRiftSystem::SnapMapRift(const FVector& Location)
{
    return FVector{std::nearbyint(Location.X / MapRiftGrid) * MapRiftGrid,
                   std::nearbyint(Location.Y / MapRiftGrid) * MapRiftGrid, std::nearbyint(Location.Z)};
}

void ZorvRiftSystem::SpawnMapRift(UWorld& World, const FVector& Location, FSubtractiveRandom* Random)
{
    if (!World.Options[GadgetSettings::MapRifts]) return;
    FVector At = SnapMapRift(Location);
    if (Random != nullptr)
        if (const int32_t N = Random->NextInt(5); N > 1) At.Z += float(N) * RaiseStep * 0.5f - RaiseDrop;
    Open(World, At, MapRiftClass, true, MapRiftAfterUse, Never);
}

void ZorvRiftSystem::Teleport(UWorld& World, APawn& Pawn, const FVector& RiftLocation)
{
    const FVector Destination{RiftLocation.X, RiftLocation.Y, RiftLocation.Z + TeleportHeight};
    Pawn.SetActorLocation(Destination);
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, Destination);
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState != nullptr && PlayerState->AbilitySystemComponent != nullptr)
    {
        StartSkydive(World, Pawn);
        if (UZorvAbilitySystemComponent::AddGameplayCue(*PlayerState->AbilitySystemComponent, TeleportCue))
        {
            ThrownSpecials::SendCueAdded(World, Pawn, TeleportCue);
            StateOf(World).CueRemovals.emplace_back(PlayerState, World.TimeSeconds + TeleportCueSeconds);
        }
        if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    }
    Log::Format("ZorvRiftSystem: {} went through the rift - to {}.", Pawn.Name.ToString(), Destination.ToString());
}

bool ZorvRiftSystem::StartSkydive(UWorld& World, APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr) return false;
    FGameplayAbilitySpec* Found = nullptr;
    for (FGameplayAbilitySpec& Spec : Abilities->ActivatableAbilities.Items)
        if (Spec.Ability != nullptr && ContainsCaseFold(Spec.Ability->Name.ToString(), SkydiveAbility))
        {
            Found = &Spec;
            break;
        }
    if (Found == nullptr)
    {
        Log::Format("ZorvRiftSystem: no GA_Rift_Orvane_Skydive spec - see AController.DefaultAbilities.");
        return false;
    }
    FState& State = StateOf(World);
    FPredictionKey Key;
    Key.Current = State.NextPredictionKey;
    Key.ServerInitiated = true;
    Key.IsValid = true;
    State.NextPredictionKey = int16_t(uint16_t(State.NextPredictionKey) + 1u);
    Found->ActivationPredictionKey = Key;
    if (World.NetDriver)
        World.NetDriver->SendClientActivateAbilitySucceedWithEventData(*PlayerState, *Abilities, Found->Handle, Key,
                                                                       &Pawn, &Pawn, SkydiveEvent, nullptr);
    return true;
}

} // namespace vorel
