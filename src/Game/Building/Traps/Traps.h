#pragma once

// The compiled-in catalogue of traps and placeable devices: which items are
// traps and how they are placed, how a placed trap behaves on the server,
// which ability its client runs and where the dart traps' darts fly from.
// Built once on first use and only read afterwards, by every world.

#include "Core/Vector.h"
#include "Game/Building/BuildingTrap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class UObject;

// The kind of piece a trap may build under itself.
enum class EAutoCreateShape : int32_t
{
    Floor = 0,
    Wall = 1,
};

// The surface a client names when it places a trap (4 bits on the wire).
enum class EBuildingAttachmentType : uint8_t
{
    ATTACH_Floor = 0,
    ATTACH_Wall = 1,
    ATTACH_Ceiling = 2,
    ATTACH_Corner = 3,
    ATTACH_All = 4,
    ATTACH_WallThenFloor = 5,
    ATTACH_FloorAndStairs = 6,
    ATTACH_CeilingAndStairs = 7,
    ATTACH_None = 8,
};

std::string_view ToString(ETrapKind Kind);
std::string_view ToString(EAutoCreateShape Shape);
std::string_view ToString(EBuildingAttachmentType Type);

// Where the darts of a dart trap start and fly, in the trap's own axes.
struct FDartVolley
{
    std::vector<FVector> Muzzles;
    FVector Direction;
    float Range = 0.0f;

    bool operator==(const FDartVolley&) const = default;
    std::string ToString() const;
};

// How a placed trap behaves; positions in the trap's own axes.
struct FTrapBehaviour
{
    ETrapKind Kind = ETrapKind::None;
    FVector Center;
    FVector Extent;
    float ArmTime = 0.0f;
    float FireDelay = 0.0f;
    float ReloadTime = 0.0f;
    float Damage = 0.0f;
    bool EnemiesOnly = false;
    std::optional<FDartVolley> Darts;

    FTrapBehaviour() = default;
    // A field-by-field copy: the base of a copy with a changed box.
    FTrapBehaviour(const FTrapBehaviour& Other) = default;
    FTrapBehaviour& operator=(const FTrapBehaviour&) = default;

    // Floats compare by value with NaN equal to NaN.
    bool operator==(const FTrapBehaviour& Other) const;
    std::string ToString() const;
};

// One trap or device item and how it is placed.
struct FTrapDef
{
    std::string ItemPath;
    std::optional<std::string> ToolClass;
    std::string ActorClass;
    bool IsContext = false;
    float GridPlacementOffset = 0.0f;
    bool AutoCreateAttachmentBuilding = false;
    std::vector<EAutoCreateShape> AutoCreateShapes;
    std::optional<std::string> FloorTrap;
    std::optional<std::string> WallTrap;
    std::optional<std::string> CeilingTrap;
    std::optional<std::string> StatRow;

    bool operator==(const FTrapDef& Other) const;
    std::string ToString() const;
    bool CanBuild(EAutoCreateShape Shape) const;
};

class ZorvTraps
{
public:
    // Under the text of the item definition's name; null for null or a name
    // not in the table.
    static const FTrapDef* For(const UObject* ItemDefinition);
    // By item name text (the pawn's equip code holds only the name).
    static const FTrapDef* ForName(std::string_view ItemName);
    // A full item path or a short name; null for none or an unknown key.
    static const FTrapDef* ForPath(std::optional<std::string_view> Path);
    // The first definition in table order whose actor class matches, case ignored.
    static const FTrapDef* ForActorClass(std::string_view ActorClass);
    static std::optional<std::string> ToolClassFor(std::string_view Key);
    // The definition placed on that surface; null when a context item has no
    // variant for it. A plain item is returned whatever the surface.
    static const FTrapDef* PlacedFor(const FTrapDef& Def, EBuildingAttachmentType Type);
    static const std::string* AbilityFor(std::optional<std::string_view> ActorClass);
    static const FTrapBehaviour* BehaviourFor(std::optional<std::string_view> ActorClass);
    static FVector V(float X, float Y, float Z) { return FVector{X, Y, Z}; }

    // The vehicle class a spawner device spawns, by its class short name.
    static const std::string* VehicleSpawnerClassFor(std::string_view DeviceShortName);

    // Table order, for the callers that walk a whole table.
    static const std::vector<FTrapDef>& Defs();
    static size_t BehaviourCount();
    static size_t AbilityPathCount();
    static size_t VehicleSpawnerClassCount();
    static const FDartVolley& FloorDarts();
    static const FDartVolley& WallDarts();
    static const FDartVolley& CeilingDarts();
    // The item path of the zapper's context item.
    static std::string_view ZapperContextItemPath();

    static constexpr std::string_view TrapToolClassPath = "/Game/Orvane/Items/Traps/Tools/BP_Orv_TrapTool.BP_Orv_TrapTool_C";
};

} // namespace vorel
