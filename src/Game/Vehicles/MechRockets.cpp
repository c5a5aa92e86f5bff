#include "Game/Vehicles/MechRockets.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace vorel
{

namespace
{
namespace VM = VectorMath;

constexpr float RocketRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr float RocketDegToRad = std::numbers::pi_v<float> / 180.0f;
// A rocket leaves at least this steeply (30 degrees).
constexpr float LeastLaunchPitch = 0.5235988f;
// The speed curve: slowing while it clears the mech, then a cubic Hermite
// ramp to its top speed.
constexpr float LaunchSpeed = 1200.0f;
constexpr float ClearedSpeed = 850.0f;
constexpr float ClearedAge = 0.6f;
constexpr float TopSpeed = 9000.0f;
constexpr float TopSpeedAge = 1.75f;
constexpr float RampSeconds = 1.15f;
constexpr float RampStartTangent = 1519.7797f;
constexpr float RampEndTangent = 5896.3247f;
// The homing turn rate: from 45 to 765 degrees a second over the second half second.
constexpr float HomingBaseRate = 45.0f;
constexpr float HomingExtraRate = 720.0f;
constexpr float LeastTurnDegrees = 0.001f;
constexpr uint32_t RocketSpawnFlags = 64;

FVector RocketNormalized(const FVector& V)
{
    const float Size = VM::Length(V);
    return Size > 0.0f ? VM::Div(V, Size) : FVector{};
}

bool RocketSweepHits(const FSweepHit& Hit) { return Hit.Time <= 1.0f || Hit.bStartPenetrating; }

void SetRocketMovement(AZorvProjectileBase& Projectile, const FVector& At, const FRotator& Facing, const FVector& Velocity)
{
    Projectile.SetActorLocation(At);
    Projectile.FlightPosition = At;
    Projectile.Rotation = Facing;
    Projectile.Velocity = Velocity;
    Projectile.ReplicatedMovement.Location = At;
    Projectile.ReplicatedMovement.Rotation = Facing;
    Projectile.ReplicatedMovement.LinearVelocity = Velocity;
}
} // namespace

void ZorvMechRockets::FState::Initialize() { Random = &World->Random.Stream(EWorldRandomStream::MechRockets); }

double ZorvMechRockets::NextDouble(std::mt19937_64& Random) { return double(Random() >> 11) * 0x1.0p-53; }

float ZorvMechRockets::SpeedAt(float Age)
{
    if (Age <= 0.0f) return LaunchSpeed;
    if (Age <= ClearedAge) return LaunchSpeed - (LaunchSpeed - ClearedSpeed) * Age / ClearedAge;
    if (Age >= TopSpeedAge) return TopSpeed;
    const float U = (Age - ClearedAge) / RampSeconds;
    const float U2 = U * U;
    const float U3 = U2 * U;
    return ClearedSpeed * (2.0f * U3 - 3.0f * U2 + 1.0f) + RampSeconds * RampStartTangent * (U3 - 2.0f * U2 + U) +
           TopSpeed * (-2.0f * U3 + 3.0f * U2) + RampSeconds * RampEndTangent * (U3 - U2);
}

FRotator ZorvMechRockets::FacingOf(const FVector& D)
{
    return FRotator{std::atan2(D.Z, std::sqrt(D.X * D.X + D.Y * D.Y)) * RocketRadToDeg, std::atan2(D.Y, D.X) * RocketRadToDeg, 0.0f};
}

FVector ZorvMechRockets::RandomInSphere(std::mt19937_64& Random)
{
    for (;;)
    {
        // One draw per statement, in the order x, y, z.
        const float X = float(2.0 * NextDouble(Random) - 1.0);
        const float Y = float(2.0 * NextDouble(Random) - 1.0);
        const float Z = float(2.0 * NextDouble(Random) - 1.0);
        if (X * X + Y * Y + Z * Z <= 1.0f) return FVector{X, Y, Z};
    }
}

FVector ZorvMechRockets::RandomWithinCone(std::mt19937_64& Random, const FVector& Axis, float AngleDegrees)
{
    const FVector Reference = std::fabs(Axis.Z) < 0.99f ? FVector{0.0f, 0.0f, 1.0f} : FVector{1.0f, 0.0f, 0.0f};
    const FVector U = RocketNormalized(VM::Cross(Axis, Reference));
    const FVector V = VM::Cross(U, Axis);
    const double R1 = NextDouble(Random);
    const double R2 = NextDouble(Random);
    const float Theta = float(R1) * AngleDegrees * RocketDegToRad;
    const float Phi = float(R2 * 2.0 * std::numbers::pi);
    const FVector Around = VM::Add(VM::Mul(U, std::cos(Phi)), VM::Mul(V, std::sin(Phi)));
    return RocketNormalized(VM::Add(VM::Mul(Axis, std::cos(Theta)), VM::Mul(Around, std::sin(Theta))));
}

void ZorvMechRockets::Launch(UWorld& World, std::string_view ClassPath, const FVector& From, const FVector& To,
                             AActor& Shooter, const std::unordered_set<const AActor*>& Skip, float Radius,
                             float PlayerDamage, float EnvironmentDamage)
{
    FState& State = World.GetSubsystem<FState>();
    const FVector Aim = VM::AddScaled(To, RandomInSphere(*State.Random), ScatterRadius);
    const FVector D = RocketNormalized(VM::Sub(Aim, From));
    const float Pitch = std::max(std::atan2(D.Z, std::sqrt(D.X * D.X + D.Y * D.Y)), LeastLaunchPitch);
    const float Yaw = std::atan2(D.Y, D.X);
    const FVector Launch{std::cos(Pitch) * std::cos(Yaw), std::cos(Pitch) * std::sin(Yaw), std::sin(Pitch)};

    AZorvProjectileBase* Projectile = nullptr;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = RocketSpawnFlags;
        Projectile = World.SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClassForPath<AZorvProjectileBase>(ClassPath),
                                                           Params);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvMechRockets: could not spawn {} - {}", ClassPath, Error.what());
        return;
    }
    if (Projectile == nullptr) return;
    Projectile->BeginServerFlight();
    SetRocketMovement(*Projectile, From, FacingOf(Launch), VM::Mul(Launch, SpeedAt(0.0f)));
    APawn* ShooterPawn = dynamic_cast<APawn*>(&Shooter);
    if (ShooterPawn != nullptr) Projectile->Owner = ShooterPawn;
    Projectile->Instigator = ShooterPawn;
    Projectile->Role = ENetRole::Authority;
    if (!Projectile->bReplicates) Projectile->SetReplicates(true);

    const float Now = World.TimeSeconds;
    FRocket& Rocket = State.Rockets.emplace_back();
    Rocket.Projectile = Projectile;
    Rocket.Shooter = &Shooter;
    Rocket.Skip = Skip;
    Rocket.LaunchedAt = Now;
    Rocket.NextWobbleAt = Now;
    Rocket.Radius = Radius;
    Rocket.PlayerDamage = PlayerDamage;
    Rocket.EnvironmentDamage = EnvironmentDamage;
    Rocket.Position = From;
    Rocket.Direction = Launch;
    Rocket.WobbleDirection = Launch;
    Rocket.AimPoint = Aim;
}

void ZorvMechRockets::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    for (size_t Index = State.Expiring.size(); Index-- > 0;)
    {
        if (!(State.Expiring[Index].second <= Now)) continue;
        AActor* Actor = State.Expiring[Index].first.Get();
        State.Expiring.erase(State.Expiring.begin() + std::ptrdiff_t(Index));
        if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
    }
    const float Dt = World.DeltaSeconds;
    if (!(Dt > 0.0f) || State.Rockets.empty()) return;
    FDynamicBodies::Gather(World, BodyHalfHeight, State.Bodies);

    for (size_t Index = State.Rockets.size(); Index-- > 0;)
    {
        FRocket& Rocket = State.Rockets[Index];
        AZorvProjectileBase* Projectile = Rocket.Projectile.Get();
        if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed)
        {
            State.Rockets.erase(State.Rockets.begin() + std::ptrdiff_t(Index));
            continue;
        }
        const float Age = Now - Rocket.LaunchedAt;
        FVector Goal;
        float TurnRate = 0.0f;
        if (Age < WobbleSeconds)
        {
            if (Now >= Rocket.NextWobbleAt)
            {
                Rocket.WobbleDirection = RandomWithinCone(*State.Random, Rocket.Direction, WobbleConeDegrees);
                Rocket.NextWobbleAt = Now + WobbleStepSeconds;
            }
            Goal = Rocket.WobbleDirection;
            TurnRate = WobbleTurnRate;
        }
        else
        {
            Goal = RocketNormalized(VM::Sub(Rocket.AimPoint, Rocket.Position));
            const float K = std::clamp((Age - WobbleSeconds) * 2.0f, 0.0f, 1.0f);
            TurnRate = K * HomingExtraRate + HomingBaseRate;
        }
        const float Angle = std::acos(std::clamp(VM::Dot(Rocket.Direction, Goal), -1.0f, 1.0f)) * RocketRadToDeg;
        const float MaxTurn = TurnRate * Dt;
        if (Angle <= MaxTurn || Angle < LeastTurnDegrees)
            Rocket.Direction = RocketNormalized(Goal);
        else
        {
            const float S = MaxTurn / Angle;
            Rocket.Direction = RocketNormalized(VM::Add(VM::Mul(Goal, S), VM::Mul(Rocket.Direction, 1.0f - S)));
        }
        const float Speed = SpeedAt(Age);
        const FVector Step = VM::Mul(Rocket.Direction, Speed * Dt);
        const FVector& P = Rocket.Position;
        FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, true, P.X, P.Y, P.Z, Step.X, Step.Y, Step.Z,
                                                   SweepRadius);
        const FSweepHit Body = FDynamicBodies::Sweep(State.Bodies, Rocket.Shooter.Get(), nullptr, P.X, P.Y, P.Z, Step.X,
                                                     Step.Y, Step.Z, SweepRadius);
        if (RocketSweepHits(Body) && !Rocket.Skip.contains(Body.Actor) && Body.Time < Hit.Time) Hit = Body;
        if (RocketSweepHits(Hit) && Hit.Actor != nullptr && Rocket.Skip.contains(Hit.Actor)) Hit = FSweepHit{};
        if (Hit.Time <= 1.0f)
        {
            Explode(World, State, Rocket, Hit.Name.View(), VM::AddScaled(P, Step, std::clamp(Hit.Time, 0.0f, 1.0f)), Now);
            State.Rockets.erase(State.Rockets.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Hit.bStartPenetrating)
        {
            Explode(World, State, Rocket, Hit.Name.View(), VM::Add(P, Step), Now);
            State.Rockets.erase(State.Rockets.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Age >= LifeSeconds)
        {
            Explode(World, State, Rocket, "nothing (out of time)", P, Now);
            State.Rockets.erase(State.Rockets.begin() + std::ptrdiff_t(Index));
            continue;
        }
        Rocket.Position = VM::Add(P, Step);
        SetRocketMovement(*Projectile, Rocket.Position, FacingOf(Rocket.Direction), VM::Mul(Rocket.Direction, Speed));
    }
}

void ZorvMechRockets::Explode(UWorld& World, FState& State, FRocket& Rocket, std::string_view Reason,
                              const FVector& Point, float Now)
{
    AZorvProjectileBase* Projectile = Rocket.Projectile.Get();
    if (Projectile == nullptr) return;
    Projectile->SetActorLocation(Point);
    Projectile->FlightPosition = Point;
    Projectile->Velocity = FVector{};
    Projectile->ReplicatedMovement.LinearVelocity = FVector{};
    Projectile->ReplicatedMovement.Location = Point;
    ZorvProjectileSystem::Blast(World, Point, dynamic_cast<APawn*>(Rocket.Shooter.Get()), &Rocket.Skip, false,
                                Rocket.Radius, Rocket.PlayerDamage, Rocket.EnvironmentDamage);
    Projectile->bHasExploded = true;
    Projectile->bIsBeingKilled = true;
    Projectile->FlushNetDormancy();
    State.Expiring.emplace_back(Projectile, Now + ExpireAfterExplosion);
    Log::Format("ZorvMechRockets: rocket went off on {} at {} after {}s", Reason, Point.ToString(),
                FormatFixed(Now - Rocket.LaunchedAt, 2));
}

} // namespace vorel
