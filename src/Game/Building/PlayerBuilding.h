#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class ABuildingActor;
class APawn;
class APlayerController;
class APlayerState;
class UClass;
class UWorld;

// What the player's building commands do to the world, for them and for the
// other features that place pieces (the trap tool's building): the piece
// classes the content knows, the spawn and placement of a piece, the edit
// rules and the server-side stand-ins of the map's own pieces.
class ZorvPlayerBuilding
{
public:
    // What one placed piece costs of its resource.
    static constexpr int32_t PieceCost = 10;
    static constexpr std::string_view PlacementMontage =
        "/Game/Animation/Game/MainPlayer/Montages/Blueprint/Blueprint_Place.Blueprint_Place";
    static constexpr float PlacementMontageBlend = 0.05f;
    static constexpr std::string_view EditToolItem = "/Game/Items/Weapons/BuildingTools/EditTool.EditTool";
    static constexpr std::string_view WoodItem = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
    static constexpr std::string_view StoneItem = "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";
    static constexpr std::string_view MetalItem = "/Game/Items/ResourcePickups/MetalItemData.MetalItemData";
    static constexpr std::string_view EditableMapPiecePrefix = "PBWA_";
    static constexpr float EditRotationStep = 90.0f;

    // The resource item a piece class or a piece's material costs.
    static std::optional<std::string_view> BuildingResourcePathFor(std::string_view ClassPath);
    static std::optional<std::string_view> BuildingResourcePathFor(uint8_t Material);
    // The class of a building piece the server's content knows (a class
    // short name of the piece table), else null: a client's path never makes
    // a class of its own.
    static UClass* KnownBuildingClassFor(std::string_view ClassPath);
    static ABuildingActor* SpawnBuildingPiece(UWorld& World, UClass& Class);
    // A piece spawned, placed, registered with structural support, checked
    // for the pawns it was placed over, clearing the props under it, and
    // replicated.
    static ABuildingActor* PlacePlayerBuilding(UWorld& World, UClass& Class, const FVector& Location,
                                               bool bStartConstruction, float Yaw);
    static void PlaceAt(ABuildingActor& Piece, const FVector& Location, float Yaw);
    static float NormalizeYaw(float Degrees);
    static bool MayEdit(const APlayerController& Controller, const APlayerState& PlayerState,
                        const ABuildingActor& Piece);
    // The stand-in of a map piece at Path, made for an edit (none when the
    // piece cannot be edited or lies beyond the player's reach).
    static ABuildingActor* MapPieceForEdit(APlayerController& Controller, APawn* Pawn, std::string_view Path);
    static void RemoveMapPieceForEdit(UWorld& World, ABuildingActor& Proxy, const FVector& Location);
    // "Wood", "Stone", "Metal", "Permanite" or "None".
    static std::string_view ResourceNameFor(uint8_t Material);
};

} // namespace vorel
