#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Core/Object.h"

#include <array>
#include <string_view>
#include <vector>

namespace vorel
{

class RErederIzuravi;

// The base of a player's attribute sets; the sets without attributes of
// their own the server touches are plain instances of it.
class UZorvAttributeSet : public UObject
{
    VOREL_CLASS(UZorvAttributeSet)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }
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

    float Stamina = 0.0f;
    float StaminaRegenRate = 0.0f;
    float StaminaRegenDelay = 0.0f;
    float MaxStamina = 0.0f;
};

// The player's advanced movement attributes.
class UZorvAdvancedMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvAdvancedMovementSet)

    // The defaults are also what the set is restored to after a change.
    float GroundFriction = 8.0f;
    float BrakingDecelerationWalking = 1000.0f;
    float BrakingDecelerationFalling = 0.0f;
    float MaxAcceleration = 1000.0f;
    float BrakingFrictionFactor = 2.0f;
    // Set whenever the chill feature refreshes the player's icy state.
    bool bChilled = false;
};

// The jetpack's fuel and thrust attributes, kept as one value per name so the
// client's attribute order is the name list's order.
class UZorvJumpBoostSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvJumpBoostSet)

    static constexpr std::array<std::string_view, 13> AttributeNames = {
        "BoostActive",   "MaxFuel",       "Fuel",          "ReserveMaxFuel", "ReserveFuel",
        "FuelBurnRate",  "FuelRegenRate", "FuelRegenDelay", "BoostFuelCost", "UpwardThrust",
        "LateralThrust", "UpwardAcceleration", "LateralAcceleration"};

    // One entry per name of AttributeNames, in the same order.
    std::vector<float> Values = std::vector<float>(AttributeNames.size(), 0.0f);
};

} // namespace vorel
