#include "Game/Vehicles/VehicleDynamics.h"

#include "Game/Vehicles/ZiplineSystem.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vorel
{

namespace
{

using namespace VectorMath;

using namespace VehicleUnits;
// Hulls up to this many spheres keep their contacts on the stack.
constexpr size_t InlineContacts = 32;

float Sign(float V) { return V > 0.0f ? 1.0f : (V < 0.0f ? -1.0f : 0.0f); }
float Clamp(float V, float Low, float High) { return std::min(std::max(V, Low), High); }
float CosDegrees(float Degrees) { return std::cos(Degrees * (Pi / 180.0f)); }

FVector Normalized(const FVector& V)
{
    const float Length = VectorMath::Length(V);
    return Length > 0.0f ? Div(V, Length) : FVector{};
}

FVector ClampLength(const FVector& V, float Max)
{
    const float Length = VectorMath::Length(V);
    return Length > Max ? Mul(V, Max / Length) : V;
}

FSweepHit Sweep(IPhysicsScene* World, const FVector& Start, const FVector& Delta, float Radius)
{
    return FPhysicsWorld::SweepSphere(World, nullptr, false, Start.X, Start.Y, Start.Z, Delta.X, Delta.Y, Delta.Z,
                                      Radius);
}

// The world inverse inertia of one body pose.
struct FInverseInertia
{
    const FVehicleMatrix& Body;
    FVehicleQuat Rotation;

    FVector operator()(const FVector& X) const
    {
        return VehicleQuat::Rotate(Rotation, Body.TransformRow(VehicleQuat::Rotate(VehicleQuat::Conjugate(Rotation), X)));
    }
};

struct FContact
{
    float Depth = 0.0f;
    FVector Point;
    FVector Normal;
};

// Sideways friction at one axle point P with traction T, share Share and cap.
void LateralFriction(const FVehicleRigidState& State, const FInverseInertia& Iinv, const FVector& C, const FVector& R,
                     const FVector& P, float Stiffness, float T, float Cap, float Share, FVector& A, FVector& W)
{
    float Lateral = Dot(R, Add(State.Velocity, Cross(State.AngularVelocity, Sub(P, C)))) * Stiffness * T;
    if (Cap > 0.0f) Lateral = Clamp(Lateral, -Cap, Cap);
    Lateral *= Share;
    const FVector Accel = Mul(R, -Lateral);
    A = Add(A, Accel);
    W = Add(W, Iinv(Cross(Sub(P, C), Accel)));
}

// The matching torque of the flight model for one pair of axes.
FVector MatchTorque(const FVector& From, const FVector& To, float Rate)
{
    FVector M = Cross(From, To);
    const float LengthSquared = VectorMath::LengthSquared(M);
    if (LengthSquared <= 1e-8f) return {};
    if (Dot(From, To) >= 0.0f) return Mul(M, Rate);
    return Mul(Div(M, std::sqrt(LengthSquared)), Rate);
}

} // namespace

FVector ZorvVehicleDynamics::CentreOfMassOf(const FVehicleSpec& Spec, const FVehicleRigidState& State)
{
    return Add(State.Position, VehicleQuat::Rotate(State.Rotation, Spec.CentreOfMass));
}

void ZorvVehicleDynamics::Step(IPhysicsScene* World, const FVehicleSpec& Spec, FVehicleRigidState& State, float Dt)
{
    if (Spec.SphericalDrive != nullptr)
    {
        StepSphere(World, Spec, *Spec.SphericalDrive, State, Dt);
        return;
    }
    const FVehicleQuat Q = State.Rotation;
    const FVector F = VehicleQuat::Rotate(Q, {1, 0, 0});
    const FVector R = VehicleQuat::Rotate(Q, {0, 1, 0});
    const FVector U = VehicleQuat::Rotate(Q, {0, 0, 1});
    const FVector C = CentreOfMassOf(Spec, State);
    const FInverseInertia Iinv{Spec.InverseInertia, Q};
    const FVector S = VehicleQuat::Rotate(ZorvZiplineSystem::Multiply(Q, Spec.SpringAxisRotation), {0, 0, 1});
    FVector A, W;
    auto AccelerateAt = [&](const FVector& Accel, const FVector& Point)
    {
        A = Add(A, Accel);
        W = Add(W, Iinv(Cross(Sub(Point, C), Accel)));
    };
    const float ForwardSpeed = Dot(State.Velocity, F);
    const float Kmh = ForwardSpeed * KmhPerUnit;

    // Springs.
    State.ContactCount = 0;
    FVector NormalSum;
    const FVector Down = Neg(S);
    for (size_t I = 0; I < Spec.Springs.size(); ++I)
    {
        const FVehicleSpec::FSpring& Spring = Spec.Springs[I];
        const FVector H = Add(C, VehicleQuat::Rotate(Q, Spring.Offset));
        const float L = Spring.Length * Spec.SpringLengthScale;
        const FSweepHit Hit = Sweep(World, H, Mul(Down, L), 0.0f);
        if (!(Hit.Time <= 1.0f) || Hit.bStartPenetrating) continue;
        if (!(Dot(Down, Hit.Normal) < Spec.SpringNormalLimit)) continue;
        ++State.ContactCount;
        NormalSum = Add(NormalSum, Hit.Normal);
        float Force = (1.0f - Hit.Time) * L * Spring.Stiff * Spec.SpringStiffScale -
                      Dot(Add(State.Velocity, Cross(State.AngularVelocity, Sub(H, C))), S) * Spring.Damp *
                          Spec.SpringDampScale;
        Force = std::min(Force, Spring.MaxAccel * Spec.SpringMaxAccelScale);
        if (Force > 0.0f)
        {
            const FVector Direction = Spring.AlongSpringNormal ? S : Hit.Normal;
            AccelerateAt(Mul(Direction, Force * Spec.SprungMassFractions[I]), H);
        }
    }

    // Ground state, upright and slope tests, gear, ground time, traction.
    State.OnGround = State.ContactCount > 0;
    if (State.ContactCount > 0 && VectorMath::LengthSquared(NormalSum) > 1e-8f) State.GroundNormal = Normalized(NormalSum);
    State.Firm = State.ContactCount >= Spec.MinFirmContacts;
    const bool Upright = CosDegrees(Spec.MaxUprightTiltDegrees) <= U.Z;
    const bool Holdable = CosDegrees(Spec.MaxHoldSlopeDegrees) <= U.Z;
    FVehicleSpec::FGear Gear;
    if (!Spec.Gears.empty())
        Gear = Spec.Gears[size_t(std::clamp(State.Gear, 0, int32_t(Spec.Gears.size()) - 1))];
    const float RampTime = std::max(Spec.TractionRampTime, 0.01f);
    State.GroundTime = State.OnGround ? std::min(State.GroundTime + Dt, RampTime) : 0.0f;
    float FrontTraction, RearTraction;
    if (Gear.IgnoreGravity && Kmh < Spec.SlowTractionBelowKmh)
    {
        FrontTraction = Spec.FrontTractionSlow;
        RearTraction = Spec.RearTractionSlow;
    }
    else
    {
        const float K = Clamp(State.GroundTime / RampTime, 0.0f, 1.0f);
        FrontTraction = Spec.FrontTractionStart + (Spec.FrontTractionFull - Spec.FrontTractionStart) * K;
        RearTraction = Spec.RearTractionStart + (Spec.RearTractionFull - Spec.RearTractionStart) * K;
    }

    const FVector Gravity{0.0f, 0.0f, Spec.GravityZ};
    A = Add(A, Gravity);

    if (Upright && State.OnGround)
    {
        if (Spec.UseBraking)
            UpdateBraking(Spec, State, Gear, Kmh, Dt);
        else
            State.Braking = false;
        FVector Support = U;
        if (Spec.HasSpringAxis)
        {
            Support = Normalized(VehicleQuat::Rotate(Q, Spec.SpringAxis));
            if (Dot(Support, U) < 0.0f) Support = Neg(Support);
        }
        const FVector Sliding = Sub(Gravity, Mul(Support, Dot(Gravity, Support)));
        if (State.Braking)
        {
            if (State.GroundTime >= Spec.TractionRampTime - 0.0001f || !Spec.BrakeAfterTraction)
                A = Sub(A, Mul(State.Velocity, Spec.BrakeDecel));
            if (Holdable && State.Firm) A = Sub(A, Sliding);
        }
        else if (Holdable && State.Firm)
            A = Sub(A, Mul(R, Dot(Sliding, R)));
        if (State.Firm)
        {
            const FVector Front = Add(State.Position, VehicleQuat::Rotate(Q, Spec.FrontAxle));
            const FVector Rear = Add(State.Position, VehicleQuat::Rotate(Q, Spec.RearAxle));
            const float AF = std::fabs(Dot(F, Sub(Front, C)));
            const float AR = std::fabs(Dot(F, Sub(Rear, C)));
            const float Sum = std::max(AF + AR, 0.1f);
            LateralFriction(State, Iinv, C, R, Front, Spec.LateralStiffness, FrontTraction, Spec.FrontLateralMax,
                            AR / Sum, A, W);
            LateralFriction(State, Iinv, C, R, Rear, Spec.LateralStiffness, RearTraction, Spec.RearLateralMax, AF / Sum,
                            A, W);
        }
    }
    else
        State.Braking = false;

    if (State.OnGround || !Spec.RollingOnGroundOnly)
    {
        A = Sub(A, Mul(F, Clamp(ForwardSpeed, -Spec.RollingSpeedCap, Spec.RollingSpeedCap) * Spec.RollingResistance));
        A = Sub(A, Mul(F, Sign(ForwardSpeed) * ForwardSpeed * ForwardSpeed * Spec.QuadraticDrag));
    }

    if (State.OnGround)
    {
        const float YawRate = Dot(State.AngularVelocity, U);
        const float Push = std::fabs(YawRate) > Spec.LeanYawRateThreshold ? Sign(YawRate) * Spec.LeanBuildRate : 0.0f;
        State.LeanRate += (-Sign(State.LeanRate) * Spec.LeanDecay + Push) * Dt;
        State.LeanRate = Clamp(State.LeanRate, -Spec.LeanMaxRate, Spec.LeanMaxRate);
        State.PitchLeanRate += -Sign(State.PitchLeanRate) * Spec.PitchLeanDecay * Dt;
        State.PitchLeanRate = Clamp(State.PitchLeanRate, -Spec.PitchLeanMaxRate, Spec.PitchLeanMaxRate);
        W = Add(W, Mul(Add(Mul(F, State.LeanRate), Mul(R, State.PitchLeanRate)), DegreesToRadians));
    }
    else
    {
        const FVector& Omega = State.AngularVelocity;
        const FVector Damping = Add(Add(Mul(R, Dot(Omega, R) * Spec.AirDampRight), Mul(F, Dot(Omega, F) * Spec.AirDampForward)),
                                    Mul(U, Dot(Omega, U)));
        W = Sub(W, Mul(Damping, Spec.AirAngularDamping));
    }

    if (Spec.RightingStrength > 0.0f)
    {
        const FVector Target = State.OnGround && Upright ? State.GroundNormal : FVector{0, 0, 1};
        const FVehicleQuat Between = FindBetween(U, Target);
        const float Cosine = Clamp(Between[3], -1.0f, 1.0f);
        const float Sine = std::sqrt(std::max(1.0f - Cosine * Cosine, 0.0f));
        const FVector Axis = Sine >= 0.0001f ? FVector{Between[0] / Sine, Between[1] / Sine, Between[2] / Sine}
                                             : FVector{1, 0, 0};
        const float Theta = 2.0f * std::acos(Cosine);
        const float Kp = State.OnGround ? Spec.RightingKpGround : Spec.RightingKpAir;
        const float Kd = State.OnGround ? Spec.RightingKdGround : Spec.RightingKdAir;
        const float Term =
            Clamp(Theta * Kp - Dot(State.AngularVelocity, F) * Dot(F, Axis) * Kd, -Spec.RightingMax, Spec.RightingMax);
        W = Add(W, Mul(F, Dot(Axis, F) * Term * Spec.RightingStrength));
    }

    if (Spec.Flight != nullptr)
    {
        const auto [Linear, Angular] = Flight(Spec, *Spec.Flight, State, C, F, R, U, Dt);
        A = Add(A, Linear);
        W = Add(W, Angular);
    }

    State.Velocity = Add(State.Velocity, Mul(A, Dt));
    State.Velocity = Mul(State.Velocity, std::max(1.0f - Spec.LinearDamping * Dt, 0.0f));
    State.AngularVelocity = Add(State.AngularVelocity, Mul(W, Dt));
    State.AngularVelocity = Mul(State.AngularVelocity, std::max(1.0f - Spec.AngularDamping * Dt, 0.0f));
    State.AngularVelocity = ClampLength(State.AngularVelocity, Spec.MaxAngularSpeed);

    const FVector PreviousPosition = State.Position;
    Integrate(Spec, State, Dt);
    Contacts(World, Spec, State, PreviousPosition, Q);
}

void ZorvVehicleDynamics::StepSphere(IPhysicsScene* World, const FVehicleSpec& Spec,
                                     const FVehicleSpec::FSphericalDrive& Drive, FVehicleRigidState& State, float Dt)
{
    const float Radius = Spec.Hull.front().Radius;
    const FVector C = CentreOfMassOf(Spec, State);
    const FSweepHit Probe = Sweep(World, C, {0, 0, -(Drive.Radius + Drive.ContactThreshold - Radius)}, Radius);
    State.OnGround = Probe.Time <= 1.0f || Probe.bStartPenetrating;
    if (State.OnGround) State.GroundNormal = Probe.Normal;
    State.Firm = State.OnGround;

    FVector Gravity{0.0f, 0.0f, Spec.GravityZ};
    if (State.OnGround && CosDegrees(Spec.MaxHoldSlopeDegrees) <= State.GroundNormal.Z)
        Gravity = Mul(State.GroundNormal, Dot(State.GroundNormal, Gravity));
    const float Coefficient = State.OnGround && VectorMath::Length(State.Velocity) * KmhPerUnit < Drive.MaxAutoBrakeSpeedKmh
                                  ? Drive.DragCoefficientAutoBrake
                                  : Drive.DragCoefficient;
    State.Velocity = Sub(State.Velocity, Mul(State.Velocity, std::min(Coefficient * Dt, 1.0f)));
    State.AngularVelocity = {};
    State.Velocity = Add(State.Velocity, Mul(Gravity, Dt));
    State.Velocity = Mul(State.Velocity, std::max(1.0f - Spec.LinearDamping * Dt, 0.0f));

    const FVector PreviousPosition = State.Position;
    const FVehicleQuat PreviousRotation = State.Rotation;
    Integrate(Spec, State, Dt);
    Contacts(World, Spec, State, PreviousPosition, PreviousRotation);
    // The ball never turns on the server: its clients roll it.
    State.AngularVelocity = {};
}

void ZorvVehicleDynamics::UpdateBraking(const FVehicleSpec& Spec, FVehicleRigidState& State,
                                        const FVehicleSpec::FGear& Gear, float ForwardKmh, float Dt)
{
    if (Gear.AutoBrake)
    {
        State.BrakeTimer = std::min(State.BrakeTimer + Dt, Spec.AutoBrakeDelay);
        if (State.BrakeTimer >= Spec.AutoBrakeDelay - 0.0001f) State.BrakeLatched = true;
    }
    else if (!State.BrakeLatched)
        State.BrakeLatched = State.ReverseIntent ? ForwardKmh > Spec.ReverseBrakeKmh : ForwardKmh < -Spec.ReverseBrakeKmh;
    State.Braking = State.BrakeLatched;
}

FVehicleQuat ZorvVehicleDynamics::FindBetween(const FVector& A, const FVector& B)
{
    const float W = 1.0f + Dot(A, B);
    FVehicleQuat Q;
    if (W >= 0.000001f)
    {
        const FVector Axis = Cross(A, B);
        Q = {Axis.X, Axis.Y, Axis.Z, W};
    }
    else
        Q = std::fabs(A.X) > std::fabs(A.Y) ? FVehicleQuat{-A.Z, 0.0f, A.X, 0.0f} : FVehicleQuat{0.0f, -A.Z, A.Y, 0.0f};
    return VehicleQuat::Normalize(Q);
}

void ZorvVehicleDynamics::Integrate(const FVehicleSpec& Spec, FVehicleRigidState& State, float Dt)
{
    const FVehicleQuat Q = State.Rotation;
    const FVector& Omega = State.AngularVelocity;
    const FVehicleQuat Spin = ZorvZiplineSystem::Multiply({Omega.X, Omega.Y, Omega.Z, 0.0f}, Q);
    const float Half = Dt / 2.0f;
    const FVehicleQuat Next =
        VehicleQuat::Normalize({Q[0] + Half * Spin[0], Q[1] + Half * Spin[1], Q[2] + Half * Spin[2], Q[3] + Half * Spin[3]});
    State.Position = Sub(Add(Add(State.Position, VehicleQuat::Rotate(Q, Spec.CentreOfMass)), Mul(State.Velocity, Dt)),
                         VehicleQuat::Rotate(Next, Spec.CentreOfMass));
    State.Rotation = Next;
}

void ZorvVehicleDynamics::Contacts(IPhysicsScene* World, const FVehicleSpec& Spec, FVehicleRigidState& State,
                                   const FVector& PreviousPosition, const FVehicleQuat& PreviousRotation)
{
    std::array<FContact, InlineContacts> Inline;
    std::vector<FContact> Spilled;
    std::span<FContact> Buffer(Inline);
    if (Spec.Hull.size() > InlineContacts)
    {
        Spilled.resize(Spec.Hull.size());
        Buffer = Spilled;
    }
    size_t Count = 0;
    for (const FHullSphere& Sphere : Spec.Hull)
    {
        const FVector Start = Add(PreviousPosition, VehicleQuat::Rotate(PreviousRotation, Sphere.Point));
        const FVector End = Add(State.Position, VehicleQuat::Rotate(State.Rotation, Sphere.Point));
        const FVector Delta = Sub(End, Start);
        const FSweepHit Hit = Sweep(World, Start, Delta, Sphere.Radius);
        if (Hit.Time > 1.0f && !Hit.bStartPenetrating) continue;
        float Depth = Hit.bStartPenetrating
                          ? Hit.PenetrationDepth
                          : Dot(Sub(Add(Start, Mul(Delta, std::min(Hit.Time, 1.0f))), End), Hit.Normal);
        if (!(Depth > 0.0f) && !(Dot(Delta, Hit.Normal) < 0.0f)) continue;
        Depth = std::max(Depth, 0.0f);
        Buffer[Count++] = {Depth, Sub(End, Mul(Hit.Normal, Sphere.Radius)), Hit.Normal};
    }
    if (Count == 0) return;
    const std::span<const FContact> Found = Buffer.first(Count);

    FVector Correction;
    for (const FContact& Contact : Found)
    {
        const float Need = Contact.Depth + 0.01f - Dot(Correction, Contact.Normal);
        if (Need > 0.0f) Correction = Add(Correction, Mul(Contact.Normal, Need));
    }
    State.Position = Add(State.Position, Correction);

    const FVector C = CentreOfMassOf(Spec, State);
    const FInverseInertia Iinv{Spec.InverseInertia, State.Rotation};
    for (int Pass = 0; Pass < 4; ++Pass)
        for (const FContact& Contact : Found)
        {
            const FVector& N = Contact.Normal;
            const FVector Arm = Sub(Add(Contact.Point, Correction), C);
            FVector PointVelocity = Add(State.Velocity, Cross(State.AngularVelocity, Arm));
            const float NormalSpeed = Dot(PointVelocity, N);
            if (NormalSpeed >= 0.0f) continue;
            const float Bounce = -NormalSpeed > 200.0f ? Spec.Restitution : 0.0f;
            const float KN = 1.0f + Dot(N, Cross(Iinv(Cross(Arm, N)), Arm));
            const float J = -(1.0f + Bounce) * NormalSpeed / KN;
            State.Velocity = Add(State.Velocity, Mul(N, J));
            State.AngularVelocity = Add(State.AngularVelocity, Iinv(Cross(Arm, Mul(N, J))));

            PointVelocity = Add(State.Velocity, Cross(State.AngularVelocity, Arm));
            const FVector Tangential = Sub(PointVelocity, Mul(N, Dot(PointVelocity, N)));
            const float TangentialSpeed = VectorMath::Length(Tangential);
            if (TangentialSpeed <= 0.0001f) continue;
            const FVector T = Div(Tangential, TangentialSpeed);
            const float KT = 1.0f + Dot(T, Cross(Iinv(Cross(Arm, T)), Arm));
            const float JT = std::min(TangentialSpeed / KT, Spec.Friction * J);
            State.Velocity = Sub(State.Velocity, Mul(T, JT));
            State.AngularVelocity = Add(State.AngularVelocity, Iinv(Cross(Arm, Mul(T, -JT))));
        }
}

std::pair<FVector, FVector> ZorvVehicleDynamics::Flight(const FVehicleSpec& Spec, const FVehicleSpec::FFlight& Flight,
                                                        FVehicleRigidState& State, const FVector&, const FVector& F,
                                                        const FVector& R, const FVector& U, float Dt)
{
    const FVector& V = State.Velocity;
    const FVector& Omega = State.AngularVelocity;
    const FVector Gravity{0.0f, 0.0f, Spec.GravityZ};

    if (State.Flying)
    {
        if (std::isnan(State.StallTimer)) State.StallTimer = Flight.TimeBeforeStallInAir;
        if (State.OnGround) State.StallTimer = std::min(Flight.TimeBeforeStallOnGround, State.StallTimer);
        State.StallTimer -= Dt;
        if (State.StallTimer < 0.0f) State.Flying = false;
    }

    const FVector TailVelocity = Add(V, Cross(Omega, Mul(F, -Flight.TailLength)));
    const float Kmh = Dot(V, F) * KmhPerUnit;

    FVector Thrust;
    if (State.Flying)
    {
        const float E = Clamp(Kmh / Flight.TopSpeedKmh, 0.0f, 1.0f);
        if (E < 1.0f) Thrust = Mul(F, Flight.LowSpeedThrust + (Flight.HighSpeedThrust - Flight.LowSpeedThrust) * E);
    }
    else
        Thrust = Mul(F, -Kmh * Flight.AirbrakeDragCoefficient);
    FVector Linear = Sub(Sub(Thrust, Mul(U, Dot(V, U) * Flight.VerticalStabilizationDrag)),
                         Mul(R, Dot(V, R) * Flight.HorizontalStabilizationDrag));

    const float Lift = Clamp(Kmh / Flight.LiftoffSpeedKmh, 0.0f, 1.0f);
    const float NoseDown = Dot(Normalized(Gravity), F);
    float H = Flight.AntigravityHorizontal;
    if (NoseDown < -0.1f)
        H += (Flight.AntigravityUp - H) * (-0.111111f - 1.111111f * NoseDown);
    else if (NoseDown > 0.1f)
        H += (Flight.AntigravityDown - H) * (1.111111f * NoseDown - 0.111111f);
    const float Carried = H * Lift;
    Linear = Sub(Linear, Mul(Gravity, Carried * Carried * Carried));

    if (!State.HasHeading)
    {
        State.HasHeading = true;
        State.Heading = F;
    }
    const FVector N = Normalized(State.Heading);
    const float Cosine = Clamp(Dot(F, N), -1.0f, 1.0f);
    const float Angle = std::acos(Cosine);
    const float Limit = Flight.SteerMaxHeadingDiffDegrees * DegreesToRadians;
    FVector Wanted = N;
    if (Limit < Angle && Angle > 0.0001f)
    {
        const float SinAngle = std::sin(Angle);
        Wanted = SinAngle < 0.00001f ? F
                                     : Normalized(Add(Mul(F, std::sin(Angle - Limit) / SinAngle),
                                                      Mul(N, std::sin(Limit) / SinAngle)));
    }
    FVector WantedUp = Sub(FVector{0, 0, 1}, Mul(Wanted, Wanted.Z));
    WantedUp = VectorMath::LengthSquared(WantedUp) > 0.000001f ? Normalized(WantedUp) : U;

    FVector Torque = ClampLength(Mul(Omega, -RadiansToDegrees * Flight.RotationalDampingCoefficient),
                                 Flight.MaxRotationalDampingTorque);
    Torque = Add(Torque, Mul(MatchTorque(F, Wanted, Flight.HeadingMatchRate),
                             std::min(VectorMath::Length(TailVelocity) * KmhPerUnit / Flight.ControlSpeedKmh, 1.0f)));
    const FVector Roll = MatchTorque(U, WantedUp, Flight.RollMatchRate);
    Torque = Add(Torque, Mul(Roll, std::min(VectorMath::Length(V) * KmhPerUnit / Flight.ControlSpeedKmh, 1.0f)));
    Torque = Sub(Torque, Mul(R, Dot(U, TailVelocity) * KmhPerUnit * Flight.VerticalStabilizationTorque));
    Torque = ClampLength(Torque, Flight.MatchingTorqueCap);
    return {Linear, Mul(Torque, DegreesToRadians / Dt)};
}

} // namespace vorel
