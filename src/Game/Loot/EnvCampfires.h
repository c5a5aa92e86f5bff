#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Loot/MapPlacements.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class APawn;
class AZorvEnvCampfire;
class UWorld;

// The map's campfires: a player lights one, it heals everyone close to it by
// 2 health a second for 25 seconds, then shows as doused for a minute and is
// never lit again in the match.
class ZorvEnvCampfires
{
public:
    static constexpr size_t PlacementCount = 52;
    static constexpr std::string_view PlacementsFile = "Campfires.txt";
    // The map's campfires, read once per process from Campfires.txt.
    static std::span<const FMapPlacement> CampfirePlacements();

    // The world's lit campfires and those still showing their doused effect.
    struct FCampfireState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvEnvCampfire>> LitCampfires;
        std::vector<TWeakObjectPtr<AZorvEnvCampfire>> DousedCampfires;
    };

    // A campfire's path by its markers, or by the name of a placement.
    static bool IsCampfirePath(std::string_view Path);
    // The placement of that actor name nearest to Near; none when no row has it.
    static std::optional<FVector> LocationFor(std::string_view Path, const FVector& Near);
    // Whether a placement row has the path's actor name: the check that a
    // client-named campfire is one of the map's before a live actor is made.
    static bool IsKnownPlacement(std::string_view Path);
    // Lights the campfire for Pawn; true when this call lit it.
    static bool Light(UWorld& World, AZorvEnvCampfire& Campfire, std::string_view Path, APawn* Pawn);
    static void Tick(UWorld& World, float Now);
};

} // namespace vorel
