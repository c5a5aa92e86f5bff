#pragma once

// The per-tick entry points of loot and the world loot sources, in the
// places the world tick keeps for them. The features not built yet keep
// empty entries here.
// stand-in: subsystem 13 (foraged items and coconuts)

#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/SupplyLlamas.h"
#include "Game/Loot/VendingMachines.h"

#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class AZorvEnvCampfire;
class AZorvForagedItem;
class UWorld;
struct FVector;

// Palm trees drop no coconut until the environment pickups land.
struct ZorvCoconuts
{
    static void OnTreeDamaged(UWorld&, AActor&, std::string_view, const FVector&) {}
};
struct ZorvForagedItems
{
    static void Tick(UWorld&) {}
    // No foraged item has an effect until the environment pickups land.
    static void TryConsume(APlayerController&, AZorvForagedItem&) {}
};

} // namespace vorel
