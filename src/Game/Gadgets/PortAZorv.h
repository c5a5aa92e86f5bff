#pragma once

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class ABuildingActor;
class APawn;
class UWorld;

// The instant tower: a thrown consumable that builds a small metal tower
// where it comes to rest, in four levels 0.1 s apart. Each level first
// destroys the player-built pieces in its cells, then places its pieces
// fully built. Tick thread only.
class ZorvPortAZorv
{
public:
    static constexpr std::string_view ItemName = "Orvane_TowerGrenade";

    struct FPiece
    {
        std::string ClassPath;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        float Yaw = 0.0f;

        bool operator==(const FPiece&) const = default;
        std::string ToString() const;
    };

    struct FStep
    {
        FVector Origin;
        float DueAt = 0.0f;
        float Yaw = 0.0f;
        int32_t Level = 0;

        bool operator==(const FStep&) const = default;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FStep> Steps;
    };

    static const std::array<std::vector<FPiece>, 4>& Levels();
    static const std::vector<FPiece>& TirePiles();
    static const std::array<std::vector<FVector>, 4>& Cells();
    static constexpr std::array<float, 4> FacingYaw{0.0f, 180.0f, 90.0f, 270.0f};

    static void Build(UWorld& World, const FVector& RestLocation, APawn* Instigator);
    static void Tick(UWorld& World);
    static std::string Piece(std::string_view ShortName);
    // The grid origin of a rest point: x and y to the nearest multiple of
    // 512 (halves up), z + 1 to the nearest multiple of 384.
    static FVector Snap(const FVector& RestLocation);
    static int32_t CardinalDirection(const APawn* Pawn);
    // A table entry's world location and yaw.
    static std::pair<FVector, float> Transform(const FPiece& Entry, const FVector& Origin, float TowerYaw);
    static void ClearCell(UWorld& World, const FVector& CellOffset, const FVector& Origin, float TowerYaw);
    static ABuildingActor* PlacePiece(UWorld& World, const FPiece& Entry, const FVector& Origin, float TowerYaw);
    static void SpawnProp(UWorld& World, const FPiece& Entry, const FVector& Origin, float TowerYaw);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel
