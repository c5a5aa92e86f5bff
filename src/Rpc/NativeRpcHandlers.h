#pragma once

// The client RPCs the server understands, by receiver class: the tables the
// reception looks a field's name up in, built once per process, under a
// once-only guard, from the rows every feature registers in its own folder
// (ServerRpcRow.h), and only read afterwards, from any world's thread; the
// start-up check of the nine tables of the client contract; and the
// handlers' per-world state.

#include "Core/SubtractiveRandom.h"
#include "Core/WeakObjectPtr.h"
#include "Rpc/RpcDef.h"
#include "Rpc/RpcGates.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class AActor;
class APlayerController;
class UObject;

namespace NativeRpcHandlers
{

// The actor's table: the table of its exact class, else the first table
// that takes classes derived from its own (an APawn's, an AZorvWeapon's);
// null for anything else. A class derived from one of an exact table has
// none (a subclass of APlayerController is not a player controller here).
const FRpcTable* Get(const AActor* Actor);
// The sub-object's table, by its exact class only.
const FRpcTable* GetForSubObject(const UObject* SubObject);

// The nine tables of the client contract, in their declaration order; a
// table no row joined is empty.
const FRpcTable& PlayerControllerRpcs();
const FRpcTable& MarkerComponentRpcs();
const FRpcTable& InteractionComponentRpcs();
const FRpcTable& PawnRpcs();
const FRpcTable& PlayerStateRpcs();
const FRpcTable& WeaponRpcs();
const FRpcTable& BroadcastRemoteClientInfoRpcs();
const FRpcTable& AbilitySystemComponentRpcs();
const FRpcTable& ThrownAbilityRpcs();
std::span<const FNamedRpcTable> Tables();

// The one empty list of every parameterless entry.
const std::span<const FRpcParamDef>& EmptyParams();

// A parameterless entry whose handler is the wrapper: the verbose line, then
// Handler for a receiver that is exactly an APlayerController.
FRpcDef NoParams(std::string_view Name, FControllerRpcHandler Handler);
void NoParamsWrapper(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);

// Start-up check: one line, the tables' total or the empty ones.
void VerifyRpcTables();
std::string VerifyRpcTablesLine(std::span<const FNamedRpcTable> TableList);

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
    // Each player's placement budget (RpcGates::TakePlacementBudget). One
    // entry per player of the match.
    std::unordered_map<TWeakObjectPtr<APlayerController>, RpcGates::FRateBudget> PlacementBudgets;

    void Initialize() override;
};

} // namespace NativeRpcHandlers

} // namespace vorel
