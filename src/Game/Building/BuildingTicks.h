#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

// The per-tick entry points of building, map structures and traps, empty
// until their code lands: the world tick and the phase tick call every
// feature in a fixed order, so each keeps its place under the name and
// arguments it will have.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/MapProps.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class UWorld;

struct ZorvMapStructures : FWorldSubsystem
{
    void Tick(float) {}
    // No prop bake yet: no baked prop is found, and no level actor is part of
    // a map structure whose collapse would start.
    static std::optional<ZorvMapProps::FMapProp> FindProp(std::string_view, const FVector&) { return std::nullopt; }
    static void OnLevelActorDestroyed(UWorld&, AActor&, const FVector&, APawn*) {}
};
struct ZorvDynamicFoundations { static void Tick(UWorld&) {} };
struct ZorvTrapSystem { static void Tick(UWorld&, float) {} };

} // namespace vorel
