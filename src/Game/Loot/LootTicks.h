#pragma once

// The per-tick entry points of loot and the world loot sources, in the
// places the world tick keeps for them. The features not built yet keep
// empty entries here.
// stand-in: subsystem 13 (supply drops)

#include "Game/Loot/Coconuts.h"
#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/SupplyLlamas.h"
#include "Game/Loot/VendingMachines.h"

#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class AZorvEnvCampfire;
class AZorvOrvaneSupplyDrop;
class UWorld;
struct FVector;

struct ZorvSupplyDrops
{
    static void Tick(UWorld&, float) {}
    // The opened crate's map icon and balloon; neither is part of the
    // server yet, so there is nothing to take away.
    static void OnOpened(UWorld&, AZorvOrvaneSupplyDrop&) {}
};

} // namespace vorel
