// Dart volleys (who stands in a lane, the visual darts), poison and the
// campfire trap.

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSettings.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vorel
{

namespace
{
using namespace VectorMath;

constexpr float Epsilon = 0.000001f;
constexpr float PawnHalfHeight = 56.0f;
constexpr float LaneRadius = 78.0f;
constexpr size_t MostDartTargets = 4;
constexpr float DartSpeed = 4000.0f;
constexpr float PoisonInterval = 1.0f;
constexpr int32_t PoisonTicks = 7;
constexpr int32_t CampfirePulses = 25;
constexpr EDeathCause TrapDeathCause = EDeathCause::Trap;
} // namespace

ZorvTrapSystem::FSegmentGap ZorvTrapSystem::SegmentGap(const FVector& P0, const FVector& P1, const FVector& Q0,
                                                       const FVector& Q1)
{
    const FVector D1 = Sub(P1, P0), D2 = Sub(Q1, Q0), R = Sub(P0, Q0);
    const float A = Dot(D1, D1), E = Dot(D2, D2), F = Dot(D2, R);
    float S = 0.0f, T = 0.0f;
    if (A <= Epsilon && E <= Epsilon)
    {
    }
    else if (A <= Epsilon)
        T = std::clamp(F / E, 0.0f, 1.0f);
    else
    {
        const float C = Dot(D1, R);
        if (E <= Epsilon)
            S = std::clamp(-C / A, 0.0f, 1.0f);
        else
        {
            const float B = Dot(D1, D2);
            const float Denominator = A * E - B * B;
            S = Denominator > Epsilon ? std::clamp((B * F - C * E) / Denominator, 0.0f, 1.0f) : 0.0f;
            T = (B * S + F) / E;
            if (T < 0.0f)
            {
                T = 0.0f;
                S = std::clamp(-C / A, 0.0f, 1.0f);
            }
            else if (T > 1.0f)
            {
                T = 1.0f;
                S = std::clamp((B - C) / A, 0.0f, 1.0f);
            }
        }
    }
    return {Length(Sub(Add(P0, Mul(D1, S)), Add(Q0, Mul(D2, T)))), S};
}

ZorvTrapSystem::FLaneHit ZorvTrapSystem::DartLaneHit(const FFrame& Frame, const FDartVolley& Darts,
                                                     const FVector& PawnLocation)
{
    const FVector Dir = Frame.ToWorldDir(Darts.Direction);
    const FVector Bottom{PawnLocation.X, PawnLocation.Y, PawnLocation.Z - PawnHalfHeight};
    const FVector Top{PawnLocation.X, PawnLocation.Y, PawnLocation.Z + PawnHalfHeight};
    FLaneHit Best;
    for (const FVector& Muzzle : Darts.Muzzles)
    {
        const FVector Start = Add(Frame.Location, Frame.ToWorldDir(Muzzle));
        const FVector End = Add(Start, Mul(Dir, Darts.Range));
        const FSegmentGap Gap = SegmentGap(Start, End, Bottom, Top);
        if (Gap.Distance > LaneRadius) continue;
        const float Distance = Gap.S * Darts.Range;
        if (!Best.Hit || Distance < Best.Distance) Best = {true, Start, Distance};
    }
    return Best;
}

void ZorvTrapSystem::DartTargets(UWorld& World, const ABuildingTrap& Trap, const FFrame& Frame,
                                 const FDartVolley& Darts, const std::vector<APawn*>& Inside, std::vector<APawn*>& Out)
{
    Out.clear();
    // Candidates with their distance along the lane; a volley hits at most
    // four, so the list is small and sorted by insertion.
    struct FCandidate
    {
        APawn* Pawn;
        float Distance;
    };
    FCandidate Candidates[MostDartTargets + 1];
    size_t Count = 0;
    const BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    for (APawn* Pawn : Inside)
    {
        const FLaneHit Hit = DartLaneHit(Frame, Darts, Pawn->Location);
        if (!Hit.Hit)
        {
            if (Log::WantsPeerLine())
                Log::Format("ZorvTrapSystem: {}'s darts miss {} - in the trigger box, in no dart's lane",
                            Trap.Name.ToString(), Pawn->Name.ToString());
            continue;
        }
        if (Support.FirstHit(Hit.Muzzle, Pawn->Location, Trap.AttachedTo.Get()).Hit)
        {
            if (Log::WantsPeerLine())
                Log::Format("ZorvTrapSystem: {}'s darts are blocked from {} by a build", Trap.Name.ToString(),
                            Pawn->Name.ToString());
            continue;
        }
        // Stable: a later pawn goes after every one at its distance.
        size_t At = Count;
        while (At > 0 && Candidates[At - 1].Distance > Hit.Distance) --At;
        if (At >= MostDartTargets) continue;
        const size_t Last = std::min(Count, MostDartTargets);
        for (size_t I = Last; I > At; --I) Candidates[I] = Candidates[I - 1];
        Candidates[At] = {Pawn, Hit.Distance};
        Count = std::min(Count + 1, MostDartTargets);
    }
    for (size_t I = 0; I < Count; ++I) Out.push_back(Candidates[I].Pawn);
}

void ZorvTrapSystem::SpawnDarts(UWorld& World, const ABuildingTrap& Trap, const FFrame& Frame,
                                const FDartVolley& Darts)
{
    if (!World.Options[TrapSettings::DartProjectiles]) return;
    const FVector Dir = Frame.ToWorldDir(Darts.Direction);
    const FRotator Rotation{std::asin(std::clamp(Dir.Z, -1.0f, 1.0f)) * 180.0f / 3.1415927f,
                            std::atan2(Dir.Y, Dir.X) * 180.0f / 3.1415927f, 0.0f};
    APawn* Instigator = nullptr;
    if (const APlayerState* Placer = Trap.PlacerState.Get(); Placer != nullptr && !Placer->bActorIsBeingDestroyed)
        Instigator = Placer->GetOwningPawn();
    FState& State = World.GetSubsystem<FState>();
    try
    {
        for (const FVector& Muzzle : Darts.Muzzles)
        {
            const FVector Position = Add(Frame.Location, Frame.ToWorldDir(Muzzle));
            FActorSpawnParameters Parameters;
            Parameters.ObjectFlags = 64;
            auto* Dart = World.SpawnActor<AZorvProjectileBase>(
                GUClassArray::StaticClassForPath<AZorvProjectileBase>(DartClass), Parameters);
            if (Dart == nullptr) break;
            Dart->ItemName = "PoisonDartTrap";
            Dart->SetActorLocation(Position);
            Dart->Rotation = Rotation;
            Dart->Velocity = Mul(Dir, DartSpeed);
            Dart->LaunchLocation = Position;
            if (Instigator != nullptr)
            {
                Dart->Owner = Instigator;
                Dart->Instigator = Instigator;
            }
            Dart->Role = ENetRole::Authority;
            Dart->SetReplicates(true);
            State.Expiring.push_back({Dart, World.TimeSeconds + Darts.Range / DartSpeed + 0.5f});
        }
    }
    catch (const std::exception& Error)
    {
        if (Log::WantsPeerLine()) Log::Format("ZorvTrapSystem: could not spawn a poison dart - {}", Error.what());
    }
}

void ZorvTrapSystem::Poison(UWorld& World, APlayerState& Victim, APlayerState* Instigator, float DamagePerTick)
{
    FState& State = World.GetSubsystem<FState>();
    std::erase_if(State.Poisoned, [&](const FPoisoned& Entry) { return Entry.Victim.Get() == &Victim; });
    State.Poisoned.push_back({&Victim, Instigator, DamagePerTick, World.TimeSeconds + PoisonInterval, PoisonTicks});
    if (Log::WantsPeerLine())
        Log::Format("ZorvTrapSystem: {} is poisoned - {} every {}s for {}s", Victim.Name.ToString(),
                    FormatFixed(DamagePerTick, 0), FormatFixed(PoisonInterval, 0), FormatFixed(PoisonTicks, 0));
    ShowPoisonCue(World, Victim, true);
}

void ZorvTrapSystem::ShowPoisonCue(UWorld& World, APlayerState& Victim, bool bOn)
{
    UZorvAbilitySystemComponent* Component = Victim.AbilitySystemComponent;
    if (Component == nullptr) return;
    if (bOn)
    {
        if (!UZorvAbilitySystemComponent::AddGameplayCue(*Component, PoisonCue)) return;
        if (APawn* Pawn = Victim.GetOwningPawn(); Pawn != nullptr && World.NetDriver)
            for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
                if (UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Pawn) : nullptr)
                    ZorvClientCalls::InvokeGameplayCueAdded(*Channel, PoisonCue);
        if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(Victim);
        return;
    }
    if (UZorvAbilitySystemComponent::RemoveGameplayCue(*Component, PoisonCue) && World.NetDriver)
        World.NetDriver->FlushAbilitySystemComponent(Victim);
}

void ZorvTrapSystem::TickPoison(UWorld& World, FState& State, float Now)
{
    for (size_t Index = State.Poisoned.size(); Index-- > 0;)
    {
        FPoisoned& Entry = State.Poisoned[Index];
        if (Now < Entry.NextTickAt) continue;
        APlayerState* Victim = Entry.Victim.Get();
        if (Victim == nullptr || Victim->bEliminated || Entry.TicksLeft <= 0)
        {
            State.Poisoned.erase(State.Poisoned.begin() + std::ptrdiff_t(Index));
            if (Victim != nullptr) ShowPoisonCue(World, *Victim, false);
            continue;
        }
        const float Damage = Entry.DamagePerTick;
        Entry.TicksLeft -= 1;
        Entry.NextTickAt += PoisonInterval;
        APlayerState* Instigator = Entry.Instigator.Get();
        // The damage may eliminate the victim and change the list: nothing
        // of the entry is read after it.
        ZorvDamageSystem::ApplyDamage(Victim, TrapDeathCause, Instigator, nullptr, false, std::nullopt, Damage);
    }
}

void ZorvTrapSystem::TickCampfire(UWorld&, FTrapRuntime& Record, const std::vector<APawn*>& Inside, float Now)
{
    ABuildingTrap& Trap = *Record.Actor.Get();
    if (!Trap.IsActive || Now < Record.NextPulseAt) return;
    Record.NextPulseAt += 1.0f;
    Record.Pulses += 1;
    for (APawn* Pawn : Inside) ZorvDamageSystem::Heal(Pawn->PlayerState.Get(), 2.0f, 0.0f);
    if (Record.Pulses >= CampfirePulses)
    {
        Trap.IsActive = false;
        if (Log::WantsPeerLine())
            Log::Format("ZorvTrapSystem: {} burned out after {} heals", Trap.Name.ToString(), Record.Pulses);
    }
}

} // namespace vorel
