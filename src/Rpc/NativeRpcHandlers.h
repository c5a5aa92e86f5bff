#pragma once

#include "Core/ConcurrentCaseFoldSet.h"
#include "Core/Rotator.h"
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

namespace vorel
{

class AActor;
class APlayerController;
class APlayerState;
class UObject;
struct FRpcDef;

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
        // Seeded once in Initialize from the world's LOOT_SEED.
        std::mt19937 Random;
        int32_t Seed = DefaultSeed;
        int64_t CameraSampleCount = 0;
        double FirstCameraSampleTime = 0.0;
        double LongestCameraGap = 0.0;
        bool bCameraDecodeLogged = false;
        bool bCameraRotationLogged = false;
        bool bLevelVisibilityLogged = false;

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
};

} // namespace vorel
