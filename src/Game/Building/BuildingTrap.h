#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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

// A trap piece placed on a building piece. Its ability sub-objects are
// native ones that clients resolve by name, with the trap's damage set
// beside the building set.
class ABuildingTrap : public ABuildingActor
{
    VOREL_CLASS(ABuildingTrap)

    static constexpr std::array<std::string_view, 1> ExtraAttributeSetNames = {"TrapDamageAttributeSet"};

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return ExtraAttributeSetNames; }

    // The trap's item definition (process-wide).
    UObject* TrapData = nullptr;
    // The surface piece.
    TWeakObjectPtr<ABuildingActor> AttachedTo;
    TWeakObjectPtr<APlayerState> PlacerState;
    // Launch pad: the last launch.
    TWeakObjectPtr<APawn> LaunchedPawn;
    // Stays 0.
    int32_t TrapLevel = 0;
    ETrapKind TrapKind = ETrapKind::None;
    float LaunchServerTime = 0.0f;
    uint8_t TrapTeam = 255;
    // Campfire.
    bool IsActive = false;
    // Elimination zone, barrier, no-weapon zone.
    bool bEnabled = true;
};

} // namespace vorel
