#include "Game/Items/ItemRpcs.h"

#include "Channels/Actor/ClientRpc.h"

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef EquipItemParams[] = {RpcParam("ItemGuid", K::Guid), RpcParam("bFlag", K::Bool)};

constexpr FClientRpcDef ClientEquipItem{"ClientEquipItem", EquipItemParams};
} // namespace

bool SendClientEquipItem(UActorChannel& Channel, const int32_t (&ItemGuidAbcd)[4], bool bFlag)
{
    FRpcGuidWords Guid;
    for (int32_t Word = 0; Word < 4; ++Word) Guid.Words[Word] = ItemGuidAbcd[Word];
    return SendClientRpc(Channel, ClientEquipItem, Guid, bFlag);
}

} // namespace vorel
