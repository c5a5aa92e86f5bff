// The shadow bomb: a consumable that bursts into smoke where its user stands
// a moment after it is used, and shrouds the user for 6 seconds in the
// Shadow Bomb form. The shroud adds the form's gadget item to the inventory
// and takes it away again; the gadget framework puts the form on and off.

#include "Game/Gadgets/ShadowForms.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::string_view BombWeaponName = "Orvane_SmokeBomb";
// From the activation to the burst; a normal end of the ability within
// the last tenth of a second before it no longer cancels the throw.
constexpr float BombGoOffDelay = 0.6922727f;
constexpr float BombLateEndWindow = 0.1f;
constexpr float BombShroudSeconds = 6.0f;
constexpr std::string_view BombBurstClass =
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/B_Prj_Orvane_SmokeBomb.B_Prj_Orvane_SmokeBomb_C";
constexpr float BombBurstDrop = 28.0f;
constexpr float BombBurstGoesOff = 0.1f;
constexpr float BombBurstLifetime = 3.0f;
constexpr std::string_view BombApplyEffect =
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GE_ApplySmokeBomb.Default__GE_ApplySmokeBomb_C";
// The package's letter case is the asset's own.
constexpr std::string_view BombLoopEffect =
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GE_ShadowBOmbLoop.Default__GE_ShadowBombLoop_C";
constexpr std::string_view BombShroudAbility =
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GA_OrvaneSmokeBomb.Default__GA_OrvaneSmokeBomb_C";

bool BombRecordGone(const ZorvShadowForms::FShroud& Record)
{
    const APlayerState* PlayerState = Record.PlayerState.Get();
    const APawn* Pawn = Record.Pawn.Get();
    return PlayerState == nullptr || PlayerState->bActorIsBeingDestroyed || PlayerState->bEliminated ||
           Pawn == nullptr || Pawn->bActorIsBeingDestroyed;
}

// Anything but walking: a shroud outlasts its time while the player is in
// the air.
bool BombAirborne(const APawn& Pawn)
{
    const std::optional<uint8_t> Mode = Pawn.LastClientMovementMode;
    return Mode && (*Mode == 0 || *Mode > APawn::MoveNavWalking);
}

APlayerController* BombExactController(const APlayerState& PlayerState)
{
    AActor* Owner = PlayerState.Owner.Get();
    return Owner != nullptr && typeid(*Owner) == typeid(APlayerController) ? static_cast<APlayerController*>(Owner)
                                                                           : nullptr;
}

std::string BombPawnName(const ZorvShadowForms::FShroud& Record)
{
    const APawn* Pawn = Record.Pawn.Get();
    return Pawn != nullptr ? Pawn->Name.ToString() : std::string("None");
}

} // namespace

void ZorvShadowForms::OnItemActivated(APlayerState& PlayerState, APawn* Pawn, int32_t Handle, const FPredictionKey* Key)
{
    const AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || Weapon->PrimaryAbilitySpecHandle != Handle || Weapon->WeaponData == nullptr ||
        Weapon->WeaponData->Name.ToString() != BombWeaponName)
        return;
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr || !World->Options[GadgetSettings::ShadowBomb]) return;
    FWorldState& State = World->GetSubsystem<FWorldState>();
    const TWeakObjectPtr<APlayerState> Thrower(&PlayerState);
    if (std::any_of(State.Shrouds.begin(), State.Shrouds.end(),
                    [&](const FShroud& Record) { return Record.PlayerState == Thrower; }))
    {
        Log::FormatFromPeer("ZorvShadowForms: {} is already shrouded - Shadow Bomb ignored", Pawn->Name.ToString());
        return;
    }
    FShroud Record;
    Record.PlayerState = &PlayerState;
    Record.Pawn = Pawn;
    Record.Weapon = Weapon;
    Record.PredictionKey = Key != nullptr ? *Key : FPredictionKey{};
    Record.GoesOffAt = World->TimeSeconds + BombGoOffDelay;
    State.Shrouds.push_back(std::move(Record));
    Log::FormatFromPeer("ZorvShadowForms: {} is throwing a Shadow Bomb", Pawn->Name.ToString());
}

void ZorvShadowForms::OnAbilityEnded(APlayerState& PlayerState, int32_t Handle, bool bCancelled)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return;
    std::vector<FShroud>& Shrouds = World->GetSubsystem<FWorldState>().Shrouds;
    for (size_t Index = Shrouds.size(); Index-- > 0;)
    {
        const FShroud& Record = Shrouds[Index];
        const AZorvWeapon* Weapon = Record.Weapon.Get();
        if (Record.PlayerState.Get() != &PlayerState || Record.IsShrouded() || Weapon == nullptr ||
            Weapon->PrimaryAbilitySpecHandle != Handle)
            continue;
        if (!bCancelled && World->TimeSeconds >= Record.GoesOffAt - BombLateEndWindow) continue;
        const std::string Name = BombPawnName(Record);
        Shrouds.erase(Shrouds.begin() + std::ptrdiff_t(Index));
        Log::FormatFromPeer("ZorvShadowForms: {} cancelled the Shadow Bomb", Name);
    }
}

bool ZorvShadowForms::IsShrouded(const APlayerState& PlayerState)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return false;
    const std::vector<FShroud>& Shrouds = World->GetSubsystem<FWorldState>().Shrouds;
    return std::any_of(Shrouds.begin(), Shrouds.end(), [&](const FShroud& Record) {
        return Record.IsShrouded() && Record.PlayerState.Get() == &PlayerState;
    });
}

void ZorvShadowForms::Tick(UWorld& World)
{
    FWorldState& State = World.GetSubsystem<FWorldState>();
    if (State.Shrouds.empty() && State.Bursts.empty()) return;
    const float Now = World.TimeSeconds;
    TickBursts(World, Now);
    for (size_t Index = State.Shrouds.size(); Index-- > 0;)
    {
        FShroud& Record = State.Shrouds[Index];
        const bool bGone = BombRecordGone(Record);
        if (Record.IsShrouded())
        {
            if (bGone || (Now >= Record.ShroudEndsAt && !BombAirborne(*Record.Pawn)))
            {
                Unshroud(World, Record);
                State.Shrouds.erase(State.Shrouds.begin() + std::ptrdiff_t(Index));
            }
            continue;
        }
        if (bGone)
        {
            State.Shrouds.erase(State.Shrouds.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Record.GoesOffAt) continue;
        const AZorvWeapon* Held = Record.Pawn->CurrentWeapon.Get();
        if (Held != nullptr && Held == Record.Weapon.Get())
        {
            Shroud(World, Record, Now);
            continue;
        }
        const std::string Name = BombPawnName(Record);
        State.Shrouds.erase(State.Shrouds.begin() + std::ptrdiff_t(Index));
        Log::Format("ZorvShadowForms: {} put the Shadow Bomb away before it went off", Name);
    }
}

void ZorvShadowForms::Shroud(UWorld& World, FShroud& Record, float Now)
{
    APlayerState* PlayerState = Record.PlayerState.Get();
    APawn* Pawn = Record.Pawn.Get();
    UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    APlayerController* Controller = PlayerState != nullptr ? BombExactController(*PlayerState) : nullptr;
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    if (Component == nullptr || Inventory == nullptr || Pawn == nullptr) return;

    ZorvConsumableSystem::ConsumeOne(PlayerState, Record.Weapon.Get(), "Shadow Bomb");
    SpawnBurst(World, *Pawn, Now);
    FActiveGameplayEffect& Apply =
        UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(BombApplyEffect), -1.0f, Now);
    Apply.PredictionKey = GadgetClients::KeyForEffect(Record.PredictionKey);
    Record.ApplyEffect = Apply.ReplicationId;
    UZorvAbilitySystemComponent::ReplicatePredictionKey(*Component, Record.PredictionKey);
    Record.AbilityHandle =
        UZorvAbilitySystemComponent::GrantAbility(*Component, UAssetRegistry::GetOrCreate(BombShroudAbility), nullptr, -1,
                                                  false)
            .Handle;
    Record.LoopEffect =
        UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(BombLoopEffect), -1.0f, Now)
            .ReplicationId;

    FZorvItemEntry Entry(World.Random);
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(ShadowBombPath);
    Entry.Count = 1;
    Record.BombItemEntry = Entry.ItemGuid;
    Inventory->Inventory.Add(std::move(Entry));

    Record.ShroudEndsAt = Now + BombShroudSeconds;
    Pawn->bWeaponHolstered = true;
    GadgetClients::FlushAbilities(World, *PlayerState);
    Log::Format("ZorvShadowForms: {} is shrouded for {:.0f}s", Pawn->Name.ToString(), BombShroudSeconds);
}

void ZorvShadowForms::Unshroud(UWorld& World, FShroud& Record)
{
    APlayerState* PlayerState = Record.PlayerState.Get();
    APawn* Pawn = Record.Pawn.Get();
    if (Pawn != nullptr && Pawn->LastReplicatedEmoteExecuted == nullptr) Pawn->bWeaponHolstered = false;
    if (UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr)
    {
        if (Record.ApplyEffect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Record.ApplyEffect);
        if (Record.LoopEffect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Record.LoopEffect);
        if (Record.AbilityHandle >= 0) UZorvAbilitySystemComponent::ClearAbility(*Component, Record.AbilityHandle);
    }
    APlayerController* Controller = PlayerState != nullptr ? BombExactController(*PlayerState) : nullptr;
    if (AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
        Inventory != nullptr && Record.BombItemEntry)
    {
        std::vector<FZorvItemEntry>& Items = Inventory->Inventory.Items;
        const auto Found = std::find_if(Items.begin(), Items.end(),
                                        [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == *Record.BombItemEntry; });
        if (Found != Items.end())
        {
            Items.erase(Found);
            Inventory->Inventory.MarkArrayDirty();
        }
    }
    if (PlayerState != nullptr && !PlayerState->bActorIsBeingDestroyed) GadgetClients::FlushAbilities(World, *PlayerState);
    Log::Format("ZorvShadowForms: {}'s shroud ended", BombPawnName(Record));
}

void ZorvShadowForms::SpawnBurst(UWorld& World, APawn& Pawn, float Now)
{
    if (!World.Options[GadgetSettings::ShadowBombBurst]) return;
    AZorvProjectileBase* Burst = nullptr;
    try
    {
        FActorSpawnParameters Parameters;
        Parameters.ObjectFlags = 64;
        Burst = dynamic_cast<AZorvProjectileBase*>(World.SpawnActor(
            GUClassArray::StaticClassForPath<AZorvProjectileBase>(BombBurstClass), Parameters));
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvShadowForms: could not spawn the Shadow Bomb burst - {}", Error.what());
        return;
    }
    if (Burst == nullptr) return;
    const FVector At{Pawn.Location.X, Pawn.Location.Y, Pawn.Location.Z - BombBurstDrop};
    Burst->SetActorLocation(At);
    Burst->FlightPosition = At;
    Burst->ReplicatedMovement.Location = At;
    Burst->Velocity = FVector{};
    if (!Burst->ReplicatesMovement())
    {
        Burst->SetReplicateMovement(true);
        Burst->MarkReplicatedPropertySetChanged();
    }
    Burst->Owner = &Pawn;
    Burst->Instigator = &Pawn;
    Burst->Role = ENetRole::Authority;
    Burst->SetReplicates(true);
    World.GetSubsystem<FWorldState>().Bursts.push_back(FBurst{Burst, Now + BombBurstGoesOff, Now + BombBurstLifetime});
}

void ZorvShadowForms::TickBursts(UWorld& World, float Now)
{
    std::vector<FBurst>& Bursts = World.GetSubsystem<FWorldState>().Bursts;
    for (size_t Index = Bursts.size(); Index-- > 0;)
    {
        AZorvProjectileBase* Burst = Bursts[Index].Projectile.Get();
        if (Burst == nullptr || Burst->bActorIsBeingDestroyed)
        {
            Bursts.erase(Bursts.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now >= Bursts[Index].GoesOffAt && !Burst->bHasExploded)
        {
            Burst->bHasExploded = true;
            Burst->FlushNetDormancy();
        }
        if (Now >= Bursts[Index].DestroyAt)
        {
            Burst->Destroy();
            Bursts.erase(Bursts.begin() + std::ptrdiff_t(Index));
        }
    }
}

} // namespace vorel
