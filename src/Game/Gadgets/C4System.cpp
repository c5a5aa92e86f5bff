#include "Game/Gadgets/C4System.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view ChargeClass = "/Game/Orvane/Items/Consumables/C4/B_ZOV_Orvane_C4.B_ZOV_Orvane_C4_C";
constexpr std::string_view ExplosionCue = "GameplayCue.InstantDeath.PlayEffects";
constexpr float ThrowSpeed = 2500.0f;
constexpr float FlightGravityScale = 0.8f;
constexpr float ChargeSpacing = 0.175f;
constexpr float DamageDelaySpread = 0.2f;
constexpr float ChargeBlastRadius = 520.0f;
// When the explosion stats have no C4 row.
constexpr float DefaultPlayerDamage = 72.0f;
constexpr float DefaultEnvironmentDamage = 800.0f;
constexpr float ChargeRemoveDelay = 0.5f;
constexpr float EmptyDetonatorCheckDelay = 0.5f;

AZorvInventory* InventoryOf(const APlayerState& PlayerState)
{
    auto* Controller = Cast<APlayerController>(PlayerState.Owner.Get());
    return Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
}

// The inventory entry the weapon was equipped from, or null.
FZorvItemEntry* EntryOf(AZorvInventory& Inventory, const AZorvWeapon& Weapon)
{
    for (FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (Entry.ItemGuid == Weapon.ItemEntryGuid) return &Entry;
    return nullptr;
}

APlayerState* ThrowerStateOf(const APawn& Pawn)
{
    if (APlayerState* Own = Pawn.PlayerState.Get()) return Own;
    const AController* Controller = Pawn.Controller.Get();
    return Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
}
} // namespace

void AZorvC4::MarkExploded()
{
    if (bExploded) return;
    bExploded = true;
    IsDead = true;
    MarkReplicatedPropertySetChanged();
}

ZorvC4System::FState& ZorvC4System::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

bool ZorvC4System::IsC4(const FZorvItemEntry& Entry)
{
    return Entry.ItemDefinition != nullptr && Entry.ItemDefinition->Name.ToString() == ItemName;
}

int32_t ZorvC4System::ChargesInHand(const APlayerState& PlayerState)
{
    const AZorvInventory* Inventory = InventoryOf(PlayerState);
    if (Inventory == nullptr) return 0;
    int32_t Count = 0;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        if (IsC4(Entry)) Count += Entry.Count;
    return Count;
}

void ZorvC4System::Throw(APawn& Pawn, const FVector& Location, const FRotator& Direction)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr || !World->Options[GadgetSettings::C4]) return;
    APlayerState* Thrower = ThrowerStateOf(Pawn);
    // The empty detonator stays in hand after the last throw; a throw of it
    // has no charge to spawn, however often the client asks.
    if (const AZorvWeapon* Weapon = Pawn.CurrentWeapon.Get(); Weapon != nullptr && Thrower != nullptr)
        if (AZorvInventory* Inventory = InventoryOf(*Thrower))
            if (const FZorvItemEntry* Entry = EntryOf(*Inventory, *Weapon); Entry != nullptr && Entry->Count <= 0)
            {
                Log::FormatFromPeer("ZorvC4System: {} threw the empty detonator - no charge left to throw.",
                                    Pawn.Name.ToString());
                return;
            }

    const FVector Velocity = VectorMath::Mul(Direction.GetForwardVector(), ThrowSpeed);
    AZorvC4* Charge = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        Charge = World->SpawnActor<AZorvC4>(GUClassArray::StaticClassForPath<AZorvC4>(ChargeClass), Params);
        if (Charge == nullptr) throw std::runtime_error("the spawn gave no actor");
        Charge->SetActorLocation(Location);
        Charge->Rotation = Direction;
        Charge->Velocity = Velocity;
        Charge->Instigator = &Pawn;
        Charge->Owner = &Pawn;
        Charge->InstigatorPlayerState = Thrower;
        Charge->EnsureAbilitySystemComponent(true);
        Charge->Role = ENetRole::Authority;
        Charge->SetReplicates(true);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvC4System: could not spawn a charge - {}", Error.what());
        return;
    }
    StateOf(*World).Charges.emplace_back(Charge);

    const TWeakObjectPtr<AZorvC4> Weak(Charge);
    ZorvProjectileSystem::LaunchStandIn(
        Pawn, ItemName, Location, Velocity,
        [Weak](UWorld& InWorld, AZorvProjectileBase& Carrier, const FVector&) {
            if (AZorvC4* Landed = Weak.Get()) Stick(InWorld, *Landed, Carrier.FlightPosition);
        },
        FlightGravityScale);
    Log::FormatFromPeer("ZorvC4System: {} threw a charge from {} at {}.", Pawn.Name.ToString(), Location.ToString(),
                        Velocity.ToString());
}

void ZorvC4System::Stick(UWorld& World, AZorvC4& Charge, const FVector& Location)
{
    if (Charge.bActorIsBeingDestroyed || Charge.bExploded) return;
    Charge.Velocity = FVector{};
    Charge.SetActorLocation(Location);
    if (!Charge.Impact_Loc) Charge.MarkReplicatedPropertySetChanged();
    Charge.Impact_Loc = Location;
    Charge.LandedTime = World.TimeSeconds;
    if (Charge.bTriggered)
    {
        Charge.bScheduled = true;
        Charge.DetonateAt = World.TimeSeconds;
    }
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Charge);
    Log::Format("ZorvC4System: charge {} stuck at {}{}.", Charge.Name.ToString(), Location.ToString(),
                Charge.bTriggered ? " - already triggered, going off" : "");
}

void ZorvC4System::ConsumeCharge(APlayerState& PlayerState, AZorvWeapon& Weapon)
{
    AZorvInventory* Inventory = InventoryOf(PlayerState);
    if (Inventory == nullptr) return;
    FZorvItemEntry* Entry = EntryOf(*Inventory, Weapon);
    if (Entry == nullptr || Entry->Count <= 0) return;
    --Entry->Count;
    Inventory->Inventory.MarkItemDirty(*Entry);
    Log::FormatFromPeer("ZorvC4System: {} charge(s) left{}.", Entry->Count,
                        Entry->Count == 0 ? " - the detonator stays in hand" : "");
}

bool ZorvC4System::TryDetonate(APlayerState& PlayerState, APawn* Pawn, int32_t AbilityHandle)
{
    const AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || AbilityHandle != Weapon->SecondaryAbilitySpecHandle) return false;
    if (Weapon->WeaponData == nullptr || Weapon->WeaponData->Name.ToString() != ItemName) return false;
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr) return true;

    const float Now = World->TimeSeconds;
    const float Base = Now + World->Options[GadgetSettings::C4DetonateDelay];
    FState& State = StateOf(*World);
    int32_t Triggered = 0;
    for (const TWeakObjectPtr<AZorvC4>& Entry : State.Charges)
    {
        AZorvC4* Charge = Entry.Get();
        if (Charge == nullptr || Charge->InstigatorPlayerState.Get() != &PlayerState || Charge->bExploded ||
            Charge->bTriggered || Charge->bActorIsBeingDestroyed)
            continue;
        Charge->bTriggered = true;
        // A charge still flying takes its place too: it goes off when it lands.
        if (Charge->Impact_Loc)
        {
            Charge->bScheduled = true;
            Charge->DetonateAt = Base + float(Triggered) * ChargeSpacing;
        }
        ++Triggered;
    }
    Log::FormatFromPeer("ZorvC4System: {} pressed the detonator - {} charge(s) triggered.", PlayerState.Name.ToString(),
                        Triggered);
    if (ChargesInHand(PlayerState) == 0) State.DetonatorChecks.emplace_back(&PlayerState, Now + EmptyDetonatorCheckDelay);
    return true;
}

void ZorvC4System::OnDamaged(AZorvC4& Charge)
{
    UWorld* World = Charge.GetWorld();
    if (World == nullptr || Charge.bExploded || !Charge.Impact_Loc || Charge.bScheduled) return;
    Charge.bTriggered = true;
    Charge.bScheduled = true;
    // The world's own stream, so that a seeded world repeats its delays.
    const float R = ThrownSpecials::UnitFloat(World->Random.Stream(EWorldRandomStream::C4));
    Charge.DetonateAt = World->TimeSeconds + R * DamageDelaySpread;
    Log::Format("ZorvC4System: charge {} was hit - going off.", Charge.Name.ToString());
}

void ZorvC4System::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.Charges.empty() && State.DetonatorChecks.empty()) return;
    const float Now = World.TimeSeconds;
    for (size_t Index = State.Charges.size(); Index-- > 0;)
    {
        AZorvC4* Charge = State.Charges[Index].Get();
        if (Charge == nullptr || Charge->bActorIsBeingDestroyed)
        {
            State.Charges.erase(State.Charges.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (!Charge->bExploded && Charge->bScheduled && Now >= Charge->DetonateAt) Explode(World, *Charge);
        if (Charge->bRemovalScheduled && Now >= Charge->RemoveAt)
        {
            State.Charges.erase(State.Charges.begin() + std::ptrdiff_t(Index));
            Charge->Destroy();
        }
    }
    for (size_t Index = State.DetonatorChecks.size(); Index-- > 0;)
    {
        if (Now < State.DetonatorChecks[Index].second) continue;
        APlayerState* PlayerState = State.DetonatorChecks[Index].first.Get();
        State.DetonatorChecks.erase(State.DetonatorChecks.begin() + std::ptrdiff_t(Index));
        if (PlayerState != nullptr) RemoveEmptyDetonator(*PlayerState);
    }
}

void ZorvC4System::Explode(UWorld& World, AZorvC4& Charge)
{
    Charge.bScheduled = false;
    Charge.DetonateAt = 0.0f;
    Charge.MarkExploded();
    Charge.MarkDestroyed();
    Charge.bRemovalScheduled = true;
    Charge.RemoveAt = World.TimeSeconds + ChargeRemoveDelay;

    const FVector Centre = Charge.Impact_Loc.value_or(Charge.Location);
    const ZorvProjectileStats::FStats Stats = ZorvProjectileStats::For(ItemName);
    const float PlayerDamage = Stats.Found ? Stats.PlayerDamage : DefaultPlayerDamage;
    const float EnvironmentDamage = Stats.Found ? Stats.EnvironmentDamage : DefaultEnvironmentDamage;
    // Other charges and mines the blast reaches go off through their own damage hooks.
    const std::unordered_set<const AActor*> Skip{&Charge};
    ZorvProjectileSystem::Blast(World, Centre, Charge.Instigator.Get(), &Skip, false, ChargeBlastRadius, PlayerDamage,
                                EnvironmentDamage);
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Charge);
    FRpcCueParameters Parameters;
    Parameters.FirstMagnitude = EnvironmentDamage;
    Parameters.bHasEffectContext = true;
    Parameters.Location = Centre;
    ThrownSpecials::SendComponentCue(World, Charge, Charge.AbilitySystem, ExplosionCue, Parameters);
    Log::Format("ZorvC4System: charge {} exploded at {}.", Charge.Name.ToString(), Centre.ToString());
}

void ZorvC4System::RemoveEmptyDetonator(APlayerState& PlayerState)
{
    auto* Controller = Cast<APlayerController>(PlayerState.Owner.Get());
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    if (Inventory == nullptr || ChargesInHand(PlayerState) > 0) return;
    std::vector<FGuid> Detonators;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        if (IsC4(Entry)) Detonators.push_back(Entry.ItemGuid);
    if (Detonators.empty()) return;
    APawn* Pawn = Controller->Pawn.Get();
    const AZorvWeapon* Held = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    const bool bHeld =
        Held != nullptr && std::find(Detonators.begin(), Detonators.end(), Held->ItemEntryGuid) != Detonators.end();
    for (const FGuid& Guid : Detonators)
    {
        std::erase_if(Inventory->Inventory.Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Guid; });
        Inventory->Inventory.MarkArrayDirty();
    }
    if (bHeld) Pawn->UnequipCurrentWeapon();
    Log::Format("ZorvC4System: {}'s empty detonator removed.", PlayerState.Name.ToString());
}

} // namespace vorel
