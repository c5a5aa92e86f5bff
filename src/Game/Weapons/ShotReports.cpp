// A client's report of what a shot, a swing or a throw hit: every hit sorted
// by what it struck and handed to damage and harvesting, then the held
// weapon's ammunition, cue and reload, and the pickaxe's own search for a
// player in front of it.

#include "Game/Weapons/Shots.h"

#include "Abilities/AbilityCommands.h"
#include "Abilities/DamageRpcs.h"
#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/OnlookerMontages.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/ShooterFacts.h"
#include "Game/Weapons/ShotChecks.h"
#include "Game/Weapons/ShotImpact.h"
#include "Game/Weapons/ShotSettings.h"
#include "Game/Weapons/WeakSpots.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Game/Zones/PropPossession.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcGates.h"
#include "World/GameplayRecord.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel
{

using namespace ShooterFacts;

namespace
{

constexpr std::string_view ArrivalSource = "a projectile's arrival";

// The hits of one report on one player, and the summed damage of one report
// on one build, each kept in the order of its first hit.
struct FPlayerHits
{
    APawn* Victim = nullptr;
    std::vector<const FHitResult*> Hits;
};

UWorld* ShooterWorldOf(AActor& Actor)
{
    if (UWorld* World = Actor.GetWorld()) return World;
    if (IsExactly<APlayerState>(&Actor))
        if (APawn* Pawn = static_cast<APlayerState&>(Actor).GetOwningPawn()) return Pawn->GetWorld();
    return nullptr;
}

float HorizontalDistance(const FVector& A, const FVector& B)
{
    const float DX = B.X - A.X;
    const float DY = B.Y - A.Y;
    return std::sqrt(DX * DX + DY * DY);
}

AActor* HitActorOf(const FHitResult& Hit) { return dynamic_cast<AActor*>(Hit.Actor); }

} // namespace

FConcurrentCaseFoldSet& ZorvShots::WarnedUnknownWeapons()
{
    static FConcurrentCaseFoldSet Warned;
    return Warned;
}

bool ZorvShots::IsThrowAbility(AActor& Actor, FHandleArg Handle)
{
    if (!Handle || !IsExactly<APlayerState>(&Actor)) return false;
    const UZorvAbilitySystemComponent* Component = static_cast<APlayerState&>(Actor).AbilitySystemComponent;
    if (Component == nullptr) return false;
    const FGameplayAbilitySpec* Spec = Component->FindSpec(*Handle);
    if (Spec == nullptr || Spec->Ability == nullptr) return false;
    const std::string Name = Spec->Ability->Name.ToString();
    return ContainsCaseFold(Name, "WithTrajectory") || ContainsCaseFold(Name, "Throw");
}

void ZorvShots::OnShotReported(AActor& Actor, FHandleArg Handle,
                                       const FGameplayAbilityTargetDataHandle* TargetData, std::string_view Source,
                                       const FPredictionKey* Key)
{
    const bool bFromThrow = IsThrowAbility(Actor, Handle);
    // A hit whose trace starts far from where the server has the shooter is
    // neither applied nor launched: both paths see the hits in reach.
    std::optional<FGameplayAbilityTargetDataHandle> InReach;
    if (TargetData != nullptr &&
        std::any_of(TargetData->Data.begin(), TargetData->Data.end(), [&](const FGameplayAbilityTargetData& Entry) {
            return Entry.HitResult && !RpcGates::IsWithinShotReach(Actor, *Entry.HitResult);
        }))
    {
        InReach = *TargetData;
        std::erase_if(InReach->Data, [&](const FGameplayAbilityTargetData& Entry) {
            if (!Entry.HitResult || RpcGates::IsWithinShotReach(Actor, *Entry.HitResult)) return false;
            Log::FormatFromPeer("NativeRpcHandlers: {} on {} - a hit traced from {}, beyond {} of the shooter, "
                                "is not applied",
                                Source, Actor.Name.ToString(), Entry.HitResult->TraceStart.ToString(),
                                RpcGates::ShotOriginReach);
            return true;
        });
    }
    const FGameplayAbilityTargetDataHandle* Reported = InReach ? &*InReach : TargetData;
    // What the server can see of the held weapon and of each hit decides
    // which hits stand (a throw's are only logged).
    std::optional<FGameplayAbilityTargetDataHandle> Checked;
    const bool bAdmitted = bFromThrow || ZorvShotChecks::AdmitReport(Actor, Handle, Reported, Source, Checked);
    if (Checked) Reported = &*Checked;
    if (bAdmitted && !ZorvWeaponProjectiles::Intercept(Actor, Handle, Reported))
    {
        // A client reports only the abilities granted to it: hits under any
        // other handle are not applied.
        const ZorvAbilityCommands::FAbilityOwner Owner = ZorvAbilityCommands::AbilitiesOf(&Actor);
        if (!Handle || !Owner.bFound || Owner.Component->FindSpec(*Handle) == nullptr)
        {
            if (TargetData != nullptr && !TargetData->Data.empty())
                Log::FormatFromPeer("NativeRpcHandlers: {} on {} - handle {} names no ability granted there, its "
                                    "hits are not applied",
                                    Source, Actor.Name.ToString(), HandleText(Handle));
        }
        else
        {
            if (!bFromThrow) ZorvShotChecks::AdmitHits(Actor, Reported, Source, Checked);
            ReportTargetData(Actor, Reported, Source, bFromThrow);
        }
    }
    ZorvOnlookerMontages::PlayReleaseMontage(Actor, Handle);
    if (!IsExactly<APlayerState>(&Actor))
    {
        Log::FormatFromPeer("NativeRpcHandlers: {} arrived on {}, not a PlayerState", Source, ClassNameOf(Actor));
        return;
    }
    if (!Handle)
    {
        Log::FormatFromPeer("NativeRpcHandlers: {} - AbilitySpecHandle absent (its 'send' bit was 0), cannot tell "
                            "which ability fired",
                            Source);
        return;
    }
    auto& PlayerState = static_cast<APlayerState&>(Actor);
    APawn* Pawn = PlayerState.GetOwningPawn();
    if (Pawn == nullptr)
    {
        const AActor* Owner = PlayerState.Owner.Get();
        Log::FormatFromPeer("NativeRpcHandlers: {} handle={} - no pawn reachable from {} (Owner={})", Source, *Handle,
                            Actor.Name.ToString(), Owner != nullptr ? Owner->Name.ToString() : "null");
        return;
    }
    AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    if (Weapon == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: {} handle={} - pawn holds no weapon", Source, *Handle);
        return;
    }
    if (*Handle == Weapon->ReloadAbilitySpecHandle)
    {
        ZorvReloadSystem::Begin(*Pawn, *Weapon, Source, Key);
        return;
    }
    if (*Handle == Weapon->PrimaryAbilitySpecHandle)
    {
        ConsumeAmmo(*Pawn, *Weapon);
        SendShotCue(*Pawn, *Weapon, TargetData);
        if ((Weapon->WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Weapon->WeaponData)))
        {
            const bool bNamedPawn =
                TargetData != nullptr &&
                std::any_of(TargetData->Data.begin(), TargetData->Data.end(), [](const FGameplayAbilityTargetData& Entry) {
                    return Entry.HitResult && dynamic_cast<APawn*>(Entry.HitResult->Actor) != nullptr;
                });
            if (!bNamedPawn) MeleeSweepPlayers(Actor, *Pawn);
        }
        ZorvVehicleShots::OnShot(*Pawn, *Weapon, TargetData);
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: {} handle={} does not match the held weapon's granted spec {}, ignoring",
                        Source, *Handle, Weapon->PrimaryAbilitySpecHandle);
}

void ZorvShots::ReportTargetData(AActor& Shooter, const FGameplayAbilityTargetDataHandle* TargetData,
                                         std::string_view Source, bool bFromThrow)
{
    if (TargetData == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: {} on {} carried no target data (its send bit was clear, or the "
                            "decode stopped before it)",
                            Source, Shooter.Name.ToString());
        return;
    }
    if (TargetData->Data.empty())
    {
        if (TargetData->bStoppedEarly())
            Log::FormatFromPeer("NativeRpcHandlers: {} on {} carried target data that would not decode at all", Source,
                                Shooter.Name.ToString());
        else
            Log::FormatFromPeer("NativeRpcHandlers: {} on {} reported no targets", Source, Shooter.Name.ToString());
        return;
    }
    UWorld* World = ShooterWorldOf(Shooter);
    const bool bBatch = World == nullptr || World->Options[ShotSettings::ShotBatch];
    std::vector<FPlayerHits> PlayerHits;
    std::vector<FBuildHits> BuildHits;
    APlayerState* ShooterState = IsExactly<APlayerState>(&Shooter) ? static_cast<APlayerState*>(&Shooter) : nullptr;

    for (const FGameplayAbilityTargetData& Entry : TargetData->Data)
    {
        if (Entry.bShapeUnknown)
        {
            Log::FormatFromPeer("NativeRpcHandlers: {} carried target data of type '{}', which this server has no "
                                "layout for - decoding stopped there. Add it to FGameplayAbilityTargetDataHandle.",
                                Source, Entry.StructPath);
            continue;
        }
        if (!Entry.HitResult) continue;
        const FHitResult& Hit = *Entry.HitResult;
        if (Log::WantsPeerLine())
        {
            Log::Line(fmt::format("NativeRpcHandlers: {} HIT {}", Source, Hit.ToString()));
            if (!Hit.ComponentName.empty() || !Hit.PhysMaterialName.empty())
                Log::Line(fmt::format("NativeRpcHandlers:   component='{}' physMaterial='{}' item={} face={}",
                                      Hit.ComponentName, Hit.PhysMaterialName, Hit.Item, Hit.FaceIndex));
        }
        if (bFromThrow)
        {
            Log::LineFromPeer("NativeRpcHandlers:   ...from a THROW - logged, not damaged (the projectile's own "
                              "explosion is what damages).");
            continue;
        }
        AActor* Struck = HitActorOf(Hit);
        if (Struck != nullptr)
        {
            if (APawn* Hider = ZorvPropPossession::PawnInside(*Struck))
            {
                if (Hider->PlayerState.Get() != ShooterState) DamagePlayer(ShooterState, *Hider, Hit);
                continue;
            }
        }
        if (Struck == nullptr && ContainsCaseFold(Hit.ActorName, "B_Orvane_VendingMachine"))
        {
            // A machine the client names without a reference: its path is
            // the name.
            const AZorvWeapon* Held = HeldWeaponOf(ShooterState);
            if (Held != nullptr && (Held->WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Held->WeaponData)))
                ZorvVendingMachines::ForceCycle(ShooterState->GetWorld(), Hit.ActorName);
            continue;
        }
        // What the struck actor's class does with a hit, in its record's
        // order; a player takes the rest below, map scenery as a level actor.
        FShotImpact Impact{Shooter, ShooterState, Hit, bBatch, BuildHits, false};
        if (Struck != nullptr && GameplayRecordOf(*Struck).Struck(Impact, *Struck)) continue;
        auto* VictimPawn = dynamic_cast<APawn*>(Struck);
        if (VictimPawn == nullptr)
        {
            ABuildingActor* LevelActor = nullptr;
            bool bDestroyed = false;
            if (DestructibleSceneryEnabled(Shooter)) bDestroyed = DamageLevelActor(&Shooter, Hit, LevelActor);
            if (LevelActor != nullptr)
                NonPlayerHitCue(&Shooter, Hit, LevelActor, bDestroyed, float(DamageFor(Hit, ShooterState)));
            Harvest(&Shooter, Hit, bDestroyed, LevelActor);
            continue;
        }
        if (!bBatch)
        {
            DamagePlayer(ShooterState, *VictimPawn, Hit);
            continue;
        }
        auto Found = std::find_if(PlayerHits.begin(), PlayerHits.end(),
                                  [&](const FPlayerHits& Player) { return Player.Victim == VictimPawn; });
        if (Found == PlayerHits.end())
            PlayerHits.push_back(FPlayerHits{VictimPawn, {&Hit}});
        else
            Found->Hits.push_back(&Hit);
    }

    for (const FPlayerHits& Player : PlayerHits) ApplyPlayerShot(ShooterState, *Player.Victim, Player.Hits);
    for (const FBuildHits& Build : BuildHits)
    {
        if (Build.Building->bDestroyed) continue;
        const int32_t HealthBefore = Build.Building->Health;
        ApplyStructureDamage(*Build.Building, Build.Total);
        if (APawn* Pawn = ShooterState != nullptr ? ShooterState->GetOwningPawn() : nullptr)
            ZorvDamageSystem::SendHitCue(Pawn, Build.First->ImpactPoint, Build.First->ImpactNormal, nullptr,
                                         Build.Building, Build.Total >= HealthBefore, Build.bWeakSpot, false,
                                         float(Build.Total), false, std::nullopt);
    }
}

void ZorvShots::ApplyArrivedHit(AActor& Shooter, const FHitResult& Hit)
{
    FGameplayAbilityTargetDataHandle Arrived;
    FGameplayAbilityTargetData& Entry = Arrived.Data.emplace_back();
    Entry.HitResult = Hit;
    ReportTargetData(Shooter, &Arrived, ArrivalSource, false);
}

void ZorvShots::SendShotCue(APawn& Pawn, AZorvWeapon& Weapon, const FGameplayAbilityTargetDataHandle* TargetData)
{
    if ((Weapon.WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Weapon.WeaponData)) || ZorvWeaponActorClasses::ClipSizeFor(Weapon.WeaponData) <= 0)
        return;
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr || !World->Options[ShotSettings::WeaponActivateCue]) return;
    const FHitResult* Hit = nullptr;
    if (TargetData != nullptr)
        for (const FGameplayAbilityTargetData& Entry : TargetData->Data)
            if (Entry.HitResult)
            {
                Hit = &*Entry.HitResult;
                break;
            }
    const FVector Zero{};
    FVector Location = Pawn.Location;
    FVector Normal{0.0f, 0.0f, 1.0f};
    if (Hit != nullptr && Hit->bBlockingHit)
    {
        Location = Hit->ImpactPoint;
        Normal = Hit->ImpactNormal;
    }
    else if (Hit != nullptr)
        Location = Hit->TraceEnd == Zero ? Hit->Location : Hit->TraceEnd;
    if (Normal.X * Normal.X + Normal.Y * Normal.Y + Normal.Z * Normal.Z < 0.5f) Normal = FVector{0.0f, 0.0f, 1.0f};
    AActor* Controller = Pawn.Controller.Get();
    const APlayerController* Shooter =
        IsExactly<APlayerController>(Controller) ? static_cast<APlayerController*>(Controller) : nullptr;
    // Flags 1 and 7 set (bits 0 and 5): a shot, seen by the other players.
    constexpr uint8_t ShotCueFlags = 0x21;
    const FMulticastParameters Multicast;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        if (Shooter != nullptr && Connection->PlayerController.Get() == Shooter) continue;
        auto* Channel = dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, &Pawn));
        if (Channel != nullptr)
            SendNetMulticastOrvaneBatchedDamageCues(*Channel, Location, Normal, 0.0f, ShotCueFlags, nullptr, nullptr);
    }
}

void ZorvShots::MeleeSweepPlayers(AActor& Shooter, APawn& Pawn)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr || !World->Options[ShotSettings::MeleePlayerSweep] || World->NetDriver == nullptr) return;
    const float Range = World->Options[ShotSettings::MeleeRange];
    // The swing goes where the client looked in its latest accepted move;
    // a pawn that has not moved yet swings the way its body faces.
    const float Yaw = Pawn.ViewRotation.value_or(Pawn.Rotation).Yaw * (std::numbers::pi_v<float> / 180.0f);
    const float ForwardX = std::cos(Yaw);
    const float ForwardY = std::sin(Yaw);
    constexpr float HalfAngleCosine = 0.5f; // 60 degrees either side
    constexpr float HeightReach = 180.0f;

    APawn* Best = nullptr;
    float BestDistance = 0.0f;
    const auto Consider = [&](APawn* Candidate) {
        if (Candidate == nullptr || Candidate == &Pawn || Candidate->bActorIsBeingDestroyed) return;
        const float Distance = HorizontalDistance(Pawn.Location, Candidate->Location);
        if (Distance > Range || std::fabs(Candidate->Location.Z - Pawn.Location.Z) > HeightReach) return;
        if (Distance > 1.0f)
        {
            const float Cosine = ((Candidate->Location.X - Pawn.Location.X) * ForwardX +
                                  (Candidate->Location.Y - Pawn.Location.Y) * ForwardY) /
                                 Distance;
            if (Cosine < HalfAngleCosine) return;
        }
        if (Best == nullptr || Distance < BestDistance)
        {
            Best = Candidate;
            BestDistance = Distance;
        }
    };
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr) continue;
        const APlayerState* State = Controller->PlayerState.Get();
        if (State == nullptr || State->bEliminated) continue;
        Consider(Controller->Pawn.Get());
    }
    for (AZorvRaduriPawn* Fiend : ZorvRaduri::Living(*World)) Consider(Fiend);
    if (Best == nullptr) return;

    const float DX = Best->Location.X - Pawn.Location.X;
    const float DY = Best->Location.Y - Pawn.Location.Y;
    const float D = std::max(BestDistance, 1.0f);
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Actor = Best;
    Hit.TraceStart = Pawn.Location;
    Hit.TraceEnd = Best->Location;
    Hit.Location = Best->Location;
    Hit.ImpactPoint = Best->Location;
    Hit.ImpactNormal = FVector{-DX / D, -DY / D, 0.0f};
    APlayerState* ShooterState = IsExactly<APlayerState>(&Shooter) ? static_cast<APlayerState*>(&Shooter) : nullptr;
    // A fiend's record takes the swing; a player takes it as a hit.
    std::vector<FBuildHits> NoBuilds;
    FShotImpact Swing{Shooter, ShooterState, Hit, false, NoBuilds, true};
    if (GameplayRecordOf(*Best).Struck(Swing, *Best)) return;
    DamagePlayer(ShooterState, *Best, Hit);
}

} // namespace vorel
