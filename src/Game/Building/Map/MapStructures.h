#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"
#include "Game/Building/MapProps.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class UWorld;

// The state of the map's own structures in one world. Until they are built,
// no map structure stands, anchors a piece or has been destroyed, so every
// query answers "none".
struct ZorvMapStructures : FWorldSubsystem
{
    void Tick(float) {}

    // No prop bake yet: no baked prop is found, and no level actor is part of
    // a map structure whose collapse would start.
    static std::optional<ZorvMapProps::FMapProp> FindProp(std::string_view, const FVector&) { return std::nullopt; }
    static void OnLevelActorDestroyed(UWorld&, AActor&, const FVector&, APawn*) {}
    // minimal: no break cue plays for a destroyed map actor yet.
    static void PlayBreakCue(UWorld&, AActor&, const FVector&, APawn*) {}

    // The name of the standing map structure that holds the piece (its voxel
    // points, when given, and its box), or none.
    std::optional<std::string> AnchoringStructure(const ABuildingActor& Piece,
                                                  const std::optional<std::vector<FVector>>& Points,
                                                  const FVector& Min, const FVector& Max) const;
    // Whether the surface at height Z under (X, Y) belonged to a destroyed map piece.
    bool DestroyedSurfaceUnder(float X, float Y, float Z) const;
    // The collision instances of destroyed map pieces around a point, sorted.
    std::vector<int32_t> DestroyedShapesNear(const FVector& Point) const;

    // Changes of what the three queries answer; caches of their answers
    // compare it.
    uint64_t Version = 0;
};

} // namespace vorel
