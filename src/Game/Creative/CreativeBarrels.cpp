#include "Game/Creative/CreativeBarrels.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Data/CreativeKnobs.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeRpcs.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vorel
{

namespace
{

// The launch kind of a barrel's knockback.
constexpr uint8_t BarrelLaunchKind = 3;

// Whole hit points, truncated toward zero; NaN and out-of-range values
// saturate instead of being undefined.
int32_t WholePoints(float Value)
{
    if (std::isnan(Value)) return 0;
    if (Value >= 2147483647.0f) return INT32_MAX;
    if (Value <= -2147483648.0f) return INT32_MIN;
    return int32_t(Value);
}

} // namespace

bool ZorvCreativeBarrels::IsBarrel(const AActor& Actor)
{
    if (dynamic_cast<const AZorvDeployedActor*>(&Actor) == nullptr) return false;
    if (Actor.Class == nullptr || !Actor.Class->ClassPath) return false;
    const std::string_view Path = *Actor.Class->ClassPath;
    return Path.size() >= BarrelSuffix.size() &&
           FCaseFoldEqual{}(Path.substr(Path.size() - BarrelSuffix.size()), BarrelSuffix);
}

float ZorvCreativeBarrels::Setting(UWorld& World, const ABuildingActor& Barrel, std::string_view Option, float Default)
{
    std::string_view Value;
    bool bFound = false;
    if (const std::string* Stored = ZorvCreativeOptions::StoredText(World, Barrel, Option))
        Value = ZorvCreativeKnobs::Stored(Barrel, Option, *Stored), bFound = true;
    else if (const ZorvCreativeKnobs::FDefaults* Defaults = ZorvCreativeKnobs::DefaultsFor(Barrel))
        if (const auto Found = Defaults->find(Option); Found != Defaults->end()) Value = Found->second, bFound = true;
    const std::optional<float> Parsed = bFound ? FInvariantNumber::ParseFloat(Value) : std::nullopt;
    return Parsed && !std::isnan(*Parsed) ? *Parsed : Default;
}

ABuildingActor* ZorvCreativeBarrels::Spawn(UWorld& World, std::string_view ClassPath, const FVector& Location,
                                           const FRotator& Rotation, APlayerState* Placer)
{
    // A class is found only for a "package.class" path, and the class
    // lookup throws for anything else: a damaged copy or prefab row spawns
    // nothing instead of ending the tick.
    if (ClassPath.find('.') == std::string_view::npos) return nullptr;
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    auto* Barrel =
        dynamic_cast<AZorvDeployedActor*>(World.SpawnActor(GUClassArray::StaticClassForPath<AZorvDeployedActor>(ClassPath), Params));
    if (Barrel == nullptr) return nullptr;
    Barrel->ClassPath = std::string(ClassPath);
    Barrel->Role = ENetRole::Authority;
    Barrel->SetActorLocation(Location);
    Barrel->Rotation = Rotation;
    Barrel->Team = Placer != nullptr ? std::optional<uint8_t>(Placer->TeamIndex) : std::nullopt;
    Barrel->EnsureAbilitySystemComponent(true);
    // "Indestructible" reads -1 in the option table: a new barrel still
    // takes one hit point.
    Barrel->InitializeLevelActorHitPoints(std::max(1, WholePoints(Setting(World, *Barrel, "StartingHealthSetting", 1.0f))));
    Barrel->SetReplicates(true);
    Log::Format("ZorvCreativeBarrels: an explosive barrel stands at {}.", Location.ToString());
    return Barrel;
}

void ZorvCreativeBarrels::ApplySettings(UWorld& World, ABuildingActor& Barrel)
{
    const int32_t Health = WholePoints(Setting(World, Barrel, "StartingHealthSetting", 1.0f));
    if (Health > 0 && Health != Barrel.MaxHealth) Barrel.InitializeLevelActorHitPoints(Health);
}

void ZorvCreativeBarrels::OnDestroyed(ABuildingActor& Barrel)
{
    UWorld* World = Barrel.GetWorld();
    if (World == nullptr || !Barrel.bHasLocation) return;
    FState& State = World->GetSubsystem<FState>();
    const TWeakObjectPtr<ABuildingActor> Key(&Barrel);
    // A barrel explodes once.
    if (std::any_of(State.Pending.begin(), State.Pending.end(), [&](const FPending& Entry) { return Entry.Barrel == Key; }))
        return;
    State.Pending.push_back({Key, World->TimeSeconds + RemoveAfterSeconds});
    const FVector At = Barrel.Location;
    // Outside a game the barrel is only removed.
    if (!ZorvCreativeMinigame::Playing(*World, At)) return;

    const float Range = Setting(*World, Barrel, "DamageRangeSetting", 1024.0f);
    const float PlayerDamage = Setting(*World, Barrel, "PlayerDamageSetting", 50.0f);
    const float EnvironmentDamage = Setting(*World, Barrel, "EnvironmentDamageSetting", 150.0f);
    const float Knockback = Setting(*World, Barrel, "KnockbackSetting", 2.0f);
    const float Speed =
        BarrelKnockbackSpeeds[size_t(std::isnan(Knockback) ? 0.0f : std::clamp(std::trunc(Knockback), 0.0f, 5.0f))];

    GadgetClients::ForEachChannel(*World, Barrel, [](UNetConnection&, UActorChannel& Channel) { SendPlayBarrelFX(Channel); });
    ZorvCreativeMessages::Send(*World, Barrel, "TransmitWhenExploded", nullptr);
    Log::Format("ZorvCreativeBarrels: {} blows up at {} - {} / {} within {}.", Barrel.Name.ToString(), At.ToString(),
                FormatFixed(PlayerDamage, 0), FormatFixed(EnvironmentDamage, 0), FormatFixed(Range, 0));

    if (Speed > 0.0f && World->NetDriver)
    {
        // The launches replicate pawns at once: the pawns are gathered first.
        std::vector<APawn*> Launched;
        for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
            if (Pawn == nullptr || !Pawn->bHasLocation) continue;
            const APlayerState* Player = Pawn->PlayerState.Get();
            if (Player == nullptr || Player->bEliminated) continue;
            Launched.push_back(Pawn);
        }
        for (APawn* Pawn : Launched)
        {
            const FVector D{Pawn->Location.X - At.X, Pawn->Location.Y - At.Y, Pawn->Location.Z - At.Z};
            const float Distance = std::sqrt(D.X * D.X + D.Y * D.Y + D.Z * D.Z);
            if (Distance > Range) continue;
            const float Inverse = Distance > 0.01f ? 1.0f / Distance : 0.0f;
            // Away from the barrel across the ground, and always upward.
            const FVector Velocity{D.X * Inverse * Speed, D.Y * Inverse * Speed, (std::abs(D.Z * Inverse) + 1.0f) * Speed};
            ZorvProjectileSystem::LaunchByTrap(*World, *Pawn, Velocity, true, false, BarrelLaunchKind);
        }
    }

    const std::unordered_set<const AActor*> Skip{&Barrel};
    ZorvProjectileSystem::Blast(*World, At, nullptr, &Skip, false, Range, PlayerDamage, EnvironmentDamage);
}

void ZorvCreativeBarrels::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    for (size_t Index = State.Pending.size(); Index-- > 0;)
    {
        if (!(State.Pending[Index].Until <= Now)) continue;
        ABuildingActor* Barrel = State.Pending[Index].Barrel.Get();
        State.Pending.erase(State.Pending.begin() + std::ptrdiff_t(Index));
        if (Barrel != nullptr && !Barrel->bActorIsBeingDestroyed) Barrel->Destroy();
    }
}

} // namespace vorel
