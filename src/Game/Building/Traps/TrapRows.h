#pragma once

// The generated rows of the trap catalogue, as plain data that Traps.cpp
// builds its tables from once.

#include "Game/Building/BuildingTrap.h"

#include <cstddef>
#include <cstdint>

namespace vorel
{

struct FTrapDefSource
{
    const char* ItemPath;
    const char* ToolClass;
    const char* ActorClass;
    bool IsContext;
    float GridPlacementOffset;
    // Bit 0: may build a floor, bit 1: a wall; the flag to build is set
    // exactly when a shape is.
    uint8_t ShapeMask;
    const char* FloorTrap;
    const char* WallTrap;
    const char* CeilingTrap;
    const char* StatRow;
};

struct FTrapBehaviourSource
{
    const char* ActorShortName;
    ETrapKind Kind;
    float Center[3];
    float Extent[3];
    float ArmTime;
    float FireDelay;
    float ReloadTime;
    float Damage;
    bool EnemiesOnly;
    // 0 floor, 1 wall, 2 ceiling volley; -1 none.
    int8_t Darts;
};

struct FTrapAbilitySource
{
    const char* ActorShortName;
    const char* AbilityPath;
};

struct FVehicleSpawnerSource
{
    const char* DeviceShortName;
    const char* VehicleClass;
};

extern const char* const GZapperContextItemPath;
extern const FTrapDefSource GTrapDefRows[];
extern const size_t GTrapDefRowCount;
extern const FTrapBehaviourSource GTrapBehaviourRows[];
extern const size_t GTrapBehaviourRowCount;
extern const FTrapAbilitySource GTrapAbilityRows[];
extern const size_t GTrapAbilityRowCount;
extern const FVehicleSpawnerSource GVehicleSpawnerRows[];
extern const size_t GVehicleSpawnerRowCount;

} // namespace vorel
