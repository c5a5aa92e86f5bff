// The held weapon's own commands: a released ability (the gauntlet's power,
// the onlookers' montage) and the muzzle's report that it is near a wall.

#include "Abilities/OnlookerMontages.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Gadgets/InfinityGauntlet.h"
#include "Game/Items/WeaponRpcTable.h"
#include "Game/Items/ZorvWeapon.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"

#include <string>

namespace vorel
{

namespace
{

void ServerReleaseWeaponAbility(AActor& Receiver, std::optional<int32_t> SpecHandle)
{
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: ServerReleaseWeaponAbility on {} SpecHandle={}", Receiver.Name.ToString(),
                            SpecHandle ? std::to_string(*SpecHandle) : std::string("null"));
    ZorvInfinityGauntlet::OnWeaponReleased(Receiver);
    auto* Weapon = dynamic_cast<AZorvWeapon*>(&Receiver);
    auto* Pawn = Weapon != nullptr ? dynamic_cast<APawn*>(Weapon->Owner.Get()) : nullptr;
    if (Pawn != nullptr && SpecHandle) ZorvOnlookerMontages::StopAbilityMontageForOnlookers(*Pawn, *SpecHandle, false);
}

void ServerSetMuzzleTraceNearWall(AActor& Receiver, bool bIsNearWall)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetMuzzleTraceNearWall on {} bIsNearWall={}", Receiver.Name.ToString(),
                        bIsNearWall ? "True" : "False");
}

constexpr FRpcParamDef ServerReleaseWeaponAbilityParams[] = {RpcParam("SpecHandle", ERpcParamKind::Int32)};
constexpr FRpcParamDef ServerSetMuzzleTraceNearWallParams[] = {RpcParam("bIsNearWall", ERpcParamKind::Bool)};

constexpr FServerRpcRow WeaponCommandRows[] = {
    ServerRpcRow<ServerReleaseWeaponAbilityParams, &ServerReleaseWeaponAbility>(RpcTables::WeaponRpcs,
                                                                          "ServerReleaseWeaponAbility"),
    ServerRpcRow<ServerSetMuzzleTraceNearWallParams, &ServerSetMuzzleTraceNearWall>(RpcTables::WeaponRpcs,
                                                                            "ServerSetMuzzleTraceNearWall"),
};
const FServerRpcRegistrar WeaponCommands{WeaponCommandRows};

} // namespace

} // namespace vorel
