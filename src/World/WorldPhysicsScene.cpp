// The world as its sweeps see it: its settings, the bodies of its network
// actors as their gameplay records give them, and what the gameplay areas'
// rows add to the map.

#include "World/World.h"

#include "Core/RegisteredRows.h"
#include "Net/NetDriver.h"
#include "World/Actor.h"
#include "World/GameplayRecord.h"
#include "World/MatchPhysics.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

// The network actors a gather walks, per thread, reused.
std::vector<AActor*>& GatherSnapshot()
{
    thread_local std::vector<AActor*> Snapshot;
    return Snapshot;
}

// Names the actor of a hit for the physics' texts.
std::string NameOfSweptActor(const AActor& Actor) { return Actor.Name.ToString(); }
const bool GSweptActorsNamed = (FSweepHit::NameActorsWith(&NameOfSweptActor), true);

} // namespace

FMatchPhysicsRegistrar::FMatchPhysicsRegistrar(const FMatchPhysicsRow& Row)
{
    TRegisteredRows<FMatchPhysicsRow>::Register(Row);
}

std::span<const FMatchPhysicsRow* const> MatchPhysics::Rows()
{
    static const std::span<const FMatchPhysicsRow* const> Rows = [] {
        const std::span<const FMatchPhysicsRow* const> InOrder = TRegisteredRows<FMatchPhysicsRow>::InOrder();
        if (std::count_if(InOrder.begin(), InOrder.end(),
                          [](const FMatchPhysicsRow* Row) { return Row->SkippedShapesNear != nullptr; }) > 1)
            throw std::logic_error("MatchPhysics: more than one row names skipped shapes");
        return InOrder;
    }();
    return Rows;
}

void UWorld::GatherBodies(const FBodyQuery& Query, std::vector<FBodyCapsule>& Out)
{
    std::vector<AActor*>& Actors = GatherSnapshot();
    Actors.clear();
    if (NetDriver) NetDriver->GetNetworkObjects().Snapshot(Actors);
    FBodyCapsule Body;
    for (const AActor* Actor : Actors)
    {
        if (!Actor->bHasLocation || Actor->bActorIsBeingDestroyed) continue;
        if (GameplayRecordOf(*Actor).BodyOf(*Actor, Query, Body) != EBodyVerdict::Body) continue;
        Body.Actor = Actor;
        Body.ActorName = Actor->Name;
        Out.push_back(Body);
    }
}

std::optional<FSkippedShapes> UWorld::SkippedShapesNear(const FVector& Start, const FVector& End, float Radius)
{
    for (const FMatchPhysicsRow* Row : MatchPhysics::Rows())
        if (Row->SkippedShapesNear != nullptr) return Row->SkippedShapesNear(*this, Start, End, Radius);
    return std::nullopt;
}

void UWorld::SweepMatchGeometry(const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                                float Radius)
{
    for (const FMatchPhysicsRow* Row : MatchPhysics::Rows())
        if (Row->Sweep != nullptr) Row->Sweep(*this, Ignore, Hit, Start, Delta, Radius);
}

bool UWorld::IsMatchGeometrySolid(const FVector& Point)
{
    for (const FMatchPhysicsRow* Row : MatchPhysics::Rows())
        if (Row->IsSolid != nullptr && Row->IsSolid(*this, Point)) return true;
    return false;
}

} // namespace vorel
