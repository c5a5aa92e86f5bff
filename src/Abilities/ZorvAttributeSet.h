#pragma once

#include "Core/Object.h"

namespace vorel
{

class RErederIzuravi;

// The base of a player's attribute sets; the sets without attributes of
// their own the server touches are plain instances of it.
class UZorvAttributeSet : public UObject
{
    VOREL_CLASS(UZorvAttributeSet)
};

// The player's movement attributes.
class UZorvMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvMovementSet)

    // Fills the set from its settings; none of them is read yet, so the
    // defaults stand.
    static void ApplyOptions(UZorvMovementSet& Set, const RErederIzuravi& Settings);

    float WalkSpeed = 0.0f;
    float RunSpeed = 0.0f;
    float SprintSpeed = 0.0f;
    float FlySpeed = 0.0f;
    float CrouchedRunSpeed = 0.0f;
    float CrouchedSprintSpeed = 0.0f;
    float BackwardSpeedMultiplier = 0.0f;
    float JumpHeight = 0.0f;
    float SpeedMultiplier = 0.0f;
    float GravityZScale = 1.0f;
    // Set by the low-gravity features when they change GravityZScale.
    bool bGravityOverride = false;
};

// The player's stamina attributes.
class UZorvPlayerAttrSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvPlayerAttrSet)

    // Fills the set from its settings; none of them is read yet.
    static void ApplyOptions(UZorvPlayerAttrSet& Set, const RErederIzuravi& Settings);
};

// The player's advanced movement attributes.
class UZorvAdvancedMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvAdvancedMovementSet)
};

} // namespace vorel
