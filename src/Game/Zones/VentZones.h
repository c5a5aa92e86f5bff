#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class APawn;
class AZorvDudeBroVent;
class UWorld;

// The map's five air vents. Standing in one keeps a pawn safe from fall and
// shock-wave damage until a while after it leaves; the updraft also puts the
// pawn in a vortex, throws it up, holds an open glider open and switches on
// the level-bound geyser that clients show.
//
// Tick thread only; pawns are kept weakly.
class ZorvVentZones
{
public:
    // MinX, MaxX, MinY, MaxY, MinZ, MaxZ.
    using FBox = std::array<float, 6>;

    struct FZone
    {
        std::string Name;
        float X = 0.0f;
        float Y = 0.0f;
        float BaseZ = 0.0f;
        float TopZ = 0.0f;
        float Radius = 0.0f;
        bool Vortex = false;
        // When present, membership is the boxes' instead of the cylinder's.
        std::optional<std::vector<FBox>> Boxes;

        // Inclusive on every bound.
        bool Contains(const FVector& Point) const;

        bool operator==(const FZone&) const = default;
        std::string ToString() const;
    };

    struct FState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APawn>, const FZone*> Inside;
        TWeakObjectPtr<AZorvDudeBroVent> Geyser;
        float GeyserOffAt = std::numeric_limits<float>::quiet_NaN();

        // Scratch of the tick.
        std::vector<APawn*> Pawns;
        std::vector<TWeakObjectPtr<APawn>> Gone;
    };

    static constexpr std::string_view GeyserPath =
        "/Temp/Game/Orvane/Maps/POI/Orvane_POI_VolcanoConstruction_001_c1da11fa."
        "Orvane_POI_VolcanoConstruction_001:PersistentLevel.ZOV_DudeBro_Area_Effect_Volcano_02_2";
    static constexpr float GeyserSeconds = 5.0f;
    static constexpr float GliderHoldSeconds = 0.35f;

    // The table, in its order: the first zone that holds a point wins.
    static std::span<const FZone> Zones();
    static const FZone* ZoneAt(const FVector& Point);

    static void Tick(UWorld& World);
    static void Enter(UWorld& World, APawn& Pawn, const FZone& Zone, float Now);
    static void Exit(APawn& Pawn, const FZone& Zone, float Now);
    static void ActivateGeyser(UWorld& World, FState& State);
};

} // namespace vorel
