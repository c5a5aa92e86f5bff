#pragma once

#include "Replication/RepNameSet.h"

#include <cstdint>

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

// The writer families an actor's exact class can take
// (UActorChannel::ComponentBlockKindsOfBound). Each writer still asks its own
// question; these only let a channel skip the writers whose answer for its
// actor's class is always no.
namespace ComponentBlockKind
{
constexpr uint16_t Vehicle = 1 << 0;        // exactly a vehicle: seats, vehicle health
constexpr uint16_t Zipline = 1 << 1;        // exactly the harness: zipline motor
constexpr uint16_t Volume = 1 << 2;         // exactly the plot volume
constexpr uint16_t Balloon = 1 << 3;        // exactly the balloon: health bar
constexpr uint16_t PlayerState = 1 << 4;    // exactly a player state: attribute sets, ability system
constexpr uint16_t Building = 1 << 5;       // a building actor or derived: attribute set, ability system,
                                            // creative options, minigame and messages
constexpr uint16_t Mech = 1 << 6;           // exactly the mech: ability system
constexpr uint16_t SettingsBuilding = 1 << 7; // exactly the minigame settings building: creative options
constexpr uint16_t Trap = 1 << 8;           // exactly a trap: the item spawner

constexpr uint16_t AbilitySystem = PlayerState | Building | Mech;
constexpr uint16_t CreativeOptions = Building | SettingsBuilding;
} // namespace ComponentBlockKind

} // namespace vorel
