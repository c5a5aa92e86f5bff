#pragma once

#include <cstdint>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APlayerState;
struct FHitResult;

// The hits of one report on one player build, added up so the build takes
// them as one blow.
struct FBuildHits
{
    ABuildingActor* Building = nullptr;
    const FHitResult* First = nullptr;
    int32_t Total = 0;
    bool bWeakSpot = false;
};

// One hit a client reported, on its way to what it struck: the shot steps of
// the struck actor's gameplay record (World/GameplayRecord.h) take it from
// here. A player build's share waits in BuildHits when the report's hits are
// batched; the players' shares are the report's own.
struct FShotImpact
{
    AActor& Shooter;
    APlayerState* ShooterState;
    const FHitResult& Hit;
    bool bBatch;
    std::vector<FBuildHits>& BuildHits;
    // A melee swing found the actor, rather than a reported hit: never a
    // critical, always melee, and only a player or a fiend.
    bool bSwing;
};

} // namespace vorel
