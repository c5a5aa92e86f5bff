#include "Game/Weapons/ProjectileSystem.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Weapons/Deployables.h"
#include "Physics/CollisionSettings.h"
#include "Physics/DynamicBodies.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/TerrainGroundTruth.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vorel
{

using namespace VectorMath;

namespace
{

constexpr float MaxSubStep = 0.05f;
constexpr int32_t MaxCountedSubSteps = 4;
constexpr float RestSpeedSquared = 25.0f;
constexpr float BounceSpeed = 150.0f;
constexpr float PushOut = 0.125f;
constexpr int32_t MaxContactLines = 4;

bool IsContact(const FSweepHit& Hit)
{
    return Hit.Time <= 1.0f || Hit.bStartPenetrating;
}

// Vectors of length 1e-8 or less normalise to zero.
FVector SafeNormal(const FVector& V)
{
    const float L = Length(V);
    return L > 1e-8f ? Div(V, L) : FVector{};
}

std::string NormalText(const FVector& N)
{
    return fmt::format("({},{},{})", FormatFixed(N.X, 2), FormatFixed(N.Y, 2), FormatFixed(N.Z, 2));
}

float GravityOf(const ZorvProjectileSystem::FProjectileState& State, const AZorvProjectileBase& P)
{
    return -State.WorldGravity() * P.GravityScaleOverride.value_or(State.GravityScale());
}

// The floor rule of an item with a deploy rule: it rests only on a surface
// flatter than its limit.
bool MayStopOn(const AZorvProjectileBase& P, const FVector& Normal)
{
    const std::optional<FDeployRule> Rule = ZorvDeployables::RuleFor(P.ItemName);
    return !Rule || !Rule->MinFloorNormalZ || Normal.Z > *Rule->MinFloorNormalZ;
}

bool IsZippyTrout(const AZorvProjectileBase& P)
{
    return P.ItemName && *P.ItemName == "Orvane_ZippyTrout";
}

// One exact step of one projectile: the position and velocity it carries
// through the sub-steps, and what its contacts decided.
struct FExactStep
{
    FExactStep(UWorld& InWorld, AZorvProjectileBase& InProjectile) : World(InWorld), P(InProjectile) {}

    UWorld& World;
    AZorvProjectileBase& P;
    const AActor* Thrower = nullptr;
    const AActor* ThrowerVehicle = nullptr;
    float G = 0.0f;
    float R = 0.0f;
    float Mu = 0.0f;
    float E = 0.0f;
    float HalfHeight = 0.0f;
    bool bHitBodies = true;
    bool bDone = false;
    bool bEnded = false;
    FVector Pos;
    FVector Vel;

    FSweepHit Move(const FVector& D)
    {
        FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, true, Pos.X, Pos.Y, Pos.Z, D.X, D.Y, D.Z, R);
        if (Hit.bStartPenetrating) return Hit;
        if (bHitBodies)
        {
            FSweepHit Body = FDynamicBodies::Sweep(ZorvProjectileSystem::StateOf(World).BodiesNow(), Thrower,
                                                   ThrowerVehicle, Pos.X, Pos.Y, Pos.Z, D.X, D.Y, D.Z, R);
            if (IsContact(Body) && Body.Time < Hit.Time) Hit = std::move(Body);
        }
        if (IsContact(Hit))
        {
            const float L = Length(D);
            float T = Hit.Time;
            if (L > 0.0f)
            {
                const float BackOff = std::clamp(0.1f * L, 0.1f, 1.0f);
                T = std::clamp(Hit.Time - BackOff / L - 0.001f, 0.0f, 1.0f);
            }
            Pos = AddScaled(Pos, D, T);
            Hit.Time = T;
        }
        else
        {
            Pos = Add(Pos, D);
        }
        return Hit;
    }

    FSweepHit MoveOrPushOut(const FVector& D)
    {
        FSweepHit Hit = Move(D);
        if (Hit.bStartPenetrating)
        {
            Pos = AddScaled(Pos, Hit.Normal, Hit.PenetrationDepth + PushOut);
            Hit = Move(D);
        }
        return Hit;
    }

    // True: stop the sub-steps.
    bool HandleImpact(const FSweepHit& Hit)
    {
        const FVector Q = Pos;
        const FVector N = Hit.Normal;
        P.FlightPosition = Q;
        if (ZorvProjectileSystem::EndAtFirstContact(World, P, Q, N))
        {
            bEnded = bDone = true;
            return true;
        }
        P.BounceNormal = N;
        if (IsZippyTrout(P) && ZorvProjectileSystem::StickHere(World, P, N))
        {
            bEnded = bDone = true;
            return true;
        }
        const FVector Before = Vel;
        const float Vn = Dot(Vel, N);
        if (Vn <= 0.0f)
        {
            const FVector Normal = Mul(N, -Vn);
            const FVector Tangent = Add(Vel, Normal);
            float M = Mu;
            const float TangentLength = Length(Tangent);
            if (P.Sliding && TangentLength > 0.0f) M = std::clamp(-Vn / TangentLength, 0.0f, 1.0f) * Mu;
            const float K = std::clamp(1.0f - M, 0.0f, 1.0f);
            Vel = Add(Mul(Tangent, K), Mul(Normal, std::max(E, 0.0f)));
        }
        const bool bBounce = -Vn * E >= BounceSpeed;
        if (bBounce) ++P.BounceCount;
        if (MayStopOn(P, N) && ZorvProjectileSystem::ArmOnHitDelay(World, P))
        {
            Vel = FVector{};
            bDone = true;
            return true;
        }
        if (P.ContactLogCount < MaxContactLines)
        {
            ++P.ContactLogCount;
            Log::Format("ZorvProjectileSystem:   hit {} at {} normal {} - velocity {} -> {} {}", Hit.Name.View(),
                        Q.ToString(), NormalText(N), Before.ToString(), Vel.ToString(),
                        bBounce ? "(bounce)" : "(graze)");
        }
        if (LengthSquared(Vel) < RestSpeedSquared)
        {
            Vel = FVector{};
            bDone = true;
            return true;
        }
        return Hit.bStartPenetrating;
    }

    // True: stop the sub-steps.
    bool HandleDeflection(const FSweepHit& Hit, float& Leftover, const FVector& V0)
    {
        const FVector N = Hit.Normal;
        const bool bPinned = P.LastImpactFraction < 1.0f && Hit.Time <= 1e-4f;
        const FVector Dir = SafeNormal(Vel);
        if (bPinned && Dot(P.LastImpactNormal, N) >= 0.999845f)
            P.Sliding = true;
        else
            P.Sliding = Dot(Dir, N) <= 0.01f;
        if (!P.Sliding) return false;
        if (bPinned && Dot(P.LastImpactNormal, N) <= 0.0f)
        {
            // A crease between two surfaces: follow it the way the projectile went.
            const FVector C = Cross(N, P.LastImpactNormal);
            const float CL = Length(C);
            if (CL > 1e-8f)
            {
                const FVector Along = Div(C, CL);
                Vel = Mul(Along, Dot(Vel, Along));
                if (Dot(V0, Vel) < 0.0f) Vel = Neg(Vel);
            }
        }
        else
        {
            Vel = Sub(Vel, Mul(N, Dot(Vel, N)));
        }
        if (LengthSquared(Vel) < RestSpeedSquared)
        {
            Vel = FVector{};
            bDone = true;
            return true;
        }
        if (Leftover > 1e-4f) return HandleSliding(Hit, Leftover);
        return false;
    }

    bool HandleSliding(const FSweepHit& Hit, float& Leftover)
    {
        const FVector N = Hit.Normal;
        const FVector D = Mul(Vel, Leftover);
        const FSweepHit Next = MoveOrPushOut(D);
        if (!IsContact(Next))
        {
            const FVector Gain{0.0f, 0.0f, G * Leftover};
            const float S = Dot(Gain, N);
            if (S >= 0.0f)
            {
                Vel = Add(Vel, Gain);
            }
            else
            {
                // Friction takes up to mu times the pressing speed, never more than the speed.
                FVector W = Add(Vel, Sub(Gain, Mul(N, S)));
                const float WL = Length(W);
                if (WL > 0.0f) W = Sub(W, Mul(Div(W, WL), std::min(-S * Mu, WL)));
                Vel = W;
            }
            if (LengthSquared(Vel) < RestSpeedSquared)
            {
                Vel = FVector{};
                bDone = true;
                return true;
            }
            Leftover = 0.0f;
            return false;
        }
        Leftover = Leftover * (1.0f - Next.Time);
        if (HandleImpact(Next)) return true;
        return bDone;
    }
};

bool IsResting(const FVector& V)
{
    return std::abs(V.X) <= 0.001f && std::abs(V.Y) <= 0.001f && std::abs(V.Z) <= 0.001f;
}

} // namespace

float ZorvProjectileSystem::CollisionRadius(const UWorld& World)
{
    return World.Options[ProjectileSettings::CollisionRadius];
}

void ZorvProjectileSystem::StepFlight(UWorld& World, AZorvProjectileBase& Projectile)
{
    const FVector& V = Projectile.Velocity;
    if (V.X * V.X + V.Y * V.Y > 1.0f) Projectile.FlightYaw = std::atan2(V.Y, V.X) * 57.295776f;
    if (!World.Options[ActorChannelSettings::ProjectileExactPhysics])
        StepFlightSimple(World, Projectile);
    else
        StepFlightExact(World, Projectile);
}

void ZorvProjectileSystem::StepFlightExact(UWorld& World, AZorvProjectileBase& P)
{
    const float Dt = World.DeltaSeconds;
    if (Dt <= 0.0f || IsResting(P.Velocity)) return;
    const FProjectileState& State = StateOf(World);
    const APawn* Thrower = P.Instigator.Get();
    FExactStep Step(World, P);
    Step.Thrower = Thrower;
    Step.ThrowerVehicle = Thrower != nullptr ? Thrower->VehicleStateRep.Vehicle.Get() : nullptr;
    Step.G = GravityOf(State, P);
    Step.R = CollisionRadius(World);
    Step.Mu = P.BounceFrictionOverride.value_or(State.BounceFriction());
    Step.E = P.BouncinessOverride.value_or(State.Bounciness());
    Step.HalfHeight = State.CapsuleHalfHeight();
    Step.bHitBodies = World.Options[ProjectileSettings::HitBodies];
    Step.Pos = P.FlightPosition;
    Step.Vel = P.Velocity;

    float Remaining = Dt;
    int32_t Counted = 0;
    int32_t Impacts = 0;
    while (!Step.bDone && Remaining >= 1e-6f && Counted < MaxCountedSubSteps)
    {
        ++Counted;
        float H = Remaining;
        if (Remaining > MaxSubStep && Counted < MaxCountedSubSteps) H = std::min(Remaining / 2.0f, MaxSubStep);
        H = std::max(H, 1e-6f);
        Remaining -= H;

        const FVector V0 = Step.Vel;
        const FVector VEnd{V0.X, V0.Y, V0.Z + Step.G * H};
        const FVector D = Add(Mul(V0, H), Mul(Sub(VEnd, V0), H / 2.0f));
        const FSweepHit Hit = Step.MoveOrPushOut(D);
        if (IsContact(Hit))
        {
            const float T = Hit.Time;
            Step.Vel = T > 1e-4f ? FVector{V0.X, V0.Y, V0.Z + Step.G * H * T} : V0;
            ++Impacts;
            float Leftover = H * (1.0f - T);
            if (Step.HandleImpact(Hit) || Step.bDone) break;
            if (Step.HandleDeflection(Hit, Leftover, V0) || Step.bDone) break;
            P.LastImpactFraction = T;
            P.LastImpactNormal = Hit.Normal;
            if (Leftover >= 1e-6f)
            {
                Remaining += Leftover;
                // The first contact of the tick gives its sub-step back.
                if (Impacts <= 1) --Counted;
            }
        }
        else
        {
            P.LastImpactFraction = 1.0f;
            P.Sliding = false;
            Step.Vel = VEnd;
        }
    }
    if (Step.bEnded) return;
    P.FlightPosition = Step.Pos;
    P.Velocity = Step.Vel;
    PublishMovement(World, P);
}

void ZorvProjectileSystem::StepFlightSimple(UWorld& World, AZorvProjectileBase& P)
{
    const float Dt = World.DeltaSeconds;
    if (Dt <= 0.0f || IsResting(P.Velocity)) return;
    const FProjectileState& State = StateOf(World);
    const float Mu = P.BounceFrictionOverride.value_or(State.BounceFriction());
    const float E = P.BouncinessOverride.value_or(State.Bounciness());
    const FVector Start = P.FlightPosition;
    FVector V{P.Velocity.X, P.Velocity.Y, P.Velocity.Z - State.WorldGravity() *
                                                          P.GravityScaleOverride.value_or(State.GravityScale()) * Dt};
    P.Velocity = V;
    FVector C = AddScaled(Start, V, Dt);

    // The floor: baked surface, measured ground and the thrower's own plane.
    std::optional<float> Candidate;
    std::string_view Label = "the thrower's plane";
    const std::optional<float> Surface = TerrainHeightMap::GetSurfaceUnder(C.X, C.Y, 0.0f, Start.Z, 128.0f);
    const bool bBaked = Surface.has_value() && *Surface - C.Z < 128.0f;
    const float BakedHeight = bBaked ? *Surface : 0.0f;
    if (bBaked) Candidate = BakedHeight;
    const std::optional<float> Measured = TerrainGroundTruth::GetGroundHeight(C.X, C.Y, Start.Z);
    std::string_view CandidateLabel = "the baked height grid";
    if (Measured && (!Candidate || *Measured > *Candidate || State.MeasuredFloorLowers()))
    {
        Candidate = *Measured;
        CandidateLabel = "measured ground";
    }
    const float Lowest = std::numeric_limits<float>::lowest();
    const float ThrowerFloor = Start.Z >= P.ThrowerFloorZ - 1.0f ? P.ThrowerFloorZ : Lowest;
    float F = Candidate ? std::max(ThrowerFloor, *Candidate) : ThrowerFloor;
    const bool bCollisionLoaded = WorldCollision::Loaded();
    if (F == Lowest && !bCollisionLoaded) F = P.ThrowerFloorZ;
    if (bCollisionLoaded && Measured && *Measured < F)
    {
        F = *Measured;
        Candidate = *Measured;
        CandidateLabel = "measured ground";
    }
    if (Candidate && std::abs(F - *Candidate) < 0.01f) Label = CandidateLabel;

    if (C.Z <= F && F - Start.Z <= 128.0f)
    {
        C.Z = F;
        if (V.Z <= 0.0f && EndAtFirstContact(World, P, C, FVector{0.0f, 0.0f, 1.0f})) return;
        P.BounceNormal = FVector{0.0f, 0.0f, 1.0f};
        if (IsZippyTrout(P))
        {
            P.FlightPosition = C;
            if (StickHere(World, P, FVector{0.0f, 0.0f, 1.0f})) return;
        }
        if (P.ContactLogCount < MaxContactLines)
        {
            ++P.ContactLogCount;
            Log::Format("ZorvProjectileSystem:   floor contact at {} - {} at Z {} (thrower plane {}, baked {})",
                        C.ToString(), Label, FormatFixed(F, 0), FormatFixed(P.ThrowerFloorZ, 0),
                        bBaked ? FormatFixed(BakedHeight, 0) : std::string("none"));
        }
        const float J = V.Z;
        if (-J * E < BounceSpeed)
        {
            const float Keep = std::pow(1.0f - Mu, Dt);
            V = FVector{V.X * Keep, V.Y * Keep, 0.0f};
        }
        else
        {
            ++P.BounceCount;
            if (ArmOnHitDelay(World, P))
                V = FVector{};
            else
                V = FVector{V.X * (1.0f - Mu), V.Y * (1.0f - Mu), -J * E};
        }
        P.Velocity = V;
    }

    std::array<FContact, 3> Candidates;
    const FBuildingSweepHit Build = World.GetSubsystem<BuildingStructuralSupportSystem>().SweepToBuild(Start, C);
    if (Build.Hit) Candidates[0] = FContact{true, Build.Location, AxisNormal(Build.Axis, V), "a build"};
    const WorldCollision::FTraceHit Trace = WorldCollision::Sweep(Start, C);
    if (Trace.bHit) Candidates[1] = FContact{true, Trace.Location, Trace.Normal, "world collision"};
    const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(Start, C, 0.0f);
    if (Wall.bHit) Candidates[2] = FContact{true, Wall.LastFree, AxisNormal(Wall.Axis, V), "a baked wall"};
    const FContact Contact = Nearest(Start, Candidates);
    if (Contact.Found)
    {
        const FVector N = Contact.Normal;
        if (EndAtFirstContact(World, P, Contact.Point, N)) return;
        P.BounceNormal = N;
        P.FlightPosition = AddScaled(Contact.Point, N, 0.5f);
        if (IsZippyTrout(P) && StickHere(World, P, N)) return;
        const FVector Before = V;
        const float M = Dot(V, N);
        const bool bSlide = std::abs(M) * E < BounceSpeed;
        bool bArm = false;
        if (!bSlide)
        {
            ++P.BounceCount;
            if (MayStopOn(P, N)) bArm = ArmOnHitDelay(World, P);
        }
        const float K = bSlide ? std::pow(1.0f - Mu, Dt) : 1.0f - Mu;
        const float Restitution = bSlide ? 0.0f : E;
        V = bArm ? FVector{} : Add(Mul(Sub(V, Mul(N, M)), K), Mul(Neg(Mul(N, M)), Restitution));
        if (P.ContactLogCount < MaxContactLines)
        {
            ++P.ContactLogCount;
            Log::Format("ZorvProjectileSystem:   hit {} at {} normal {} - velocity {} -> {}{}", Contact.Label,
                        P.FlightPosition.ToString(), NormalText(N), Before.ToString(), V.ToString(),
                        bSlide ? " (slide)" : " (bounce)");
        }
        if (LengthSquared(V) < RestSpeedSquared) V = FVector{};
        P.Velocity = V;
    }
    else
    {
        P.FlightPosition = C;
    }
    PublishMovement(World, P);
}

bool ZorvProjectileSystem::EndAtFirstContact(UWorld& World, AZorvProjectileBase& P, const FVector& Point,
                                             const FVector& Normal)
{
    if (!P.OnFirstContact) return false;
    const AZorvProjectileBase::FFirstContactHandler Handler = std::move(P.OnFirstContact);
    P.OnFirstContact = nullptr;
    P.Velocity = FVector{};
    P.FlightPosition = Point;
    P.DestroyAt = World.TimeSeconds;
    Handler(World, P, Normal);
    // The handler may have moved, added or removed a body.
    StateOf(World).ForgetBodies();
    return true;
}

bool ZorvProjectileSystem::StickHere(UWorld& World, AZorvProjectileBase& P, const FVector& Normal)
{
    if (P.ArmedOnHit) return false;
    P.BounceNormal = Normal;
    ArmOnHitDelay(World, P);
    P.Velocity = FVector{};
    PublishMovement(World, P);
    return true;
}

void ZorvProjectileSystem::PublishMovement(UWorld& World, AZorvProjectileBase& P)
{
    if (LengthSquared(P.Velocity) < RestSpeedSquared) P.Velocity = FVector{};
    if (!StateOf(World).ReplicateMovement() && !P.AlwaysPublishMovement) return;
    if (!P.ReplicatesMovement())
    {
        P.SetReplicateMovement(true);
        P.MarkReplicatedPropertySetChanged();
    }
    P.SetActorLocation(P.FlightPosition);
    P.ReplicatedMovement.Location = P.FlightPosition;
    P.ReplicatedMovement.Rotation = P.Rotation;
    P.ReplicatedMovement.LinearVelocity = P.Velocity;
}

FVector ZorvProjectileSystem::AxisNormal(int32_t Axis, const FVector& Velocity)
{
    FVector N;
    const float Sign = Component(Velocity, Axis) < 0.0f ? 1.0f : -1.0f;
    if (Axis == 0)
        N.X = Sign;
    else if (Axis == 1)
        N.Y = Sign;
    else
        N.Z = Sign;
    return N;
}

ZorvProjectileSystem::FContact ZorvProjectileSystem::Nearest(const FVector& From,
                                                            const std::array<FContact, 3>& Candidates)
{
    FContact Best;
    float BestDistance = std::numeric_limits<float>::max();
    for (const FContact& Candidate : Candidates)
    {
        if (!Candidate.Found) continue;
        const float Distance = FVector::DistSquared(From, Candidate.Point);
        if (!Best.Found || Distance < BestDistance)
        {
            Best = Candidate;
            BestDistance = Distance;
        }
    }
    return Best;
}

bool ZorvProjectileSystem::WorldLineBlocked(UWorld& World, const FVector& A, const FVector& B)
{
    if (!World.Options[ProjectileSettings::BlastLineOfSight]) return false;
    const std::optional<ZorvMapProps::FDestroyedShapes> Destroyed =
        ZorvMapProps::DestroyedShapeFilter(World, A, B, ZorvMapProps::PropMargin());
    const WorldCollision::FTraceHit Trace =
        Destroyed ? WorldCollision::Sweep(A, B, nullptr, WorldCollision::FIndexFilter(*Destroyed))
                  : WorldCollision::Sweep(A, B);
    if (Trace.bHit) return true;
    FSweepHit Ground;
    const FVector D = Sub(B, A);
    FLandscapeCollision::SweepSphere(Ground, A.X, A.Y, A.Z, D.X, D.Y, D.Z, 0.0f);
    if (IsContact(Ground) && !Ground.bStartPenetrating) return true;
    if (World.Options[CollisionSettings::PhysicsVoxelWalls] && !TerrainWalls::IsSolid(A, 0.0f))
        return TerrainWalls::Sweep(A, B, 0.0f).bHit;
    return false;
}

void ZorvProjectileSystem::LaunchStandIn(APawn& Pawn, std::string_view ItemName, const FVector& Location,
                                         const FVector& Velocity, AZorvProjectileBase::FFirstContactHandler Handler,
                                         float GravityScale)
{
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr) return;
    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* P = World->SpawnActor<AZorvProjectileBase>(
            GUClassArray::StaticClassForPath<AZorvProjectileBase>(StandInClass), Params);
        if (P == nullptr) throw std::runtime_error("the spawn gave no actor");
        FProjectileState& State = StateOf(*World);
        P->ItemName = std::string(ItemName);
        P->SetActorLocation(Location);
        P->Velocity = Velocity;
        P->FlightPosition = Location;
        P->ThrowerFloorZ = Pawn.Location.Z - State.CapsuleHalfHeight();
        P->GravityScaleOverride = GravityScale;
        P->CheckDeployableLanding = false;
        P->ExplodeAt = std::numeric_limits<float>::max();
        P->DestroyAt = World->TimeSeconds + State.Lifetime();
        P->OnFirstContact = std::move(Handler);
        State.Flights.emplace_back(P);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvProjectileSystem: could not start a stand-in flight for {} - {}", ItemName, Error.what());
    }
}

} // namespace vorel
