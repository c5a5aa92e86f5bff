#pragma once

// stand-in: subsystem 13 (loot)

// The per-tick entry points of loot and the world loot sources, empty until
// their code lands, in the places the world tick keeps for them.

#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class AZorvEnvCampfire;
class AZorvForagedItem;
class AZorvOrvaneSupplyDrop;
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
// The map's campfires. Minimal until the loot sources land: a campfire
// path is one whose actor name says so, and lighting one marks it used
// (no fire cue, no heal pulses).
struct ZorvEnvCampfires
{
    static void Tick(UWorld&, float) {}
    static bool IsCampfirePath(std::string_view Path);
    static void Light(UWorld& World, AZorvEnvCampfire& Campfire, std::string_view Path, APawn* Pawn);
};
struct ZorvFloorLoot { static void Tick(UWorld&, float) {} };
struct ZorvSupplyLlamas { static void Tick(UWorld&, float) {} };
struct ZorvSupplyDrops
{
    static void Tick(UWorld&, float) {}
    // The opened crate's map icon and balloon; neither is part of the
    // server yet, so there is nothing to take away.
    static void OnOpened(UWorld&, AZorvOrvaneSupplyDrop&) {}
};
struct ZorvVendingMachines
{
    static void Tick(UWorld&, float) {}
    // No map vending machine is stocked yet: nothing to cycle.
    static void ForceCycle(UWorld*, std::string_view) {}
    // False only when the path names no vending machine (no
    // "B_Orvane_VendingMachine" in it). No machine is stocked yet, so every
    // claim is refused as "not a known machine".
    static bool TryClaim(APlayerController& Controller, std::string_view MachinePath);
};
struct ZorvForagedItems
{
    static void Tick(UWorld&) {}
    // No foraged item has an effect until the environment pickups land.
    static void TryConsume(APlayerController&, AZorvForagedItem&) {}
};

} // namespace vorel
