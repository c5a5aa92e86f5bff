#include "Game/Gadgets/GadgetRpcs.h"

#include "Channels/Actor/ClientRpc.h"

namespace vorel
{

namespace
{
constexpr FRpcParamDef TeleportFXParams[] = {RpcParam("Location", ERpcParamKind::Vector)};

constexpr FClientRpcDef RiftTeleportFX{"PlayTeleportFX", TeleportFXParams};
} // namespace

bool SendRiftTeleportFX(UActorChannel& Channel, const FVector& Location)
{
    return SendClientRpc(Channel, RiftTeleportFX, Location);
}

} // namespace vorel
