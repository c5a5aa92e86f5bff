#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// What a placed trap does; copied from its behaviour when it is placed, so
// replication can pick the trap's layout without the trap table.
enum class ETrapKind : int32_t
{
    None = 0,
    LaunchPad = 1,
    FloorBouncer = 2,
    WallBouncer = 3,
    SpeedAdjust = 4,
    CeilingBouncer = 5,
    JumpPad = 6,
    JumpPadDirectional = 7,
    Damage = 8,
    PoisonDart = 9,
    Chiller = 10,
    Campfire = 11,
    DamageRail = 12,
    SpeedBoost = 13,
    VehicleSpawner = 14,
    OilSlick = 15,
    EliminationZone = 16,
    Barrier = 17,
    NoWeaponZone = 18,
    Checkpoint = 19,
    ItemSpawner = 20,
    StartingInventory = 21,
};

// A trap piece placed on a building piece.
class ABuildingTrap : public ABuildingActor
{
    VOREL_CLASS(ABuildingTrap)

    ETrapKind TrapKind = ETrapKind::None;
    // The trap's item definition (process-wide).
    UObject* TrapData = nullptr;
    TWeakObjectPtr<AActor> AttachedTo;
    int32_t TrapLevel = 0;
    // Launch pad: the last launch.
    float LaunchServerTime = 0.0f;
    TWeakObjectPtr<AActor> LaunchedPawn;
    // Campfire.
    bool IsActive = false;
    // Elimination zone, barrier, no-weapon zone.
    bool bEnabled = false;
};

} // namespace vorel
