#include "Game/Vehicles/VehiclePhysics.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Vehicles/VehicleDynamics.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
// A driver's report is fresh this long after it came.
constexpr float FreshReportSeconds = 0.5f;
// Slower than this when its driver leaves, a vehicle stays where it is.
constexpr float CoastMinSpeed = 50.0f;
constexpr float RigidStep = 1.0f / 60.0f;
// The most simulated time one tick may carry (15 steps); the rest is dropped.
constexpr float LongestTick = 0.25f;
// A first simulation lets the vehicle settle where it was placed: three
// seconds in steps of a thirtieth.
constexpr int32_t SettlingSteps = 90;
constexpr float SettlingStep = 1.0f / 30.0f;
// The ground probe under a new body: from 150 over its origin to 400 under it.
constexpr float ProbeLift = 150.0f;
constexpr float ProbeDepth = 550.0f;
// A centre of mass this far under the landscape has sunk through it.
constexpr float SunkBelowLandscape = 30.0f;
constexpr float RaisedAboveLandscape = 150.0f;
// Fallen this far under its last ground contact with no landscape below, a
// body has left the world.
constexpr float FellOutOfWorld = 5000.0f;
constexpr float PutBackAbove = 50.0f;
constexpr float RestLinger = 1.0f;
// A simulation ends after this unless the body still falls towards landscape.
constexpr float LongestSimulation = 30.0f;
constexpr float LandscapeProbeHeight = 1000000.0f;
// The simple model.
constexpr float SimpleRestSpeed = 15.0f;
constexpr float SimpleRestTime = 0.5f;
constexpr float HardImpactSpeed = 200.0f;
constexpr float WalkableNormalZ = 0.7f;

bool IsFresh(const AZorvOrvaneVehicle& Vehicle, float Now)
{
    return Vehicle.StateCount > 0 && Now - Vehicle.StateTime < FreshReportSeconds;
}

// A driver who boards the vehicle in flight reports it flying: its reports
// may follow the launch.
void RaiseMoveBound(AZorvOrvaneVehicle& Vehicle, const ZorvVehiclePhysics::FBody& Body)
{
    ZorvVehicleMoveBound::Raise(Vehicle, Body.State ? Body.State->Velocity : Body.Velocity);
}

const FVehicleSpec* RowOf(const AZorvOrvaneVehicle& Vehicle)
{
    const std::optional<std::string> Class = AZorvOrvaneVehicle::ClassNameOf(Vehicle);
    return Class ? FVehicleSpec::For(*Class) : nullptr;
}

FSweepHit SweepFrom(UWorld& World, const FVector& Start, const FVector& Delta, float Radius)
{
    return FPhysicsWorld::SweepSphere(&World, nullptr, false, Start.X, Start.Y, Start.Z, Delta.X, Delta.Y, Delta.Z,
                                      Radius);
}

void SetMoving(AZorvOrvaneVehicle& Vehicle, bool bOn)
{
    if (Vehicle.ReplicatesMovement() == bOn) return;
    Vehicle.SetReplicateMovement(bOn);
    Vehicle.MarkReplicatedPropertySetChanged();
}

// What a server-moved vehicle replicates: rigid-body movement when the
// world says so, the class's precision, velocities as written.
void MarkSimulated(UWorld& World, AZorvOrvaneVehicle& Vehicle)
{
    Vehicle.ReplicatedMovement.bRepPhysics = ZorvVehiclePhysics::UseRigidBodyState(World);
    AZorvOrvaneVehicle::ApplyClassMovementQuantization(Vehicle);
    SetMoving(Vehicle, true);
    Vehicle.bExternalVelocity = true;
    Vehicle.FlushNetDormancy();
}

float UniformSpin(ZorvVehiclePhysics::FState& State)
{
    return (std::uniform_real_distribution<float>(0.0f, 1.0f)(State.Random) - 0.5f) * 90.0f;
}

std::optional<float> LandscapeUnder(const FVector& Point)
{
    return FLandscapeCollision::HeightAt(Point.X, Point.Y, LandscapeProbeHeight);
}
} // namespace

bool ZorvVehiclePhysics::Enabled(const UWorld& World) { return World.Options[VehicleSettings::Physics]; }

bool ZorvVehiclePhysics::UseRigidBodyState(const UWorld& World)
{
    return World.Options[VehicleSettings::RigidBodyRep];
}

ZorvVehiclePhysics::FBody* ZorvVehiclePhysics::BodyOf(UWorld& World, const AZorvOrvaneVehicle& Vehicle)
{
    for (FBody& Body : World.GetSubsystem<FState>().Bodies)
        if (Body.Vehicle.Get() == &Vehicle) return &Body;
    return nullptr;
}

void ZorvVehiclePhysics::UseRootBodyOffset(AZorvOrvaneVehicle& Vehicle)
{
    if (const FVehicleSpec* Row = RowOf(Vehicle))
    {
        Vehicle.bHasRootBodyOffset = true;
        Vehicle.RootBodyOffset = Row->RootBodyOffset;
    }
}

// ---- Starting and handing over -----------------------------------------------------------

ZorvVehiclePhysics::FBody* ZorvVehiclePhysics::Begin(UWorld& World, AZorvOrvaneVehicle& Vehicle,
                                                     std::string_view Reason, const FVector& Velocity)
{
    if (!Vehicle.bHasLocation) return nullptr;
    const float Now = World.TimeSeconds;
    const float Radius = World.Options[VehicleSettings::BodyRadius];
    const FVector Location = Vehicle.Location;
    const FSweepHit Probe =
        SweepFrom(World, {Location.X, Location.Y, Location.Z + ProbeLift}, {0.0f, 0.0f, -ProbeDepth}, 0.0f);
    const bool bProbeHit = Probe.Time <= 1.0f && !Probe.bStartPenetrating;
    const float GroundBelow = bProbeHit ? Probe.Time * ProbeDepth - ProbeLift : 0.0f;

    FBody Body;
    Body.Vehicle = &Vehicle;
    Body.Velocity = Velocity;
    Body.Yaw = Vehicle.Rotation.Yaw;
    Body.Lift = Radius - GroundBelow;
    Body.StartedAt = Now;

    const FVehicleSpec* Row = World.Options[VehicleSettings::NativePhysics] ? RowOf(Vehicle) : nullptr;
    if (Row != nullptr)
    {
        const bool bFresh = IsFresh(Vehicle, Now);
        FVehicleQuat Rotation = Vehicle.HasReportedRotation && Now - Vehicle.StateTime <= FreshReportSeconds
                                    ? Vehicle.ReportedRotation
                                    : ZorvZiplineSystem::ToQuat(Vehicle.Rotation);
        FVector Position = Location;
        if (!Vehicle.Settled && Vehicle.StateCount == 0)
        {
            FVehicleRigidState Settling;
            Settling.Position = Position;
            Settling.Rotation = VehicleQuat::Normalize(Rotation);
            for (int32_t I = 0; I < SettlingSteps; ++I) ZorvVehicleDynamics::Step(&World, *Row, Settling, SettlingStep);
            Vehicle.SetActorLocation(Settling.Position);
            Vehicle.Rotation = ZorvZiplineSystem::ToRotator(Settling.Rotation);
            Position = Settling.Position;
            Rotation = Settling.Rotation;
        }
        Vehicle.Settled = true;
        UseRootBodyOffset(Vehicle);
        Body.Spec = Row;
        Body.LastGoodPosition = Position;
        Body.HasGroundPosition = Probe.Time <= 1.0f || Probe.bStartPenetrating;
        Body.LastGroundPosition = Body.HasGroundPosition ? Position : FVector{};
        Body.LastGoodRotation = VehicleQuat::Normalize(Rotation);
        FVehicleRigidState& State = Body.State.emplace();
        State.Position = Position;
        State.Rotation = VehicleQuat::Normalize(Rotation);
        State.Velocity = Velocity;
        State.AngularVelocity = bFresh ? Vehicle.ReportedAngularVelocity : FVector{};
        State.Flying = bFresh && Row->Flight != nullptr;
        State.HasHeading = true;
        State.Heading = VehicleQuat::Rotate(Rotation, {1.0f, 0.0f, 0.0f});
    }

    auto& Bodies = World.GetSubsystem<FState>().Bodies;
    Bodies.push_back(std::move(Body));
    Vehicle.ReplicatedMovement.bSimulatedPhysicSleep = false;
    Log::Format("ZorvVehiclePhysics: {} {} at {} (ground {} below its origin).", Vehicle.Name.ToString(), Reason,
                Velocity.ToString(), FormatFixed(GroundBelow, 0));
    return &Bodies.back();
}

void ZorvVehiclePhysics::Coast(AZorvOrvaneVehicle& Vehicle)
{
    UWorld* World = Vehicle.GetWorld();
    if (World == nullptr) return;
    const bool bOn = Enabled(*World);
    const bool bNative = World->Options[VehicleSettings::NativePhysics] && RowOf(Vehicle) != nullptr;
    if (bOn && bNative) Vehicle.ReplicatedMovement.bRepPhysics = UseRigidBodyState(*World);
    HandOver(*World, Vehicle);
    const float Now = World->TimeSeconds;
    if (!bOn || Vehicle.StateCount == 0 || Now - Vehicle.StateTime > FreshReportSeconds ||
        !(VectorMath::Length(Vehicle.ReportedLinearVelocity) >= CoastMinSpeed))
        return;
    if (!bNative) return;
    if (FBody* Body = Begin(*World, Vehicle, "coasting after its driver left", Vehicle.ReportedLinearVelocity))
        Body->Publishing = true;
}

void ZorvVehiclePhysics::HandOver(UWorld& World, AZorvOrvaneVehicle& Vehicle)
{
    UseRootBodyOffset(Vehicle);
    const bool bFresh = IsFresh(Vehicle, World.TimeSeconds);
    if (bFresh)
    {
        if (Vehicle.ReportedLocation) Vehicle.SetActorLocation(*Vehicle.ReportedLocation);
        if (Vehicle.HasReportedRotation) Vehicle.Rotation = ZorvZiplineSystem::ToRotator(Vehicle.ReportedRotation);
    }
    if (!Vehicle.bHasLocation) return;
    FRepMovement& Movement = Vehicle.ReplicatedMovement;
    Movement.Location = Vehicle.Location;
    Movement.Rotation = Vehicle.Rotation;
    Movement.LinearVelocity = bFresh ? Vehicle.ReportedLinearVelocity : FVector{};
    Movement.AngularVelocity = bFresh ? VectorMath::Mul(Vehicle.ReportedAngularVelocity, VehicleUnits::RadiansToDegrees) : FVector{};
    Movement.bSimulatedPhysicSleep = false;
    AZorvOrvaneVehicle::ApplyClassMovementQuantization(Vehicle);
    Vehicle.bExternalVelocity = true;
    SetMoving(Vehicle, true);
    Vehicle.FlushNetDormancy();
    Log::Format("ZorvVehiclePhysics: {} handed over at {} (rigid body state {}, {}).", Vehicle.Name.ToString(),
                Vehicle.Location.ToString(), Movement.bRepPhysics ? "True" : "False",
                bFresh ? "the driver's last report" : "no fresh report");
}

void ZorvVehiclePhysics::Launch(AZorvOrvaneVehicle& Vehicle, std::string_view Instigator, float ImpulseX,
                                float ImpulseY, float ImpulseZ)
{
    UWorld* World = Vehicle.GetWorld();
    if (World == nullptr || !Enabled(*World) || Vehicle.Driver.IsValid()) return;
    FVector Impulse{ImpulseX, ImpulseY, ImpulseZ};
    const float ReferenceMass = World->Options[VehicleSettings::KnockReferenceMass];
    if (const FVehicleSpec* Row = RowOf(Vehicle); ReferenceMass > 0.0f && Row != nullptr)
        Impulse = VectorMath::Mul(Impulse, std::min(ReferenceMass / Row->Mass, 1.0f));
    FState& State = World->GetSubsystem<FState>();
    if (FBody* Body = BodyOf(*World, Vehicle))
    {
        Body->Velocity = VectorMath::Add(Body->Velocity, Impulse);
        if (Body->State)
        {
            Body->State->Velocity = VectorMath::Add(Body->State->Velocity, Impulse);
            Body->State->BrakeLatched = false;
        }
        Body->Grounded = false;
        Body->RestTimer = 0.0f;
        Body->RestedAt = -1.0f;
        Body->Spin += UniformSpin(State);
        if (!Body->Publishing)
        {
            Body->Publishing = true;
            MarkSimulated(*World, Vehicle);
        }
        Log::Format("ZorvVehiclePhysics: {} thrown again by {} - {}.", Vehicle.Name.ToString(), Instigator,
                    Impulse.ToString());
        RaiseMoveBound(Vehicle, *Body);
        return;
    }
    FBody* Body = Begin(*World, Vehicle, Instigator, Impulse);
    if (Body == nullptr) return;
    if (!Body->State) Body->Spin = UniformSpin(State);
    Body->Publishing = true;
    MarkSimulated(*World, Vehicle);
    RaiseMoveBound(Vehicle, *Body);
}

void ZorvVehiclePhysics::Flipped(AZorvOrvaneVehicle& Vehicle, const FVector& Location, const FVector& Forward)
{
    UWorld* World = Vehicle.GetWorld();
    const float Half = std::atan2(Forward.Y, Forward.X) / 2.0f;
    const FVehicleQuat Upright{0.0f, 0.0f, std::sin(Half), std::cos(Half)};
    if (World != nullptr)
        if (FBody* Body = BodyOf(*World, Vehicle); Body != nullptr && Body->State)
        {
            Body->State->Position = Location;
            Body->State->Rotation = Upright;
            Body->State->Velocity = {};
            Body->State->AngularVelocity = {};
            Body->RestTimer = 0.0f;
            Body->RestedAt = -1.0f;
            Body->LastGoodPosition = Location;
            Body->LastGoodRotation = Upright;
            Vehicle.ReplicatedMovement.bSimulatedPhysicSleep = false;
            return;
        }
    Vehicle.SetActorLocation(Location);
    Vehicle.Rotation = ZorvZiplineSystem::ToRotator(Upright);
    if (World == nullptr || !Enabled(*World) || RowOf(Vehicle) == nullptr) return;
    if (FBody* Body = Begin(*World, Vehicle, "flipped upright", FVector{}))
    {
        Body->Publishing = true;
        MarkSimulated(*World, Vehicle);
    }
}

// ---- The tick -------------------------------------------------------------------------------

void ZorvVehiclePhysics::Tick(UWorld& World)
{
    auto& Bodies = World.GetSubsystem<FState>().Bodies;
    const float Dt = World.DeltaSeconds;
    if (Bodies.empty() || !(Dt > 0.0f)) return;
    const float Now = World.TimeSeconds;
    for (size_t Index = Bodies.size(); Index-- > 0;)
    {
        FBody& Body = Bodies[Index];
        AZorvOrvaneVehicle* Vehicle = Body.Vehicle.Get();
        if (Vehicle == nullptr || Vehicle->bActorIsBeingDestroyed || Vehicle->bPendingDeath ||
            Vehicle->Driver.IsValid())
        {
            End(Body, Vehicle != nullptr && Vehicle->Driver.IsValid());
            Bodies.erase(Bodies.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Body.RestedAt >= 0.0f)
        {
            if (Now - Body.RestedAt >= RestLinger)
            {
                End(Body, false);
                Bodies.erase(Bodies.begin() + std::ptrdiff_t(Index));
            }
            continue;
        }
        const std::string Name = Vehicle->Name.ToString();

        if (Body.State && Body.Spec != nullptr)
        {
            const FVehicleSpec& Spec = *Body.Spec;
            FVehicleRigidState& State = *Body.State;
            Body.Accumulator = std::min(Body.Accumulator + Dt, LongestTick);
            while (Body.Accumulator >= RigidStep)
            {
                ZorvVehicleDynamics::Step(&World, Spec, State, RigidStep);
                Body.Accumulator -= RigidStep;
            }

            const FVector C = ZorvVehicleDynamics::CentreOfMassOf(Spec, State);
            const std::optional<float> Under = LandscapeUnder(C);
            if (Under && C.Z < *Under - SunkBelowLandscape)
            {
                Log::Format("ZorvVehiclePhysics: {} went under the landscape at {} (ground {}) - back to {}.", Name,
                            State.Position.ToString(), FormatFixed(*Under, 0), Body.LastGoodPosition.ToString());
                State.Position = Body.LastGoodPosition;
                State.Rotation = Body.LastGoodRotation;
                const FVector Back = ZorvVehicleDynamics::CentreOfMassOf(Spec, State);
                if (const std::optional<float> Again = LandscapeUnder(Back);
                    Again && Back.Z < *Again + RaisedAboveLandscape)
                    State.Position.Z += *Again + RaisedAboveLandscape - Back.Z;
                State.Velocity = {};
                State.AngularVelocity = {};
            }
            else if (Body.HasGroundPosition && !State.OnGround &&
                     State.Position.Z < Body.LastGroundPosition.Z - FellOutOfWorld && !Under)
            {
                Log::Format("ZorvVehiclePhysics: {} fell {} below where it last touched ground - back to {}.", Name,
                            FormatFixed(Body.LastGroundPosition.Z - State.Position.Z, 0),
                            Body.LastGroundPosition.ToString());
                State.Position = VectorMath::Add(Body.LastGroundPosition, {0.0f, 0.0f, PutBackAbove});
                State.Velocity = {};
                State.AngularVelocity = {};
            }
            else
            {
                Body.LastGoodPosition = State.Position;
                Body.LastGoodRotation = State.Rotation;
                if (State.OnGround)
                {
                    Body.HasGroundPosition = true;
                    Body.LastGroundPosition = State.Position;
                }
            }

            Vehicle->SetActorLocation(State.Position);
            Vehicle->Rotation = ZorvZiplineSystem::ToRotator(State.Rotation);
            Body.Velocity = State.Velocity;
            Body.Grounded = State.Firm;
            Publish(Body);

            const bool bSlow = State.OnGround && VectorMath::Length(State.Velocity) < Spec.RestSpeed &&
                               VectorMath::Length(State.AngularVelocity) * 180.0f / VehicleUnits::Pi < Spec.RestAngularSpeedDegrees;
            Body.RestTimer = bSlow ? Body.RestTimer + Dt : 0.0f;
            const bool bRests =
                Body.RestTimer >= Spec.RestTime ||
                (Now - Body.StartedAt > LongestSimulation &&
                 (State.OnGround || !LandscapeUnder(ZorvVehicleDynamics::CentreOfMassOf(Spec, State))));
            if (!bRests) continue;
            State.Velocity = {};
            Body.Velocity = {};
            Body.RestedAt = Now;
            Vehicle->ReplicatedMovement.bSimulatedPhysicSleep = true;
            Publish(Body);
            Log::Format("ZorvVehiclePhysics: {} came to rest at {} rot {} (native model, {} springs on the ground).",
                        Name, Vehicle->Location.ToString(), Vehicle->Rotation.ToString(), State.ContactCount);
            continue;
        }

        for (float Left = Dt; Left > 0.00001f;)
        {
            const float Part = std::min(Left, RigidStep);
            Step(World, Body, Part);
            Left -= Part;
        }
        if (Body.Publishing) Publish(Body);
        Body.RestTimer =
            Body.Grounded && VectorMath::Length(Body.Velocity) < SimpleRestSpeed ? Body.RestTimer + Dt : 0.0f;
        if (Body.RestTimer >= SimpleRestTime || Now - Body.StartedAt > LongestSimulation)
        {
            Body.Velocity = {};
            Body.Spin = 0.0f;
            Body.RestedAt = Now;
            Vehicle->ReplicatedMovement.bSimulatedPhysicSleep = true;
            Publish(Body);
            Log::Format("ZorvVehiclePhysics: {} came to rest at {} after {} contact(s).", Name,
                        Vehicle->Location.ToString(), Body.HardContacts);
        }
    }
}

// ---- The simple model -----------------------------------------------------------------------

void ZorvVehiclePhysics::Step(UWorld& World, FBody& Body, float Dt)
{
    AZorvOrvaneVehicle* Vehicle = Body.Vehicle.Get();
    if (Vehicle == nullptr) return;
    using namespace VectorMath;
    const float Radius = World.Options[VehicleSettings::BodyRadius];
    const float Gravity = ZorvProjectileSystem::StateOf(World).WorldGravity();
    FVector X{Vehicle->Location.X, Vehicle->Location.Y, Vehicle->Location.Z + Body.Lift};
    Body.Velocity.Z -= Gravity * Dt;

    if (Body.Grounded)
    {
        const FVector Sliding = Sub(Body.Velocity, Mul(Body.GroundNormal, Dot(Body.Velocity, Body.GroundNormal)));
        const float Speed = VectorMath::Length(Sliding);
        if (Speed > 0.0f)
        {
            const float Slower = std::max(Speed - World.Options[VehicleSettings::CoastDecel] * Dt, 0.0f);
            Body.Velocity = Add(Body.Velocity, Mul(Sliding, Slower / Speed - 1.0f));
        }
        Body.Spin *= std::exp(-2.0f * Dt);
    }

    Body.Grounded = false;
    FVector Move = Mul(Body.Velocity, Dt);
    for (int32_t Sweep = 0; Sweep < 3 && LengthSquared(Move) > 0.000001f; ++Sweep)
    {
        const FSweepHit Hit = SweepFrom(World, X, Move, Radius);
        if (Hit.bStartPenetrating)
        {
            X = AddScaled(X, Hit.Normal, Hit.PenetrationDepth + 0.125f);
            continue;
        }
        if (Hit.Time > 1.0f)
        {
            X = Add(X, Move);
            break;
        }
        const float Distance = VectorMath::Length(Move);
        const float BackOff = std::clamp(0.1f, 0.1f / Distance, 1.0f / Distance) + 0.001f;
        const float Fraction = std::clamp(Hit.Time - BackOff, 0.0f, 1.0f);
        X = AddScaled(X, Move, Fraction);
        const float NormalSpeed = Dot(Body.Velocity, Hit.Normal);
        if (NormalSpeed < 0.0f)
        {
            Body.Velocity = Sub(Mul(Sub(Body.Velocity, Mul(Hit.Normal, NormalSpeed)), 0.9f),
                                Mul(Hit.Normal, NormalSpeed * 0.1f));
            if (-NormalSpeed > HardImpactSpeed) ++Body.HardContacts;
        }
        if (Hit.Normal.Z > WalkableNormalZ)
        {
            Body.Grounded = true;
            Body.GroundNormal = Hit.Normal;
        }
        Move = Mul(Move, 1.0f - Fraction);
        Move = Sub(Move, Mul(Hit.Normal, Dot(Move, Hit.Normal)));
    }
    if (!Body.Grounded)
    {
        const FSweepHit Probe = SweepFrom(World, X, {0.0f, 0.0f, -3.0f}, Radius);
        if (Probe.Time <= 1.0f && !Probe.bStartPenetrating && Probe.Normal.Z > WalkableNormalZ)
        {
            Body.Grounded = true;
            Body.GroundNormal = Probe.Normal;
        }
    }

    Body.Yaw += Body.Spin * Dt;
    const float K = std::min(6.0f * Dt, 1.0f);
    const FVector Target = Body.Grounded ? Body.GroundNormal : Body.Up;
    const FVector Blend = Add(Mul(Body.Up, 1.0f - K), Mul(Target, K));
    const float BlendLength = VectorMath::Length(Blend);
    if (BlendLength > 0.0f) Body.Up = Div(Blend, BlendLength);
    Vehicle->SetActorLocation(FVector{X.X, X.Y, X.Z - Body.Lift});
    Vehicle->Rotation = RotatorFrom(Body.Yaw, Body.Up);
}

FRotator ZorvVehiclePhysics::RotatorFrom(float YawDegrees, const FVector& Up)
{
    using namespace VectorMath;
    const float Yaw = YawDegrees * (VehicleUnits::Pi / 180.0f);
    const FVector Heading{std::cos(Yaw), std::sin(Yaw), 0.0f};
    FVector F = Sub(Heading, Mul(Up, Dot(Heading, Up)));
    if (LengthSquared(F) < 0.000001f) F = {1.0f, 0.0f, 0.0f};
    F = Div(F, VectorMath::Length(F));
    const FVector R = Cross(Up, F);
    // The rotation whose axes are the rows F, R, Up, as a quaternion.
    const float M[3][3] = {{F.X, F.Y, F.Z}, {R.X, R.Y, R.Z}, {Up.X, Up.Y, Up.Z}};
    FVehicleQuat Q;
    const float Trace = M[0][0] + M[1][1] + M[2][2];
    if (Trace > 0.0f)
    {
        const float InvS = 1.0f / std::sqrt(Trace + 1.0f);
        const float S = 0.5f * InvS;
        Q = {(M[1][2] - M[2][1]) * S, (M[2][0] - M[0][2]) * S, (M[0][1] - M[1][0]) * S, 0.5f / InvS};
    }
    else
    {
        int I = 0;
        if (M[1][1] > M[0][0]) I = 1;
        if (M[2][2] > M[I][I]) I = 2;
        const int J = (I + 1) % 3, K = (J + 1) % 3;
        const float InvS = 1.0f / std::sqrt(M[I][I] - M[J][J] - M[K][K] + 1.0f);
        const float S = 0.5f * InvS;
        Q[size_t(I)] = 0.5f / InvS;
        Q[3] = (M[J][K] - M[K][J]) * S;
        Q[size_t(J)] = (M[I][J] + M[J][I]) * S;
        Q[size_t(K)] = (M[I][K] + M[K][I]) * S;
    }
    FRotator Rotator = ZorvZiplineSystem::ToRotator(Q);
    Rotator.Yaw = YawDegrees;
    return Rotator;
}

// ---- Publishing and ending ------------------------------------------------------------------

void ZorvVehiclePhysics::Publish(FBody& Body)
{
    AZorvOrvaneVehicle* Vehicle = Body.Vehicle.Get();
    if (Vehicle == nullptr) return;
    FRepMovement& Movement = Vehicle->ReplicatedMovement;
    Movement.LinearVelocity = Body.Velocity;
    Movement.AngularVelocity = Body.State ? VectorMath::Mul(Body.State->AngularVelocity, VehicleUnits::RadiansToDegrees)
                                          : FVector{0.0f, 0.0f, Body.Spin};
    Movement.Rotation = Vehicle->Rotation;
    Vehicle->ReportedLocation = Vehicle->Location;
    Vehicle->ReportedLinearVelocity = Body.Velocity;
}

void ZorvVehiclePhysics::End(FBody& Body, bool bDriverTakesOver)
{
    AZorvOrvaneVehicle* Vehicle = Body.Vehicle.Get();
    if (Vehicle == nullptr) return;
    FRepMovement& Movement = Vehicle->ReplicatedMovement;
    Movement.bSimulatedPhysicSleep = false;
    Movement.AngularVelocity = {};
    if (bDriverTakesOver) return;
    Movement.LinearVelocity = {};
    if (Movement.bRepPhysics) return;
    SetMoving(*Vehicle, false);
    Vehicle->bExternalVelocity = false;
}

} // namespace vorel
