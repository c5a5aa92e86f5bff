#include "Physics/DynamicBodies.h"

#include "Core/BoolText.h"
#include "Core/ErederIzuravi.h"
#include "Physics/CollisionSettings.h"
#include "Physics/VectorMath.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorel
{

using namespace VectorMath;

namespace
{
FVector DynamicNormalized(const FVector& V)
{
    const float VectorLength = Length(V);
    if (!(VectorLength > 0.0f)) return FVector{0.0f, 0.0f, 1.0f};
    return Div(V, VectorLength);
}
} // namespace

std::string FDynamicBodies::FCapsuleHit::ToString() const
{
    return fmt::format("FCapsuleHit {{ bHit = {}, Time = {}, Normal = {} }}", BoolText(bHit), Time, Normal.ToString());
}

std::pair<float, float> FDynamicBodies::RiftSpan(const FVector& RiftLocation)
{
    return {RiftLocation.Z + RiftLift - RiftHalfHeight, RiftLocation.Z + RiftLift + RiftHalfHeight};
}

FDynamicBodies::FCapsuleHit FDynamicBodies::SweepCapsule(const FVector& S, const FVector& D, const FVector& C,
                                                         float R, float H)
{
    // Below 0 (or not a number) the axis is a point.
    const float Half = H > 0.0f ? H : 0.0f;
    const float ZLo = C.Z - Half;
    const float ZHi = C.Z + Half;
    FCapsuleHit Hit;

    // A body that already encloses the start is not reported.
    const FVector Nearest{C.X, C.Y, std::clamp(S.Z, ZLo, ZHi)};
    if (LengthSquared(Sub(S, Nearest)) < R * R) return Hit;

    // The side.
    const float DX = S.X - C.X;
    const float DY = S.Y - C.Y;
    const float A = D.X * D.X + D.Y * D.Y;
    if (A > 1e-6f)
    {
        const float B = 2.0f * (DX * D.X + DY * D.Y);
        const float Cc = DX * DX + DY * DY - R * R;
        const float Disc = B * B - 4.0f * A * Cc;
        if (Disc >= 0.0f)
        {
            const float T = (-B - std::sqrt(Disc)) / (2.0f * A);
            const float Z = S.Z + D.Z * T;
            if (T >= 0.0f && T <= 1.0f && Z >= ZLo && Z <= ZHi)
            {
                Hit.bHit = true;
                Hit.Time = T;
                Hit.Normal = DynamicNormalized(FVector{DX + D.X * T, DY + D.Y * T, 0.0f});
            }
        }
    }

    // The caps, bottom then top.
    for (const bool bTop : {false, true})
    {
        const FVector Cap{C.X, C.Y, bTop ? ZHi : ZLo};
        const FVector M = Sub(S, Cap);
        const float Aa = Dot(D, D);
        if (Aa < 1e-6f) continue;
        const float B = 2.0f * Dot(M, D);
        const float Cc = Dot(M, M) - R * R;
        const float Disc = B * B - 4.0f * Aa * Cc;
        if (Disc < 0.0f) continue;
        const float T = (-B - std::sqrt(Disc)) / (2.0f * Aa);
        if (!(T >= 0.0f && T <= 1.0f)) continue;
        if (Hit.bHit && Hit.Time <= T) continue;
        const FVector P = AddScaled(S, D, T);
        if (bTop ? P.Z < ZHi : P.Z > ZLo) continue;
        Hit.bHit = true;
        Hit.Time = T;
        Hit.Normal = DynamicNormalized(Sub(P, Cap));
    }
    return Hit;
}

FSweepHit FDynamicBodies::Sweep(IPhysicsScene& Scene, const AActor* IgnoreA, const AActor* IgnoreB, float StartX,
                                float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius,
                                float PlayerHalfHeight)
{
    thread_local FBodySet Set;
    Gather(Scene, PlayerHalfHeight, Set);
    return Sweep(Set, IgnoreA, IgnoreB, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

void FDynamicBodies::Gather(IPhysicsScene& Scene, float PlayerHalfHeight, FBodySet& Out)
{
    const RErederIzuravi& Options = Scene.PhysicsSettings();
    const FBodyQuery Query{Options[CollisionSettings::VehicleRadius],
                           std::max(0.0f, Options[CollisionSettings::VehicleHalfHeight]), PlayerHalfHeight};
    Out.Bodies.clear();
    Scene.GatherBodies(Query, Out.Bodies);
}

FSweepHit FDynamicBodies::Sweep(const FBodySet& Set, const AActor* IgnoreA, const AActor* IgnoreB, float StartX,
                                float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FVector End = Add(Start, Delta);
    const FVector Low = VectorMath::Min(Start, End);
    const FVector High = VectorMath::Max(Start, End);
    float Best = FSweepHit::NoHitTime;
    const FBodySet::FBody* BestBody = nullptr;
    FVector BestNormal;
    for (const FBodySet::FBody& Body : Set.Bodies)
    {
        if (Body.Actor == IgnoreA || Body.Actor == IgnoreB) continue;
        const float Reach = Body.Radius + Radius;
        const float Half = Body.HalfHeight > 0.0f ? Body.HalfHeight : 0.0f;
        // Out of the sweep's box grown by the body: no contact within it.
        if (High.X < Body.Centre.X - Reach || Low.X > Body.Centre.X + Reach || High.Y < Body.Centre.Y - Reach ||
            Low.Y > Body.Centre.Y + Reach || High.Z < Body.Centre.Z - Half - Reach ||
            Low.Z > Body.Centre.Z + Half + Reach)
            continue;
        const FCapsuleHit Hit = SweepCapsule(Start, Delta, Body.Centre, Reach, Body.HalfHeight);
        if (!Hit.bHit || !(Hit.Time < Best)) continue;
        Best = Hit.Time;
        BestBody = &Body;
        BestNormal = Hit.Normal;
    }

    FSweepHit Result;
    Result.Time = Best;
    if (BestBody != nullptr)
    {
        Result.Name = FSweepHitName::Owning(std::string(BestBody->Label) + " (" + BestBody->ActorName.ToString() + ")");
        Result.Actor = const_cast<AActor*>(BestBody->Actor);
        Result.Normal = BestNormal;
        // The touching point on the body's surface.
        Result.Location = Sub(AddScaled(Start, Delta, Best), Mul(BestNormal, Radius));
    }
    return Result;
}

} // namespace vorel
