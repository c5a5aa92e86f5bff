#include "Abilities/DamageSystem.h"

#include "Abilities/DamageHooks.h"
#include "Abilities/DamageRpcs.h"
#include "Abilities/DamageSettings.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Data/GameplayTags.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/RpcParams.h"
#include "World/GameplayRecord.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "Core/TransparentStringHash.h"
#include "GameModes/Respawn.h"
#include "GameModes/Victory.h"
#include "Core/GravikNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace vorel
{

namespace
{

constexpr std::string_view StormDamageEffectPath =
    "/Game/Orvane/SafeZone/GE_OutsideSafeZoneDamage.Default__GE_OutsideSafeZoneDamage_C";
constexpr std::string_view DamageAttributePath = "/Script/KelvoranGame.ZorvHealthSet:Damage";
constexpr std::string_view HealthSetClassPath = "/Script/KelvoranGame.ZorvHealthSet";
constexpr std::string_view HealCueTag = "GameplayCue.Orvane.Consumable.Health";
constexpr std::string_view ShieldHealCueTag = "GameplayCue.Shield.PotionConsumed";

// The batched damage cue's flags, as FRpcDamageCueBatch packs them: the five
// leading ones in bits 0-4, the three after the fixed 0 in bits 5-7.
struct FDamageCueFlags
{
    bool bFirst = false;
    bool bFatal = false;
    bool bCritical = false;
    bool bShieldHit = false;
    bool bShieldDestroyed = false;
    bool bWeapon = false;
    bool bFatalToNonPlayer = false;
    bool bCriticalOnNonPlayer = false;

    uint8_t Packed() const
    {
        return uint8_t(bFirst | bFatal << 1 | bCritical << 2 | bShieldHit << 3 | bShieldDestroyed << 4 | bWeapon << 5 |
                       bFatalToNonPlayer << 6 | bCriticalOnNonPlayer << 7);
    }
};

// The controller a player state's owner is, when its class is exactly
// APlayerController (a derived class does not count).
APlayerController* DamageExactPlayerController(AActor* Actor)
{
    if (Actor == nullptr || typeid(*Actor) != typeid(APlayerController)) return nullptr;
    return static_cast<APlayerController*>(Actor);
}

AController* DamageOwnerController(const APlayerState& PlayerState)
{
    return dynamic_cast<AController*>(PlayerState.Owner.Get());
}

APawn* DamageOwnerPawn(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr) return nullptr;
    AController* Controller = DamageOwnerController(*PlayerState);
    return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
}

const RErederIzuravi& DamageOptionsOf(const AActor& Actor) { return Actor.WorldOptions(); }

bool DamageIsGone(const AActor* Actor) { return Actor == nullptr || Actor->bActorIsBeingDestroyed; }

UActorChannel* DamageActorChannel(UChannel& Channel) { return dynamic_cast<UActorChannel*>(&Channel); }

// Whether the world records its calls to clients: asked once per cue, not
// once per connection, since the answer is behind the subsystem lock.
bool DamageRecording(UWorld& World) { return World.GetSubsystem<ZorvClientCalls::FRecord>().bRecording; }

void DamageSetAttribute(UZorvHealthSet& Set, UZorvHealthSet::EAttribute Attribute, float Value)
{
    UZorvHealthSet::Set(Set, Attribute, Value);
}

// The one modified attribute, "Damage", of the two executed-effect cues.
FRpcModifiedAttribute DamageModifiedAttribute(float Magnitude)
{
    static UObject* const Attribute = UAssetRegistry::GetOrCreate(DamageAttributePath);
    static UObject* const OwnerClass = UAssetRegistry::GetOrCreate(HealthSetClassPath);
    return FRpcModifiedAttribute{"Damage", Attribute, OwnerClass, Magnitude};
}

std::string DamageNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "none"; }

} // namespace

std::string DeathCauseName(EDeathCause Cause)
{
    switch (Cause)
    {
    case EDeathCause::OutsideSafeZone: return "OutsideSafeZone";
    case EDeathCause::FallDamage: return "FallDamage";
    case EDeathCause::Pistol: return "Pistol";
    case EDeathCause::Shotgun: return "Shotgun";
    case EDeathCause::Rifle: return "Rifle";
    case EDeathCause::SMG: return "SMG";
    case EDeathCause::Sniper: return "Sniper";
    case EDeathCause::Melee: return "Melee";
    case EDeathCause::Grenade: return "Grenade";
    case EDeathCause::C4: return "C4";
    case EDeathCause::GrenadeLauncher: return "GrenadeLauncher";
    case EDeathCause::RocketLauncher: return "RocketLauncher";
    case EDeathCause::Trap: return "Trap";
    case EDeathCause::BasicFiend: return "BasicFiend";
    case EDeathCause::RangedFiend: return "RangedFiend";
    case EDeathCause::BasicBrute: return "BasicBrute";
    case EDeathCause::Unspecified: return "Unspecified";
    }
    return std::to_string(static_cast<int>(Cause));
}

// ---- State ------------------------------------------------------------------------------------

float ZorvDamageSystem::FDamageState::WeaponDamage() const { return World->Options[DamageSettings::WeaponDamage]; }

UObject* ZorvDamageSystem::FDamageState::DamageEffectDef() const
{
    const std::optional<std::string>& Path = World->Options[DamageSettings::DamageEffect];
    return UAssetRegistry::GetOrCreate(Path && !Path->empty() ? std::string_view(*Path) : StormDamageEffectPath);
}

float ZorvDamageSystem::FDamageState::LingerSeconds() const
{
    return World->Options[DamageSettings::DeathLingerSeconds];
}

bool ZorvDamageSystem::FPendingDeath::operator==(const FPendingDeath& Other) const
{
    const bool bSameReport =
        ReportedAt == Other.ReportedAt || (std::isnan(ReportedAt) && std::isnan(Other.ReportedAt));
    return Controller == Other.Controller && Pawn == Other.Pawn && KillerPawn == Other.KillerPawn &&
           Killer == Other.Killer && bSameReport && RespawnAt == Other.RespawnAt && DiedAt == Other.DiedAt &&
           ReadyAt == Other.ReadyAt;
}

std::string ZorvDamageSystem::FPendingDeath::ToString() const
{
    return fmt::format("FPendingDeath {{ Controller = {}, Pawn = {}, KillerPawn = {}, Killer = {}, ReportedAt = {}, "
                       "RespawnAt = {}, DiedAt = {} }}",
                       DamageNameOf(Controller.Get()), DamageNameOf(Pawn.Get()), DamageNameOf(KillerPawn.Get()),
                       DamageNameOf(Killer.Get()), ReportedAt, RespawnAt ? fmt::format("{}", *RespawnAt) : "none",
                       DiedAt ? DiedAt->ToString() : "none");
}

// ---- Heal-cue times ---------------------------------------------------------------------------

namespace
{

// Shards keep the worlds' threads off each other's locks: a lookup takes one
// shard's mutex for a hash probe. Keys are weak (slot and serial), so an
// entry never keeps its player state, and a new object in a reused slot
// never finds an old entry.
struct FDamageHealCueShard
{
    std::mutex Mutex;
    std::unordered_map<TWeakObjectPtr<APlayerState>, std::array<float, 2>> Times;
    // The size at which the shard next drops the entries of player states
    // that are gone.
    size_t SweepAt = 64;
};

constexpr size_t DamageHealCueShardCount = 64;

std::array<FDamageHealCueShard, DamageHealCueShardCount>& DamageHealCueShards()
{
    static std::array<FDamageHealCueShard, DamageHealCueShardCount> Shards;
    return Shards;
}

FDamageHealCueShard& DamageHealCueShardOf(const TWeakObjectPtr<APlayerState>& Key)
{
    const size_t Hash = std::hash<TWeakObjectPtr<APlayerState>>{}(Key);
    return DamageHealCueShards()[(Hash ^ (Hash >> 32)) % DamageHealCueShardCount];
}

} // namespace

std::array<bool, 2> ZorvDamageSystem::HealCueTimes::Stamp(const APlayerState& PlayerState, std::array<bool, 2> Wanted,
                                                          float Now)
{
    const TWeakObjectPtr<APlayerState> Key(&PlayerState);
    FDamageHealCueShard& Shard = DamageHealCueShardOf(Key);
    std::lock_guard Lock(Shard.Mutex);
    auto Found = Shard.Times.find(Key);
    if (Found == Shard.Times.end())
    {
        if (Shard.Times.size() >= Shard.SweepAt)
        {
            std::erase_if(Shard.Times, [](const auto& Entry) { return !Entry.first.IsValid(); });
            Shard.SweepAt = std::max<size_t>(64, Shard.Times.size() * 2);
        }
        constexpr float Never = -std::numeric_limits<float>::infinity();
        Found = Shard.Times.emplace(Key, std::array<float, 2>{Never, Never}).first;
    }
    std::array<bool, 2> Stamped{};
    for (size_t Kind = 0; Kind < 2; ++Kind)
    {
        if (!Wanted[Kind] || Now - Found->second[Kind] < 1.0f) continue;
        Found->second[Kind] = Now;
        Stamped[Kind] = true;
    }
    return Stamped;
}

std::optional<std::array<float, 2>> ZorvDamageSystem::HealCueTimes::Find(const APlayerState& PlayerState)
{
    const TWeakObjectPtr<APlayerState> Key(&PlayerState);
    FDamageHealCueShard& Shard = DamageHealCueShardOf(Key);
    std::lock_guard Lock(Shard.Mutex);
    const auto Found = Shard.Times.find(Key);
    if (Found == Shard.Times.end()) return std::nullopt;
    return Found->second;
}

size_t ZorvDamageSystem::HealCueTimes::Size()
{
    size_t Count = 0;
    for (FDamageHealCueShard& Shard : DamageHealCueShards())
    {
        std::lock_guard Lock(Shard.Mutex);
        Count += Shard.Times.size();
    }
    return Count;
}

// ---- Damage -----------------------------------------------------------------------------------

float ZorvDamageSystem::ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator,
                                    const FHitResult* Hit, bool bCritical, std::optional<std::string_view> AreaEffectPath,
                                    float Amount)
{
    if (Victim == nullptr || !(Amount > 0.0f)) return 0.0f;
    UWorld* World = Victim->GetWorld();
    if (World == nullptr) return 0.0f;
    FDamageState& State = World->GetSubsystem<FDamageState>();
    if (Instigator != nullptr && Instigator->bActorIsBeingDestroyed) Instigator = nullptr;
    if (Victim->bEliminated) return 0.0f;
    const float Now = World->TimeSeconds;
    Victim->LastDamagedAt = Now;
    UZorvHealthSet* Health = Victim->HealthSet;
    if (Health == nullptr)
    {
        Log::Format("ZorvDamageSystem: {} has no HealthSet - nothing to damage. (AGameModeBase.Login builds it; a "
                    "PlayerState from before that does not have one.)",
                    Victim->Name.ToString());
        return 0.0f;
    }
    if (World->NetDriver)
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            if (Controller == nullptr || Controller->PlayerState.Get() != Victim) continue;
            for (const FDamageHookRow* Row : DamageHooks::Rows())
                if (Row->BeforeDamage != nullptr) Row->BeforeDamage(*Controller);
            break;
        }

    AController* VictimController = DamageOwnerController(*Victim);
    APawn* VictimControllerPawn = VictimController != nullptr ? VictimController->Pawn.Get() : nullptr;
    if (VictimControllerPawn != nullptr)
        for (const FDamageHookRow* Row : DamageHooks::Rows())
            if (Row->Spares != nullptr && Row->Spares(*World, *VictimControllerPawn, Now)) return 0.0f;

    float ShieldPart = 0.0f;
    if (static_cast<uint8_t>(Cause) > static_cast<uint8_t>(EDeathCause::FallDamage))
    {
        const auto TakenInPlace = [&] {
            for (const FDamageHookRow* Row : DamageHooks::Rows())
                if (Row->TakesInPlace != nullptr && Row->TakesInPlace(*World, *VictimControllerPawn)) return true;
            return false;
        };
        if (VictimControllerPawn != nullptr && TakenInPlace())
        {
            Log::Format("ZorvDamageSystem: {}'s bush took the {} damage ({}).", Victim->Name.ToString(), Amount,
                        DeathCauseName(Cause));
            return 0.0f;
        }
        ShieldPart = std::min(Health->Shield, Amount);
    }
    DamageSetAttribute(*Health, UZorvHealthSet::EAttribute::Shield, Health->Shield - ShieldPart);
    float HealthPart = std::min(Health->Health, Amount - ShieldPart);
    const AGameState* GameState = World->GameMode != nullptr ? World->GameMode->GameState : nullptr;
    if (GameState != nullptr && GameState->GamePhase == static_cast<uint8_t>(EOrvaneGamePhase::Warmup) &&
        World->Options[DamageSettings::WarmupNoDeath] && Health->Health - HealthPart < 1.0f)
        HealthPart = std::max(Health->Health - 1.0f, 0.0f);
    DamageSetAttribute(*Health, UZorvHealthSet::EAttribute::Health, Health->Health - HealthPart);

    const float Dealt = ShieldPart + HealthPart;
    Log::Format("ZorvDamageSystem: {} took {} damage ({}) - shield {}/{}, health {}/{}{}", Victim->Name.ToString(),
                Dealt, DeathCauseName(Cause), Health->Shield, Health->MaxShield, Health->Health, Health->MaxHealth,
                Instigator != nullptr ? ", from " + Instigator->Name.ToString() : std::string());
    const bool bFatal = Health->Health <= 0.0f;
    if (World->Options[DamageSettings::HealthBarNudge])
    {
        DamageSetAttribute(*Health, UZorvHealthSet::EAttribute::MaxHealth, Health->MaxHealth + (State.NudgeUp ? 0.01f : -0.01f));
        State.NudgeUp = !State.NudgeUp;
    }
    const bool bShieldHit = ShieldPart > 0.0f;
    const bool bShieldDestroyed = bShieldHit && Health->Shield <= 0.0f;

    APawn* VictimPawn = Victim->GetOwningPawn();
    bool bCued = false;
    if (AreaEffectPath && VictimPawn != nullptr)
    {
        const std::optional<std::string>& Mode = World->Options[DamageSettings::AreaDamageCue];
        if (!(Mode && *Mode == "batched")) bCued = SendAreaDamageCue(VictimPawn, Instigator, *AreaEffectPath, Dealt);
    }
    if (!bCued && Hit != nullptr && VictimPawn != nullptr)
        if (APawn* InstigatorPawn = Instigator != nullptr ? Instigator->GetOwningPawn() : nullptr)
            if (SendHitCue(InstigatorPawn, Hit->ImpactPoint, Hit->ImpactNormal, VictimPawn, nullptr, bFatal, bCritical,
                           bShieldHit, Dealt, bShieldDestroyed, std::nullopt))
            {
                SendDamageCue(Victim, bShieldHit, bShieldDestroyed, true, bFatal, false, true, Dealt);
                bCued = true;
            }
    if (!bCued)
        SendDamageCue(Victim, bShieldHit, bShieldDestroyed,
                      static_cast<uint8_t>(Cause) > static_cast<uint8_t>(EDeathCause::FallDamage), bFatal,
                      Cause != EDeathCause::OutsideSafeZone, false, Dealt);
    if (bFatal) Kill(Victim, Cause, Instigator);
    return Dealt;
}

bool ZorvDamageSystem::SendHitCue(APawn* Attacker, const FVector& Location, const FVector& Normal, APawn* Victim,
                                  AActor* NonPlayerActor, bool bFatal, bool bCritical, bool bShieldHit,
                                  float Magnitude, bool bShieldDestroyed, std::optional<bool> WeaponFlag)
{
    if (Attacker == nullptr) return false;
    bool bWeapon = true;
    if (WeaponFlag)
        bWeapon = *WeaponFlag;
    else if (const AZorvWeapon* Weapon = Attacker->CurrentWeapon.Get(); Weapon != nullptr && Weapon->WeaponData != nullptr)
        bWeapon = !ZorvItemStacks::IsPickaxe(*Weapon->WeaponData);
    UWorld* World = Attacker->GetWorld();
    if (World == nullptr || !World->NetDriver || !(Magnitude > 0.0f)) return false;
    if (!DamageOptionsOf(*Attacker)[DamageSettings::AttackerDamageCue]) return false;
    const FVector SentNormal = FVector::DistSquared(Normal, FVector{}) < 0.5f ? FVector{0.0f, 0.0f, 1.0f} : Normal;
    FDamageCueFlags Flags;
    Flags.bFatal = bFatal && Victim != nullptr;
    Flags.bCritical = bCritical && Victim != nullptr;
    Flags.bShieldHit = bShieldHit;
    Flags.bShieldDestroyed = bShieldDestroyed;
    Flags.bWeapon = bWeapon;
    Flags.bFatalToNonPlayer = bFatal && NonPlayerActor != nullptr;
    Flags.bCriticalOnNonPlayer = bCritical && NonPlayerActor != nullptr;
    const uint8_t Packed = Flags.Packed();
    const bool bRecording = DamageRecording(*World);
    bool bSent = false;
    const FMulticastParameters Multicast;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Attacker) : nullptr;
        if (Channel == nullptr) continue;
        if (bRecording) ZorvClientCalls::Record(*Channel, "NetMulticast_Orvane_BatchedDamageCues", Victim, Packed);
        if (UActorChannel* Actor = DamageActorChannel(*Channel))
            SendNetMulticastOrvaneBatchedDamageCues(*Actor, Location, SentNormal, Magnitude, Packed, Victim,
                                                    NonPlayerActor);
        bSent = true;
    }
    return bSent;
}

void ZorvDamageSystem::SendDamageCue(APlayerState* Victim, bool bShieldHit, bool bShieldDestroyed, bool bWeaponFlag,
                                     bool bFatal, bool bNotStorm, bool bHitCueSent, float Magnitude)
{
    if (Victim == nullptr) return;
    APlayerController* Controller = DamageExactPlayerController(Victim->Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    UWorld* World = Victim->GetWorld();
    if (Pawn == nullptr || World == nullptr) return;
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(*World, Controller);
    UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Pawn) : nullptr;
    if (Channel == nullptr) return;
    if (!bHitCueSent && (bNotStorm || DamageOptionsOf(*Victim)[DamageSettings::StormDamageCue]))
    {
        FDamageCueFlags Flags;
        Flags.bFatal = bFatal;
        Flags.bShieldHit = bShieldHit;
        Flags.bShieldDestroyed = bShieldDestroyed;
        Flags.bWeapon = bWeaponFlag;
        const uint8_t Packed = Flags.Packed();
        ZorvClientCalls::Record(*Channel, "NetMulticast_Orvane_BatchedDamageCues", Pawn, Packed);
        if (UActorChannel* Actor = DamageActorChannel(*Channel))
            SendNetMulticastOrvaneBatchedDamageCues(*Actor, Pawn->Location, FVector{0.0f, 0.0f, 1.0f}, Magnitude,
                                                    Packed, Pawn, nullptr);
    }
    SendHealthChangeCue(*Channel, Magnitude);
}

void ZorvDamageSystem::SendHealthChangeCue(UChannel& Channel, float Magnitude)
{
    UActorChannel* Actor = DamageActorChannel(Channel);
    AActor* ChannelActor = Actor != nullptr ? Actor->Actor.Get() : nullptr;
    UWorld* World = ChannelActor != nullptr ? ChannelActor->GetWorld() : nullptr;
    if (World == nullptr && Actor != nullptr) return;
    if (World == nullptr && Channel.Connection != nullptr)
        if (APlayerController* Controller = Channel.Connection->PlayerController.Get()) World = Controller->GetWorld();
    if (World == nullptr) return;
    UObject* Effect = World->GetSubsystem<FDamageState>().DamageEffectDef();
    ZorvClientCalls::Record(Channel, "NetMulticast_InvokeGameplayCueExecuted_FromSpec", Effect);
    if (Actor == nullptr) return;
    const FRpcModifiedAttribute Attributes[] = {DamageModifiedAttribute(Magnitude)};
    FRpcEffectSpecForRpc Spec;
    Spec.EffectDefinition = Effect;
    Spec.ModifiedAttributes = Attributes;
    SendNetMulticastInvokeGameplayCueExecutedFromSpec(*Actor, Spec);
}

bool ZorvDamageSystem::SendAreaDamageCue(APawn* Victim, APlayerState* Instigator, std::string_view EffectPath,
                                         float Magnitude)
{
    UWorld* World = Victim != nullptr ? Victim->GetWorld() : nullptr;
    if (World == nullptr || !World->NetDriver) return false;
    UObject* Effect = UAssetRegistry::GetOrCreate(EffectPath);
    const FRpcModifiedAttribute Attributes[] = {DamageModifiedAttribute(Magnitude)};
    FRpcEffectSpecForRpc Spec;
    Spec.EffectDefinition = Effect;
    Spec.ModifiedAttributes = Attributes;
    Spec.bHasEffectContext = true;
    Spec.Instigator = Instigator;
    const bool bRecording = DamageRecording(*World);
    bool bSent = false;
    const FMulticastParameters Multicast;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Victim) : nullptr;
        if (Channel == nullptr) continue;
        if (bRecording) ZorvClientCalls::Record(*Channel, "NetMulticast_InvokeGameplayCueExecuted_FromSpec", Effect, 1);
        if (UActorChannel* Actor = DamageActorChannel(*Channel))
            SendNetMulticastInvokeGameplayCueExecutedFromSpec(*Actor, Spec);
        bSent = true;
    }
    return bSent;
}

// ---- Healing ----------------------------------------------------------------------------------

void ZorvDamageSystem::Heal(APlayerState* PlayerState, float HealthAmount, float ShieldAmount)
{
    if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->HealthSet == nullptr) return;
    UZorvHealthSet& Health = *PlayerState->HealthSet;
    if (HealthAmount > 0.0f)
        DamageSetAttribute(Health, UZorvHealthSet::EAttribute::Health, std::min(Health.Health + HealthAmount, Health.MaxHealth));
    if (ShieldAmount > 0.0f)
        DamageSetAttribute(Health, UZorvHealthSet::EAttribute::Shield, std::min(Health.Shield + ShieldAmount, Health.MaxShield));
    // The name is only made when the line is wanted: a campfire heals every pawn in it each second.
    if (!Log::IsSilenced())
        Log::Format("ZorvDamageSystem: {} healed - health {}/{}, shield {}/{}", PlayerState->Name.ToString(),
                    Health.Health, Health.MaxHealth, Health.Shield, Health.MaxShield);
}

void ZorvDamageSystem::SendHealCues(APlayerState* PlayerState, bool bHealthHealed, bool bShieldHealed)
{
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return;
    UWorld* World = PlayerState->GetWorld();
    if (World == nullptr || !World->NetDriver || !World->Options[DamageSettings::HealCues]) return;
    const std::array<bool, 2> Stamped = HealCueTimes::Stamp(*PlayerState, {bHealthHealed, bShieldHealed},
                                                            World->TimeSeconds);
    static const int32_t Tags[2] = {ZorvGameplayTags::IndexOrWarn(HealCueTag),
                                    ZorvGameplayTags::IndexOrWarn(ShieldHealCueTag)};
    UZorvAbilitySystemComponent& Component = *PlayerState->AbilitySystemComponent;
    const bool bRecording = DamageRecording(*World);
    for (size_t Kind = 0; Kind < 2; ++Kind)
    {
        if (!Stamped[Kind]) continue;
        const FMulticastParameters Multicast;
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, PlayerState) : nullptr;
            if (Channel == nullptr) continue;
            if (bRecording)
                ZorvClientCalls::Record(*Channel, "NetMulticast_InvokeGameplayCueExecuted_WithParams", &Component,
                                        Tags[Kind]);
            if (UActorChannel* Actor = DamageActorChannel(*Channel))
                SendGameplayCueExecutedOnSubObject(*Actor, Component, NativeClassNetCache::ZorvAbilitySystemLevel(),
                                                   Tags[Kind]);
        }
    }
}

void ZorvDamageSystem::DebugRamp(UWorld& World, float Now)
{
    const std::optional<std::string>& Mode = World.Options[DamageSettings::HealthDebugRamp];
    if (!Mode || Mode->empty()) return;
    FDamageState& State = World.GetSubsystem<FDamageState>();
    if (Now < State.NextDebugRampAt) return;
    State.NextDebugRampAt = Now + World.Options[DamageSettings::HealthDebugRampPeriod];
    if (!World.NetDriver) return;
    using A = UZorvHealthSet::EAttribute;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || PlayerState->HealthSet == nullptr) continue;
        UZorvHealthSet& Health = *PlayerState->HealthSet;
        if (*Mode == "health")
        {
            DamageSetAttribute(Health, A::Health, Health.Health - 10.0f);
            if (Health.Health <= 0.0f) DamageSetAttribute(Health, A::Health, Health.MaxHealth);
        }
        else if (*Mode == "max")
            DamageSetAttribute(Health, A::MaxHealth, Health.MaxHealth + 25.0f);
        else
        {
            DamageSetAttribute(Health, A::MaxHealth, Health.MaxHealth + 25.0f);
            DamageSetAttribute(Health, A::Health, Health.MaxHealth);
        }
        Log::Format("ZorvDamageSystem.DebugRamp[{}]: {} health {}/{} - watch the HUD bar", *Mode,
                    PlayerState->Name.ToString(), Health.Health, Health.MaxHealth);
    }
}

// ---- Eliminations -----------------------------------------------------------------------------

void ZorvDamageSystem::Kill(APlayerState* Victim, EDeathCause Cause, APlayerState* Killer)
{
    UWorld* World = Victim != nullptr ? Victim->GetWorld() : nullptr;
    if (World == nullptr) return;
    FDamageState& State = World->GetSubsystem<FDamageState>();
    if (Victim->bEliminated) return;
    Victim->bEliminated = true;
    if (UZorvHealthSet* Health = Victim->HealthSet)
    {
        if (Health->Health != 0.0f) DamageSetAttribute(*Health, UZorvHealthSet::EAttribute::Health, 0.0f);
        if (Health->Shield != 0.0f) DamageSetAttribute(*Health, UZorvHealthSet::EAttribute::Shield, 0.0f);
    }
    APawn* VictimPawn = DamageOwnerPawn(Victim);
    APawn* KillerPawn = DamageOwnerPawn(Killer);
    if (VictimPawn != nullptr) VictimPawn->bIsDying = true;
    Victim->DeathInfo.FinisherOrDowner = KillerPawn;
    Victim->DeathInfo.bDBNO = false;
    Victim->DeathInfo.DeathCause = static_cast<uint8_t>(Cause);
    Victim->DeathInfo.Distance = DistanceBetween(VictimPawn, KillerPawn);
    Victim->DeathInfo.bInitialized = true;
    Victim->ForceNetUpdate();
    const bool bRespawn = ZorvRespawn::Allowed(*World);
    const std::optional<FVector> DiedAt =
        VictimPawn != nullptr ? std::optional<FVector>(VictimPawn->Location) : std::nullopt;
    if (APlayerController* Controller = DamageExactPlayerController(Victim->Owner.Get()))
    {
        if (!bRespawn) Controller->bMarkedAlive = false;
        FPendingDeath Entry;
        Entry.Controller = Controller;
        Entry.Pawn = VictimPawn;
        Entry.KillerPawn = KillerPawn;
        Entry.Killer = Killer;
        Entry.ReportedAt = std::numeric_limits<float>::quiet_NaN();
        if (bRespawn) Entry.RespawnAt = World->TimeSeconds + ZorvRespawn::Delay(*World, DiedAt);
        Entry.DiedAt = DiedAt;
        State.PendingDeaths.push_back(Entry);
        if (!bRespawn)
            if (UWorld* ControllerWorld = Controller->GetWorld();
                ControllerWorld != nullptr && ControllerWorld->GameMode != nullptr &&
                ControllerWorld->GameMode->GameState != nullptr)
            {
                AGameState& GameState = *ControllerWorld->GameMode->GameState;
                Victim->Place = GameState.PlayersLeft >= 2 ? GameState.PlayersLeft : 1;
                if (GameState.PlayersLeft > 0) --GameState.PlayersLeft;
                GameState.ForceNetUpdate();
            }
    }
    if (Killer != nullptr && Killer != Victim)
    {
        ++Killer->KillScore;
        ++Killer->TeamKillScore;
        Killer->FlushNetDormancy();
    }
    for (const FDamageHookRow* Row : DamageHooks::Rows())
        if (Row->OnElimination != nullptr) Row->OnElimination(*World, *Victim, Killer, DiedAt);
    if (!bRespawn) ZorvVictory::OnPlayerOut(*World, Killer, static_cast<uint8_t>(Cause));
    Log::Format("ZorvDamageSystem: {} {} ({}){}", Victim->Name.ToString(),
                bRespawn ? "DIED and will respawn" : "was ELIMINATED", DeathCauseName(Cause),
                Killer != nullptr ? fmt::format(" by {} at {:.0f}m", Killer->Name.ToString(),
                                                Victim->DeathInfo.Distance / 100.0f)
                                  : std::string());
}

void ZorvDamageSystem::Tick(UWorld& World, float Now)
{
    FDamageState& State = World.GetSubsystem<FDamageState>();
    if (!State.Spectators.empty()) TickSpectating(World, State, Now);
    for (size_t Index = State.PendingDeaths.size(); Index-- > 0;)
    {
        FPendingDeath& Entry = State.PendingDeaths[Index];
        UNetConnection* Connection = World.NetDriver ? ZorvClientCalls::ConnectionOf(World, Entry.Controller.Get()) : nullptr;
        if (Connection == nullptr)
        {
            State.PendingDeaths.erase(State.PendingDeaths.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (ZorvClientCalls::ChannelFor(*Connection, Entry.Controller.Get()) == nullptr) continue;
        if (std::isnan(Entry.ReportedAt))
        {
            Report(World, State, Index, *Connection, Now);
            continue;
        }
        if (Now < Entry.ReportedAt + State.LingerSeconds()) continue;
        const FPendingDeath Done = Entry;
        State.PendingDeaths.erase(State.PendingDeaths.begin() + std::ptrdiff_t(Index));
        Aftermath(World, State, Done, *Connection, Now);
    }
}

void ZorvDamageSystem::Report(UWorld& World, FDamageState& State, size_t Index, UNetConnection& Connection, float Now)
{
    FPendingDeath* Entry = &State.PendingDeaths[Index];
    APlayerController& Controller = *Entry->Controller;
    const auto DropKiller = [&] {
        FPendingDeath Copy = *Entry;
        Copy.KillerPawn = nullptr;
        Copy.Killer = nullptr;
        State.PendingDeaths[Index] = Copy;
        Entry = &State.PendingDeaths[Index];
    };
    if ((Entry->Killer.IsStale() || (Entry->Killer.IsValid() && Entry->Killer->bActorIsBeingDestroyed)) ||
        (Entry->KillerPawn.IsStale() || (Entry->KillerPawn.IsValid() && Entry->KillerPawn->bActorIsBeingDestroyed)))
    {
        Log::Format("ZorvDamageSystem: {}'s killer left the match before the death was reported - reporting it with "
                    "no killer",
                    Controller.Name.ToString());
        DropKiller();
    }
    if (!Entry->ReadyAt) Entry->ReadyAt = Now;
    const bool bKillerUnknown = (Entry->KillerPawn.IsValid() && ZorvClientCalls::ChannelFor(Connection, Entry->KillerPawn.Get()) == nullptr) ||
                                (Entry->Killer.IsValid() && ZorvClientCalls::ChannelFor(Connection, Entry->Killer.Get()) == nullptr);
    if (bKillerUnknown)
    {
        // A killer that never becomes relevant to the victim's client must
        // not hold the report, the body and the respawn for ever.
        if (Now - *Entry->ReadyAt < World.Options[DamageSettings::DeathReportKillerWait]) return;
        Log::Format("ZorvDamageSystem: {}'s killer left the match before the death was reported - reporting it with "
                    "no killer",
                    Controller.Name.ToString());
        DropKiller();
    }
    ActivateDeathAbility(World, Controller);
    UChannel* Channel = ZorvClientCalls::ChannelFor(Connection, &Controller);
    APlayerState* VictimState = Controller.PlayerState.Get();
    const float MaxHealth =
        VictimState != nullptr && VictimState->HealthSet != nullptr ? VictimState->HealthSet->MaxHealth : 100.0f;
    APlayerState* Killer = Entry->Killer.Get();
    APawn* KillerPawn = Entry->KillerPawn.Get();
    if (Channel != nullptr)
    {
        ZorvClientCalls::Record(*Channel, "ClientOnPawnDied", Killer, Entry->RespawnAt ? 0 : 1);
        ZorvClientCalls::Record(*Channel, "ClientReceiveKillNotification", Killer);
        if (UActorChannel* Actor = DamageActorChannel(*Channel))
        {
            SendClientOnPawnDied(*Actor, Killer, KillerPawn, KillerPawn, !Entry->RespawnAt, MaxHealth,
                                 Entry->RespawnAt.value_or(0.0f));
            SendClientReceiveKillNotification(*Actor, Killer, VictimState);
        }
    }
    Entry->ReportedAt = Now;
    Log::Format("ZorvDamageSystem: sent ClientOnPawnDied to {} (killer={})", Controller.Name.ToString(),
                DamageNameOf(Killer));
}

void ZorvDamageSystem::Aftermath(UWorld& World, FDamageState& State, const FPendingDeath& Entry,
                                 UNetConnection& Connection, float Now)
{
    APlayerController& Controller = *Entry.Controller;
    APawn* Pawn = Entry.Pawn.Get();
    if (Pawn == nullptr)
    {
        if (Entry.RespawnAt) ZorvRespawn::Schedule(World, Controller, Entry.DiedAt, *Entry.RespawnAt);
        return;
    }
    if (World.Options[DamageSettings::DeathKeepBody]) return;
    const bool bDestroy = !World.Options[DamageSettings::DeathTearOff];
    APawn* Target = nullptr;
    if (!Entry.RespawnAt)
    {
        Target = Entry.KillerPawn.Get();
        if (Target == nullptr)
            for (UNetConnection* Other : World.NetDriver->GetClientConnections())
            {
                if (Other == nullptr || Other == &Connection) continue;
                APlayerController* OtherController = Other->PlayerController.Get();
                APlayerState* OtherState = OtherController != nullptr ? OtherController->PlayerState.Get() : nullptr;
                if (OtherState == nullptr || OtherState->bEliminated || !OtherController->Pawn.IsValid()) continue;
                Target = OtherController->Pawn.Get();
                break;
            }
    }
    // What the pawn rides says what becomes of it when its rider goes.
    if (AActor* Ridden = Pawn->VehicleStateRep.Vehicle.Get();
        Ridden != nullptr && GameplayRecordOf(*Ridden).RiderEliminated != nullptr)
    {
        GameplayRecordOf(*Ridden).RiderEliminated(*Ridden, *Pawn);
        if (World.NetDriver) World.NetDriver->FlushActorProperties(*Pawn);
    }
    Pawn->UnequipCurrentWeapon();
    Controller.UnPossess();
    if (bDestroy)
        Pawn->Destroy();
    else
        Pawn->TearOff();
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
        if (PlayerState->AbilitySystemComponent != nullptr) PlayerState->AbilitySystemComponent->AvatarActor = nullptr;
    if (UChannel* Channel = ZorvClientCalls::ChannelFor(Connection, &Controller))
    {
        if (World.Options[DamageSettings::DeathGotoState])
            ZorvClientCalls::GotoState(*Channel, static_cast<int32_t>(EName::Spectating));
        if (Target != nullptr) ZorvClientCalls::SetViewTarget(*Channel, Target);
    }
    const std::string_view Fate = bDestroy ? "destroyed" : "torn off (the corpse stays)";
    if (Entry.RespawnAt)
    {
        ZorvRespawn::Schedule(World, Controller, Entry.DiedAt, *Entry.RespawnAt);
        Log::Format("ZorvDamageSystem: {}'s body was {}; respawning.", Controller.Name.ToString(), Fate);
        return;
    }
    if (World.Options[DamageSettings::DeathSpectate])
    {
        std::erase_if(State.Spectators,
                      [&](const FDeathSpectator& Spectator) { return Spectator.Controller.Get() == &Controller; });
        FDeathSpectator Spectator;
        Spectator.Controller = &Controller;
        Spectator.PreferredTarget = Target;
        Spectator.NextCheckAt = Now + World.Options[DamageSettings::DeathSpectateDelay];
        State.Spectators.push_back(Spectator);
    }
    Log::Format("ZorvDamageSystem: {}'s body was {}; now spectating {}", Controller.Name.ToString(), Fate,
                Target != nullptr ? Target->Name.ToString() : std::string("where it died"));
}

void ZorvDamageSystem::ActivateDeathAbility(UWorld& World, APlayerController& Controller)
{
    if (!World.Options[DamageSettings::DeathAbility]) return;
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return;
    UZorvAbilitySystemComponent& Component = *PlayerState->AbilitySystemComponent;
    const FGameplayAbilitySpec* Spec = nullptr;
    for (const FGameplayAbilitySpec& Each : Component.ActivatableAbilities.Items)
        if (Each.Ability != nullptr && ContainsCaseFold(Each.Ability->Name.ToString(), "GA_DefaultPlayer_Death"))
        {
            Spec = &Each;
            break;
        }
    if (Spec == nullptr)
    {
        Log::Line("ZorvDamageSystem: no GA_DefaultPlayer_Death spec granted, so there is no death ability to activate "
                  "- see AController.DefaultAbilities.");
        return;
    }
    FDamageState& State = World.GetSubsystem<FDamageState>();
    FPredictionKey Key;
    Key.IsValid = true;
    Key.ServerInitiated = true;
    Key.Current = State.NextDeathAbilityKey;
    Key.Base = 0;
    State.NextDeathAbilityKey =
        State.NextDeathAbilityKey == std::numeric_limits<int16_t>::max() ? int16_t(1) : int16_t(State.NextDeathAbilityKey + 1);
    const int32_t Handle = Spec->Handle;
    if (World.NetDriver)
    {
        if (!World.Options[DamageSettings::DeathAbilityEventData])
            World.NetDriver->SendClientActivateAbilitySucceed(*PlayerState, Component, Handle, Key);
        else
        {
            APawn* Pawn = Controller.Pawn.Get();
            World.NetDriver->SendClientActivateAbilitySucceedWithEventData(*PlayerState, Component, Handle, Key, Pawn,
                                                                           Pawn, std::nullopt, nullptr);
        }
    }
    Log::Format("ZorvDamageSystem: activated GA_DefaultPlayer_Death on {} as spec handle {} (server prediction key {})",
                Controller.Name.ToString(), Handle, Key.Current);
}

// ---- Spectating -------------------------------------------------------------------------------

void ZorvDamageSystem::BeginSpectating(UWorld& World, APlayerController& Controller, float Now)
{
    FDamageState& State = World.GetSubsystem<FDamageState>();
    std::erase_if(State.Spectators,
                  [&](const FDeathSpectator& Spectator) { return Spectator.Controller.Get() == &Controller; });
    FDeathSpectator Spectator;
    Spectator.Controller = &Controller;
    Spectator.NextCheckAt = Now;
    State.Spectators.push_back(Spectator);
}

void ZorvDamageSystem::TickSpectating(UWorld& World, FDamageState& State, float Now)
{
    for (size_t Index = State.Spectators.size(); Index-- > 0;)
    {
        FDeathSpectator& Spectator = State.Spectators[Index];
        if (Now < Spectator.NextCheckAt) continue;
        APlayerController* Controller = Spectator.Controller.Get();
        UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller);
        if (Controller == nullptr || Controller->bActorIsBeingDestroyed || Controller->Pawn.IsValid() ||
            Connection == nullptr)
        {
            if (Controller != nullptr) Controller->SpectatingTarget = nullptr;
            State.Spectators.erase(State.Spectators.begin() + std::ptrdiff_t(Index));
            continue;
        }
        Spectator.NextCheckAt = Now + World.Options[DamageSettings::DeathSpectateRepeat];
        UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, Controller);
        if (Channel == nullptr) continue;
        APawn* Current = Spectator.CurrentTarget.Get();
        APawn* Preferred = Spectator.PreferredTarget.Get();
        APawn* Target = nullptr;
        if (IsSpectatable(Current, Controller))
            Target = Current;
        else if (!Spectator.CurrentTarget.ObjectHandle().IsSet() && IsSpectatable(Preferred, Controller))
            Target = Preferred;
        else
        {
            std::optional<FVector> Reference;
            if (Current != nullptr)
                Reference = Current->Location;
            else if (!Spectator.CurrentTarget.ObjectHandle().IsSet() && Preferred != nullptr)
                Reference = Preferred->Location;
            Target = NearestLivingPawn(World, Controller, Reference);
        }
        if (Target == nullptr || Target == Current) continue;
        if (ZorvClientCalls::ChannelFor(*Connection, Target) == nullptr)
        {
            Spectator.NextCheckAt = Now;
            continue;
        }
        if (!Spectator.CurrentTarget.ObjectHandle().IsSet() && World.Options[DamageSettings::DeathSpectateState])
            ZorvClientCalls::GotoState(*Channel, static_cast<int32_t>(EName::Spectating));
        ZorvClientCalls::SetViewTarget(*Channel, Target);
        Spectator.CurrentTarget = Target;
        Controller->SpectatingTarget = Target;
        Log::Format("ZorvDamageSystem: {} now spectates {} (SpectateOnDeath)", Controller->Name.ToString(),
                    Target->Name.ToString());
    }
}

bool ZorvDamageSystem::IsSpectatable(const APawn* Pawn, const APlayerController* Viewer)
{
    if (DamageIsGone(Pawn)) return false;
    APlayerController* Controller = DamageExactPlayerController(Pawn->Controller.Get());
    if (Controller == nullptr || Controller == Viewer) return false;
    const APlayerState* PlayerState = Controller->PlayerState.Get();
    return PlayerState != nullptr && !PlayerState->bEliminated;
}

APawn* ZorvDamageSystem::NearestLivingPawn(UWorld& World, const APlayerController* Viewer,
                                           const std::optional<FVector>& Reference)
{
    if (!World.NetDriver) return nullptr;
    APawn* Best = nullptr;
    float BestDistance = 0.0f;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (!IsSpectatable(Pawn, Viewer)) continue;
        const float Distance = Reference ? FVector::DistSquared(*Reference, Pawn->Location) : 0.0f;
        if (Best == nullptr || Distance < BestDistance)
        {
            Best = Pawn;
            BestDistance = Distance;
        }
    }
    return Best;
}

float ZorvDamageSystem::DistanceBetween(const APawn* A, const APawn* B)
{
    if (A == nullptr || B == nullptr) return 0.0f;
    return std::sqrt(FVector::DistSquared(A->Location, B->Location));
}

} // namespace vorel
