#pragma once

#include "Replication/RepLayout.h"
#include "Replication/RepPropertyDef.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class AZorvPickup;
class AZorvWeapon;
struct FZorvItemEntry;
class RErederIzuravi;

// The per-class replication declarations: for every class the server
// replicates, its properties in the client's handle order (handle N is the
// N-th leaf of the client's own layout for the class, so the lists name the
// client's properties, with placeholders for the ones the server never sends)
// and the FRepLayout built from each list.
//
// Everything is built once per process on first use, checked against the
// handle numbers and counts the tables state (a list that drifts from its
// class fails the build with a message naming the list), and read-only
// afterwards: every world, connection and replication worker shares it
// without a lock.
class NativeRepLayouts
{
public:
    // A layout, its name and the handle count its table states.
    struct FLayoutEntry
    {
        std::string_view Name;
        const FRepLayout* Layout = nullptr;
        int32_t ExpectedHandles = 0;
    };
    // The lists and layouts, in declaration order. A list that other lists
    // inherit or cut is kept so that they can read it; element lists are the
    // children of their struct-array entries.
    struct FTables
    {
        std::vector<FRepPropertyDef> ActorProps;
        std::vector<FRepPropertyDef> ControllerProps;
        std::vector<FRepPropertyDef> CreativeIslandProps;
        std::vector<FRepPropertyDef> PlayerControllerProps;
        std::vector<FRepPropertyDef> InventoryProps;
        std::vector<FRepPropertyDef> BroadcastRemoteClientInfoProps;
        std::vector<FRepPropertyDef> ZiplineHarnessProps;
        std::vector<FRepPropertyDef> QtlVariantChannelInfoProps;
        std::vector<FRepPropertyDef> PawnProps;
        std::vector<FRepPropertyDef> MechProps;
        std::vector<FRepPropertyDef> RaduriPawnProps;
        std::vector<FRepPropertyDef> PlayerStateProps;
        std::vector<FRepPropertyDef> NameElementProps;
        std::vector<FRepPropertyDef> AircraftFlightInfoProps;
        std::vector<FRepPropertyDef> GameStateProps;
        std::vector<FRepPropertyDef> AircraftProps;
        std::vector<FRepPropertyDef> SafeZoneIndicatorProps;
        std::vector<FRepPropertyDef> PickupProps;
        std::vector<FRepPropertyDef> WeaponProps;
        std::vector<FRepPropertyDef> DecoToolProps;
        std::vector<FRepPropertyDef> MoveToolProps;
        std::vector<FRepPropertyDef> VehicleWeaponProps;
        std::vector<FRepPropertyDef> OstrichWeaponProps;
        std::vector<FRepPropertyDef> ProjectileProps;
        std::vector<FRepPropertyDef> TowhookProjectileProps;
        std::vector<FRepPropertyDef> ExplodingArrowProps;
        std::vector<FRepPropertyDef> TntProjectileProps;
        std::vector<FRepPropertyDef> MovementSetReservedNames;
        std::vector<FRepPropertyDef> MovementSetProps;
        std::vector<FRepPropertyDef> PlayerAttrSetProps;
        std::vector<FRepPropertyDef> BuildingActorSetProps;
        std::vector<FRepPropertyDef> HealthSetProps;
        std::vector<FRepPropertyDef> BuildingActorProps;
        std::vector<FRepPropertyDef> BuildingContainerProps;
        std::vector<FRepPropertyDef> TrapProps;
        std::vector<FRepPropertyDef> TrapLauncherProps;
        std::vector<FRepPropertyDef> TrapCampfireProps;
        std::vector<FRepPropertyDef> TrapVolumeProps;
        std::vector<FRepPropertyDef> SprayDecalProps;
        std::vector<FRepPropertyDef> BuildingWallProps;
        std::vector<FRepPropertyDef> DynamicFoundationProps;
        std::vector<FRepPropertyDef> DoorbellProps;
        std::vector<FRepPropertyDef> SupplyDropLlamaProps;
        std::vector<FRepPropertyDef> SupplyDropProps;
        std::vector<FRepPropertyDef> RaduriRiftProps;
        std::vector<FRepPropertyDef> OstrichShieldBubbleProps;
        std::vector<FRepPropertyDef> CollectorUnitProps;
        std::vector<FRepPropertyDef> VendingMachineProps;
        std::vector<FRepPropertyDef> EnvCampfireProps;
        std::vector<FRepPropertyDef> JunkRiftDropProps;
        std::vector<FRepPropertyDef> DudeBroVentProps;
        std::vector<FRepPropertyDef> DivoVerazozZoneProps;
        std::vector<FRepPropertyDef> PossessedPropProps;
        std::vector<FRepPropertyDef> JunkRiftAmmoBoxProps;
        std::vector<FRepPropertyDef> JunkRiftResourceBoxProps;
        std::vector<FRepPropertyDef> DidodezoMineProps;
        std::vector<FRepPropertyDef> SleepyStarProps;
        std::vector<FRepPropertyDef> CreativeTriggerProps;
        std::vector<FRepPropertyDef> CreativeButtonProps;
        std::vector<FRepPropertyDef> CreativeHudMessageProps;
        std::vector<FRepPropertyDef> CreativeScoreManagerProps;
        std::vector<FRepPropertyDef> SpeedSignProps;
        std::vector<FRepPropertyDef> NetIdElementProps;
        std::vector<FRepPropertyDef> CreativePortalProps;
        std::vector<FRepPropertyDef> VolumeProps;
        std::vector<FRepPropertyDef> MinigameStatProps;
        std::vector<FRepPropertyDef> MinigamePlayerStatsProps;
        std::vector<FRepPropertyDef> MinigameBucketStatsProps;
        std::vector<FRepPropertyDef> MinigameRoundWinnerProps;
        std::vector<FRepPropertyDef> MinigameBucketPlayerIdProps;
        std::vector<FRepPropertyDef> MinigamePlayerBucketProps;
        std::vector<FRepPropertyDef> MinigamePlayerProps;
        std::vector<FRepPropertyDef> MinigameSpawnerSpawnProps;
        std::vector<FRepPropertyDef> VehicleProps;
        std::vector<FRepPropertyDef> OctopusVehicleProps;
        std::vector<FRepPropertyDef> AbilitySystemComponentProps;
        std::vector<FRepPropertyDef> VehicleSeatProps;
        std::vector<FRepPropertyDef> VehicleSeatComponentProps;

        std::unique_ptr<FRepLayout> Actor;
        std::unique_ptr<FRepLayout> Controller;
        std::unique_ptr<FRepLayout> PlayerController;
        std::unique_ptr<FRepLayout> Inventory;
        std::unique_ptr<FRepLayout> BroadcastRemoteClientInfo;
        std::unique_ptr<FRepLayout> ZiplineHarness;
        std::unique_ptr<FRepLayout> Pawn;
        std::unique_ptr<FRepLayout> Mech;
        std::unique_ptr<FRepLayout> RaduriPawn;
        std::unique_ptr<FRepLayout> PlayerState;
        std::unique_ptr<FRepLayout> GameState;
        std::unique_ptr<FRepLayout> Aircraft;
        std::unique_ptr<FRepLayout> SafeZoneIndicator;
        std::unique_ptr<FRepLayout> Pickup;
        std::unique_ptr<FRepLayout> Weapon;
        std::unique_ptr<FRepLayout> DecoTool;
        std::unique_ptr<FRepLayout> MoveTool;
        std::unique_ptr<FRepLayout> VehicleWeapon;
        std::unique_ptr<FRepLayout> OstrichWeapon;
        std::unique_ptr<FRepLayout> Projectile;
        std::unique_ptr<FRepLayout> TowhookProjectile;
        std::unique_ptr<FRepLayout> ExplodingArrow;
        std::unique_ptr<FRepLayout> TntProjectile;
        std::unique_ptr<FRepLayout> BuildingActor;
        std::unique_ptr<FRepLayout> BuildingContainer;
        std::unique_ptr<FRepLayout> Trap;
        std::unique_ptr<FRepLayout> TrapLauncher;
        std::unique_ptr<FRepLayout> TrapCampfire;
        std::unique_ptr<FRepLayout> TrapVolume;
        std::unique_ptr<FRepLayout> SprayDecal;
        std::unique_ptr<FRepLayout> BuildingWall;
        std::unique_ptr<FRepLayout> SupplyDropLlama;
        std::unique_ptr<FRepLayout> SupplyDrop;
        std::unique_ptr<FRepLayout> RaduriRift;
        std::unique_ptr<FRepLayout> ForagedGravity;
        std::unique_ptr<FRepLayout> C4;
        std::unique_ptr<FRepLayout> OstrichDrop;
        std::unique_ptr<FRepLayout> OstrichShieldBubble;
        std::unique_ptr<FRepLayout> Zipline;
        std::unique_ptr<FRepLayout> VendingMachine;
        std::unique_ptr<FRepLayout> DynamicFoundation;
        std::unique_ptr<FRepLayout> Doorbell;
        std::unique_ptr<FRepLayout> EnvCampfire;
        std::unique_ptr<FRepLayout> JunkRiftSpawner;
        std::unique_ptr<FRepLayout> Deployed;
        std::unique_ptr<FRepLayout> JunkRiftDrop;
        std::unique_ptr<FRepLayout> DudeBroVent;
        std::unique_ptr<FRepLayout> DivoVerazozZone;
        std::unique_ptr<FRepLayout> PossessedProp;
        std::unique_ptr<FRepLayout> JunkRiftAmmoBox;
        std::unique_ptr<FRepLayout> JunkRiftResourceBox;
        std::unique_ptr<FRepLayout> DidodezoMine;
        std::unique_ptr<FRepLayout> SleepyStar;
        std::unique_ptr<FRepLayout> CreativeTrigger;
        std::unique_ptr<FRepLayout> CreativeButton;
        std::unique_ptr<FRepLayout> CreativeHudMessage;
        std::unique_ptr<FRepLayout> CreativeScoreManager;
        std::unique_ptr<FRepLayout> SpeedSign;
        std::unique_ptr<FRepLayout> CreativePortal;
        std::unique_ptr<FRepLayout> Volume;
        std::unique_ptr<FRepLayout> MinigameSettings;
        std::unique_ptr<FRepLayout> Minigame;
        std::unique_ptr<FRepLayout> MinigameVolumeComponent;
        std::unique_ptr<FRepLayout> MinigameLogicComponent;
        std::unique_ptr<FRepLayout> MinigameSpawnerComponent;
        std::unique_ptr<FRepLayout> PlaysetLevelStreamComponent;
        std::unique_ptr<FRepLayout> LevelSaveComponent;
        std::unique_ptr<FRepLayout> Vehicle;
        std::unique_ptr<FRepLayout> OctopusVehicle;
        std::unique_ptr<FRepLayout> AbilitySystemComponent;
        std::unique_ptr<FRepLayout> VehicleSeatComponent;
        std::unique_ptr<FRepLayout> ZiplineMotorComponent;
        std::unique_ptr<FRepLayout> HealthBarComponent;
        std::unique_ptr<FRepLayout> JetpackAbility;
        std::unique_ptr<FRepLayout> PlayerAttrSet;
        std::unique_ptr<FRepLayout> AdvancedMovementSet;
        std::unique_ptr<FRepLayout> JumpBoostSet;
        std::unique_ptr<FRepLayout> MovementSet;
        std::unique_ptr<FRepLayout> BuildingActorSet;
        std::unique_ptr<FRepLayout> HealthSet;

        std::vector<FLayoutEntry> Index;
        // What the own entries of every list are, over all lists (element
        // lists and inline own lists included, inherited entries counted once,
        // the attribute sets' built lists left out): a transcription check.
        struct FDeclCounts
        {
            int32_t Modelled = 0;
            // Placeholders and the few entries declared without a source.
            int32_t Unmodelled = 0;
            int32_t ByteEnums = 0;
            int32_t StructArrays = 0;
        } Counts;
        std::vector<std::string> AllNames;
        int32_t HealthBarDifficultyRating = 1;
    };

    // A definition with a name and a kind and nothing else: it takes its
    // handle and is never compared or written.
    static FRepPropertyDef Reserved(std::string Name, ERepPropertyKind Kind);
    // StructRecurse: the sum over the members; every other kind 1.
    static int32_t HandleCount(const FRepPropertyDef& Def);
    // The leading entries that hold exactly Handles handles; throws
    // std::logic_error when the cut falls inside an entry.
    static std::vector<FRepPropertyDef> HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles);

    // The layout for an actor by its class (the Actor layout for null and for
    // classes no rule names).
    static const FRepLayout& Get(const AActor* Actor);
    // The command names of every layout in declaration order, concatenated.
    static const std::vector<std::string>& AllPropertyNames();
    static std::span<const FLayoutEntry> Layouts();
    // A layout by its name, or null.
    static const FRepLayout* Find(std::string_view Name);
    static const FTables& Tables();

    // The pickup's primary item entry; throws std::logic_error when it has none.
    static const FZorvItemEntry& Entry(const AZorvPickup& Pickup);
    // Word Part (0 to 3) of the GUID of the weapon's inventory entry, read
    // from its 16-byte form as four little-endian signed 32-bit words. The
    // server keeps the GUID as those four words, so word N is field N.
    static int32_t WeaponGuidPart(const AZorvWeapon& Weapon, int32_t Part);

    // HEALTH_BAR_DIFFICULTY as an integer, else 1.
    static int32_t ParseHealthBarDifficulty(const RErederIzuravi& Settings);
    static int32_t HealthBarDifficultyRating();

    // The value source of one attribute-set member.
    using FAttributeValue = FRepPropertyDef::TGetter<float>;

    // A fresh build of every list and layout, checked as Tables' first use
    // checks them. Tables builds once per process; this is what that costs.
    static std::unique_ptr<FTables> BuildTables();

private:

    // The attribute-set builders: nine handles per attribute, the members the
    // server sends modelled and the rest placeholders.
    static std::vector<FRepPropertyDef> MovementSetReservedNames();
    static std::vector<FRepPropertyDef> BuildAdvancedMovementSetProps();
    static std::vector<FRepPropertyDef> BuildJumpBoostSetProps();
    static std::vector<FRepPropertyDef> BuildMovementSetProps(std::span<const FRepPropertyDef> ReservedNames);
    static std::vector<FRepPropertyDef> BuildPlayerAttrSetProps();
    static std::vector<FRepPropertyDef> BuildBuildingActorSetProps();
    static std::vector<FRepPropertyDef> BuildHealthSetProps();
    // A movement attribute's BaseValue and CurrentValue, both reading Value.
    static std::array<FRepPropertyDef, 2> Attribute(std::string_view Name, FAttributeValue Value);
    // The advanced-movement set's value of an attribute name, or null.
    static FAttributeValue AdvancedMovementGetter(std::string_view Attribute);
};

} // namespace vorel
