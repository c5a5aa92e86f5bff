#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel
{

// Rows of the weapon actor class tables, keyed by item definition name.
struct FNamedText
{
    const char* Name;
    const char* Value;
};

struct FNamedCount
{
    const char* Name;
    int32_t Value;
};

struct FVehicleWeaponRow
{
    const char* Name;
    const char* WeaponClass;
    const char* FireAbility;
};

// A gadget's actor class and its two abilities (null: none).
struct FGadgetItemRow
{
    const char* Name;
    const char* ActorClass;
    const char* FireAbility;
    const char* AlternateAbility;
};

// Compiled in from the generated WeaponActorClassRows.cpp; only
// ZorvWeaponActorClasses reads them.
extern const FNamedText GWeaponClassRows[];
extern const size_t GWeaponClassRowsCount;
extern const FNamedText GFireAbilityClassRows[];
extern const size_t GFireAbilityClassRowsCount;
extern const FNamedText GSecondaryAbilityClassRows[];
extern const size_t GSecondaryAbilityClassRowsCount;
extern const FNamedText GReloadAbilityRows[];
extern const size_t GReloadAbilityRowsCount;
extern const FNamedText GAmmoItemRows[];
extern const size_t GAmmoItemRowsCount;
extern const FNamedCount GClipSizeRows[];
extern const size_t GClipSizeRowsCount;
extern const FNamedText GBuildingToolClassRows[];
extern const size_t GBuildingToolClassRowsCount;
extern const FVehicleWeaponRow GVehicleWeaponRows[];
extern const size_t GVehicleWeaponRowsCount;
extern const FGadgetItemRow GGadgetItemRows[];
extern const size_t GGadgetItemRowsCount;
extern const FNamedText GBuildingMetadataRows[];
extern const size_t GBuildingMetadataRowsCount;
extern const FNamedText GBuildingActorClassRows[];
extern const size_t GBuildingActorClassRowsCount;

// The class paths the class lookup compares against: the creative move
// tool's and the three gadget holders'.
extern const std::string_view GCreativeMoveToolClassPath;
extern const std::string_view GGadgetHolderClassPaths[3];

} // namespace vorel
