#pragma once

// stand-in: subsystem 13 (loot)

// The per-tick entry points of loot and the world loot sources, empty until
// their code lands, in the places the world tick keeps for them.

#include <string_view>

namespace vorel
{

class AActor;
class UWorld;
struct FVector;

struct ZorvHydrants
{
    static void Tick(UWorld&, float) {}
    // The live proxy of a struck map prop, through the world's map-actor
    // registry; never null. Until the map's props are baked every prop is a
    // plain building actor. Throws what the registry throws for a path that
    // names no actor.
    static AActor* StandInFor(UWorld& World, std::string_view Path);
    // Map hydrants are not part of the map yet: nothing bursts.
    static void OnDamaged(UWorld&, AActor&, std::string_view, const FVector&) {}
};
// Palm trees drop no coconut until the environment pickups land.
struct ZorvCoconuts
{
    static void OnTreeDamaged(UWorld&, AActor&, std::string_view, const FVector&) {}
};
struct ZorvEnvCampfires { static void Tick(UWorld&, float) {} };
struct ZorvFloorLoot { static void Tick(UWorld&, float) {} };
struct ZorvSupplyLlamas { static void Tick(UWorld&, float) {} };
struct ZorvSupplyDrops { static void Tick(UWorld&, float) {} };
struct ZorvVendingMachines
{
    static void Tick(UWorld&, float) {}
    // No map vending machine is stocked yet: nothing to cycle.
    static void ForceCycle(UWorld*, std::string_view) {}
};
struct ZorvForagedItems { static void Tick(UWorld&) {} };

} // namespace vorel
