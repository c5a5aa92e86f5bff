#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class FBitWriter;

// How finely a replicated vector is quantised: whole multiples of 1 / Scale,
// with at most Bits bits per component.
struct FQuantizationPreset
{
    int32_t Scale = 100;
    int32_t Bits = 30;

    bool operator==(const FQuantizationPreset&) const = default;
    std::string ToString() const;
};

// An actor's replicated location, rotation and velocities.
struct FRepMovement
{
    FVector Location;
    FVector LinearVelocity;
    FVector AngularVelocity;
    FRotator Rotation;
    bool bRepPhysics = false;
    bool bSimulatedPhysicSleep = false;
    // 16-bit rotation when set, 8-bit otherwise.
    bool RotationShort = false;
    int32_t LocationScale;
    int32_t LocationBits;
    int32_t VelocityScale = 1;
    int32_t VelocityBits = 24;

    // Centimetre steps: vehicles use it for location and velocity.
    static constexpr FQuantizationPreset FinePrecision{100, 30};
    // Whole units: pickups and thrown projectiles use it for their location.
    static constexpr FQuantizationPreset WholeUnitPrecision{1, 24};
    static constexpr FQuantizationPreset CoarsePrecision{10, 27};

    // The location precision of a new movement, chosen once per process by
    // REP_MOVEMENT_SCALE.
    static const FQuantizationPreset& DefaultLocationPrecision();
    // The mapping behind it: exactly "1" gives scale 1 / 24 bits, exactly
    // "10" scale 10 / 27 bits, anything else (or unset) scale 100 / 30 bits.
    static FQuantizationPreset LocationPrecisionFor(std::optional<std::string_view> Setting);

    // A zero movement at the default location precision and velocity 1 / 24.
    FRepMovement();

    // Sleep and physics flags, location, rotation, linear velocity, and the
    // angular velocity only with physics.
    void NetSerializeWrite(FBitWriter& Writer) const;

    bool operator==(const FRepMovement&) const = default;
    // Location|Rotation|LinearVelocity|bRepPhysics|bSimulatedPhysicSleep|
    // followed by AngularVelocity only with physics.
    std::string ToString() const;
};

} // namespace vorel
