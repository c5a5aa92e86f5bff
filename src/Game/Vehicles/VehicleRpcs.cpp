#include "Game/Vehicles/VehicleRpcs.h"

#include "Abilities/AbilityRpcs.h"
#include "Channels/Actor/ClientRpc.h"
#include "Data/GameplayTags.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/World.h"

namespace vorel
{

namespace
{
constexpr FRpcParamDef DriverInputParams[] = {RpcParam("bInput", ERpcParamKind::Bool)};
constexpr FRpcParamDef DamageStateParams[] = {RpcParam("DamageState", ERpcParamKind::Float)};

constexpr FClientRpcDef MulticastDriverInput{"MulticastDriverInput", DriverInputParams, false};
constexpr FClientRpcDef UpdateDamageState{"Update Damage State", DamageStateParams, true};
} // namespace

bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue)
{
    return SendClientRpc(Channel, MulticastDriverInput, bValue);
}

bool SendUpdateDamageState(UActorChannel& Channel, float DamageFraction)
{
    return SendClientRpc(Channel, UpdateDamageState, DamageFraction);
}

UActorChannel* ZorvVehicleRpcs::OpenChannelOf(const UNetConnection* Connection, const AActor& Actor)
{
    if (Connection == nullptr) return nullptr;
    auto* Channel = dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, &Actor));
    return Channel != nullptr && !Channel->Closing ? Channel : nullptr;
}

int32_t ZorvVehicleRpcs::SendCueToHolders(UWorld& World, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                          std::string_view CueTag, const FVector& Location)
{
    if (World.NetDriver == nullptr) return 0;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    int32_t Sent = 0;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (UActorChannel* Channel = OpenChannelOf(Connection, Actor))
            Sent += SendAbilitySystemCue(*Channel, AbilitySystem, Tag, Location) ? 1 : 0;
    return Sent;
}

} // namespace vorel
