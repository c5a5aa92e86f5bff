#include "Replication/RpcParams.h"

#include "Replication/RpcParamWriter.h"

#include <stdexcept>
#include <string>

namespace vorel
{

std::string_view RpcParamKindName(ERpcParamKind Kind)
{
    using K = ERpcParamKind;
    switch (Kind)
    {
#define VOREL_RPC_PARAM_KIND_NAME(Name)                                                                               \
    case K::Name: return #Name;
        VOREL_RPC_PARAM_KIND_NAME(Bool)
        VOREL_RPC_PARAM_KIND_NAME(Byte)
        VOREL_RPC_PARAM_KIND_NAME(UInt32)
        VOREL_RPC_PARAM_KIND_NAME(Int32)
        VOREL_RPC_PARAM_KIND_NAME(Guid)
        VOREL_RPC_PARAM_KIND_NAME(Object)
        VOREL_RPC_PARAM_KIND_NAME(ObjectOrPath)
        VOREL_RPC_PARAM_KIND_NAME(ObjectPath)
        VOREL_RPC_PARAM_KIND_NAME(AssetPath)
        VOREL_RPC_PARAM_KIND_NAME(Name)
        VOREL_RPC_PARAM_KIND_NAME(Float)
        VOREL_RPC_PARAM_KIND_NAME(Vector)
        VOREL_RPC_PARAM_KIND_NAME(VectorQuantize)
        VOREL_RPC_PARAM_KIND_NAME(LevelVisibility)
        VOREL_RPC_PARAM_KIND_NAME(LevelVisibilityArray)
        VOREL_RPC_PARAM_KIND_NAME(VectorQuantize10)
        VOREL_RPC_PARAM_KIND_NAME(VectorQuantize100)
        VOREL_RPC_PARAM_KIND_NAME(Rotator)
        VOREL_RPC_PARAM_KIND_NAME(String)
        VOREL_RPC_PARAM_KIND_NAME(PredictionKey)
        VOREL_RPC_PARAM_KIND_NAME(TargetDataHandle)
        VOREL_RPC_PARAM_KIND_NAME(AbilityRpcBatch)
        VOREL_RPC_PARAM_KIND_NAME(CreateBuildingActorData)
        VOREL_RPC_PARAM_KIND_NAME(Enum)
        VOREL_RPC_PARAM_KIND_NAME(ClientMarkerRequest)
        VOREL_RPC_PARAM_KIND_NAME(MarkerId)
        VOREL_RPC_PARAM_KIND_NAME(ZiplinePawnState)
        VOREL_RPC_PARAM_KIND_NAME(GameplayEventTag)
        VOREL_RPC_PARAM_KIND_NAME(GameplayEventData)
        VOREL_RPC_PARAM_KIND_NAME(CreativeItemEntry)
        VOREL_RPC_PARAM_KIND_NAME(ObjectOrPathArray)
        VOREL_RPC_PARAM_KIND_NAME(Transform)
        VOREL_RPC_PARAM_KIND_NAME(Quat)
        VOREL_RPC_PARAM_KIND_NAME(StringArray)
        VOREL_RPC_PARAM_KIND_NAME(TagContainerArray)
        VOREL_RPC_PARAM_KIND_NAME(Text)
        VOREL_RPC_PARAM_KIND_NAME(FixedVector)
        VOREL_RPC_PARAM_KIND_NAME(ViewTargetTransition)
        VOREL_RPC_PARAM_KIND_NAME(DeathReport)
        VOREL_RPC_PARAM_KIND_NAME(CueParameters)
        VOREL_RPC_PARAM_KIND_NAME(AbilityEventData)
        VOREL_RPC_PARAM_KIND_NAME(AbilityActivationInfo)
        VOREL_RPC_PARAM_KIND_NAME(HitResultArray)
        VOREL_RPC_PARAM_KIND_NAME(DamageCueBatch)
        VOREL_RPC_PARAM_KIND_NAME(EffectSpecForRpc)
#undef VOREL_RPC_PARAM_KIND_NAME
    }
    return {};
}

namespace RpcParamWriting
{
void ThrowMismatch(const FRpcParamDef& Def, std::string_view Problem)
{
    std::string_view KindName = RpcParamKindName(Def.Kind);
    throw std::logic_error("WriteRpcParams: parameter '" + std::string(Def.Name) + "' of kind " +
                           (KindName.empty() ? std::to_string(int32_t(Def.Kind)) : std::string(KindName)) + " " +
                           std::string(Problem));
}
} // namespace RpcParamWriting

} // namespace vorel
