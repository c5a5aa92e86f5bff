#include "Game/Gadgets/Airstrike.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <cmath>
#include <fmt/format.h>
#include <random>
#include <stdexcept>
#include <unordered_set>

namespace vorel
{

namespace
{
constexpr std::string_view RocketClass =
    "/Game/Orvane/Items/Consumables/AirStrike/B_Prj_AppleSauce_Rocket_Orvane.B_Prj_AppleSauce_Rocket_Orvane_C";
constexpr std::string_view WarningCue = "GameplayCue.Orvane.AppleSauce.Warning";
constexpr std::string_view StrikeCue = "GameplayCue.Orvane.AppleSauce";

constexpr int32_t Waves = 3;
constexpr int32_t RocketsPerWave = 20;
constexpr int32_t Rockets = Waves * RocketsPerWave;
constexpr float ImpactSpacing = 0.14f;
constexpr float WaveGap = 0.1f;
constexpr float CellSize = 750.0f;
constexpr float Scatter = 280.0f;
constexpr float ZoneRadius = 900.0f;
constexpr float RocketHeight = 12288.0f;
constexpr float RocketSpeed = 7000.0f;
constexpr float StrikeBlastRadius = 400.0f;
constexpr float StrikePlayerDamage = 75.0f;
constexpr float StrikeEnvironmentDamage = 200.0f;
constexpr float RocketLinger = 1.0f;

// The scatter draws share one generator per thread, as the strikes of every
// world on that thread do; no world's own draws move with them.
std::mt19937_64& ScatterGenerator()
{
    thread_local std::mt19937_64 Generator{std::random_device{}()};
    return Generator;
}

std::string NameOf(const UObjectBase* Object) { return Object != nullptr ? Object->Name.ToString() : "None"; }
} // namespace

std::string ZorvAirstrike::FCueHolder::ToString() const
{
    return fmt::format("FCueHolder {{ AbilitySystem = {}, Owner = {}, Pawn = {}, EndsAt = {} }}",
                       NameOf(AbilitySystem.Get()), NameOf(Owner.Get()), NameOf(Pawn.Get()), EndsAt);
}

std::string ZorvAirstrike::FPendingRocket::ToString() const
{
    return fmt::format("FPendingRocket {{ Where = {}, Instigator = {}, At = {}, Marker = {} }}", Where.ToString(),
                       NameOf(Instigator.Get()), At, NameOf(Marker.Get()));
}

std::string ZorvAirstrike::FPendingLaunch::ToString() const
{
    return fmt::format("FPendingLaunch {{ Target = {}, Instigator = {}, At = {} }}", Target.ToString(),
                       NameOf(Instigator.Get()), At);
}

ZorvAirstrike::FAirstrikeState& ZorvAirstrike::StateOf(UWorld& World) { return World.GetSubsystem<FAirstrikeState>(); }

FVector ZorvAirstrike::TargetOf(const FVector& Marker, int32_t Index, float U, float V)
{
    const int32_t Cell = Index % 9;
    const float Column = float(Cell % 3);
    const float Row = float(Cell / 3);
    float X = Marker.X + (Column - 1.0f) * CellSize + (2.0f * U - 1.0f) * Scatter;
    float Y = Marker.Y + (Row - 1.0f) * CellSize + (2.0f * V - 1.0f) * Scatter;
    const float DX = X - Marker.X;
    const float DY = Y - Marker.Y;
    const float Distance = std::sqrt(DX * DX + DY * DY);
    if (Distance > ZoneRadius)
    {
        X = Marker.X + DX / Distance * ZoneRadius;
        Y = Marker.Y + DY / Distance * ZoneRadius;
    }
    return FVector{X, Y, Marker.Z};
}

void ZorvAirstrike::Begin(UWorld& World, const FVector& Marker, APawn* Instigator, AActor* MarkerActor)
{
    if (!World.Options[GadgetSettings::Airstrike]) return;
    FAirstrikeState& State = StateOf(World);
    const float Now = World.TimeSeconds;
    float T = Now + RocketFallSeconds;
    std::mt19937_64& Generator = ScatterGenerator();
    for (int32_t Wave = 0; Wave < Waves; ++Wave)
    {
        for (int32_t Rocket = 0; Rocket < RocketsPerWave; ++Rocket)
        {
            const float U = ThrownSpecials::UnitFloat(Generator);
            const float V = ThrownSpecials::UnitFloat(Generator);
            const FVector Target = TargetOf(Marker, Rocket + RocketsPerWave * Wave, U, V);
            State.Impacts.push_back(FPendingRocket{Target, Instigator, T, MarkerActor});
            State.Launches.push_back(FPendingLaunch{Target, Instigator, T - RocketFallSeconds});
            T += ImpactSpacing;
        }
        T += WaveGap;
    }
    State.bFirstArrivalReported = false;
    if (Instigator != nullptr) ShowCues(World, Marker, Instigator, T);
    Log::Format("ZorvAirstrike: {} rocket(s) inbound at {} - first impact in {}s, last in {}s. {}/{} each within {}, "
                "zone radius {}, scatter +/-{}.",
                Rockets, Marker.ToString(), FormatFixed(RocketFallSeconds, 2), FormatFixed(T - Now, 1),
                FormatFixed(StrikePlayerDamage, 0), FormatFixed(StrikeEnvironmentDamage, 0), FormatFixed(StrikeBlastRadius, 0),
                FormatFixed(ZoneRadius, 0), FormatFixed(Scatter, 0));
}

void ZorvAirstrike::ShowCues(UWorld& World, const FVector& Marker, APawn* Instigator, float EndsAt)
{
    APlayerState* PlayerState = Instigator != nullptr ? Instigator->PlayerState.Get() : nullptr;
    UZorvAbilitySystemComponent* Abilities = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Abilities == nullptr) return;
    const bool bWarning = UZorvAbilitySystemComponent::AddGameplayCue(*Abilities, WarningCue, nullptr, Marker);
    const bool bStrike = UZorvAbilitySystemComponent::AddGameplayCue(*Abilities, StrikeCue, nullptr, Marker);
    if (!bWarning && !bStrike) return;
    FRpcCueParameters Parameters;
    Parameters.Location = Marker;
    ThrownSpecials::SendCueAdded(World, *Instigator, WarningCue, Parameters);
    ThrownSpecials::SendCueAdded(World, *Instigator, StrikeCue, Parameters);
    if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(*PlayerState);
    StateOf(World).CueHolders.push_back(FCueHolder{Abilities, PlayerState, Instigator, EndsAt});
}

void ZorvAirstrike::LaunchRocket(UWorld& World, const FVector& Target, APawn* Instigator, float Now)
{
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Rocket =
            World.SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClassForPath<AZorvProjectileBase>(RocketClass), Params);
        if (Rocket == nullptr) throw std::runtime_error("the spawn gave no actor");
        const FVector Start{Target.X, Target.Y, Target.Z + RocketHeight};
        const FRotator NoseDown{-90.0f, 0.0f, 0.0f};
        const FVector Velocity{0.0f, 0.0f, -RocketSpeed};
        Rocket->ItemName = std::string(ItemName);
        Rocket->SetActorLocation(Start);
        Rocket->Rotation = NoseDown;
        Rocket->Velocity = Velocity;
        Rocket->FlightPosition = Start;
        Rocket->ReplicatedMaxSpeed = 0.0f;
        if (!Rocket->ReplicatesMovement())
        {
            Rocket->SetReplicateMovement(true);
            Rocket->MarkReplicatedPropertySetChanged();
        }
        Rocket->bExternalVelocity = true;
        FRepMovement& Movement = Rocket->ReplicatedMovement;
        Movement.Location = Start;
        Movement.Rotation = NoseDown;
        Movement.LinearVelocity = Velocity;
        Movement.LocationScale = 1;
        Movement.LocationBits = 24;
        if (Instigator != nullptr)
        {
            Rocket->Instigator = Instigator;
            Rocket->Owner = Instigator;
        }
        Rocket->Role = ENetRole::Authority;
        Rocket->SetReplicates(true);
        StateOf(World).InFlight.push_back(FInFlight{Rocket, Target, Now + RocketFallSeconds});
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvAirstrike: could not spawn a rocket - {}", Error.what());
    }
}

void ZorvAirstrike::Tick(UWorld& World, float Now)
{
    FAirstrikeState& State = StateOf(World);
    if (State.IsIdle()) return;

    for (size_t Index = State.Launches.size(); Index-- > 0;)
    {
        if (Now < State.Launches[Index].At) continue;
        const FPendingLaunch Launch = State.Launches[Index];
        State.Launches.erase(State.Launches.begin() + std::ptrdiff_t(Index));
        LaunchRocket(World, Launch.Target, Launch.Instigator.Get(), Now);
    }
    for (const FInFlight& Flight : State.InFlight)
        if (AZorvProjectileBase* Rocket = Flight.Rocket.Get())
            Rocket->SetActorLocation(FVector{Flight.Target.X, Flight.Target.Y,
                                             Flight.Target.Z + std::max(0.0f, Flight.ArrivesAt - Now) * RocketSpeed});
    for (size_t Index = State.InFlight.size(); Index-- > 0;)
    {
        if (Now < State.InFlight[Index].ArrivesAt) continue;
        const FInFlight Flight = State.InFlight[Index];
        State.InFlight.erase(State.InFlight.begin() + std::ptrdiff_t(Index));
        AZorvProjectileBase* Rocket = Flight.Rocket.Get();
        if (Rocket == nullptr) continue;
        Rocket->bHasExploded = true;
        Rocket->bIsBeingKilled = true;
        State.Expiring.push_back(FExpiring{Rocket, Now + RocketLinger});
        if (!State.bFirstArrivalReported)
        {
            State.bFirstArrivalReported = true;
            int32_t Holders = 0;
            if (World.NetDriver)
                for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
                    if (Connection != nullptr && ZorvClientCalls::ChannelFor(*Connection, Rocket) != nullptr) ++Holders;
            Log::Format("ZorvAirstrike: first rocket '{}' arrived at {} - {} client(s) held a channel for it. Zero "
                        "means it never reached anyone; non-zero means it did and the rest is client-side.",
                        Rocket->Name.ToString(), Rocket->Location.ToString(), Holders);
        }
    }
    for (size_t Index = State.Expiring.size(); Index-- > 0;)
    {
        if (Now < State.Expiring[Index].DestroyAt) continue;
        AActor* Actor = State.Expiring[Index].Actor.Get();
        State.Expiring.erase(State.Expiring.begin() + std::ptrdiff_t(Index));
        if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
    }
    for (size_t Index = State.Impacts.size(); Index-- > 0;)
    {
        if (Now < State.Impacts[Index].At) continue;
        const FPendingRocket Impact = State.Impacts[Index];
        State.Impacts.erase(State.Impacts.begin() + std::ptrdiff_t(Index));
        // The marker stands at the centre cell, where every wave aims.
        std::unordered_set<const AActor*> Spared;
        if (const AActor* Marker = Impact.Marker.Get()) Spared.insert(Marker);
        ZorvProjectileSystem::Blast(World, Impact.Where, Impact.Instigator.Get(), Spared.empty() ? nullptr : &Spared,
                                    false, StrikeBlastRadius, StrikePlayerDamage, StrikeEnvironmentDamage);
    }
    for (size_t Index = State.CueHolders.size(); Index-- > 0;)
    {
        if (Now < State.CueHolders[Index].EndsAt) continue;
        const FCueHolder Holder = State.CueHolders[Index];
        State.CueHolders.erase(State.CueHolders.begin() + std::ptrdiff_t(Index));
        UZorvAbilitySystemComponent* Abilities = Holder.AbilitySystem.Get();
        if (Abilities == nullptr) continue;
        const bool bStrike = UZorvAbilitySystemComponent::RemoveGameplayCue(*Abilities, StrikeCue);
        const bool bWarning = UZorvAbilitySystemComponent::RemoveGameplayCue(*Abilities, WarningCue);
        if ((bStrike || bWarning) && World.NetDriver)
            if (APlayerState* Owner = Holder.Owner.Get()) World.NetDriver->FlushAbilitySystemComponent(*Owner);
        const APawn* Pawn = Holder.Pawn.Get();
        Log::Format("ZorvAirstrike: the strike on {}'s throw is over - marker and rockets removed.",
                    Pawn != nullptr ? Pawn->Name.ToString() : std::string("None"));
    }
}

} // namespace vorel
