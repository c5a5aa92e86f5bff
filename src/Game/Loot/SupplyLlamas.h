#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <vector>

namespace vorel
{

class AZorvOrvaneSupplyDropLlama;
class UWorld;

// The supply llamas: placed once per world, on a ring around the warmup
// island or across the map's land, each opened once through its Search.
class ZorvSupplyLlamas
{
public:
    struct FSupplyLlamaState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvOrvaneSupplyDropLlama>> Llamas;
        FSubtractiveRandom Random{20191001};
        bool Placed = false;

        void Initialize() override;
    };

    // Places the llamas on the first tick with them enabled.
    static void Tick(UWorld& World, double Now);
    static void PlaceOnWarmupIsland(UWorld& World);
    // One llama at (X, Y, Z) with a drawn yaw, replicated.
    static void Spawn(UWorld& World, float X, float Y, float Z);
};

} // namespace vorel
