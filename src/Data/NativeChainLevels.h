#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

// The native class levels of the client's net field chains, in the order they
// are built (every level after its super level). Each names one class's own
// replicated properties and RPCs; a level's place in its chain fixes the field
// index of every name in it and below it.
enum class ENativeChainLevel : uint8_t
{
    ActorLevel,
    SpecialActorReplicationInfoLevel,
    PropertyOverrideReplSharedLevel,
    VolumeManagerLevel,
    BuildingActorLevel,
    BuildingGameplayLevel,
    RiftPortalLevel,
    RiftPortalItemLevel,
    JunkRiftSpawnerLevel,
    CreativeBarrelLevel,
    JunkRiftAmmoBoxLevel,
    JunkRiftResourceBoxLevel,
    PhysicsGameplayLevel,
    JunkRiftDroneBoxLevel,
    DidodezoMineLevel,
    SleepyStarLevel,
    DudeBroVentLevel,
    PossessedPropLevel,
    JunkRiftDropLevel,
    OstrichDropLevel,
    OstrichShieldBubbleLevel,
    CollectorUnitLevel,
    VendingMachineLevel,
    SpecialActorIdLevel,
    SupplyDropLevel,
    BuildingMeshLevel,
    CreativeTriggerLevel,
    CreativeButtonLevel,
    RaduriRiftBaseLevel,
    RaduriRiftStateLevel,
    RaduriRiftLevel,
    MinigameLevel,
    MinigamePropHuntLevel,
    ProjectileLevel,
    PhysicsProjectileLevel,
    AttachedProjectileLevel,
    HookProjectileLevel,
    ProximityGrenadeLevel,
    SimulatedProjectileLevel,
    ZavudUdavodProjectileLevel,
    BadgerBangsProjectileLevel,
    InventoryLevel,
    BroadcastRemoteClientInfoLevel,
    ControllerLevel,
    PlayerControllerLevel,
    ZorvPlayerControllerLevel,
    PlayerControllerCreativeLevel,
    PlayerControllerWorldLevel,
    PlayerControllerKillFeedLevel,
    PlayerControllerOrvaneLevel,
    PawnLevel,
    CharacterLevel,
    ZorvPawnLevel,
    ZorvPlayerPawnLevel,
    PlayerPawnOrvaneLevel,
    PlayerPawnBlueprintLevel,
    MechAbilityOverrideLevel,
    MechLevel,
    MechBlueprintLevel,
    AiPawnLevel,
    AiPawnExtraLevel,
    RaduriPawnLevel,
    VehicleBaseLevel,
    OrvaneVehicleLevel,
    GameStateBaseLevel,
    GameStateLevel,
    ZorvGameStateBaseLevel,
    ZorvGameStateLevel,
    ZorvGameStateExtraLevel,
    GameStateWorldLevel,
    GameStateWorldExtraLevel,
    GameStateOrvaneLevel,
    PlayerStateLevel,
    ZorvPlayerStateLevel,
    PlayerStateWorldLevel,
    PlayerStateOrvaneLevel,
    ActorComponentLevel,
    GameplayTasksLevel,
    AbilitySystemLevel,
    ZorvAbilitySystemLevel,
    ControllerComponentLevel,
    InteractionComponentLevel,
    MarkerComponentLevel,
    AbilityInstanceLevel,
    TrajectoryThrowLevel,
};

inline constexpr size_t NativeChainLevelCount = static_cast<size_t>(ENativeChainLevel::TrajectoryThrowLevel) + 1;

// One native level as the client declares it: its super level, the index its
// first own name takes, and its own names. The names are listed in chain order
// already; the builder sorts them anyway, so a row typed out of order still
// gives the client's indices and the table check catches the slip.
struct FNativeChainLevelRow
{
    ENativeChainLevel Level;
    std::optional<ENativeChainLevel> Super;
    std::string_view Name;
    int32_t Base;
    std::span<const char* const> Fields;
};

class NativeChainLevels
{
public:
    // Every level, indexed by ENativeChainLevel.
    static std::span<const FNativeChainLevelRow> Rows();
    static const FNativeChainLevelRow& Row(ENativeChainLevel Level) { return Rows()[static_cast<size_t>(Level)]; }
};

} // namespace vorel
