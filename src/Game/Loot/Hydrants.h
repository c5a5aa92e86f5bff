#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class AZorvHydrant;
class UWorld;

// The live stand-ins of baked map props, and the hydrants among them: a
// damaged hydrant bursts (its CustomState tells the clients) and its water
// column spares the players in it fall damage while their own clients launch
// them.
class ZorvHydrants
{
public:
    // The world's hydrant state, made by the first burst.
    struct FState : FWorldSubsystem
    {
        struct FBurst
        {
            TWeakObjectPtr<AZorvHydrant> Hydrant;
            FVector WaterLocation;
        };
        std::vector<FBurst> Bursts;
        std::unordered_map<TWeakObjectPtr<APawn>, float> LastCovered;
    };

    // The live actor of the prop at Path, its class chosen by the path alone:
    // a hydrant, a building wall, else a plain building actor, through the
    // world's map-actor registry. Null for a path without a package part, and
    // for one registered earlier with a class of its own (a vending machine).
    static ABuildingActor* StandInFor(UWorld& World, std::string_view Path);
    // Whether the text after the path's last "." names a hydrant.
    static bool IsHydrantPath(std::string_view Path);
    // Whether the prop bake knows the path: the check that a client-named
    // prop is the map's before a stand-in is made for it.
    static bool IsKnownProp(std::string_view Path, const FVector& Near);
    // Bursts the hydrant (once), and gives it a water column where its prop stands.
    static void OnDamaged(UWorld& World, AActor& Hydrant, std::string_view Path, const FVector& Location);
    // Covers the pawns standing in a water column, at most once a second each.
    static void Tick(UWorld& World, float Now);
};

} // namespace vorel
