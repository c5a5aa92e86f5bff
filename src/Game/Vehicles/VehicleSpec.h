#pragma once

#include "Core/Vector.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The body's conversions: pi and the degree factors as single-precision
// constants, and units per second to kilometres per hour.
namespace VehicleUnits
{
inline constexpr float Pi = 3.1415927f;
inline constexpr float DegreesToRadians = 0.017453292f;
inline constexpr float RadiansToDegrees = 57.295776f;
inline constexpr float KmhPerUnit = 0.036f;
} // namespace VehicleUnits

// A quaternion as X, Y, Z, W in single precision, the vehicles' one form.
using FVehicleQuat = std::array<float, 4>;

// The float arithmetic of the vehicle body, each product and sum in the order
// written so that a step gives the same bits on every machine.
namespace VehicleQuat
{
inline constexpr FVehicleQuat Identity{0.0f, 0.0f, 0.0f, 1.0f};

FVehicleQuat Normalize(const FVehicleQuat& Q);
FVehicleQuat Conjugate(const FVehicleQuat& Q);
// Q·(V, 0)·conjugate(Q).
FVector Rotate(const FVehicleQuat& Q, const FVector& V);
} // namespace VehicleQuat

// A 4x4 matrix of rows; vectors multiply it as rows, the last row adding as a
// translation.
struct FVehicleMatrix
{
    std::array<std::array<float, 4>, 4> M{};

    // The symmetric inertia tensor in the upper-left 3x3, (0, 0, 0, 1) last.
    static FVehicleMatrix Inertia(float XX, float XY, float XZ, float YY, float YZ, float ZZ);
    // The general inverse by cofactors; a singular matrix gives zeros.
    FVehicleMatrix Inverse() const;
    FVehicleMatrix operator*(const FVehicleMatrix& Other) const;
    // V as a row vector (V, 1) times the matrix, the first three columns.
    FVector TransformRow(const FVector& V) const;

    bool operator==(const FVehicleMatrix&) const = default;
    std::string ToString() const;
};

// A collision sphere of a vehicle's hull, centred in the body frame relative
// to the actor origin.
struct FHullSphere
{
    float Radius = 0.0f;
    FVector Point;

    bool operator==(const FHullSphere&) const = default;
    std::string ToString() const;
};

// The physical model of one vehicle class, which the server steps while
// nobody drives the vehicle. Lengths in engine units, speeds per second
// unless the name ends in Kmh, angular speeds in radians per second.
class FVehicleSpec
{
public:
    struct FSpring
    {
        // Attachment point in the body frame, relative to the centre of mass.
        FVector Offset;
        float Length = 0.0f;
        float Stiff = 0.0f;
        float Damp = 0.0f;
        float MaxAccel = 0.0f;
        // Push along the spring axis; otherwise along the surface normal.
        bool AlongSpringNormal = true;

        bool operator==(const FSpring&) const = default;
        std::string ToString() const;
    };
    struct FGear
    {
        float TopSpeed = 0.0f;
        bool AutoBrake = false;
        bool IgnoreGravity = false;

        bool operator==(const FGear&) const = default;
        std::string ToString() const;
    };
    struct FSphericalDrive
    {
        float Radius = 0.0f;
        float ContactThreshold = 0.0f;
        float DragCoefficient = 0.0f;
        float DragCoefficientAutoBrake = 0.0f;
        float MaxAutoBrakeSpeedKmh = 0.0f;

        bool operator==(const FSphericalDrive&) const = default;
        std::string ToString() const;
    };
    struct FFlight
    {
        float TopSpeedKmh = 0.0f;
        float LiftoffSpeedKmh = 0.0f;
        float ControlSpeedKmh = 0.0f;
        float VerticalStabilizationDrag = 0.0f;
        float HorizontalStabilizationDrag = 0.0f;
        float VerticalStabilizationTorque = 0.0f;
        float RotationalDampingCoefficient = 0.0f;
        float MaxRotationalDampingTorque = 0.0f;
        float TailLength = 0.0f;
        float LowSpeedThrust = 0.0f;
        float HighSpeedThrust = 0.0f;
        float AntigravityHorizontal = 0.0f;
        float AntigravityUp = 0.0f;
        float AntigravityDown = 0.0f;
        float SteerMaxHeadingDiffDegrees = 0.0f;
        float HeadingMatchRate = 0.0f;
        float RollMatchRate = 0.0f;
        float MatchingTorqueCap = 0.0f;
        float AirbrakeDragCoefficient = 0.0f;
        float TimeBeforeStallInAir = 0.0f;
        float TimeBeforeStallOnGround = 0.0f;

        bool operator==(const FFlight&) const = default;
        std::string ToString() const;
    };

    std::string Class;
    std::vector<FHullSphere> Hull;
    std::vector<FSpring> Springs;
    std::vector<FGear> Gears;
    std::shared_ptr<const FSphericalDrive> SphericalDrive;
    std::shared_ptr<const FFlight> Flight;
    std::vector<float> SprungMassFractions;
    float Mass = 100.0f;
    float LinearDamping = 0.01f;
    float AngularDamping = 0.0f;
    float MaxAngularSpeed = 62.831852f;
    float Friction = 0.7f;
    float Restitution = 0.0f;
    float SpringStiffScale = 1.0f;
    float SpringDampScale = 1.0f;
    float SpringMaxAccelScale = 1.0f;
    float SpringLengthScale = 1.0f;
    float SpringNormalLimit = -0.5f;
    int32_t MinFirmContacts = 3;
    float GravityZ = -1200.0f;
    float MaxUprightTiltDegrees = 45.0f;
    float MaxHoldSlopeDegrees = 45.0f;
    float BrakeDecel = 11.0f;
    float AutoBrakeDelay = 0.2f;
    float ReverseBrakeKmh = 2.0f;
    float RollingResistance = 5.0f;
    float QuadraticDrag = 0.0001f;
    float RollingSpeedCap = 15.0f;
    float LateralStiffness = 6.0f;
    float FrontLateralMax = 0.0f;
    float RearLateralMax = 0.0f;
    float FrontTractionStart = 0.0f;
    float RearTractionStart = 0.0f;
    float FrontTractionFull = 1.0f;
    float RearTractionFull = 1.0f;
    float TractionRampTime = 0.3f;
    float FrontTractionSlow = 0.1f;
    float RearTractionSlow = 0.3f;
    float SlowTractionBelowKmh = -5.0f;
    float AirAngularDamping = 1.8f;
    float AirDampRight = 1.0f;
    float AirDampForward = 0.444444f;
    float LeanYawRateThreshold = 1.0f;
    float LeanBuildRate = 1500.0f;
    float LeanDecay = 0.0f;
    float LeanMaxRate = 200.0f;
    float PitchLeanDecay = 1000.0f;
    float PitchLeanMaxRate = 500.0f;
    float RightingKpGround = 0.0f;
    float RightingKdGround = 0.0f;
    float RightingKpAir = 0.0f;
    float RightingKdAir = 0.0f;
    float RightingStrength = 0.0f;
    float RightingMax = 1000.0f;
    float RestTime = 1.0f;
    float RestSpeed = 5.0f;
    float RestAngularSpeedDegrees = 5.0f;
    bool UseBraking = true;
    bool BrakeAfterTraction = false;
    bool RollingOnGroundOnly = true;
    FVector CentreOfMass;
    FVehicleMatrix Inertia;
    FVector RootBodyOffset;
    bool HasSpringAxis = false;
    FVector SpringAxis;
    FVector FrontAxle;
    FVector RearAxle;
    FVehicleQuat SpringAxisRotation = VehicleQuat::Identity;
    FVehicleMatrix InverseInertia;

    // The row of a Blueprint class name, compared exactly (case included);
    // null for a class without one. Rows live for the process.
    static const FVehicleSpec* For(std::string_view ClassName);
    // Every row in the order the builders run.
    static std::span<const FVehicleSpec* const> All();

    static FVehicleSpec GolfCart();
    static FVehicleSpec ShoppingCart();
    static FVehicleSpec Quad();
    static FVehicleSpec PushCannon();
    static FVehicleSpec Hoverboard();
    static FVehicleSpec Biplane();
    static FVehicleSpec Baller();

    // Derives the spring-axis rotation, the inverse inertia and the load
    // shares of the springs.
    static FVehicleSpec Finish(FVehicleSpec Spec);
    // Load shares of points (x, y) about the centre of mass: they sum to 1
    // and their weighted centre lies on the centre of mass.
    static std::vector<float> SprungMassFractionsOf(std::span<const FVector> Points);
};

// The moving state of one simulated vehicle body.
struct FVehicleRigidState
{
    int32_t ContactCount = 0;
    float GroundTime = 0.0f;
    float BrakeTimer = 0.0f;
    float LeanRate = 0.0f;
    float PitchLeanRate = 0.0f;
    int32_t Gear = 0;
    // Not a number until the stall countdown starts.
    float StallTimer = std::numeric_limits<float>::quiet_NaN();
    bool OnGround = false;
    bool Firm = false;
    bool BrakeLatched = false;
    bool ReverseIntent = false;
    bool Braking = false;
    bool Flying = false;
    // The actor origin in the world.
    FVector Position;
    FVehicleQuat Rotation = VehicleQuat::Identity;
    // Of the centre of mass.
    FVector Velocity;
    // World frame, radians per second.
    FVector AngularVelocity;
    FVector GroundNormal{0.0f, 0.0f, 1.0f};
    bool HasHeading = false;
    FVector Heading;
};

} // namespace vorel
