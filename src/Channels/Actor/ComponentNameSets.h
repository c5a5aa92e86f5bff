#pragma once

#include "Replication/RepNameSet.h"

namespace vorel
{

class FRepLayout;

// The fixed candidate sets and layouts of the component block writers: each
// writer compares and sends only its own set's names. Built once on first
// use, then shared read-only by every channel and thread.
namespace ComponentBlockNames
{
struct FSets
{
    FRepNameSet AbilitySystem;
    FRepNameSet AbilitySystemWithTags;
    FRepNameSet ZiplineMotor;
    FRepNameSet PlaysetStream;
    FRepNameSet LevelSave;
    FRepNameSet CurrentMinigame;
    FRepNameSet Spawner;
    FRepNameSet HealthBar;
    FRepNameSet VehicleSeats;
    FRepNameSet BuildingHealth;
    FRepNameSet Movement;
    FRepNameSet MovementWithGravity;
    FRepNameSet JumpBoost;
    FRepNameSet AdvancedMovement;
    FRepNameSet PlayerAttributes;
    FRepNameSet Health;
};

// Null where the declarations lack a layout (the writer then sends nothing).
struct FLayouts
{
    const FRepLayout* AbilitySystemComponent = nullptr;
    const FRepLayout* JetpackAbility = nullptr;
    const FRepLayout* ZiplineMotorComponent = nullptr;
    const FRepLayout* HealthBarComponent = nullptr;
    const FRepLayout* VehicleSeatComponent = nullptr;
    const FRepLayout* HealthSet = nullptr;
    const FRepLayout* BuildingActorSet = nullptr;
    const FRepLayout* MovementSet = nullptr;
    const FRepLayout* PlayerAttrSet = nullptr;
    const FRepLayout* AdvancedMovementSet = nullptr;
    const FRepLayout* JumpBoostSet = nullptr;
    const FRepLayout* MinigameLogicComponent = nullptr;
    const FRepLayout* MinigameSpawnerComponent = nullptr;
    const FRepLayout* MinigameVolumeComponent = nullptr;
    const FRepLayout* PlaysetLevelStreamComponent = nullptr;
    const FRepLayout* LevelSaveComponent = nullptr;
};

const FSets& Sets();
const FLayouts& Layouts();
} // namespace ComponentBlockNames

} // namespace vorel
