#pragma once

#include "Core/Object.h"

namespace vorel
{

class APlayerState;

// A player's movement attributes, a replicated sub-object of its player
// state listed in the state's ability component.
class UZorvMovementSet : public UObject
{
    VOREL_CLASS(UZorvMovementSet)

    // The player state's movement set, or null.
    static UZorvMovementSet* Of(const APlayerState* PlayerState);

    float WalkSpeed = 0.0f;
    float RunSpeed = 0.0f;
    float SprintSpeed = 0.0f;
    float FlySpeed = 0.0f;
    float CrouchedRunSpeed = 0.0f;
    float CrouchedSprintSpeed = 0.0f;
    float BackwardSpeedMultiplier = 0.0f;
    float JumpHeight = 0.0f;
    float SpeedMultiplier = 0.0f;
    float GravityZScale = 0.0f;
    // Set by the low-gravity features when they change GravityZScale.
    bool bGravityOverride = false;
};

} // namespace vorel
