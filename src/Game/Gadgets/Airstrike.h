#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvProjectileBase;
class UWorld;
class UZorvAbilitySystemComponent;

// The airstrike: a thrown marker that calls sixty rockets onto a zone of
// radius 900 around it, three waves of twenty, one impact every 0.14 s, each
// aimed at a cell of a 3 × 3 grid with a random scatter. The thrower's
// ability system shows the strike's cues for its whole length. Ticked from
// the projectile system's grenade-effect tick, on the world's tick thread.
class ZorvAirstrike
{
public:
    static constexpr std::string_view ItemName = "Orvane_AppleSauce";
    static constexpr float RocketFallSeconds = 1.7554286f;

    struct FCueHolder
    {
        TWeakObjectPtr<UZorvAbilitySystemComponent> AbilitySystem;
        TWeakObjectPtr<APlayerState> Owner;
        TWeakObjectPtr<APawn> Pawn;
        float EndsAt = 0.0f;

        bool operator==(const FCueHolder&) const = default;
        std::string ToString() const;
    };
    struct FPendingRocket
    {
        FVector Where;
        TWeakObjectPtr<APawn> Instigator;
        float At = 0.0f;
        // The marker that called the strike: its own rockets spare it, and
        // only them (players' weapons and other blasts still break it).
        TWeakObjectPtr<AActor> Marker;

        bool operator==(const FPendingRocket&) const = default;
        std::string ToString() const;
    };
    struct FPendingLaunch
    {
        FVector Target;
        TWeakObjectPtr<APawn> Instigator;
        float At = 0.0f;

        bool operator==(const FPendingLaunch&) const = default;
        std::string ToString() const;
    };
    struct FInFlight
    {
        TWeakObjectPtr<AZorvProjectileBase> Rocket;
        FVector Target;
        float ArrivesAt = 0.0f;
    };
    struct FExpiring
    {
        TWeakObjectPtr<AActor> Actor;
        float DestroyAt = 0.0f;
    };

    struct FAirstrikeState : FWorldSubsystem
    {
        std::vector<FCueHolder> CueHolders;
        std::vector<FPendingRocket> Impacts;
        std::vector<FPendingLaunch> Launches;
        std::vector<FInFlight> InFlight;
        std::vector<FExpiring> Expiring;
        bool bFirstArrivalReported = false;

        bool IsIdle() const
        {
            return CueHolders.empty() && Impacts.empty() && Launches.empty() && InFlight.empty() && Expiring.empty();
        }
    };

    // MarkerActor: the deployed marker, when there is one, which the
    // strike's blasts leave unharmed.
    static void Begin(UWorld& World, const FVector& Marker, APawn* Instigator, AActor* MarkerActor = nullptr);
    static void Tick(UWorld& World, float Now);
    static void LaunchRocket(UWorld& World, const FVector& Target, APawn* Instigator, float Now);
    static void ShowCues(UWorld& World, const FVector& Marker, APawn* Instigator, float EndsAt);
    // The aim point of rocket Index (0 to 59) of a strike on the marker, its
    // scatter drawn from U then V: the cell's centre plus the scatter, pulled
    // back to 900 from the marker.
    static FVector TargetOf(const FVector& Marker, int32_t Index, float U, float V);

    static FAirstrikeState& StateOf(UWorld& World);
};

} // namespace vorel
