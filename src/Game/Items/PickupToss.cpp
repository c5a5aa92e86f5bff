#include "Game/Items/PickupToss.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Items/ItemSettings.h"
#include "Game/Items/ZorvPickup.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

// Float arithmetic component by component, in the order written, so that
// the arc is the same on every machine.
FVector Plus(const FVector& A, const FVector& B) { return FVector{A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
FVector Minus(const FVector& A, const FVector& B) { return FVector{A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
FVector Times(const FVector& A, float S) { return FVector{A.X * S, A.Y * S, A.Z * S}; }
float Dot(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
float Length(const FVector& A) { return std::sqrt(Dot(A, A)); }

const FVector Up{0.0f, 0.0f, 1.0f};

} // namespace

float ZorvPickupToss::Gravity() const { return World->Options[ItemSettings::PickupGravity]; }
float ZorvPickupToss::MaxSpeed() const { return World->Options[ItemSettings::PickupMaxSpeed]; }
float ZorvPickupToss::Bounciness() const { return World->Options[ItemSettings::PickupBounciness]; }
float ZorvPickupToss::BounceFriction() const { return World->Options[ItemSettings::PickupFriction]; }
float ZorvPickupToss::RestClearance() const { return World->Options[ItemSettings::PickupRestClearance]; }
bool ZorvPickupToss::Streaming() const { return World->Options[ItemSettings::PickupTossStream]; }
bool ZorvPickupToss::ReplicateMovement() const { return World->Options[ActorChannelSettings::PickupReplicateMovement]; }

FVector ZorvPickupToss::Lift(const FVector& Point) const
{
    return FVector{Point.X, Point.Y, Point.Z + RestClearance()};
}

FVector ZorvPickupToss::Drop(const FVector& Point) const
{
    return FVector{Point.X, Point.Y, Point.Z - RestClearance()};
}

FVector ZorvPickupToss::Normalize(const FVector& V)
{
    const float Size = Length(V);
    if (!(Size > 0.0f)) return Up;
    return FVector{V.X / Size, V.Y / Size, V.Z / Size};
}

FVector ZorvPickupToss::Clamp(const FVector& Velocity) const
{
    const float Limit = MaxSpeed();
    const float Size = Length(Velocity);
    if (Size <= Limit || !(Size > 0.0f)) return Velocity;
    return Times(Velocity, Limit / Size);
}

FVector ZorvPickupToss::AxisNormal(int32_t Axis, const FVector& To, const FVector& From)
{
    if (Axis == 0) return FVector{To.X > From.X ? -1.0f : 1.0f, 0.0f, 0.0f};
    if (Axis == 1) return FVector{0.0f, To.Y > From.Y ? -1.0f : 1.0f, 0.0f};
    return FVector{0.0f, 0.0f, To.Z > From.Z ? -1.0f : 1.0f};
}

ZorvPickupToss::FContact ZorvPickupToss::FirstContact(const FVector& From, const FVector& To) const
{
    // Every query runs, whatever an earlier one found.
    const bool bDown = To.Z < From.Z;
    const FBuildingSweepHit Build = World->GetSubsystem<BuildingStructuralSupportSystem>().SweepToBuild(From, To);
    const WorldCollision::FTraceHit Collision = WorldCollision::Sweep(From, To);
    const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(From, To, 0.0f);
    const std::optional<float> Ground =
        bDown ? TerrainHeightMap::GetSurfaceUnder(To.X, To.Y, 0.0f, From.Z, TerrainMargin) : std::nullopt;

    FContact Best;
    float BestDistance = std::numeric_limits<float>::max();
    const auto Consider = [&](const FVector& Point, const FVector& Normal) {
        const float Distance = FVector::DistSquared(From, Point);
        if (!(Distance < BestDistance)) return;
        BestDistance = Distance;
        Best = FContact{true, Point, Normal};
    };
    if (Ground && To.Z <= *Ground) Consider(FVector{To.X, To.Y, *Ground}, Up);
    if (bDown && Floor != 0.0f && To.Z <= Floor) Consider(FVector{To.X, To.Y, Floor}, Up);
    if (Build.Hit) Consider(Build.Location, AxisNormal(Build.Axis, To, From));
    if (Collision.bHit) Consider(Collision.Location, Collision.Normal);
    if (Wall.bHit) Consider(Wall.LastFree, AxisNormal(Wall.Axis, To, From));
    return Best;
}

ZorvPickupToss::FStep ZorvPickupToss::Step(const FVector& Position, const FVector& Velocity) const
{
    const float Fall = Gravity() * SubstepSeconds;
    const FVector U = Clamp(FVector{Velocity.X, Velocity.Y, Velocity.Z - Fall});
    const FVector Target = Plus(Position, Times(U, SubstepSeconds));
    const FContact Contact = FirstContact(Position, Target);
    if (!Contact.bHit) return FStep{Target, U, false};

    const FVector& N = Contact.Normal;
    const float A = Dot(U, N);
    const FVector Along = Times(N, A);
    FVector R = Minus(Times(Minus(U, Along), 1.0f - BounceFriction()), Times(Along, Bounciness()));
    // A rebound weaker than one substep of gravity does not lift the item again.
    const float B = Dot(R, N);
    if (B > 0.0f && B < Fall) R = Minus(R, Times(N, B));
    return FStep{Plus(Contact.Point, Times(N, PushOff)), R, Length(R) < RestSpeed};
}

FVector ZorvPickupToss::Settle(const FVector& Start, const FVector& Velocity, float NewFloor)
{
    Floor = NewFloor;
    FVector V = Clamp(Velocity);
    FVector P = Start;
    for (int32_t Substep = 1; Substep <= MaxSubsteps; ++Substep)
    {
        const FStep Next = Step(P, V);
        P = Next.Position;
        V = Next.Velocity;
        if (Next.bRested)
        {
            LastSubsteps = Substep;
            LastSettled = true;
            Log::Line(fmt::format("ZorvPickupToss: settled at {} after {} substep(s)", P.ToString(), Substep));
            return P;
        }
    }
    LastSubsteps = MaxSubsteps;
    LastSettled = false;
    Log::Line(fmt::format("ZorvPickupToss: gave up after {} substeps at {} - the item never came to rest, so this is "
                          "where it got to rather than where it belongs",
                          MaxSubsteps, P.ToString()));
    return P;
}

ZorvPickupToss::FSettled ZorvPickupToss::SettleTimed(const FVector& Start, const FVector& Velocity, float NewFloor)
{
    const FVector Point = Settle(Start, Velocity, NewFloor);
    return FSettled{Point, static_cast<float>(LastSubsteps) * SubstepSeconds, LastSettled};
}

bool ZorvPickupToss::BeginStreamed(AZorvPickup& Pickup, const FVector& Start, const FVector& Velocity, float NewFloor)
{
    if (!Streaming()) return false;
    const FSettled Settled = SettleTimed(Drop(Start), Velocity, NewFloor);
    if (!Settled.bSettled)
    {
        Log::Line(fmt::format("ZorvPickupToss: no ground under {} - leaving the item where it was dropped rather "
                              "than flying it into a hole",
                              Lift(Start).ToString()));
        return false;
    }
    const FVector RestPoint = Lift(Settled.Point);
    const float Distance = Length(Minus(Start, RestPoint));
    const float ArcTime = Settled.Seconds > ShortestArcTime ? Settled.Seconds : ShortestArcTime;

    Pickup.SetActorLocation(Start);
    Pickup.Velocity = Velocity;
    Pickup.LootInitialPosition = Start;
    Pickup.FinalTossRestLocation = RestPoint;
    Pickup.FlyTime = ArcTime;
    Pickup.StartDirection = Normalize(Velocity);
    Pickup.bServerStoppedSimulation = false;
    Pickup.TossState = 1;
    Pickup.NetDormancy = 0;
    const bool bReplicate = ReplicateMovement();
    if (Pickup.ReplicatesMovement() != bReplicate)
    {
        Pickup.SetReplicateMovement(bReplicate);
        Pickup.MarkReplicatedPropertySetChanged();
    }
    Pickup.bExternalVelocity = true;
    const FQuantizationPreset Precision = World->Options[ItemSettings::PickupRepScale];
    Pickup.ReplicatedMovement.LocationScale = Precision.Scale;
    Pickup.ReplicatedMovement.LocationBits = Precision.Bits;
    Pickup.ReplicatedMovement.Location = Start;
    Pickup.ReplicatedMovement.Rotation = Pickup.Rotation;
    Pickup.ReplicatedMovement.LinearVelocity = Velocity;
    Watched.push_back(FWatchedToss{&Pickup, RestPoint, Drop(Start), Clamp(Velocity), ArcTime, 0.0f, 0});
    Log::Line(fmt::format("ZorvPickupToss: arc {} -> {}, {:.0f} units in {:.2f}s, launch velocity {} ({:.0f} uu/s) - "
                          "the client falls it, and AtRest hands it back at the end",
                          Start.ToString(), RestPoint.ToString(), Distance, ArcTime, Velocity.ToString(),
                          Length(Velocity)));
    return true;
}

bool ZorvPickupToss::IsOpenOnSomeConnection(const AZorvPickup& Pickup) const
{
    if (!World->NetDriver) return false;
    const TWeakObjectPtr<UObject> Key(&Pickup);
    for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        const auto Found = Connection->ActorChannels.find(Key);
        if (Found != Connection->ActorChannels.end() && Found->second != nullptr) return true;
    }
    return false;
}

void ZorvPickupToss::Tick(float Now)
{
    for (size_t Index = Watched.size(); Index-- > 0;)
    {
        FWatchedToss& Toss = Watched[Index];
        AZorvPickup* Pickup = Toss.Pickup.Get();
        if (Pickup == nullptr || Pickup->bActorIsBeingDestroyed)
        {
            Watched.erase(Watched.begin() + static_cast<std::ptrdiff_t>(Index));
            continue;
        }
        if (Toss.WatchedSince == 0.0f)
        {
            if (IsOpenOnSomeConnection(*Pickup)) Toss.WatchedSince = Now;
            continue;
        }
        Floor = Toss.RestPoint.Z - RestClearance();
        const FStep Next = Step(Toss.Position, Toss.Velocity);
        Toss.Position = Next.Position;
        Toss.Velocity = Next.Velocity;
        ++Toss.Substeps;
        Pickup->SetActorLocation(Lift(Toss.Position));
        Pickup->ReplicatedMovement.LinearVelocity = Toss.Velocity;
        if (!Next.bRested && Toss.Substeps < MaxSubsteps) continue;

        const FVector Final = Lift(Toss.Position);
        Pickup->SetActorLocation(Final);
        Pickup->TossState = 2;
        Pickup->bServerStoppedSimulation = true;
        Pickup->LootInitialPosition = Final;
        Pickup->FinalTossRestLocation = Final;
        if (Pickup->ReplicatesMovement())
        {
            Pickup->SetReplicateMovement(false);
            Pickup->MarkReplicatedPropertySetChanged();
        }
        Pickup->bExternalVelocity = false;
        // The flush sends the resting state once; then the pickup sleeps.
        Pickup->FlushNetDormancy();
        Pickup->NetDormancy = 1;
        const FWatchedToss Ended = Toss;
        Watched.erase(Watched.begin() + static_cast<std::ptrdiff_t>(Index));
        Log::Line(fmt::format("ZorvPickupToss: landed at {} after {} substep(s), {:.2f}s watched (solved {:.2f}s to "
                              "{}) - AtRest",
                              Final.ToString(), Ended.Substeps, Now - Ended.WatchedSince, Ended.ArcTime,
                              Ended.RestPoint.ToString()));
    }
}

} // namespace vorel
