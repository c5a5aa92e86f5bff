#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/ConcurrentCaseFoldSet.h"
#include "Core/Rotator.h"
#include "Core/WeakObjectPtr.h"
#include "Abilities/DamageSystem.h"
#include "Game/Loot/LootTables.h"
#include "Core/TransparentStringHash.h"
#include "Replication/RpcParams.h"
#include "Rpc/RpcParamRecords.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class UClass;
class APlayerController;
class APlayerState;
class UClass;
class AZorvWeapon;
class UNetDriver;
class UObject;
class UWorld;
class UZorvAbilitySystemComponent;
struct FGameplayAbilitySpec;
struct FWeaponStats;
struct FRpcDef;
struct FZorvItemEntry;

// A handler of a client RPC: the receiving actor and one argument per
// declared parameter (absent ones monostate).
using FRpcHandler = void (*)(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
// The handler a parameterless entry wraps: it takes the player controller.
using FControllerRpcHandler = void (*)(APlayerController& Controller);

// The definition of one client RPC: its parameters in wire order (the wire
// contract), its handler and the two diagnostic flags. Immutable.
struct FRpcDef
{
    // Params must not be null: a shared list declared after the table that
    // names it is caught here (std::invalid_argument).
    FRpcDef(std::string_view InName, const std::span<const FRpcParamDef>* InParams, FRpcHandler InHandler,
            bool bInCheckConsumed = false, bool bInDumpPayload = false);

    std::string_view Name;
    std::span<const FRpcParamDef> Params;
    FRpcHandler Handler = nullptr;
    // Set by NoParams: what its wrapper calls for a player controller.
    FControllerRpcHandler ControllerHandler = nullptr;
    // After decoding, the reception compares the bits consumed with the
    // field's size and reports what is left over.
    bool CheckConsumed = false;
    // Before decoding, the reception dumps the raw payload.
    bool DumpPayload = false;
};

// A dispatch table: RPC name to definition, case-sensitive, looked up by a
// view without building a string.
using FRpcTable = std::unordered_map<std::string, FRpcDef, FTransparentStringHash, std::equal_to<>>;

// A table with the name of its field, for the start-up check.
struct FNamedRpcTable
{
    std::string_view Name;
    const FRpcTable* Table = nullptr;
};

// The client RPCs the server understands, by receiver class, and their
// handlers. The tables are built once per process, under a once-only guard,
// on first use, and only read afterwards, from any world's thread.
//
// The handlers of the later systems are declared here (RPC_HANDLERS below)
// and filled by those systems; until then an entry is decoded, counted and
// has no effect. The tables never change for them.
class NativeRpcHandlers
{
public:
    // ---- Tables and look-ups --------------------------------------------------------

    // The actor's table: exactly APlayerController, an APawn or derived, an
    // AZorvWeapon or derived, exactly APlayerState, exactly
    // AZorvBroadcastRemoteClientInfo; null for anything else.
    static const FRpcTable* Get(const AActor* Actor);
    // The sub-object's table by exact class: the ability system component,
    // the interaction component, the marker component, an ability instance.
    static const FRpcTable* GetForSubObject(const UObject* SubObject);

    static const FRpcTable& PlayerControllerRpcs();
    static const FRpcTable& MarkerComponentRpcs();
    static const FRpcTable& InteractionComponentRpcs();
    static const FRpcTable& PawnRpcs();
    static const FRpcTable& PlayerStateRpcs();
    static const FRpcTable& WeaponRpcs();
    static const FRpcTable& BroadcastRemoteClientInfoRpcs();
    static const FRpcTable& AbilitySystemComponentRpcs();
    static const FRpcTable& ThrownAbilityRpcs();
    // The nine tables in declaration order, with their names.
    static std::span<const FNamedRpcTable> Tables();

    // The shared parameter lists (one object each).
    static const std::span<const FRpcParamDef>& ServerMoveParams();
    static const std::span<const FRpcParamDef>& ServerMoveNoBaseParams();
    static const std::span<const FRpcParamDef>& ServerMoveOldParams();
    static const std::span<const FRpcParamDef>& ServerMoveDualParams();
    static const std::span<const FRpcParamDef>& ServerMoveDualNoBaseParams();
    static const std::span<const FRpcParamDef>& ServerSpawnProjectileParams();
    static const std::span<const FRpcParamDef>& SpawnServerProjectileInvoluntaryParams();
    // The one empty list of every parameterless entry.
    static const std::span<const FRpcParamDef>& EmptyParams();

    // A parameterless entry whose handler is the wrapper: the verbose line,
    // then Handler for a receiver that is exactly an APlayerController.
    static FRpcDef NoParams(std::string_view Name, FControllerRpcHandler Handler);
    // A movement entry: the shared movement handler, both flags clear.
    static FRpcDef Move(std::string_view Name, const std::span<const FRpcParamDef>* Params);

    // Start-up check: one line, the tables' total or the empty ones.
    static void VerifyRpcTables();
    static std::string VerifyRpcTablesLine(std::span<const FNamedRpcTable> TableList);

    // Level-dot-actor name to 'C' (chest) or 'A' (ammo box), any case. Filled
    // with the synthetic map's containers by the shot and loot handlers.
    using FPlacedContainers = std::unordered_map<std::string, char, FCaseFoldHash, FCaseFoldEqual>;
    static const FPlacedContainers& PlacedContainers();
    // Weapons already warned about for missing stats (only added to).
    static FConcurrentCaseFoldSet& WarnedUnknownWeapons();

    // Per-world state of the handlers.
    struct FRpcHandlerState : FWorldSubsystem
    {
        static constexpr int32_t DefaultSeed = 20191001;
        // The world's loot generator: seeded once in Initialize from LOOT_SEED;
        // the container rolls and their tosses draw from it.
        FSubtractiveRandom Random{DefaultSeed};
        int32_t Seed = DefaultSeed;
        int64_t CameraSampleCount = 0;
        double FirstCameraSampleTime = 0.0;
        double LongestCameraGap = 0.0;
        bool bCameraDecodeLogged = false;
        bool bCameraRotationLogged = false;
        bool bLevelVisibilityLogged = false;
        // Each player's placement budget: what is left, and when it was
        // last refilled (world seconds). One entry per player of the match.
        struct FPlacementBudget
        {
            float Left = 0.0f;
            float RefilledAt = 0.0f;
        };
        std::unordered_map<TWeakObjectPtr<APlayerController>, FPlacementBudget> PlacementBudgets;

        void Initialize() override;
    };

    // ---- Handlers ---------------------------------------------------------------------

    // The parameterless entries' wrapper and the shared movement handler.
    static void NoParamsWrapper(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
    static void OnServerMove(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);

#define VOREL_RPC_HANDLERS(X)                                                                                          \
    X(ServerNotifyOstrichShieldOvercharge)                                                                             \
    X(ServerSetSpectatorLocation)                                                                                      \
    X(ServerSetSpectatorWaiting)                                                                                       \
    X(ServerChangeName)                                                                                                \
    X(ServerAttemptInventoryDrop)                                                                                      \
    X(ServerExecuteInventoryItem)                                                                                      \
    X(ServerReleaseInventoryItemKey)                                                                                   \
    X(ServerPlayEmoteItem)                                                                                             \
    X(ServerCreateBuildingActor)                                                                                       \
    X(ServerBeginEditingBuildingActor)                                                                                 \
    X(ServerEditBuildingActor)                                                                                         \
    X(ServerEndEditingBuildingActor)                                                                                   \
    X(ServerRepairBuildingActor)                                                                                       \
    X(ServerOnMaterialSelection)                                                                                       \
    X(ServerAttemptAircraftJump)                                                                                       \
    X(ServerUpdateGameplayOptions)                                                                                     \
    X(ServerSetTeam)                                                                                                   \
    X(ServerEndMinigame)                                                                                               \
    X(ServerUpdateMessageComponents)                                                                                   \
    X(ServerUpdateActorOptions)                                                                                        \
    X(ServerGiveCreativeItem)                                                                                          \
    X(MakeNewCreativePlot)                                                                                             \
    X(DestroyCreativePlot)                                                                                             \
    X(RestoreCreativePlot)                                                                                             \
    X(DuplicateCreativePlot)                                                                                           \
    X(UpdateCreativePlotName)                                                                                          \
    X(ServerLoadPlotForPortal)                                                                                         \
    X(ServerCreativeSetFlightSpeedIndex)                                                                               \
    X(ServerCreativeSetGhost)                                                                                          \
    X(ServerCreativeSetFlightSprint)                                                                                   \
    X(ServerUpdateLevelVisibility)                                                                                     \
    X(ServerUpdateMultipleLevelsVisibility)                                                                            \
    X(ServerUpdateCamera)                                                                                              \
    X(ServerLoadingScreenDropped)                                                                                      \
    X(ServerNotifyOstrichSelfDestruct)                                                                                 \
    X(ServerAttemptExitVehicle)                                                                                        \
    X(ServerRequestSeatChange)                                                                                         \
    X(ServerClientPawnLoaded)                                                                                          \
    X(ServerSetClientHasFinishedLoading)                                                                               \
    X(ServerAddMapMarker)                                                                                              \
    X(ServerRemoveMapMarker)                                                                                           \
    X(ServerAttemptInteract)                                                                                           \
    X(ServerNotifyDriverInput)                                                                                         \
    X(ServerSetJumpCharging)                                                                                           \
    X(ServerHandlePickup)                                                                                              \
    X(ServerSendZiplineState)                                                                                          \
    X(Server_SetCanEditCreativeIsland)                                                                                 \
    X(ServerSetAllowGravity)                                                                                           \
    X(ServerStartInteracting)                                                                                          \
    X(ServerDuplicateStartInteracting)                                                                                 \
    X(ServerMoveSelectionSet)                                                                                          \
    X(ServerPlaceActorsAndClearMovementMode)                                                                           \
    X(ServerClearMovementMode)                                                                                         \
    X(ServerDestroyActor)                                                                                              \
    X(ServerSpawnActorWithTransform)                                                                                   \
    X(ServerSpawnSelectedActorsWithTransform)                                                                          \
    X(ServerSetCharging)                                                                                               \
    X(ServerSetFiringRockets)                                                                                          \
    X(ServerSpawnDeco)                                                                                                 \
    X(ServerCreateBuildingAndSpawnDeco)                                                                                \
    X(ServerReleaseWeaponAbility)                                                                                      \
    X(ServerFireActorInCannon)                                                                                         \
    X(ServerSetMuzzleTraceNearWall)                                                                                    \
    X(ServerSetPlayerBuildableClass)                                                                                   \
    X(ServerTryActivateAbility)                                                                                        \
    X(ServerTryActivateAbilityWithEventData)                                                                           \
    X(ServerSetPlaced)                                                                                                 \
    X(ServerCancelAbility)                                                                                             \
    X(ServerEndAbility)                                                                                                \
    X(ServerSetReplicatedTargetData)                                                                                   \
    X(ServerAbilityRPCBatch)                                                                                           \
    X(SpawnServerProjectileInvoluntary)                                                                                \
    X(Server_SpawnProjectile)

#define VOREL_DECLARE_RPC_HANDLER(Name) static void Name(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
    VOREL_RPC_HANDLERS(VOREL_DECLARE_RPC_HANDLER)
#undef VOREL_DECLARE_RPC_HANDLER

    // The controller handlers of parameterless entries.
    static void ServerSuicide(APlayerController& Controller);
    static void ServerThankBusDriver(APlayerController& Controller);
    static void ServerCreativeToggleFly(APlayerController& Controller);
    static void ServerCreativeStopGhost(APlayerController& Controller);
    static void ServerReturnToMainMenu(APlayerController& Controller);

    // One level the client reports loaded or unloaded, into its connection's
    // sets (names compared ignoring case); RpcName names the report in lines.
    static void ApplyLevelVisibility(APlayerController& Controller, const FUpdateLevelVisibilityLevelInfo& Entry,
                                     std::string_view RpcName);

    // The player jumps where the bus is: off the bus, a new skydiving pawn at
    // the bus's position now, facing the client's rotation unless
    // BUS_KEEP_VIEW is "0".
    static void LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                              const std::optional<FRotator>& ClientRotation);

    // ---- Building, interaction and reach ----------------------------------------------

    // What one placed piece costs of its resource.
    static constexpr int32_t PieceCost = 10;
    static constexpr std::string_view PlacementMontage =
        "/Game/Animation/Game/MainPlayer/Montages/Blueprint/Blueprint_Place.Blueprint_Place";
    static constexpr float PlacementMontageBlend = 0.05f;
    static constexpr std::string_view EditToolItem = "/Game/Items/Weapons/BuildingTools/EditTool.EditTool";
    static constexpr std::string_view WoodItem = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
    static constexpr std::string_view StoneItem = "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";
    static constexpr std::string_view MetalItem = "/Game/Items/ResourcePickups/MetalItemData.MetalItemData";
    static constexpr std::string_view EditableMapPiecePrefix = "PBWA_";
    static constexpr float EditRotationStep = 90.0f;

    // How far from where the server has the player (its pawn, or what it
    // rides) a piece it builds, edits or repairs, an object it interacts with
    // and a pickup it collects may lie. The pawn's position lags the client
    // by its latency (the fastest vehicle covers about 1,250 in half a
    // second) and a client builds up to two grid cells (1,024) ahead of its
    // camera; the bound leaves room for both. Every interaction uses this one.
    static constexpr float InteractReach = 2500.0f;
    // Whether Point lies within that reach of the controller's pawn or of
    // the actor it rides; false without a pawn.
    static bool IsWithinInteractReach(const APlayerController& Controller, const FVector& Point);
    static bool IsWithinInteractReach(const APawn& Pawn, const FVector& Point);
    // Placements one player may make: a burst of PlacementBurst, refilled at
    // PlacementsPerSecond. A fast builder places about ten pieces a second;
    // the budget leaves twice that, so only a client that builds faster than
    // any player is refused.
    static constexpr float PlacementsPerSecond = 20.0f;
    static constexpr float PlacementBurst = 40.0f;
    // Takes one placement from the player's budget; false when it is spent.
    static bool TakePlacementBudget(APlayerController& Controller);

    static std::optional<std::string_view> BuildingResourcePathFor(std::string_view ClassPath);
    static std::optional<std::string_view> BuildingResourcePathFor(uint8_t Material);
    // The class of a building piece the server's content knows (a class
    // short name of the piece table), else null: a client's path never makes
    // a class of its own.
    static UClass* KnownBuildingClassFor(std::string_view ClassPath);
    static ABuildingActor* SpawnBuildingPiece(UWorld& World, UClass& Class);
    static ABuildingActor* PlacePlayerBuilding(UWorld& World, UClass& Class, const FVector& Location,
                                               bool bStartConstruction, float Yaw);
    static float NormalizeYaw(float Degrees);
    static bool MayEdit(const APlayerController& Controller, const APlayerState& PlayerState,
                        const ABuildingActor& Piece);
    static ABuildingActor* MapPieceForEdit(APlayerController& Controller, APawn* Pawn, std::string_view Path);
    static void RemoveMapPieceForEdit(UWorld& World, ABuildingActor& Proxy, const FVector& Location);
    // An object's path: the asset registry's, else its own outer chain (the
    // registry never holds map actors).
    static std::string ObjectPathOf(const UObject& Object);

    static std::string DescribeInteractTarget(const UObject* Object);
    static float InteractorYaw(const APlayerController& Controller);
    static std::string_view ResourceNameFor(uint8_t Material);

    // ---- Abilities, shots, damage and loot drops ----------------------------------------
    // A grant handle as a client sent it: an int32 value, or nothing (absent,
    // or a value of another type).
    using FHandleArg = std::optional<int32_t>;

    // The ability-system component behind a receiving actor: exactly a player
    // state's, exactly the mech's, or any building actor's.
    struct FAbilityOwner
    {
        bool bFound = false;
        AActor* Actor = nullptr;
        UZorvAbilitySystemComponent* Component = nullptr;
    };
    static FAbilityOwner AbilitiesOf(AActor* Actor);
    // Everything that cares hears that the client ended or cancelled a grant.
    static void OnAbilityEndReported(AActor& Actor, FHandleArg Handle, std::string_view RpcName);

    // The target data of both target-data handlers: hits first, then the
    // montage, ammunition, cue and reload of the held weapon.
    static void OnShotReported(AActor& Actor, FHandleArg Handle, const FGameplayAbilityTargetDataHandle* TargetData,
                               std::string_view Source, const FPredictionKey* Key);
    static void ReportTargetData(AActor& Shooter, const FGameplayAbilityTargetDataHandle* TargetData,
                                 std::string_view Source, bool bFromThrow);
    // A deferred projectile's hit, on its arrival; the server's own.
    static void ApplyArrivedHit(AActor& Shooter, const FHitResult& Hit);
    static bool IsThrowAbility(AActor& Actor, FHandleArg Handle);
    static void SendShotCue(APawn& Pawn, AZorvWeapon& Weapon, const FGameplayAbilityTargetDataHandle* TargetData);
    static void MeleeSweepPlayers(AActor& Shooter, APawn& Pawn);
    // How far from where the server has the shooter a reported trace may
    // start. Moves are taken as the client reports them, so the gap is the
    // camera boom behind the pawn (at most about 600) and the travel of the
    // fastest vehicle (about 2,500 a second) over half a second of latency.
    static constexpr float ShotOriginReach = 2000.0f;
    // Whether a hit's trace starts within that reach of the shooter's pawn,
    // or of the actor it rides; true for a shooter without a pawn.
    static bool IsWithinShotReach(const AActor& Shooter, const FHitResult& Hit);

    static void DamagePlayer(APlayerState* Shooter, APawn& Victim, const FHitResult& Hit);
    static void ApplyPlayerShot(APlayerState* Shooter, APawn& Victim, std::span<const FHitResult* const> Hits);
    static float PawnHitDamage(APlayerState* Shooter, const FHitResult& Hit, bool& bCritical, float& Impact);
    static int32_t DamageFor(const FHitResult& Hit, APlayerState* Shooter);
    static float ShotDistance(const FHitResult& Hit);
    static bool IsCriticalHit(const FHitResult& Hit);
    static bool IsWeakSpotHit(const FHitResult& Hit);
    static EDeathCause DeathCauseFor(const AZorvWeapon* Weapon);
    static void NonPlayerHitCue(AActor* Shooter, const FHitResult& Hit, AActor* Victim, bool bFatal, float Magnitude);
    static bool DestructibleSceneryEnabled(const AActor& Actor);
    static bool DamageLevelActor(AActor* Shooter, const FHitResult& Hit, ABuildingActor*& OutLevelActor);
    static void RegisterContainerFromHit(UNetDriver& Driver, std::string_view Path);
    static bool IsMeleeHeld(const APlayerState* Shooter);
    // The arithmetic of a stats row at a hit's reported distance: a player
    // hit's damage (times the critical multiplier on a head), and a structure
    // hit's (doubled on the weak spot when the row has one), made whole with
    // halves to even.
    static float PlayerDamageOf(const FWeaponStats& Stats, const FHitResult& Hit, bool bCritical);
    static int32_t StructureDamageOf(const FWeaponStats& Stats, const FHitResult& Hit);
    // The rounds one activation takes from the magazine (AmmoCost made whole,
    // halves to even; 1 without a row), and what one reported shot takes from
    // the reserve (AmmoCost truncated, at least 1).
    static int32_t ActivationAmmoCost(const FWeaponStats* Stats);
    static int32_t ReserveAmmoCost(const FWeaponStats* Stats);
    // The one call that damages a player build (structural support's entry).
    static void ApplyStructureDamage(ABuildingActor& Building, int32_t Amount);

    // Level actors made from client-named map paths. A path the server's
    // content knows is always admitted; one that only a name rule recognises
    // counts against the world's cap, so that invented paths cannot make the
    // server create and replicate actors without end.
    static constexpr size_t InventedLevelActorCap = 512;
    static bool AdmitLevelActorPath(UWorld& World, std::string_view Path, bool bKnownToContent);

    static void SpendAmmoForShot(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec);
    static bool TryReloadForSpec(APlayerState& PlayerState, int32_t Handle, const FPredictionKey* Key);
    static void ConsumeAmmo(APawn& Pawn, AZorvWeapon& Weapon);
    static void ConsumeReserveAmmo(APawn& Pawn, AZorvWeapon& Weapon);
    static bool IsHarvestingHit(const APlayerState& Shooter);
    static void Harvest(AActor* Shooter, const FHitResult& Hit, bool bDestroyed, ABuildingActor* LevelActor);
    static uint8_t ResourceTypeForItemPath(std::string_view Path);
    static void ReportHarvestedScenery(AActor& Shooter, AActor& Struck, uint8_t ResourceType, int32_t Amount,
                                       bool bDestroyed, bool bWeakSpot);

    static void PlayActivationMontage(APawn* Pawn, const FGameplayAbilitySpec& Spec);
    static void PlayReleaseMontage(AActor& Actor, FHandleArg Handle);
    static void PlayAbilityMontage(APawn& Pawn, std::string_view MontagePath, float BlendTime);
    static void StopAbilityMontageForOnlookers(APawn& Pawn, int32_t Handle, bool bForce);

    // One toss: where a pickup starts and its launch velocity.
    struct FPickupToss
    {
        FVector Start;
        FVector Velocity;
        bool operator==(const FPickupToss&) const = default;
    };
    // A given toss, or (absent) the default forward toss.
    struct FTossOverride
    {
        bool bPresent = false;
        FVector Start;
        FVector Velocity;
    };
    static std::optional<std::string_view> ContainerTierGroupFor(std::string_view Path);
    // The path's level-and-name key is a row of PlacedContainers.
    static bool IsPlacedContainerPath(std::string_view Path);
    static void DropContainerLoot(APlayerController& Controller, std::string_view TierGroup, std::string_view Label);
    static void DropLoot(APlayerController& Controller, std::span<const ZorvLootTables::FLootDrop> Drops,
                         std::string_view Label);
    static std::vector<FPickupToss> ContainerLootTosses(APawn& Pawn, int32_t Count);
    static void SpawnDroppedPickup(APlayerController& Controller, const FZorvItemEntry& Source, int32_t Count,
                                   const FTossOverride& Override, bool bTossedFromContainer);
    // The content file PlacedContainers is read from, beside the program.
    static constexpr std::string_view PlacedContainersFile = "PlacedContainers.txt";
    // Its rows: "level.actor", a tab, then C or A; other lines are refused
    // with their line number (std::runtime_error).
    static FPlacedContainers ParsePlacedContainers(std::string_view Text);
    // The table from the file beside the program (else in the working
    // folder); empty, with one line, when neither can be read.
    static FPlacedContainers LoadPlacedContainers();
};

} // namespace vorel
