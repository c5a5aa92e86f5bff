#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vorel
{

class UWorld;

// A doorbell: it rings on interaction, breaks for 20 seconds when rung eight
// times in quick succession (each ring less than 5 seconds after the one
// before), and repairs itself.
class AZorvDoorbell : public ABuildingActor
{
    VOREL_CLASS(AZorvDoorbell)

    static constexpr int32_t RingsToBreak = 8;
    // A ring this long after the previous one starts a new series.
    static constexpr float SeriesGapSeconds = 5.0f;
    static constexpr float BrokenSeconds = 20.0f;

    // A ring, unless the doorbell is broken or inside DOORBELL_COOLDOWN of
    // the world's settings; true when it rang. The change goes out at once.
    bool Ring(UWorld& World, float Now);

    // Repairs the world's broken doorbells whose time has come.
    static void Tick(UWorld& World, float Now);

    // Rings of the current quick series.
    int32_t DoorbellRungNum = 0;
    float LastRingTime = -std::numeric_limits<float>::infinity();
    float BrokenUntil = 0.0f;
    // False while broken.
    bool CanInteract = true;

    // The broken doorbells of a world, kept across ticks and so held weakly:
    // one destroyed meanwhile is dropped.
    struct FBrokenDoorbells : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvDoorbell>> Doorbells;
    };
};

} // namespace vorel
