#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "World/Actor.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class UZorvMinigameLogicComponent;
class APlayerState;
class UBuildingStaticMeshComponent;
class UClass;
class UZorvAbilitySystemComponent;
class UZorvBuildingActorSet;
struct FBuildingHullSet;
struct FBuildingSupportNode;
struct FBuildingSettings;

// A piece's material, from its class path.
enum class EBuildingMaterial : int32_t
{
    Unknown = 0,
    Wood = 1,
    Stone = 2,
    Metal = 3,
};

// A piece's building type, a byte. BuildingTypeFromClassPath gives only the
// named values; creative prefabs and the edit handlers write their own.
enum class EZorvBuildingType : uint8_t
{
    Wall = 0,
    Floor = 1,
    Corner = 2,
    Stairs = 5,
    Roof = 6,
    Pillar = 7,
    None = 12,
};

// A building piece (walls, floors, stairs, roofs, pillars, corners and their
// edits), and the base of every gameplay actor that is built, damaged,
// searched or destroyed like one (containers, traps, door walls, supply
// drops, vending machines, creative devices, zone actors, ...).
//
// A piece's material, type and health follow from its class path and the
// attribute table; its health ramps up while it builds, is repaired or edited
// (the ramp operations below), goes down with damage and reaches 0 once it
// is destroyed. Health is a whole number; what clients read of it is
// published through SyncAttributeSet only (PublishedHealth and the attribute
// set), at most every BUILD_HEALTH_PUBLISH_INTERVAL seconds during a ramp.
//
// Everything here runs on the world's tick thread, except SignalKind, which
// the replication workers also ask.
class ABuildingActor : public AActor
{
    VOREL_CLASS(ABuildingActor)

    // 40000 units squared: pieces stay relevant much farther than the actor default.
    static constexpr float BuildingNetCullDistanceSquared = 1600000000.0f;
    // Object flags of native sub-objects: transient, and with a stable name
    // (0x40000) where clients resolve them as native sub-objects by name.
    static constexpr EObjectFlags SubObjectFlags = EObjectFlags::Transient;
    static constexpr EObjectFlags NativeSubObjectFlags = EObjectFlags::Transient | EObjectFlags::DefaultSubObject;

    ABuildingActor();

    // ---- Virtual operations ---------------------------------------------------------

    const FOptionalFloatSetting* NetCullDistanceKnob() const override;
    // Unregisters the piece from its world's structural support.
    void Destroyed() override;
    // Whether the class's ability sub-objects are native ones clients resolve by name.
    virtual bool HasNativeAbilitySubobjects() const { return false; }
    virtual bool HasNativeBuildingAttributeSet() const { return HasNativeAbilitySubobjects(); }
    virtual std::string_view NativeAbilitySystemName() const { return "AbilitySystemComponent"; }
    // Attribute sets the ability-system component carries besides the building set.
    virtual std::span<const std::string_view> NativeExtraAttributeSetNames() const { return {}; }

    // ---- Classes ------------------------------------------------------------------------

    // "/Wood/", "/Stone/" or "/Metal/" anywhere in the path (ignoring case, in
    // that order); Unknown otherwise and for no path.
    static EBuildingMaterial MaterialFromClassPath(std::optional<std::string_view> ClassPath);
    // From the words of the short name (the text after the last "."),
    // ignoring case: Floor, Roof, Stair, Pillar, Corner in that order; then a
    // wall for a Door (one that is not only part of "Outdoor"), Solid, Wall,
    // Window, Archway or Brace; None otherwise and for no path.
    static EZorvBuildingType BuildingTypeFromClassPath(std::optional<std::string_view> ClassPath);
    // Wood 200, Stone 300, Metal 400, anything else 200.
    static int32_t BaseHitPointsFor(EBuildingMaterial Material);
    // The class of a piece path: a door wall's for a wall path, else a plain
    // piece's. A path without "." throws std::invalid_argument.
    static UClass* ClassForPath(std::string_view ClassPath);

    // ---- Set-up -------------------------------------------------------------------------

    // Material, type, short name, health and ramp times from the class and
    // the attribute table, and a new attribute set and ability-system
    // component (made again on every call). A creative trigger or button
    // starts ready (DeviceCurrentState 0), a score manager disabled.
    void InitializeFromClass(const UClass& PieceClass);
    // The ability-system component, made with its sets on the first call.
    UZorvAbilitySystemComponent* EnsureAbilitySystemComponent(bool bCreateAttributeSet);
    // The mesh sub-object, made on the first call (the tow hook asks for it).
    UBuildingStaticMeshComponent* GetOrCreateMeshComponent();
    // A map actor's hit points, taken only while it is undamaged.
    void InitializeLevelActorHitPoints(int32_t HitPoints);
    // The mirror flag, carried by the sign of the scale's X.
    void SetMirrored(bool bInMirrored);
    // The creative signal kind of the actor's class: 1 trigger, 2 button,
    // 3 HUD message, 4 score manager, 0 anything else. Worked out from the
    // class path on the first call and kept; the class never changes, so
    // racing first callers compute the same value.
    int32_t SignalKind() const;
    // Publishes Health and MaxHealth: PublishedHealth, the publish time and the attribute set.
    void SyncAttributeSet();

    // ---- Health ramps, damage and destruction -----------------------------------------

    // BUILD_IN_START_HEALTH_PCT when set and >= 0, else the material's fraction.
    float BuildInStartHealthPct() const;
    uint8_t PlacementAnim() const;
    uint8_t RepairAnim() const;
    // The build-in ramp, from the material's start fraction to MaxHealth over HardenTime.
    void BeginConstruction(float Now);
    // A repair ramp to Target (clamped to MaxHealth) over the missing share of
    // HardenTime; false, starting nothing, for a dead piece or no gain.
    bool BeginRepair(int32_t Target, float Now);
    // The ramp of an edited piece: the replaced piece's health share, as a
    // build-in ramp of this piece. Always true.
    bool InheritEditedHealth(const ABuildingActor& Old, float Now);
    // Starts (or replaces) a ramp from the current health to Target.
    void StartHardening(int32_t Target, float Now, float Duration);
    // One ramp step; false once no ramp runs (the step that ends it included).
    bool TickConstruction(float Now);
    // The short damage flash, unless destroyed or building.
    void OnDamaged(int32_t Amount, float Now);
    // Lowers health (never for creative triggers, buttons and score managers,
    // nor for invulnerable creative devices); true when the piece died.
    bool ApplyDamage(int32_t Amount);
    // Once only: the piece is destroyed (health 0, ramp stopped). True for the call that did it.
    bool MarkDestroyed();

    // The building settings of the actor's world (the process-wide ones
    // without a world), found on the first call.
    const FBuildingSettings& Settings() const;
    // The collision hulls of the piece's class (the table's not-found set
    // when it has none), looked up on first use and kept with the piece.
    const FBuildingHullSet& HullSet() const;

    // ---- Fields ---------------------------------------------------------------------------

    // "BuildingAttributeSet": the published Health and MaxHealth.
    UZorvBuildingActorSet* AttributeSet = nullptr;
    // "StaticMeshComponent0", made on request.
    UBuildingStaticMeshComponent* MeshComponent = nullptr;
    UZorvAbilitySystemComponent* AbilitySystem = nullptr;
    // Where and at what yaw a player placed the piece; an edit copies them.
    std::optional<FVector> PlacedLocation;
    float PlacedYaw = 0.0f;
    // The class path after its last ".": the key of the piece's tables.
    std::string ClassShortName;
    // The player state of the player editing the piece.
    TWeakObjectPtr<APlayerState> EditingPlayer;
    EBuildingMaterial Material = EBuildingMaterial::Unknown;
    int32_t MaxHealth = 200;
    int32_t Health = 200;
    // Health as last published; what clients read.
    int32_t PublishedHealth = 200;
    float BuildTime = 0.5f;
    float RepairTime = 0.5f;
    // Duration of a full build-in ramp.
    float HardenTime = 0.5f;
    // The amount of the last damage shown.
    float DamageCueMagnitude = 0.0f;
    // The running health ramp, in world seconds.
    float RampStartTime = 0.0f;
    float RampEndTime = 0.0f;
    int32_t RampStartHealth = 0;
    int32_t RampTargetHealth = 0;
    // 0 when no flash runs; the building tick ends flashes.
    float DamageFlashEndTime = 0.0f;
    float LastPublishTime = -std::numeric_limits<float>::infinity();
    float LastRampTickTime = 0.0f;
    EZorvBuildingType BuildingType = EZorvBuildingType::None;
    // The builder's team; clients read 255 without one.
    std::optional<uint8_t> Team;
    // The registry cell structural support files the piece under.
    FBuildingSupportCellIndex SupportCell;
    // Structural support's record of the piece while it is registered.
    FBuildingSupportNode* SupportNode = nullptr;
    // 0 none, 1 repair, 2 damaged, 3 destroyed, 4 placement; the client knows seven.
    uint8_t BuildingAnimation = 0;
    bool bDestroyed = false;
    bool bCollisionBlockedByPawns = false;
    bool bInstantDeath = false;
    // Cleared by whoever turns a map actor or a device into a building actor.
    bool bPlayerPlaced = true;
    bool bMirrored = false;
    // Placed by the creative phone or a prefab: held by the world.
    bool bPlacedByTool = false;
    // The stand-in the edit handlers put in place of a baked map piece.
    bool bMapPieceForEdit = false;
    bool bUnderConstruction = false;
    bool bUnderRepair = false;
    bool bIsInitiallyBuilding = false;
    // Damage ignores creative invulnerability and signal routing.
    bool bBypassInvulnerability = false;

    // Creative signal devices.
    int32_t ScoreManagerNextScore = 0;
    float ShowReceiverFlashServerTime = 0.0f;
    uint8_t DeviceCurrentState = 2;
    uint8_t ScoreManagerEnabled = 1;
    uint8_t HideReceiverFlashCount = 0;
    // The creative devices' answer for this piece's minigame component, kept
    // on the piece so that the replication workers' look-ups take no lock:
    // written once, the component before the flag (ZorvCreativeDevices).
    mutable std::atomic<UZorvMinigameLogicComponent*> CreativeMinigameComponent{nullptr};
    mutable std::atomic<bool> bCreativeMinigameKnown{false};

private:
    // -1 until SignalKind has looked at the class.
    mutable std::atomic<int8_t> CachedSignalKind{-1};
    mutable const FBuildingSettings* CachedSettings = nullptr;
    mutable const FBuildingHullSet* CachedHullSet = nullptr;
};

} // namespace vorel
