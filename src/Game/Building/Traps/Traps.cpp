#include "Game/Building/Traps/Traps.h"

#include "Core/MathUtil.h"
#include "Core/Object.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/Traps/TrapRows.h"
#include "Game/Items/ItemNames.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_map>

namespace vorel
{

namespace
{

template <typename T>
using TCaseFoldMap = std::unordered_map<std::string, T, FCaseFoldHash, FCaseFoldEqual>;

std::optional<std::string> Text(const char* Value)
{
    if (Value == nullptr) return std::nullopt;
    return std::string(Value);
}

std::string OrNull(const std::optional<std::string>& Value) { return Value ? *Value : std::string("null"); }

struct FTrapTables
{
    FDartVolley FloorDarts;
    FDartVolley WallDarts;
    FDartVolley CeilingDarts;
    TCaseFoldMap<FTrapBehaviour> Behaviours;
    TCaseFoldMap<std::string> AbilityPaths;
    std::vector<FTrapDef> DefRows;
    // Key -> index into DefRows; a repeated key keeps the last row.
    TCaseFoldMap<size_t> Defs;
    TCaseFoldMap<std::string> VehicleSpawnerClasses;
};

FDartVolley Volley(std::initializer_list<FVector> Muzzles, FVector Direction)
{
    return FDartVolley{std::vector<FVector>(Muzzles), Direction, 1536.0f};
}

FTrapTables BuildTables()
{
    FTrapTables T;
    // The volleys first: the dart behaviours take them.
    T.FloorDarts = Volley({{-55, 72, 35}, {-79, 205, 35}, {52, 177, 35}, {185, 201, 35}, {-184, 312, 35},
                           {-50, 336, 35}, {80, 307, 35}, {56, 441, 35}},
                          {0, 0, 1});
    T.WallDarts = Volley({{-196, 35, 162}, {-85, 35, 125}, {-124, 35, 259}, {40, 35, 71}, {-3, 35, 197},
                          {-33, 35, 335}, {133, 35, 142}, {91, 35, 274}},
                         {0, 1, 0});
    T.CeilingDarts = Volley({{55, 71, -25}, {79, 205, -25}, {-52, 176, -25}, {-186, 201, -25}, {184, 312, -25},
                             {50, 336, -25}, {-81, 307, -25}, {-56, 441, -25}},
                            {0, 0, -1});
    const FDartVolley* Volleys[] = {&T.FloorDarts, &T.WallDarts, &T.CeilingDarts};

    for (size_t I = 0; I < GTrapBehaviourRowCount; ++I)
    {
        const FTrapBehaviourSource& Row = GTrapBehaviourRows[I];
        FTrapBehaviour B;
        B.Kind = Row.Kind;
        B.Center = ZorvTraps::V(Row.Center[0], Row.Center[1], Row.Center[2]);
        B.Extent = ZorvTraps::V(Row.Extent[0], Row.Extent[1], Row.Extent[2]);
        B.ArmTime = Row.ArmTime;
        B.FireDelay = Row.FireDelay;
        B.ReloadTime = Row.ReloadTime;
        B.Damage = Row.Damage;
        B.EnemiesOnly = Row.EnemiesOnly;
        if (Row.Darts >= 0 && Row.Darts < 3) B.Darts = *Volleys[Row.Darts];
        T.Behaviours.insert_or_assign(Row.ActorShortName, std::move(B));
    }
    for (size_t I = 0; I < GTrapAbilityRowCount; ++I)
        T.AbilityPaths.insert_or_assign(GTrapAbilityRows[I].ActorShortName, GTrapAbilityRows[I].AbilityPath);
    T.DefRows.reserve(GTrapDefRowCount);
    for (size_t I = 0; I < GTrapDefRowCount; ++I)
    {
        const FTrapDefSource& Row = GTrapDefRows[I];
        FTrapDef D;
        D.ItemPath = Row.ItemPath;
        D.ToolClass = Text(Row.ToolClass);
        D.ActorClass = Row.ActorClass;
        D.IsContext = Row.IsContext;
        D.GridPlacementOffset = Row.GridPlacementOffset;
        if (Row.ShapeMask & 1) D.AutoCreateShapes.push_back(EAutoCreateShape::Floor);
        if (Row.ShapeMask & 2) D.AutoCreateShapes.push_back(EAutoCreateShape::Wall);
        D.AutoCreateAttachmentBuilding = !D.AutoCreateShapes.empty();
        D.FloorTrap = Text(Row.FloorTrap);
        D.WallTrap = Text(Row.WallTrap);
        D.CeilingTrap = Text(Row.CeilingTrap);
        D.StatRow = Text(Row.StatRow);
        T.DefRows.push_back(std::move(D));
    }
    for (size_t I = 0; I < T.DefRows.size(); ++I)
        T.Defs.insert_or_assign(std::string(ObjectNameOfPath(T.DefRows[I].ItemPath)), I);
    for (size_t I = 0; I < GVehicleSpawnerRowCount; ++I)
        T.VehicleSpawnerClasses.insert_or_assign(GVehicleSpawnerRows[I].DeviceShortName,
                                                 GVehicleSpawnerRows[I].VehicleClass);
    return T;
}

const FTrapTables& Tables()
{
    static const FTrapTables Built = BuildTables();
    return Built;
}

template <typename T>
const T* Find(const TCaseFoldMap<T>& Map, std::string_view Key)
{
    const auto It = Map.find(Key);
    return It == Map.end() ? nullptr : &It->second;
}

const FTrapDef* DefUnder(std::string_view Key)
{
    const FTrapTables& T = Tables();
    const size_t* Index = Find(T.Defs, Key);
    return Index == nullptr ? nullptr : &T.DefRows[*Index];
}

} // namespace

std::string_view ToString(ETrapKind Kind)
{
    static constexpr std::string_view Names[] = {
        "None",   "LaunchPad", "FloorBouncer",   "WallBouncer",       "SpeedAdjust",     "CeilingBouncer",
        "JumpPad", "JumpPadDirectional", "Damage", "PoisonDart",     "Chiller",         "Campfire",
        "DamageRail", "SpeedBoost", "VehicleSpawner", "OilSlick",    "EliminationZone", "Barrier",
        "NoWeaponZone", "Checkpoint", "ItemSpawner", "StartingInventory"};
    const auto Index = static_cast<size_t>(Kind);
    return Index < std::size(Names) ? Names[Index] : std::string_view("None");
}

std::string_view ToString(EAutoCreateShape Shape) { return Shape == EAutoCreateShape::Wall ? "Wall" : "Floor"; }

std::string_view ToString(EBuildingAttachmentType Type)
{
    static constexpr std::string_view Names[] = {
        "ATTACH_Floor",         "ATTACH_Wall",           "ATTACH_Ceiling",          "ATTACH_Corner", "ATTACH_All",
        "ATTACH_WallThenFloor", "ATTACH_FloorAndStairs", "ATTACH_CeilingAndStairs", "ATTACH_None"};
    const auto Index = static_cast<size_t>(Type);
    return Index < std::size(Names) ? Names[Index] : std::string_view("ATTACH_None");
}

std::string FDartVolley::ToString() const
{
    return fmt::format("FDartVolley {{ Muzzles = FVector[], Direction = {}, Range = {} }}", Direction.ToString(),
                       Range);
}

bool FTrapBehaviour::operator==(const FTrapBehaviour& Other) const
{
    return Kind == Other.Kind && SameVector(Center, Other.Center) && SameVector(Extent, Other.Extent) &&
           SameFloat(ArmTime, Other.ArmTime) && SameFloat(FireDelay, Other.FireDelay) &&
           SameFloat(ReloadTime, Other.ReloadTime) && SameFloat(Damage, Other.Damage) &&
           EnemiesOnly == Other.EnemiesOnly && Darts == Other.Darts;
}

std::string FTrapBehaviour::ToString() const
{
    return fmt::format("FTrapBehaviour {{ Kind = {}, Center = {}, Extent = {}, ArmTime = {}, FireDelay = {}, "
                       "ReloadTime = {}, Damage = {}, EnemiesOnly = {}, Darts = {} }}",
                       vorel::ToString(Kind), Center.ToString(), Extent.ToString(), ArmTime, FireDelay, ReloadTime,
                       Damage, EnemiesOnly, Darts ? Darts->ToString() : std::string("null"));
}

bool FTrapDef::operator==(const FTrapDef& Other) const
{
    return ItemPath == Other.ItemPath && ToolClass == Other.ToolClass && ActorClass == Other.ActorClass &&
           IsContext == Other.IsContext && SameFloat(GridPlacementOffset, Other.GridPlacementOffset) &&
           AutoCreateAttachmentBuilding == Other.AutoCreateAttachmentBuilding &&
           AutoCreateShapes == Other.AutoCreateShapes && FloorTrap == Other.FloorTrap && WallTrap == Other.WallTrap &&
           CeilingTrap == Other.CeilingTrap && StatRow == Other.StatRow;
}

std::string FTrapDef::ToString() const
{
    return fmt::format("FTrapDef {{ ItemPath = {}, ToolClass = {}, ActorClass = {}, IsContext = {}, "
                       "GridPlacementOffset = {}, AutoCreateAttachmentBuilding = {}, "
                       "AutoCreateShapes = EAutoCreateShape[], FloorTrap = {}, WallTrap = {}, CeilingTrap = {}, "
                       "StatRow = {} }}",
                       ItemPath, OrNull(ToolClass), ActorClass, IsContext, GridPlacementOffset,
                       AutoCreateAttachmentBuilding, OrNull(FloorTrap), OrNull(WallTrap), OrNull(CeilingTrap),
                       OrNull(StatRow));
}

bool FTrapDef::CanBuild(EAutoCreateShape Shape) const
{
    for (const EAutoCreateShape Allowed : AutoCreateShapes)
        if (Allowed == Shape) return true;
    return false;
}

const FTrapDef* ZorvTraps::For(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const FItemName Name(*ItemDefinition);
    return DefUnder(Name.Text());
}

const FTrapDef* ZorvTraps::ForName(std::string_view ItemName) { return DefUnder(ItemName); }

const FTrapDef* ZorvTraps::ForPath(std::optional<std::string_view> Path)
{
    if (!Path) return nullptr;
    return DefUnder(ObjectNameOfPath(*Path));
}

const FTrapDef* ZorvTraps::ForActorClass(std::string_view ActorClass)
{
    for (const FTrapDef& Def : Tables().DefRows)
        if (FCaseFoldEqual{}(Def.ActorClass, ActorClass)) return &Def;
    return nullptr;
}

std::optional<std::string> ZorvTraps::ToolClassFor(std::string_view Key)
{
    const FTrapDef* Def = DefUnder(Key);
    if (Def == nullptr) return std::nullopt;
    return Def->ToolClass;
}

const FTrapDef* ZorvTraps::PlacedFor(const FTrapDef& Def, EBuildingAttachmentType Type)
{
    if (!Def.IsContext) return &Def;
    const std::optional<std::string>* Variant = &Def.FloorTrap;
    if (Type == EBuildingAttachmentType::ATTACH_Wall)
        Variant = &Def.WallTrap;
    else if (Type == EBuildingAttachmentType::ATTACH_Ceiling || Type == EBuildingAttachmentType::ATTACH_CeilingAndStairs)
        Variant = &Def.CeilingTrap;
    if (!*Variant) return nullptr;
    return ForPath(std::string_view(**Variant));
}

const std::string* ZorvTraps::AbilityFor(std::optional<std::string_view> ActorClass)
{
    if (!ActorClass) return nullptr;
    return Find(Tables().AbilityPaths, ObjectNameOfPath(*ActorClass));
}

const FTrapBehaviour* ZorvTraps::BehaviourFor(std::optional<std::string_view> ActorClass)
{
    if (!ActorClass) return nullptr;
    return Find(Tables().Behaviours, ObjectNameOfPath(*ActorClass));
}

const std::string* ZorvTraps::VehicleSpawnerClassFor(std::string_view DeviceShortName)
{
    return Find(Tables().VehicleSpawnerClasses, DeviceShortName);
}

const std::vector<FTrapDef>& ZorvTraps::Defs() { return Tables().DefRows; }
size_t ZorvTraps::BehaviourCount() { return Tables().Behaviours.size(); }
size_t ZorvTraps::AbilityPathCount() { return Tables().AbilityPaths.size(); }
size_t ZorvTraps::VehicleSpawnerClassCount() { return Tables().VehicleSpawnerClasses.size(); }
const FDartVolley& ZorvTraps::FloorDarts() { return Tables().FloorDarts; }
const FDartVolley& ZorvTraps::WallDarts() { return Tables().WallDarts; }
const FDartVolley& ZorvTraps::CeilingDarts() { return Tables().CeilingDarts; }
std::string_view ZorvTraps::ZapperContextItemPath() { return GZapperContextItemPath; }

} // namespace vorel
