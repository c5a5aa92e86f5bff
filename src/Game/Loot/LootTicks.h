#pragma once

// The per-tick entry points of loot and the world loot sources, in the
// places the world tick keeps for them.

#include "Game/Loot/Coconuts.h"
#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/SupplyLlamas.h"
#include "Game/Loot/VendingMachines.h"
