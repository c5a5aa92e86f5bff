// The trap tool's commands: a trap placed on a surface, and a trap placed
// together with the piece it sits on. The trap system makes and reports its
// own refusals.

#include "Core/Log.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/WeaponRpcTable.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Rpc/ServerRpcRow.h"

#include <optional>

namespace vorel
{

namespace
{

// A trap tool's attachment from the wire: a byte past the last kind names
// none, and the placement is refused.
std::optional<EBuildingAttachmentType> TrapAttachmentOf(std::optional<uint8_t> Sent)
{
    const uint8_t Value = Sent.value_or(0);
    if (Value > static_cast<uint8_t>(EBuildingAttachmentType::ATTACH_None))
    {
        Log::FormatFromPeer("NativeRpcHandlers: trap attachment {} is not a kind - nothing placed", int(Value));
        return std::nullopt;
    }
    return static_cast<EBuildingAttachmentType>(Value);
}

void ServerSpawnDeco(AZorvDecoTool& Tool, std::optional<FVector> Location, std::optional<FRotator> Rotation,
                     UObject* AttachedActor, std::optional<uint8_t> InBuildingAttachmentType)
{
    const std::optional<EBuildingAttachmentType> Attachment = TrapAttachmentOf(InBuildingAttachmentType);
    if (!Attachment) return;
    ZorvTrapSystem::SpawnDeco(Tool, Location.value_or(FVector{}), Rotation.value_or(FRotator{}),
                              dynamic_cast<AActor*>(AttachedActor), *Attachment);
}

void ServerCreateBuildingAndSpawnDeco(AZorvDecoTool& Tool, std::optional<FVector> BuildingLocation,
                                      std::optional<FRotator> BuildingRotation, std::optional<FVector> Location,
                                      std::optional<FRotator> Rotation, std::optional<uint8_t> InBuildingAttachmentType)
{
    const std::optional<EBuildingAttachmentType> Attachment = TrapAttachmentOf(InBuildingAttachmentType);
    if (!Attachment) return;
    ZorvTrapSystem::CreateBuildingAndSpawnDeco(Tool, BuildingLocation.value_or(FVector{}),
                                               BuildingRotation.value_or(FRotator{}), Location.value_or(FVector{}),
                                               Rotation.value_or(FRotator{}), *Attachment);
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerSpawnDecoParams[] = {RpcParam("Location", K::Vector), RpcParam("Rotation", K::Rotator),
                                            RpcParam("AttachedActor", K::Object),
                                            RpcEnumParam("InBuildingAttachmentType", 4)};
constexpr FRpcParamDef ServerCreateBuildingAndSpawnDecoParams[] = {
    RpcParam("BuildingLocation", K::VectorQuantize10), RpcParam("BuildingRotation", K::Rotator),
    RpcParam("Location", K::VectorQuantize10), RpcParam("Rotation", K::Rotator),
    RpcEnumParam("InBuildingAttachmentType", 4)};

constexpr FServerRpcRow TrapCommandRows[] = {
    ServerRpcRow<ServerSpawnDecoParams, &ServerSpawnDeco>(RpcTables::WeaponRpcs, "ServerSpawnDeco"),
    ServerRpcRow<ServerCreateBuildingAndSpawnDecoParams, &ServerCreateBuildingAndSpawnDeco>(
        RpcTables::WeaponRpcs, "ServerCreateBuildingAndSpawnDeco"),
};
const FServerRpcRegistrar TrapCommands{TrapCommandRows};

} // namespace

} // namespace vorel
