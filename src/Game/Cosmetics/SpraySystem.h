#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class ABuildingActor;
class APlayerController;
class AZorvSprayDecalInstance;
class UObject;

// Spray decals: a spray emote paints a replicated decal on the surface the
// player looks at within 600 units, the nearest of the player builds, the
// map's baked hulls and the terrain, turned to face out of it; each player
// keeps at most SPRAY_DECAL_LIMIT decals, the oldest going first. The
// per-world state and the operations in one; the world's tick thread only
// (the emote command calls it).
struct ZorvSpraySystem : FWorldSubsystem
{
    static constexpr float TraceLength = 600.0f;
    static constexpr const char* DecalClassPath = "/Game/Orvane/Cosmetics/Sprays/BP_SprayDecal.BP_SprayDecal_C";

    // A surface a trace found: where, and its unit normal.
    struct FCandidate
    {
        FVector Location;
        FVector Normal;

        bool operator==(const FCandidate&) const = default;
    };
    using FHit = std::optional<FCandidate>;

    // Each player's decals, oldest first. Keyed by the controller's weak
    // reference, so that a newcomer never takes over a leaver's list; the
    // entry of a controller that left is dropped, and its decals destroyed,
    // at the next spray in the world.
    std::unordered_map<TWeakObjectPtr<APlayerController>, std::vector<TWeakObjectPtr<AZorvSprayDecalInstance>>> Decals;

    // SPRAY_DECALS, SPRAY_DECAL_LIMIT, SPRAY_BUILD_INSET and
    // PAWN_CAPSULE_HALF_HEIGHT of the world, read at every use.
    bool Enabled() const;
    int32_t MaxPerPlayer() const;
    float BuildInset() const;
    float CapsuleHalfHeight() const;

    // Paints the spray where the controller's player aims (the camera it last
    // reported, else its last move's view, else straight along +X); a miss
    // is logged with what each surface kind answered.
    static void Paint(ZorvSpraySystem& State, APlayerController& Controller, UObject* SprayAsset);
    // Records a new decal of the controller and destroys its oldest beyond
    // the limit; returns the limit in force.
    int32_t Remember(APlayerController& Controller, AZorvSprayDecalInstance& Decal);

    // ---- Geometry (pure) -----------------------------------------------------------------

    // The dominant axis of a vector, ties to X, then Y.
    static int32_t AxisOf(const FVector& V);
    // The unit vector along the axis pointing against Forward.
    static FVector AxisNormal(int32_t Axis, const FVector& Forward);
    // The hit moved onto the plane through the piece's centre across the
    // axis, facing against Forward.
    static FCandidate SnapToPiece(const FVector& Location, int32_t Axis, const ABuildingActor& Piece,
                                  const FVector& Forward);
    // The location pushed Inset units against the normal.
    static FCandidate Inset(const FVector& Location, const FVector& Normal, float Inset);
    // The nearer hit to Start; A on a tie.
    static FHit Nearest(const FVector& Start, const FHit& A, const FHit& B);
    // Marches from Start to End in 25-unit steps and refines the first step
    // under the terrain surface by ten halvings.
    static FHit SweepTerrain(const FVector& Start, const FVector& End);
    // The terrain's unit normal from four samples 50 units around the point;
    // straight up when any of them has no surface.
    static FVector TerrainNormal(const FVector& Point);
    // The rotator whose X axis is XAxis, rolled so that its Z axis turns
    // toward ZHint.
    static FRotator MakeRotationFromAxes(const FVector& XAxis, const FVector& ZHint);
    static FVector Normalize(const FVector& V);
    static FVector Cross(const FVector& A, const FVector& B);

    // ---- Diagnostics of the miss line -------------------------------------------------------

    std::string SolidBelow(const FVector& PawnLocation) const;
    static std::string Extent();
};

} // namespace vorel
