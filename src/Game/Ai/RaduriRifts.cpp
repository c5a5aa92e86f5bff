// The rifts fiends climb out of: the background survey that finds their
// sites, their placement, their per-tick looks, damage to them and their
// death with its loot and cue.

#include "Game/Ai/ZorvRaduri.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ClientRpc.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Data/GameplayTags.h"
#include "Game/Ai/AiSettings.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Loot/FloorLoot.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
#include "Physics/WorldCollision.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/RpcParamWriter.h"
#include "Replication/RpcParams.h"
#include "World/Controller.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <numbers>
#include <regex>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{

using K = ERpcParamKind;
constexpr FRpcParamDef RiftCueParams[] = {RpcParam("GameplayCueTag", K::GameplayEventTag),
                                          RpcParam("PredictionKey", K::PredictionKey),
                                          RpcParam("Parameters", K::CueParameters)};
constexpr FClientRpcDef RiftCueExecuted{"NetMulticast_InvokeGameplayCueExecuted_WithParams", RiftCueParams};

// The survey's grid: 7 by 7 points 2000 apart around the zone's centre.
constexpr float SurveyStep = 2000.0f;
constexpr int32_t SurveyHalfSteps = 3;
constexpr int32_t SurveyPoints = (2 * SurveyHalfSteps + 1) * (2 * SurveyHalfSteps + 1);
constexpr float FlatOffset = 300.0f;
constexpr float FlatTolerance = 250.0f;
constexpr float FoliageReach = 40.0f;
// A site is taken while a rift stands within 100 of it, and blocked while a
// player stands in the box around the rift's body.
constexpr float SiteTakenSquared = 10000.0f;
constexpr float SiteClearXY = 386.0f;
constexpr float SiteClearLift = 350.0f;
constexpr float SiteClearZ = 440.0f;
constexpr float SpawnEffectsSeconds = 5.0f;
constexpr float OpeningSeconds = 2.0f;
constexpr float SpawningSeconds = 1.5f;
constexpr float RiftLootRadius = 200.0f;
// A hit marker without a hit result shows this far above the rift's base.
constexpr float RiftMarkerLift = 350.0f;

// Every client connection with an open channel for the actor: the call is
// recorded there, and sent where the channel is an actor channel.
template <typename FSend>
void ForEachRiftChannel(UWorld& World, const AActor& Actor, std::string_view Rpc, const UObject* Argument,
                        int32_t Number, FSend&& Send)
{
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, &Actor) : nullptr;
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, Rpc, Argument, Number);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) Send(*ActorChannel);
    }
}

} // namespace

// ---- The survey ----------------------------------------------------------------------------------

const ZorvRaduri::FSites* ZorvRaduri::RiftSites(UWorld& World, FState& State)
{
    if (State.RiftSitesTask && State.RiftSitesTask == State.EndedSurvey) return State.EndedSites;
    if (!State.RiftSitesTask)
    {
        const int32_t Count = std::max(1, World.Options[AiSettings::RaduriRiftSites]);
        const int32_t Seed = State.Random.Next();
        State.RiftSitesTask = FTaskPool::Shared().Start(
            [Count, Seed](std::stop_token Stop) { return ComputeRiftSites(Count, Seed, Stop); });
    }
    // Still running, failed or stopped: no sites, and a failed survey is
    // never started again.
    if (!State.RiftSitesTask->IsDone()) return nullptr;
    State.EndedSurvey = State.RiftSitesTask;
    State.EndedSites = State.RiftSitesTask->Succeeded() ? &*State.RiftSitesTask->Result() : nullptr;
    return State.EndedSites;
}

bool ZorvRaduri::IsFoliageAt(float X, float Y, float Z)
{
    static const std::regex Foliage("Tree|Shrub|Bush|Hedge|Plant|Foliage", std::regex::icase | std::regex::optimize);
    for (const std::string& Line : WorldCollision::ShapesAround(FVector{X, Y, Z}, FoliageReach))
    {
        // "#index owner @ position box ... complex=...": the owner is the second token.
        const size_t First = Line.find(' ');
        if (First == std::string::npos) continue;
        const size_t Second = Line.find(' ', First + 1);
        const std::string Owner = Line.substr(First + 1, Second == std::string::npos ? std::string::npos
                                                                                     : Second - First - 1);
        if (std::regex_search(Owner, Foliage)) return true;
    }
    return false;
}

ZorvRaduri::FSites ZorvRaduri::ComputeRiftSites(int32_t Count, int32_t Seed, std::stop_token Stop)
{
    const auto Started = std::chrono::steady_clock::now();
    FSites Candidates;
    for (int32_t IX = -SurveyHalfSteps; IX <= SurveyHalfSteps && !Stop.stop_requested(); ++IX)
        for (int32_t IY = -SurveyHalfSteps; IY <= SurveyHalfSteps && !Stop.stop_requested(); ++IY)
        {
            const float X = ZoneCentre.X + float(IX) * SurveyStep;
            const float Y = ZoneCentre.Y + float(IY) * SurveyStep;
            const std::optional<float> Floor = FloorAt(nullptr, X, Y, ZoneCentre.Z + 1000.0f, 4000.0f);
            if (!Floor || IsFoliageAt(X, Y, *Floor)) continue;
            bool bFlat = true;
            for (const auto& [OX, OY] : {std::pair{FlatOffset, 0.0f}, std::pair{-FlatOffset, 0.0f},
                                         std::pair{0.0f, FlatOffset}, std::pair{0.0f, -FlatOffset}})
            {
                const std::optional<float> Around = FloorAt(nullptr, X + OX, Y + OY, *Floor + 1000.0f, 2000.0f);
                if (!Around || std::fabs(*Around - *Floor) > FlatTolerance)
                {
                    bFlat = false;
                    break;
                }
            }
            if (bFlat) Candidates.push_back(FVector{X, Y, *Floor});
        }

    // A seeded, stable shuffle: one draw per candidate as its key, equal keys
    // in grid order.
    FSubtractiveRandom Shuffle(Seed);
    std::vector<std::pair<int32_t, size_t>> Keys;
    Keys.reserve(Candidates.size());
    for (size_t Index = 0; Index < Candidates.size(); ++Index) Keys.emplace_back(Shuffle.Next(), Index);
    std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    FSites Sites;
    for (size_t Index = 0; Index < Keys.size() && Sites.size() < size_t(std::max(Count, 0)); ++Index)
        Sites.push_back(Candidates[Keys[Index].second]);
    const auto Elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started);
    Log::Format("ZorvRaduri: {} of {} grid points are flat ground; {} chosen as rift sites ({} ms, in the background).",
                Candidates.size(), SurveyPoints, Sites.size(), Elapsed.count());
    return Sites;
}

// ---- Placement and upkeep -------------------------------------------------------------------------

bool ZorvRaduri::PlaceRift(UWorld& World, FState& State, float Now)
{
    const FSites* Sites = RiftSites(World, State);
    if (Sites == nullptr) return false;

    std::vector<FVector> Players;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        const APlayerState* Player = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (Player == nullptr || Player->bEliminated || !Pawn->bHasLocation) continue;
        Players.push_back(Pawn->Location);
    }
    std::vector<const FVector*> Clear;
    for (const FVector& Site : *Sites)
    {
        // A dead rift still holds its site until it is gone.
        const bool bTaken = std::any_of(State.Rifts.begin(), State.Rifts.end(), [&](const auto& Weak) {
            const AZorvRaduriRift* Rift = Weak.Get();
            return !RaduriShared::IsGone(Rift) && RaduriShared::Dist2DSquared(Rift->Location, Site) < SiteTakenSquared;
        });
        if (bTaken) continue;
        const bool bBlocked = std::any_of(Players.begin(), Players.end(), [&](const FVector& At) {
            return std::fabs(At.X - Site.X) <= SiteClearXY && std::fabs(At.Y - Site.Y) <= SiteClearXY &&
                   std::fabs(At.Z - (Site.Z + SiteClearLift)) <= SiteClearZ;
        });
        if (!bBlocked) Clear.push_back(&Site);
    }
    if (Clear.empty()) return false;
    const FVector Site = *Clear[size_t(State.Random.NextInt(int32_t(Clear.size())))];

    AZorvRaduriRift* Rift = nullptr;
    try
    {
        Rift = RaduriShared::SpawnActorOf<AZorvRaduriRift>(World, RiftClassPath);
        if (Rift == nullptr) throw std::runtime_error("no actor for " + std::string(RiftClassPath));
        Rift->SetActorLocation(Site);
        Rift->Rotation = FRotator{0.0f, 360.0f * float(State.Random.NextDouble()), 0.0f};
        // Placed by the invasion, not a player: fiends never smash it.
        Rift->bPlayerPlaced = false;
        Rift->Role = ENetRole::Authority;
        Rift->EnsureAbilitySystemComponent(false);
        Rift->InitializeLevelActorHitPoints(std::max(1, World.Options[AiSettings::RaduriRiftHealth]));
        Rift->PlacedAt = Now;
        Rift->CosmeticState = RaduriRiftState::Opening;
        Rift->StateUntil = Now + OpeningSeconds;
        if (!Rift->bReplicates) Rift->SetReplicates(true);
    }
    catch (const std::exception& Error)
    {
        if (Rift != nullptr && !Rift->bActorIsBeingDestroyed) Rift->Destroy();
        Log::Format("ZorvRaduri: could not spawn a rift - {}", Error.what());
        return false;
    }
    State.Rifts.emplace_back(Rift);
    Log::Format("ZorvRaduri: a rift opens at ({}, {}, {}) ({} up)", FormatFixed(Site.X, 0), FormatFixed(Site.Y, 0),
                FormatFixed(Site.Z, 0), State.Rifts.size());
    return true;
}

void ZorvRaduri::TickRifts(UWorld& World, FState& State, float Now)
{
    std::vector<AZorvRaduriRift*> Rifts;
    Rifts.reserve(State.Rifts.size());
    for (const TWeakObjectPtr<AZorvRaduriRift>& Weak : State.Rifts)
        if (AZorvRaduriRift* Rift = Weak.Get(); !RaduriShared::IsGone(Rift)) Rifts.push_back(Rift);
    for (AZorvRaduriRift* Rift : Rifts)
    {
        if (!Rift->bDead)
        {
            // A connection whose channel opens within the first seconds still
            // sees the effects once; later ones never do.
            if (Now - Rift->PlacedAt < SpawnEffectsSeconds)
                for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
                {
                    std::vector<const UNetConnection*>& Sent = Rift->SpawnEffectsSentTo;
                    UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Rift) : nullptr;
                    if (Channel == nullptr || std::find(Sent.begin(), Sent.end(), Connection) != Sent.end()) continue;
                    ZorvClientCalls::Record(*Channel, "SpawnEffects", Rift);
                    if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel))
                        ActorChannel->SendActorEvent("SpawnEffects");
                    Sent.push_back(Connection);
                }
            if (!std::isnan(Rift->StateUntil) && Now >= Rift->StateUntil)
            {
                Rift->StateUntil = Unscheduled;
                if (Rift->CosmeticState != RaduriRiftState::Idle)
                {
                    Rift->CosmeticState = RaduriRiftState::Idle;
                    Rift->FlushNetDormancy();
                }
            }
            continue;
        }
        if (!std::isnan(Rift->BurstAt) && Now >= Rift->BurstAt)
        {
            Rift->BurstAt = Unscheduled;
            if (UZorvAbilitySystemComponent* Abilities = Rift->AbilitySystem;
                Abilities != nullptr && World.Options[AiSettings::RaduriRiftBurst])
            {
                const int32_t Tag = ZorvGameplayTags::IndexOrWarn(RiftDeathCue);
                FRpcCueParameters Parameters;
                Parameters.Location = Rift->Location;
                ForEachRiftChannel(World, *Rift, RiftCueExecuted.Name, Abilities, Tag, [&](UActorChannel& Channel) {
                    SendClientSubObjectRpc(Channel, *Abilities, NativeClassNetCache::ZorvAbilitySystemLevel(),
                                           RiftCueExecuted, Tag, RpcAbsent, Parameters);
                });
            }
            Rift->bInstantDeath = true;
            Rift->MarkDestroyed();
            Rift->FlushNetDormancy();
            Rift->RemoveAt = Now + World.Options[AiSettings::RaduriRiftRemoveSeconds];
        }
        if (!std::isnan(Rift->RemoveAt) && Now >= Rift->RemoveAt) Rift->Destroy();
    }
}

void ZorvRaduri::OnRiftSpawned(UWorld& World, AZorvRaduriRift& Rift)
{
    Rift.CosmeticState = RaduriRiftState::Spawning;
    Rift.StateUntil = World.TimeSeconds + SpawningSeconds;
    Rift.FlushNetDormancy();
    // A hundredth of its hit points per fiend, halves to even: 40 of 4000,
    // so a rift releases at most a hundred.
    const int32_t Cost = int32_t(std::nearbyint(double(Rift.MaxHealth) * 0.01));
    DamageRift(Rift, std::max(1, Cost), nullptr, nullptr);
}

// ---- Damage and death ------------------------------------------------------------------------------

int32_t ZorvRaduri::RiftDamageState(int32_t Health, int32_t MaxHealth)
{
    const double Fraction = MaxHealth <= 0 ? 0.0 : double(Health) / double(MaxHealth);
    if (Fraction <= 0.3) return 3;
    if (Fraction <= 0.6) return 2;
    if (Fraction <= 0.9) return 1;
    return 0;
}

void ZorvRaduri::DamageRift(AZorvRaduriRift& Rift, int32_t Damage, APlayerState* Instigator, const FHitResult* Hit)
{
    UWorld* World = Rift.GetWorld();
    if (Rift.bDead || Damage <= 0 || World == nullptr) return;
    const bool bDied = Rift.ApplyDamage(Damage);
    Rift.DamageState = RiftDamageState(Rift.Health, Rift.MaxHealth);
    Rift.FlushNetDormancy();
    if (APawn* Attacker = RaduriShared::AttackerPawnOf(Instigator))
    {
        if (Hit != nullptr)
            ZorvDamageSystem::SendHitCue(Attacker, Hit->ImpactPoint, Hit->ImpactNormal, nullptr, &Rift, bDied, false,
                                         false, float(Damage), false, std::nullopt);
        else
            ZorvDamageSystem::SendHitCue(Attacker,
                                         FVector{Rift.Location.X, Rift.Location.Y, Rift.Location.Z + RiftMarkerLift},
                                         FVector{0.0f, 0.0f, 1.0f}, nullptr, &Rift, bDied, false, false,
                                         float(Damage), false, false);
    }
    if (Instigator != nullptr && Log::WantsPeerLine())
        Log::LineFromPeer(fmt::format("ZorvRaduri: {} took {} from {} - {}/{}", Rift.Name.ToString(), Damage,
                                      Instigator->Name.ToString(), Rift.Health, Rift.MaxHealth));
    if (bDied) KillRift(*World, Rift, Instigator);
}

void ZorvRaduri::KillRift(UWorld& World, AZorvRaduriRift& Rift, APlayerState* Killer)
{
    const float Now = World.TimeSeconds;
    Rift.bDead = true;
    Rift.bRiftIsActive = false;
    Rift.DamageState = 4;
    Rift.CosmeticState = RaduriRiftState::Dead;
    Rift.StateUntil = Unscheduled;
    Rift.BurstAt = Now + World.Options[AiSettings::RaduriRiftDieSeconds];
    Rift.RemoveAt = Unscheduled;
    Rift.FlushNetDormancy();

    const std::vector<ZorvLootTables::FLootDrop> Drops =
        ZorvLootTables::Roll(RiftLootGroup, World.GetSubsystem<FState>().Random);
    const size_t Count = Drops.size();
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const float Angle = 2.0f * std::numbers::pi_v<float> * float(Index) / float(std::max<size_t>(Count, 1));
        ZorvFloorLoot::SpawnAt(World, Drops[Index].ItemPath, Drops[Index].Count,
                               Rift.Location.X + std::cos(Angle) * RiftLootRadius,
                               Rift.Location.Y + std::sin(Angle) * RiftLootRadius, Rift.Location.Z);
    }
    if (!Log::WantsPeerLine()) return;
    const std::string By = Killer != nullptr ? " by " + Killer->Name.ToString() : "";
    Log::LineFromPeer(fmt::format("ZorvRaduri: {} destroyed{} - {}", Rift.Name.ToString(), By, LootText(Drops)));
}

} // namespace vorel
