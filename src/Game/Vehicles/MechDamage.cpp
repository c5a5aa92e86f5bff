// What hurts the mech: damage through its gunner shield, the detonation when
// its health runs out or its rider asks for it, and the shield itself, a
// building actor that stands before the gunner, breaks, regenerates and can
// be overcharged for building materials.

#include "Game/Vehicles/MechSystem.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechMeshComponent.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

namespace vorel
{

namespace
{
namespace S = VehicleSettings;
using FState = ZorvMechSystem::FState;

constexpr std::array<std::string_view, 2> DeathCues = {"GameplayCue.Orvane.Ostrich.Death",
                                                       "GameplayCue.Orvane.Ostrich.DeathExplode"};
constexpr std::array<std::string_view, 3> Materials = {"wood", "stone", "metal"};
constexpr std::string_view DefaultBone = "spine_05";
constexpr FRotator DefaultMountRotation{90.0f, 0.0f, 0.0f};
constexpr uint32_t SpawnFlags = 64;
// A shield moved every tick is sent again once it moved or turned this much.
constexpr float ShieldResendDistanceSquared = 1.0f;
constexpr float ShieldResendDegrees = 1.0f;

template <typename TKey>
void SetTime(ZorvMechSystem::FKeyed<TKey, float>& Entries, TKey& Key, float Time)
{
    for (auto& [Entry, Value] : Entries)
        if (Entry.Get() == &Key)
        {
            Value = Time;
            return;
        }
    Entries.emplace_back(&Key, Time);
}

template <typename TKey>
bool Holds(const ZorvMechSystem::FKeyed<TKey, float>& Entries, const TKey& Key)
{
    return std::any_of(Entries.begin(), Entries.end(), [&](const auto& Entry) { return Entry.first.Get() == &Key; });
}

// The entries whose time has come, taken out of the list.
template <typename TKey>
std::vector<TKey*> TakeDue(ZorvMechSystem::FKeyed<TKey, float>& Entries, float Now)
{
    std::vector<TKey*> Due;
    std::erase_if(Entries, [&](const auto& Entry) {
        if (!(Now >= Entry.second)) return false;
        if (TKey* Key = Entry.first.Get()) Due.push_back(Key);
        return true;
    });
    return Due;
}

std::string_view TrueFalse(bool bValue) { return bValue ? "True" : "False"; }

// A whole number of materials: truncated, and held in int32.
int32_t WholeCost(float Cost)
{
    if (std::isnan(Cost)) return 0;
    const double Truncated = std::trunc(double(Cost));
    return int32_t(std::clamp(Truncated, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}
} // namespace

// ---- Damage and the detonation ---------------------------------------------------------------

void ZorvMechSystem::Damage(AZorvMechVehicle& Mech, AActor* Instigator, std::string_view Source, float Amount)
{
    UWorld* World = Mech.GetWorld();
    if (!(Amount > 0.0f) || Mech.bActorIsBeingDestroyed || World == nullptr || !World->Options[S::MechDamage] ||
        Mech.DetonationState != 0)
        return;
    const float Rest = AbsorbWithShield(Mech, Amount);
    if (!(Rest > 0.0f) || Mech.HealthSet == nullptr) return;
    const float Health = Mech.ApplyDamage(Rest);
    Mech.FlushNetDormancy();
    Log::FormatFromPeer("ZorvMechSystem: {} took {} from {}{} - {}/{}", Mech.Name.ToString(), FormatFixed(Rest, 0),
                        Source, Instigator != nullptr ? " (" + Instigator->Name.ToString() + ")" : std::string(),
                        FormatFixed(Health, 0), FormatFixed(Mech.HealthSet->MaxHealth, 0));
    if (Health > 0.0f) return;
    const float Seconds = World->Options[S::MechDetonateSeconds];
    Mech.DetonationState = 1;
    Mech.DetonateAt = World->TimeSeconds + Seconds;
    Mech.FlushNetDormancy();
    Log::FormatFromPeer("ZorvMechSystem: {} is out of health and detonates in {}s.", Mech.Name.ToString(),
                        FormatFixed(Seconds, 1));
}

void ZorvMechSystem::BeginSelfDestruct(AZorvMechVehicle& Mech, std::string_view Reason)
{
    UWorld* World = Mech.GetWorld();
    if (World == nullptr) return;
    if (!World->Options[S::MechSelfDestruct])
    {
        Log::FormatFromPeer("ZorvMechSystem: {} was asked to self-destruct ({}) but MECH_SELF_DESTRUCT=0.",
                            Mech.Name.ToString(), Reason);
        return;
    }
    const float Seconds = World->Options[S::MechSelfDestructSeconds];
    if (Mech.DetonationState != 0) return;
    Mech.DetonationState = 2;
    Mech.DetonateAt = World->TimeSeconds + Seconds;
    Mech.FlushNetDormancy();
    Log::FormatFromPeer("ZorvMechSystem: {} is self-destructing in {}s - {}", Mech.Name.ToString(),
                        FormatFixed(Seconds, 1), Reason);
}

void ZorvMechSystem::TickDetonations(UWorld& World, float Now)
{
    for (AZorvMechVehicle* Mech : ZorvMechDrops::LiveMechs(World))
        if (Mech->DetonationState != 0 && !std::isnan(Mech->DetonateAt) && Now >= Mech->DetonateAt)
            Detonate(World, *Mech, Now);
}

void ZorvMechSystem::Detonate(UWorld& World, AZorvMechVehicle& Mech, float Now)
{
    const std::string_view Reason =
        Mech.DetonationState == 2 ? "the driver self-destructed it" : "the mech was destroyed";
    const FKeyed<APawn, FAboard> Rides = World.GetSubsystem<FState>().Aboard;
    for (const auto& [Rider, Ride] : Rides)
        if (APawn* Pawn = Rider.Get(); Pawn != nullptr && Ride.Mech.Get() == &Mech) Exit(*Pawn, Mech, Reason);
    if (UZorvAbilitySystemComponent* AbilitySystem = Mech.OverrideAbilitySystemComponent)
        for (const std::string_view Cue : DeathCues)
            ZorvVehicleRpcs::SendCueToHolders(World, Mech, *AbilitySystem, Cue, Mech.Location);
    ZorvMechDrops::RetireMech(World, Mech, Now + World.Options[S::MechWreckSeconds]);
    Log::Format("ZorvMechSystem: {} detonated at {} - {}; cues sent, riders out, wreck on its way out.",
                Mech.Name.ToString(), Mech.Location.ToString(), Reason);
}

// ---- The gunner shield -----------------------------------------------------------------------

bool ZorvMechSystem::WantsGunnerShield(const UWorld& World, const AZorvMechVehicle& Mech)
{
    return World.Options[S::MechShield] && Mech.Gunner.IsValid() && Mech.DetonationState == 0 &&
           !Mech.bActorIsBeingDestroyed;
}

void ZorvMechSystem::UpdateGunnerShield(UWorld& World, AZorvMechVehicle& Mech)
{
    ABGAOstrichShieldBubble* Shield = Mech.ShieldActor.Get();
    APawn* Gunner = Mech.Gunner.Get();
    if (WantsGunnerShield(World, Mech))
    {
        if (Shield != nullptr)
        {
            if (Shield->MechGunner.Get() == Gunner) return;
            Shield->MechGunner = Gunner;
            Shield->FlushNetDormancy();
            return;
        }
        try
        {
            FActorSpawnParameters Params;
            Params.ObjectFlags = SpawnFlags;
            Shield = World.SpawnActor<ABGAOstrichShieldBubble>(GUClassArray::StaticClass<ABGAOstrichShieldBubble>(),
                                                                Params);
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvMechSystem: could not spawn the gunner shield - {}", Error.what());
            return;
        }
        if (Shield == nullptr) return;
        PlaceShield(World, *Shield, Mech);
        Shield->bPlayerPlaced = false;
        Shield->mech = &Mech;
        Shield->MechGunner = Gunner;
        Shield->CurrentShield = World.Options[S::MechShieldMax];
        Shield->ShieldDestroyed = false;
        Shield->ShieldActive = true;
        Shield->RegenShield = false;
        Shield->CanOvercharge = World.Options[S::MechShieldOvercharge];
        Shield->Role = ENetRole::Authority;
        Shield->SetReplicates(true);
        Shield->EnsureAbilitySystemComponent(false);
        Mech.ShieldActor = Shield;
        Mech.FlushNetDormancy();
        Log::FormatFromPeer("ZorvMechSystem: {} raised its gunner shield for {} - {} shield, MECH_SHIELD=0 turns it "
                            "off.",
                            Mech.Name.ToString(), Gunner->Name.ToString(), FormatFixed(Shield->CurrentShield, 0));
        return;
    }
    if (Shield == nullptr) return;
    Shield->ShieldActive = false;
    Shield->IsOvercharged = false;
    Shield->ForceCancelOvercharge = true;
    Shield->EndSounds = true;
    Shield->FlushNetDormancy();
    Mech.ShieldActor = nullptr;
    Mech.FlushNetDormancy();
    World.GetSubsystem<FState>().ShieldRemovals.emplace_back(Shield, World.TimeSeconds + ShieldRemovalSeconds);
    Log::FormatFromPeer("ZorvMechSystem: {}'s gunner shield is coming down - EndSounds sent, actor removed in 1.0s.",
                        Mech.Name.ToString());
}

bool ZorvMechSystem::AttachesToBone(const UWorld& World) { return World.Options[ActorChannelSettings::MechShieldAttach]; }

void ZorvMechSystem::PlaceShield(UWorld& World, ABGAOstrichShieldBubble& Shield, AZorvMechVehicle& Mech)
{
    const FVector Offset = ShieldMountOffset(World);
    const FRotator Mount = ShieldMountRotation(World);
    const FVector Location{Mech.Location.X + Offset.X, Mech.Location.Y + Offset.Y, Mech.Location.Z + Offset.Z};
    const FRotator Rotation{Mount.Pitch, ShieldFacingYaw(World, Mech) + Mount.Yaw, Mount.Roll};
    Shield.SetActorLocation(Location);
    Shield.Rotation = Rotation;
    if (AttachesToBone(World))
    {
        Shield.SetAttachParent(&Mech);
        FRepAttachment& Attachment = Shield.AttachmentReplication;
        Attachment.AttachComponent = Mech.GetOrCreateMeshComponent();
        const std::optional<std::string>& Bone = World.Options[S::MechShieldBone];
        Attachment.AttachSocket = FName(Bone && !Bone->empty() ? std::string_view(*Bone) : DefaultBone);
        Attachment.LocationOffset = FVector{};
        Attachment.RotationOffset = FRotator{};
        Attachment.RelativeScale3D = FVector{1.0f, 1.0f, 1.0f};
        return;
    }
    if (!Shield.ReplicatesMovement())
    {
        Shield.SetReplicateMovement(true);
        Shield.MarkReplicatedPropertySetChanged();
    }
    const FQuantizationPreset& Precision = FRepMovement::DefaultLocationPrecision();
    Shield.ReplicatedMovement.LocationScale = Precision.Scale;
    Shield.ReplicatedMovement.LocationBits = Precision.Bits;
    Shield.ReplicatedMovement.Location = Location;
    Shield.ReplicatedMovement.Rotation = Rotation;
}

float ZorvMechSystem::ShieldFacingYaw(const UWorld& World, const AZorvMechVehicle& Mech)
{
    const APawn* Gunner = Mech.Gunner.Get();
    if (!World.Options[S::MechShieldFaceGunner] || Gunner == nullptr) return Mech.Rotation.Yaw;
    if (const auto* Pc = dynamic_cast<const APlayerController*>(Gunner->Controller.Get());
        Pc != nullptr && Pc->CameraRotation)
        return Pc->CameraRotation->Yaw;
    if (Gunner->ViewRotation) return Gunner->ViewRotation->Yaw;
    return Mech.Rotation.Yaw;
}

FRotator ZorvMechSystem::ShieldMountRotation(const UWorld& World)
{
    const S::FSettingTriple& Triple = World.Options[S::MechShieldRotation];
    if (Triple.Values) return FRotator{(*Triple.Values)[0], (*Triple.Values)[1], (*Triple.Values)[2]};
    if (Triple.bMalformed)
        Log::Format("ZorvMechSystem: MECH_SHIELD_ROTATION='{}' is not \"pitch,yaw,roll\" - ignoring it.",
                    *World.Options.TextOf(S::MechShieldRotation));
    return DefaultMountRotation;
}

FVector ZorvMechSystem::ShieldMountOffset(const UWorld& World)
{
    const S::FSettingTriple& Triple = World.Options[S::MechShieldOffset];
    if (Triple.Values) return FVector{(*Triple.Values)[0], (*Triple.Values)[1], (*Triple.Values)[2]};
    if (Triple.bMalformed)
        Log::Format("ZorvMechSystem: MECH_SHIELD_OFFSET='{}' is not \"x,y,z\" - ignoring it.",
                    *World.Options.TextOf(S::MechShieldOffset));
    return FVector{0.0f, 0.0f, World.Options[S::MechShieldZ]};
}

float ZorvMechSystem::AbsorbWithShield(AZorvMechVehicle& Mech, float Amount)
{
    UWorld* World = Mech.GetWorld();
    ABGAOstrichShieldBubble* Shield = Mech.ShieldActor.Get();
    if (!(Amount > 0.0f) || World == nullptr || Shield == nullptr || !Shield->ShieldActive || Shield->ShieldDestroyed)
        return Amount;
    FState& State = World->GetSubsystem<FState>();
    const float Now = World->TimeSeconds;
    SetTime(State.RegenBlockedUntil, *Shield, Now + RegenBlockSeconds);
    if (Shield->IsOvercharged)
    {
        Shield->FlushNetDormancy();
        Log::FormatFromPeer("ZorvMechSystem: {}'s OVERCHARGED shield absorbed {} entirely.", Mech.Name.ToString(),
                            FormatFixed(Amount, 0));
        return 0.0f;
    }
    const float Absorbed = std::min(Amount, Shield->CurrentShield);
    Shield->CurrentShield -= Absorbed;
    Shield->RegenShield = false;
    if (Shield->CurrentShield <= 0.0f)
    {
        Shield->CurrentShield = 0.0f;
        Shield->ShieldDestroyed = true;
        SetTime(State.BrokenUntil, *Shield, Now + ShieldBrokenSeconds);
        Log::FormatFromPeer("ZorvMechSystem: {}'s gunner shield BROKE - back in 3s.", Mech.Name.ToString());
    }
    Shield->FlushNetDormancy();
    return Amount - Absorbed;
}

void ZorvMechSystem::OverchargeShield(APawn& Rider)
{
    UWorld* World = Rider.GetWorld();
    if (World == nullptr) return;
    FState& State = World->GetSubsystem<FState>();
    const auto Ride = std::find_if(State.Aboard.begin(), State.Aboard.end(),
                                   [&](const auto& Entry) { return Entry.first.Get() == &Rider; });
    AZorvMechVehicle* Mech = Ride != State.Aboard.end() ? Ride->second.Mech.Get() : nullptr;
    ABGAOstrichShieldBubble* Shield = Mech != nullptr ? Mech->ShieldActor.Get() : nullptr;
    if (Mech == nullptr || Mech->Gunner.Get() != &Rider || Shield == nullptr) return;
    const int32_t Cost = WholeCost(World->Options[S::MechShieldCost]);
    if (!Shield->CanOvercharge || Shield->IsOvercharged || Shield->ShieldDestroyed || !ChargeOverchargeCost(Rider, Cost))
    {
        Shield->OverchargeFailed = true;
        Shield->FlushNetDormancy();
        Log::FormatFromPeer("ZorvMechSystem: {} could not overcharge {}'s shield (canOvercharge={} "
                            "alreadyOvercharged={} destroyed={}, or they could not pay {}).",
                            Rider.Name.ToString(), Mech->Name.ToString(), TrueFalse(Shield->CanOvercharge),
                            TrueFalse(Shield->IsOvercharged), TrueFalse(Shield->ShieldDestroyed), Cost);
        return;
    }
    const float Seconds = World->Options[S::MechShieldOverchargeSeconds];
    Shield->OverchargeFailed = false;
    Shield->ForceCancelOvercharge = false;
    Shield->IsOvercharged = true;
    Shield->CurrentShield = World->Options[S::MechShieldMax];
    Shield->ShieldDestroyed = false;
    Shield->FlushNetDormancy();
    SetTime(State.OverchargedUntil, *Shield, World->TimeSeconds + Seconds);
    Log::FormatFromPeer("ZorvMechSystem: {} OVERCHARGED {}'s shield for {}s and paid {} - damage-immune for the "
                        "duration (Default.Ostrich.Shield.Overcharge.DamageImmune = 1).",
                        Rider.Name.ToString(), Mech->Name.ToString(), FormatFixed(Seconds, 1), Cost);
}

std::optional<std::string_view> ZorvMechSystem::MaterialPath(std::string_view Name)
{
    std::string Lower(Name);
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; });
    if (Lower == "wood") return "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
    if (Lower == "stone") return "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";
    if (Lower == "metal") return "/Game/Items/ResourcePickups/MetalItemData.MetalItemData";
    return std::nullopt;
}

bool ZorvMechSystem::ChargeOverchargeCost(APawn& Rider, int32_t Cost)
{
    if (Cost <= 0) return true;
    const UWorld* World = Rider.GetWorld();
    const auto* Pc = dynamic_cast<const APlayerController*>(Rider.Controller.Get());
    AZorvInventory* Inventory = Pc != nullptr ? Pc->WorldInventory.Get() : nullptr;
    if (World == nullptr || Inventory == nullptr) return true;

    std::vector<std::string_view> Paths;
    const std::optional<std::string>& Only = World->Options[S::MechShieldCostMaterial];
    if (Only && !Only->empty())
    {
        if (const std::optional<std::string_view> Path = MaterialPath(*Only)) Paths.push_back(*Path);
    }
    else
        for (const std::string_view Material : Materials) Paths.push_back(*MaterialPath(Material));

    auto& Items = Inventory->Inventory.Items;
    std::vector<size_t> Stacks;
    for (const std::string_view Path : Paths)
    {
        const UObject* Definition = UAssetRegistry::GetOrCreate(Path);
        const auto Found = std::find_if(Items.begin(), Items.end(), [&](const FZorvItemEntry& Entry) {
            return Entry.ItemDefinition == Definition && Entry.Count > 0;
        });
        if (Found != Items.end()) Stacks.push_back(size_t(Found - Items.begin()));
    }
    std::stable_sort(Stacks.begin(), Stacks.end(), [&](size_t A, size_t B) { return Items[A].Count > Items[B].Count; });
    int64_t Held = 0;
    for (const size_t Stack : Stacks) Held += Items[Stack].Count;
    if (Held < Cost) return false;
    int32_t Owed = Cost;
    for (const size_t Stack : Stacks)
    {
        if (Owed <= 0) break;
        const int32_t Taken = std::min(Items[Stack].Count, Owed);
        Items[Stack].Count -= Taken;
        Owed -= Taken;
        Inventory->Inventory.MarkItemDirty(Items[Stack]);
    }
    return true;
}

void ZorvMechSystem::TickGunnerShields(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!AttachesToBone(World))
        for (const auto& [Rider, Ride] : State.Aboard)
        {
            AZorvMechVehicle* Mech = Ride.Mech.Get();
            ABGAOstrichShieldBubble* Shield = Mech != nullptr ? Mech->ShieldActor.Get() : nullptr;
            if (Shield == nullptr || Shield->bActorIsBeingDestroyed) continue;
            const FVector Before = Shield->ReplicatedMovement.Location;
            const float YawBefore = Shield->ReplicatedMovement.Rotation.Yaw;
            PlaceShield(World, *Shield, *Mech);
            const bool bMoved = FVector::DistSquared(Before, Shield->ReplicatedMovement.Location) >
                                ShieldResendDistanceSquared;
            const bool bTurned =
                std::fabs(FRotator::NormalizeAxis(Shield->ReplicatedMovement.Rotation.Yaw - YawBefore)) >
                ShieldResendDegrees;
            if (bMoved || bTurned) Shield->FlushNetDormancy();
        }

    for (ABGAOstrichShieldBubble* Shield : TakeDue(State.OverchargedUntil, Now))
    {
        Shield->IsOvercharged = false;
        Shield->FlushNetDormancy();
        Log::Line("ZorvMechSystem: an overcharged gunner shield is back to normal.");
    }
    for (ABGAOstrichShieldBubble* Shield : TakeDue(State.BrokenUntil, Now))
    {
        Shield->ShieldDestroyed = false;
        Shield->CurrentShield = 0.0f;
        Shield->FlushNetDormancy();
    }
    TakeDue(State.RegenBlockedUntil, Now);

    if (RegenStepDue(State, Now))
    {
        const float Max = World.Options[S::MechShieldMax];
        for (const auto& [Rider, Ride] : State.Aboard)
        {
            AZorvMechVehicle* Mech = Ride.Mech.Get();
            ABGAOstrichShieldBubble* Shield = Mech != nullptr ? Mech->ShieldActor.Get() : nullptr;
            if (Shield == nullptr || Shield->ShieldDestroyed || Holds(State.RegenBlockedUntil, *Shield)) continue;
            if (Shield->CurrentShield >= Max)
            {
                if (!Shield->RegenShield) continue;
                Shield->RegenShield = false;
                Shield->FlushNetDormancy();
                continue;
            }
            Shield->CurrentShield = std::min(Max, Shield->CurrentShield + RegenStepPoints);
            Shield->RegenShield = true;
            Shield->FlushNetDormancy();
        }
    }

    for (size_t Index = State.ShieldRemovals.size(); Index-- > 0;)
    {
        if (!(Now >= State.ShieldRemovals[Index].second)) continue;
        ABGAOstrichShieldBubble* Shield = State.ShieldRemovals[Index].first.Get();
        State.ShieldRemovals.erase(State.ShieldRemovals.begin() + std::ptrdiff_t(Index));
        if (Shield == nullptr) continue;
        for (auto* Timers : {&State.OverchargedUntil, &State.BrokenUntil, &State.RegenBlockedUntil})
            std::erase_if(*Timers, [&](const auto& Entry) { return Entry.first.Get() == Shield; });
        if (!Shield->bActorIsBeingDestroyed) Shield->Destroy();
    }
}

} // namespace vorel
