#pragma once

#include "Core/Object.h"

#include <array>
#include <string_view>
#include <vector>

namespace vorel
{

class RErederIzuravi;

// The base of the attribute sets: the replicated sub-objects that carry an
// actor's numeric gameplay state. Entries of a player's set list without a
// class of their own are plain instances of it. All attributes are 32-bit
// floats; the rules that change them live with damage, healing and the
// features, which write them directly (the health set through Set).
class UZorvAttributeSet : public UObject
{
    VOREL_CLASS(UZorvAttributeSet)

    // Replicated as a sub-object of its actor although its name is made at run time.
    bool IsSupportedForNetworking() const override { return true; }
};

// A player's movement speeds and factors.
class UZorvMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvMovementSet)

    // Writes the eight attributes that have a setting (WALK_SPEED ...
    // SPEED_MULTIPLIER) from the options, each its default when absent or
    // unparsable; so a second call resets what other systems changed.
    // FlySpeed and the gravity pair are left alone.
    static void ApplyOptions(UZorvMovementSet& Set, const RErederIzuravi& Options);

    float WalkSpeed = 200.0f;
    float RunSpeed = 410.0f;
    float SprintSpeed = 550.0f;
    float FlySpeed = 1400.0f;
    float CrouchedRunSpeed = 290.0f;
    float CrouchedSprintSpeed = 420.0f;
    float BackwardSpeedMultiplier = 0.65f;
    float JumpHeight = 1.0f;
    float SpeedMultiplier = 1.0f;
    float GravityZScale = 1.0f;
    // Set by a system that changes GravityZScale, never cleared: it decides
    // which of the set's properties replication compares and sends.
    bool bGravityZScaleChanged = false;
};

// A player's stamina.
class UZorvPlayerAttrSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvPlayerAttrSet)

    // Writes the four attributes from STAMINA ... MAX_STAMINA, as the
    // movement set's ApplyOptions does.
    static void ApplyOptions(UZorvPlayerAttrSet& Set, const RErederIzuravi& Options);

    float Stamina = 100.0f;
    float StaminaRegenRate = 10.0f;
    float StaminaRegenDelay = 1.0f;
    float MaxStamina = 100.0f;
};

// A player's acceleration, braking and friction, which the chill and the
// shadow forms change.
class UZorvAdvancedMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvAdvancedMovementSet)

    // The five attributes back to their defaults; bInUse keeps its value.
    static void Restore(UZorvAdvancedMovementSet& Set);

    float GroundFriction = 8.0f;
    float BrakingDecelerationWalking = 1000.0f;
    float BrakingDecelerationFalling = 0.0f;
    float MaxAcceleration = 1000.0f;
    float BrakingFrictionFactor = 2.0f;
    // Set by every system that writes the set, never cleared: the set is
    // sent to clients only while it is true.
    bool bInUse = false;
};

// The jet-pack's fuel and thrust values, held by name: one value per name
// of AttributeNames, in the same order, which is the order clients know.
class UZorvJumpBoostSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvJumpBoostSet)

    static constexpr std::array<std::string_view, 13> AttributeNames = {
        "BoostActive",   "MaxFuel",       "Fuel",          "ReserveMaxFuel", "ReserveFuel",
        "FuelBurnRate",  "FuelRegenRate", "FuelRegenDelay", "BoostFuelCost", "UpwardThrust",
        "LateralThrust", "UpwardAcceleration", "LateralAcceleration"};

    // Writes the value of the name (exact, case-sensitive); a name outside
    // the table is ignored.
    static void Set(UZorvJumpBoostSet& Set, std::string_view Name, float Value);
    // The value of the name; 0 for a name outside the table.
    static float Get(const UZorvJumpBoostSet& Set, std::string_view Name);

    std::vector<float> Values = std::vector<float>(AttributeNames.size(), 0.0f);
};

} // namespace vorel
