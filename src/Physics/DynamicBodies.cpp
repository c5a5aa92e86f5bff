#include "Physics/DynamicBodies.h"

#include "Core/BoolText.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/IpNetDriver.h"
#include "Physics/CollisionSettings.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace vorel
{

using namespace VectorMath;

namespace
{
// Which row of the body table an actor's exact class falls in.
enum class EBodyKind : uint8_t
{
    None,
    Mech,
    Vehicle,
    Llama,
    Rift,
    Fiend,
    Pawn,
};

EBodyKind BodyKindOfType(const AActor& Actor)
{
    const std::type_info& Type = typeid(Actor);
    if (Type == typeid(AZorvMechVehicle)) return EBodyKind::Mech;
    if (Type == typeid(AZorvOrvaneVehicle)) return EBodyKind::Vehicle;
    if (Type == typeid(AZorvOrvaneSupplyDropLlama)) return EBodyKind::Llama;
    if (Type == typeid(AZorvRaduriRift)) return EBodyKind::Rift;
    if (Type == typeid(AZorvRaduriPawn)) return EBodyKind::Fiend;
    if (dynamic_cast<const APawn*>(&Actor) != nullptr) return EBodyKind::Pawn;
    return EBodyKind::None;
}

// Per thread: the kind of each class met, keyed by its type record, so that
// a sweep over hundreds of actors classifies each by one look-up. A class
// whose record is not unique merely misses more often.
EBodyKind BodyKindOf(const AActor& Actor)
{
    struct FKindCache
    {
        std::array<const std::type_info*, 64> Types{};
        std::array<EBodyKind, 64> Kinds{};
    };
    thread_local FKindCache Cache;
    const std::type_info* Type = &typeid(Actor);
    const size_t Slot = (reinterpret_cast<uintptr_t>(Type) >> 4) & 63;
    if (Cache.Types[Slot] != Type)
    {
        Cache.Kinds[Slot] = BodyKindOfType(Actor);
        Cache.Types[Slot] = Type;
    }
    return Cache.Kinds[Slot];
}

// Per thread: the network actors a sweep walks, reused.
std::vector<AActor*>& DynamicThreadSnapshot()
{
    thread_local std::vector<AActor*> Snapshot;
    return Snapshot;
}

FVector DynamicNormalized(const FVector& V)
{
    const float VectorLength = Length(V);
    if (!(VectorLength > 0.0f)) return FVector{0.0f, 0.0f, 1.0f};
    return Div(V, VectorLength);
}

// The body of one actor, or false when the table leaves it out.
struct FBody
{
    std::string_view Label;
    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    FVector Centre;
};

bool BodyOf(const AActor& Actor, float VehicleRadius, float VehicleHalfHeight, float PlayerHalfHeight, FBody& Body)
{
    switch (BodyKindOf(Actor))
    {
    case EBodyKind::None: return false;
    case EBodyKind::Mech: Body = {"a M.A.R.D.O.", FDynamicBodies::MechRadius, FDynamicBodies::MechHalfHeight, Actor.Location}; return true;
    case EBodyKind::Vehicle:
        if (static_cast<const AZorvOrvaneVehicle&>(Actor).bPendingDeath) return false;
        Body = {"a vehicle", VehicleRadius, VehicleHalfHeight, Actor.Location};
        return true;
    case EBodyKind::Llama: Body = {"a llama", FDynamicBodies::LlamaRadius, FDynamicBodies::LlamaHalfHeight, Actor.Location}; return true;
    case EBodyKind::Rift:
        if (static_cast<const AZorvRaduriRift&>(Actor).bDestroyed) return false;
        Body = {"a rift", FDynamicBodies::RiftRadius, FDynamicBodies::RiftHalfHeight,
                FVector{Actor.Location.X, Actor.Location.Y, Actor.Location.Z + FDynamicBodies::RiftLift}};
        return true;
    case EBodyKind::Fiend:
    {
        const auto& Fiend = static_cast<const AZorvRaduriPawn&>(Actor);
        if (!Fiend.bDead)
        {
            Body = {"a fiend", Fiend.Profile.Radius, Fiend.Profile.HalfHeight, Actor.Location};
            return true;
        }
        // A dead fiend is swept like any other pawn.
        [[fallthrough]];
    }
    case EBodyKind::Pawn:
    {
        const auto& Pawn = static_cast<const APawn&>(Actor);
        const APlayerState* State = Pawn.PlayerState.Get();
        if (State == nullptr || State->bEliminated || Pawn.VehicleStateRep.Vehicle.IsValid()) return false;
        Body = {"a player", FDynamicBodies::PlayerRadius, PlayerHalfHeight, Actor.Location};
        return true;
    }
    }
    return false;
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

FSweepHit FDynamicBodies::Sweep(UWorld& World, const AActor* IgnoreA, const AActor* IgnoreB, float StartX,
                                float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius,
                                float PlayerHalfHeight)
{
    thread_local FBodySet Set;
    Gather(World, PlayerHalfHeight, Set);
    return Sweep(Set, IgnoreA, IgnoreB, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

void FDynamicBodies::Gather(UWorld& World, float PlayerHalfHeight, FBodySet& Out)
{
    const float VehicleRadius = World.Options[CollisionSettings::VehicleRadius];
    const float VehicleHalfHeight =
        std::max(0.0f, World.Options[CollisionSettings::VehicleHalfHeight]);

    std::vector<AActor*>& Actors = DynamicThreadSnapshot();
    Actors.clear();
    if (World.NetDriver) World.NetDriver->GetNetworkObjects().Snapshot(Actors);
    Out.Bodies.clear();
    FBody Body;
    for (const AActor* Actor : Actors)
    {
        if (!Actor->bHasLocation || Actor->bActorIsBeingDestroyed) continue;
        if (!BodyOf(*Actor, VehicleRadius, VehicleHalfHeight, PlayerHalfHeight, Body)) continue;
        Out.Bodies.push_back(FBodySet::FBody{Actor, Body.Label, Body.Radius, Body.HalfHeight, Body.Centre});
    }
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
        Result.Name = FSweepHitName::Owning(std::string(BestBody->Label) + " (" + BestBody->Actor->Name.ToString() + ")");
        Result.Actor = const_cast<AActor*>(BestBody->Actor);
        Result.Normal = BestNormal;
        // The touching point on the body's surface.
        Result.Location = Sub(AddScaled(Start, Delta, Best), Mul(BestNormal, Radius));
    }
    return Result;
}

} // namespace vorel
