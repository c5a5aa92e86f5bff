#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vorel
{

class AGameState;
class AZorvSafeZoneIndicator;
class UWorld;

// The storm: ten nested circles planned once per world from a seeded
// generator, walked through a fixed table of waits and shrinks, with the
// pawns' storm flags kept up to date and, once a second, damage to every
// living player outside the current circle.
class ZorvSafeZoneSystem
{
public:
    struct FSafeZonePhase
    {
        float WaitSeconds = 0.0f;
        float ShrinkSeconds = 0.0f;
        float Radius = 0.0f;
        float DamageFraction = 0.0f;

        bool operator==(const FSafeZonePhase&) const = default;
        std::string ToString() const;
    };
    // One planned circle.
    struct FCircle
    {
        FVector Centre;
        float Radius = 0.0f;

        bool operator==(const FCircle&) const = default;
    };
    using FPlan = std::array<FCircle, 10>;

    static constexpr int32_t PhaseCount = 10;
    static constexpr FVector DefaultCentre{32256.0f, -25600.0f, 1536.0f};
    // Row 0 only lends circle 0 its damage; circle 0's radius is a setting.
    static constexpr std::array<FSafeZonePhase, PhaseCount> Phases{{
        {0.0f, 0.0f, 150000.0f, 0.01f},
        {200.0f, 180.0f, 80000.0f, 0.01f},
        {120.0f, 120.0f, 40000.0f, 0.01f},
        {90.0f, 90.0f, 20000.0f, 0.02f},
        {80.0f, 70.0f, 10000.0f, 0.05f},
        {50.0f, 60.0f, 5000.0f, 0.08f},
        {30.0f, 60.0f, 2500.0f, 0.1f},
        {0.0f, 55.0f, 1650.0f, 0.1f},
        {0.0f, 45.0f, 1090.0f, 0.1f},
        {0.0f, 75.0f, 0.0f, 0.1f},
    }};

    struct FSafeZoneState : FWorldSubsystem
    {
        std::optional<FSubtractiveRandom> Rng;
        std::optional<FPlan> Plan;
        int32_t Seed = 0;
        int32_t Phase = 0;
        float ShrinkStartTime = 0.0f;
        float ShrinkEndTime = 0.0f;
        float NextDamageTime = 0.0f;
        bool bShrinking = false;
        bool bAnnounced = false;
        // Guards the one-time drawing of the plan: the late-game bus planner
        // may ask for it before the storm does.
        std::mutex PlanLock;

        // Seeds the generator from SAFEZONE_SEED, else from the world's
        // random source when the world is seeded, else the clock, and says
        // how to replay it.
        void Initialize() override;
        // SAFEZONE_ENABLED is exactly "1".
        bool Enabled() const;
        // SAFEZONE_TIME_SCALE when above 0, else 1.
        float TimeScale() const;
    };

    static void Tick(UWorld& World, float Now);
    static AZorvSafeZoneIndicator* Spawn(UWorld& World, AGameState& GameState, float Now);
    static void AdvancePhase(UWorld& World, AGameState& GameState, AZorvSafeZoneIndicator& Indicator, float Now);
    static void Announce(UWorld& World, AGameState& GameState, AZorvSafeZoneIndicator& Indicator);
    // 0 to 8.
    static int32_t ClampStartPhase(int32_t Phase);
    // The world's plan, drawn on the first call.
    static const FPlan& PlanOf(UWorld& World);
    // Circle Index, a random circle inside the previous one.
    static FCircle PickNext(FSafeZoneState& State, const FVector& PreviousCentre, int32_t Index, float PreviousRadius);
    // Plan entry Index; past the end, the last centre with radius 0.
    static FCircle PlanEntry(const FPlan& Plan, int32_t Index);
    static void MarkStormState(UWorld& World, AZorvSafeZoneIndicator& Indicator, bool bStormActive, float Now);
    static void ApplyStormDamage(UWorld& World, AZorvSafeZoneIndicator& Indicator, float Now);
};

} // namespace vorel
