#include "Game/Zones/PropRpcs.h"

#include "Channels/Actor/ClientRpc.h"

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef SetStaticMeshParams[] = {RpcParam("NewMesh", K::Object), RpcParam("NewCapsuleRadius", K::Float),
                                                RpcParam("NewScale", K::Vector)};

constexpr FClientRpcDef MulticastSetStaticMesh{"MulticastSetStaticMesh", SetStaticMeshParams};
} // namespace

bool SendMulticastSetStaticMesh(UActorChannel& Channel, UObject* Mesh, float Value, const FVector& Vector)
{
    return SendClientRpc(Channel, MulticastSetStaticMesh, Mesh, Value, Vector);
}

} // namespace vorel
