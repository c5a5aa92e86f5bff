#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class UObject;
class UWorld;
struct FGameplayAbilitySpec;

// The gauntlet power: an extra-large wielder with 700 health and 300 shield,
// a charge jump that leaps (GauntletJump), a beam, a forward dash and an
// airborne smash that the server simulates (GauntletAttacks.cpp). Applied,
// ticked and removed by the gadget framework; the client's ability events,
// its release call on the charge-jump instance and a weapon release reach it
// from the RPC handlers. Everything runs on the world's tick thread.
class ZorvInfinityGauntlet
{
public:
    static constexpr float NotSet = std::numeric_limits<float>::quiet_NaN();

    struct FState
    {
        // The onlookers already handed the passive, by their player
        // controller (a connection has no identity of its own that outlives
        // it, and a connection is only primed once it has a player).
        std::vector<TWeakObjectPtr<APlayerController>> Primed;
        std::vector<int32_t> Handles;
        // Replication ids of the speed effect and the five table effects.
        std::vector<int32_t> Effects;
        std::array<UObject*, 6> SavedParts{};
        FPredictionKey JumpKey;
        std::optional<int32_t> TrailsEffect;
        std::optional<int32_t> BeamLoopEffect;
        std::optional<int32_t> LockInPlaceEffect;
        std::vector<TWeakObjectPtr<AActor>> DashHits;
        float SavedWalkSpeed = 0.0f;
        float SavedRunSpeed = 0.0f;
        float SavedSprintSpeed = 0.0f;
        float SavedCrouchedRunSpeed = 0.0f;
        float SavedCrouchedSprintSpeed = 0.0f;
        float SavedBackwardSpeedMultiplier = 0.0f;
        float SavedMaxHealth = 0.0f;
        float SavedMaxShield = 0.0f;
        int32_t JumpHandle = -1;
        float ChargeStartedAt = NotSet;
        float LeapAt = NotSet;
        float LeapedAt = NotSet;
        int32_t PunchHandle = -1;
        int32_t DashOrSmashHandle = -1;
        float BeamStartsAt = NotSet;
        float NextBeamHitAt = 0.0f;
        float BeamEndsAt = 0.0f;
        float DashStartsAt = NotSet;
        float DashEndsAt = 0.0f;
        float NextDashHitAt = 0.0f;
        float SmashStartedAt = 0.0f;
        float NextSmashHitAt = 0.0f;
        uint8_t SavedPartFlags = 0;
        bool Smashing = false;
    };

    // Where a player looks: the view origin and the unit direction.
    struct FView
    {
        FVector Origin;
        FVector Direction;
    };

    // The first target along the beam: a pawn, else a building piece the
    // sweep hit; the fraction of the way (the largest float when nothing).
    struct FAlong
    {
        APawn* Pawn = nullptr;
        AActor* Piece = nullptr;
        float Fraction = std::numeric_limits<float>::max();
        FVector Normal;
    };

    static constexpr std::string_view MontageFolder = "/Game/Animation/Game/MainPlayer/Combat/Gadgets/ExtraLarge/Zar/";
    // The angles of the leap and the view go through this value of pi, as
    // the client's do.
    static constexpr float Pi = 3.1415927f;

    // ---- Apply, remove, charge jump and leap ---------------------------------------------

    static std::unique_ptr<FState> Apply(UWorld& World, APlayerController& Controller, APlayerState& PlayerState,
                                         std::string_view ItemPath, float Now);
    static void Remove(APlayerController* Controller, APlayerState& PlayerState, FState& State);
    static void Tick(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now);
    static void OnAbilityEvent(FState& State, const FGameplayAbilitySpec& Spec, std::optional<std::string_view> EventTag,
                               const FPredictionKey& Key, APlayerController* Controller, float Now);
    // True when the call is the gauntlet's charge release on its charge-jump
    // instance (handled, possibly without effect).
    static bool OnAbilityRpc(UObject& SubObject, uint32_t FieldIndex);
    static bool Leap(APlayerController& Controller, float ChargeSeconds);
    // The leap's launch speed for a charge of that many seconds.
    static float LeapSpeed(float ChargeSeconds);
    static void EndJump(APlayerState& PlayerState, FState& State);
    static void ShowMontage(APawn* Pawn, std::string_view Name, std::string_view Folder);
    static void StopMontage(APawn* Pawn);
    static void PlayCue(APlayerController& Controller, std::string_view CueTag);

    // ---- Beam, dash, smash and onlookers ---------------------------------------------------

    static void StartBeam(APlayerController& Controller, FState& State, const FPredictionKey& Key, float Now);
    static void OnWeaponReleased(AActor& Weapon);
    static void TickBeam(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now);
    static void StartDashOrSmash(APlayerController& Controller, FState& State, float Now);
    static void TickPunch(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now);
    static void TickSmash(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now);
    static void PrimeOnlookers(APlayerController& Controller, FState& State);
    static FView ViewOf(const APlayerController& Controller, const APawn& Pawn);
    static bool InBox(const FVector& Point, const FVector& Centre, const FVector& Extent, bool bIsPawn);
    static FAlong FirstAlong(const APlayerController& Controller, const APawn& Pawn, const FVector& Start,
                             const FVector& End, float Radius);
    // Visits every network actor whose location is set and lies within
    // Radius of Centre, over a copy of the set taken first: an actor
    // destroyed by an earlier visit is still visited.
    template <typename FVisit>
    static void ActorsNear(UWorld& World, const FVector& Centre, float Radius, FVisit&& Visit);

private:
    static void NetworkActorsSnapshot(UWorld& World, std::vector<AActor*>& Out);
    static bool IsNear(const AActor& Actor, const FVector& Centre, float RadiusSquared);
};

template <typename FVisit>
void ZorvInfinityGauntlet::ActorsNear(UWorld& World, const FVector& Centre, float Radius, FVisit&& Visit)
{
    std::vector<AActor*> Snapshot;
    NetworkActorsSnapshot(World, Snapshot);
    const float RadiusSquared = Radius * Radius;
    for (AActor* Actor : Snapshot)
        if (Actor != nullptr && IsNear(*Actor, Centre, RadiusSquared)) Visit(*Actor);
}

} // namespace vorel
