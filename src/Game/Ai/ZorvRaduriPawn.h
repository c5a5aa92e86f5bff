#pragma once

#include "Core/TaskPool.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Ai/RaduriProfile.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "World/Pawn.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace vorel
{

class ABuildingActor;

// What a fiend's clients play: RepSharedAnimInfo.AnimState.
namespace RaduriAnimState
{
inline constexpr uint8_t Idle = 0;
inline constexpr uint8_t Swing = 3;
inline constexpr uint8_t Dead = 4;
inline constexpr uint8_t HitReact = 6;
inline constexpr uint8_t Throw = 10;
} // namespace RaduriAnimState

// A fiend: an AI enemy of the fiend invasion (Game/Ai/ZorvRaduri.h), a pawn
// the server moves itself. It hunts a player, swings, throws shots (the
// ranged kind), staggers, dies and stays a while as a corpse. Every field is
// the invasion's; NaN in a time means nothing is scheduled. Tick thread only.
class AZorvRaduriPawn : public APawn
{
    VOREL_CLASS(AZorvRaduriPawn)

    static constexpr float Unscheduled = std::numeric_limits<float>::quiet_NaN();
    // AIType, the kind of AI the client animates.
    static constexpr uint8_t FiendAIType = 5;
    // 15000 units: a fiend is culled like an ordinary actor, not like a player.
    static constexpr float FiendNetCullDistanceSquared = 225000000.0f;

    using FPath = std::vector<FVector>;
    using FPathTask = FTaskPool::TTask<std::optional<FPath>>;

    AZorvRaduriPawn();

    // The velocity clients are told: the one the steering reports (z 0).
    std::optional<FVector> ReplicatedVelocityOverride() const override { return ReportedVelocity; }

    // The health clamped below at 0 and rounded up: what clients read.
    int32_t ReplicatedHealth() const;
    // The maximum rounded up.
    int32_t ReplicatedMaxHealth() const;

    FRaduriProfile Profile;
    float Health = 0.0f;
    float MaxHealth = 0.0f;
    // Set once, when the fiend dies; its corpse still replicates.
    bool bDead = false;
    // RaduriAnimState: RepSharedAnimInfo.AnimState.
    uint8_t AnimState = RaduriAnimState::Idle;
    // Flipped at each swing start: RepSharedAnimInfo.MontageSectionToPlay.
    bool MontageSectionToggle = false;
    uint8_t AIType = FiendAIType;
    // The rift it climbed out of.
    TWeakObjectPtr<AZorvRaduriRift> SpawnRift;
    // The velocity told to clients (the replicated velocity override).
    FVector ReportedVelocity;
    float LastMoveReportAt = NeverTime;

    // Steering (what it hunts, where it roams, what blocks it).
    TWeakObjectPtr<APawn> Target;
    std::optional<FVector> WanderGoal;
    TWeakObjectPtr<ABuildingActor> SmashTarget;
    // The running swing hits SmashTarget, not Target.
    bool bSwingAtBuilding = false;
    // The background path request and the path being followed.
    std::shared_ptr<FPathTask> PathTask;
    std::optional<FPath> Path;
    int32_t PathIndex = 0;
    FVector PathGoalAtReceipt;
    float PathReceivedAt = 0.0f;
    float StuckSince = Unscheduled;
    float NextPathRequestAt = 0.0f;
    float NextPerceiveAt = 0.0f;
    float NextWanderAt = 0.0f;

    // Melee and ranged timers.
    float SwingHitAt = Unscheduled;
    float SwingEndAt = Unscheduled;
    float NextSwingAt = 0.0f;
    float ThrowReleaseAt = Unscheduled;
    float ThrowEndAt = Unscheduled;
    float NextThrowAt = 0.0f;

    // The stagger meter.
    float HitReactEndAt = Unscheduled;
    float ControlResistance = Unscheduled;
    float LastHitAt = NeverTime;

    // Corpse timers.
    float DissolveAt = Unscheduled;
    float RemoveAt = Unscheduled;
};

} // namespace vorel
