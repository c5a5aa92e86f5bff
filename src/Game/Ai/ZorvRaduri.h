#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vorel
{

class APlayerState;
class AZorvRaduriPawn;
class AZorvRaduriRift;
class UWorld;
struct FHitResult;

// The fiend encounter. Its fiends and rifts come with the AI subsystem; what
// the match set-up needs today is whether the encounter is on.
struct ZorvRaduri
{
    static void Tick(UWorld&) {}
    // RADURI is not exactly "0".
    static bool Enabled(const UWorld& World);
    // No fiend spawns yet: none lives, and no rift or fiend is ever hit.
    static std::vector<AZorvRaduriPawn*> Living(UWorld&) { return {}; }
    static void DamageRift(AZorvRaduriRift&, int32_t, APlayerState*, const FHitResult&) {}
    static void TakeHit(AZorvRaduriPawn&, APlayerState*, const FHitResult&, bool, bool, float, float) {}
    // minimal: no fiend spawns yet, so none takes explosion damage.
    static void TakeExplosion(AZorvRaduriPawn&, APlayerState*, float) {}
    // minimal: no fiend spawns yet, so no flown shot meets one on its way.
    static std::optional<FVector> FiendOnSegment(UWorld&, const FVector&, const FVector&) { return std::nullopt; }
};

} // namespace vorel
