#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ClientRpc.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/ReplicatedClass.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace ActorChannelWriters
{
UPackageMapClient* PackageMapOf(const UNetConnection* Connection)
{
    return Connection != nullptr ? Connection->PackageMap.get() : nullptr;
}

void WriteFieldFrame(FBitWriter& Writer, uint32_t FieldIndex, const FClassNetCache& Cache, const FBitWriter& Field)
{
    Writer.SerializeInt(FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
    Writer.WriteIntPacked(uint32_t(Field.GetNumBits()));
    AppendBits(Writer, Field);
}

std::string_view ServerClassName(const UObject* Object)
{
    if (Object == nullptr || Object->Class == nullptr || Object->Class->ServerClass == nullptr) return {};
    return Object->Class->ServerClass->Name;
}

FNetCacheActorFacts NetCacheFactsOf(const AActor& Actor)
{
    FNetCacheActorFacts Facts;
    Facts.ServerClass = ServerClassName(&Actor);
    Facts.Class = Actor.Class;
    const FReplicatedClass& Class = ReplicatedClassOf(Actor);
    Facts.bIsWeapon = Class.Is(EReplicatedClassTrait::Weapon);
    Facts.bIsController = Class.Is(EReplicatedClassTrait::Controller);
    Facts.bIsPawn = Class.Is(EReplicatedClassTrait::Pawn);
    Facts.bIsBuildingActor = Class.Is(EReplicatedClassTrait::BuildingActor);
    Facts.bIsDeployedActor = Class.Is(EReplicatedClassTrait::DeployedActor);
    if (Class.ChainFacts != nullptr) Class.ChainFacts(Actor, Facts);
    return Facts;
}
} // namespace ActorChannelWriters

namespace
{
using namespace ActorChannelWriters;

// The RPC payload: an empty property block, then one field.
void ActorRpcWritePayload(FPayload& Payload, uint32_t FieldIndex, const FClassNetCache& Cache,
                          FRpcParameterWriter Parameters, UPackageMapClient* PackageMap)
{
    Payload.Bits.WriteBit(false);
    Payload.Bits.WriteIntPacked(0);
    FPayload Params(PackageMap, 64);
    Parameters(Params.Writer);
    WriteFieldFrame(Payload.Bits, FieldIndex, Cache, Params.Bits);
}

// The payload of an RPC on Object: within a multicast, the one another
// connection wrote for it when there is one (FMulticastParameters).
void ActorRpcBuildPayload(FPayload& Payload, const UObject* Object, const FFieldNetCache& Entry,
                          const FClassNetCache& Cache, FRpcParameterWriter Parameters, UPackageMapClient* PackageMap)
{
    if (!FMulticastParameters::IsOpen() || PackageMap == nullptr)
    {
        ActorRpcWritePayload(Payload, uint32_t(Entry.FieldNetIndex), Cache, Parameters, PackageMap);
        return;
    }
    if (FMulticastParameters::TakeKept(Object, Entry, Cache, *PackageMap, Payload.Bits)) return;
    // Open while the payload is written: every reference written records
    // itself here (so it must not be a const object).
    FRepReferenceRecord References;
    ActorRpcWritePayload(Payload, uint32_t(Entry.FieldNetIndex), Cache, Parameters, PackageMap);
    FMulticastParameters::Keep(Object, Entry, Cache, *PackageMap, Payload.Bits, References);
}
} // namespace

void UActorChannel::WriteContentBlockHeader(UObject* Object, FRepWriter& Writer, bool bHasRepLayout)
{
    Writer.Bits.WriteBit(bHasRepLayout);
    if (Object != nullptr && Object == Actor.Get())
    {
        Writer.Bits.WriteBit(true);
        return;
    }
    Writer.Bits.WriteBit(false);
    Writer.WriteObject(Object);
    const FNetGUIDCache* Cache = Writer.PackageMap != nullptr ? Writer.PackageMap->GetGuidCache() : nullptr;
    if (Object != nullptr && Cache != nullptr && !Cache->GetNetGUID(Object).IsValid())
    {
        std::string ClassName(ServerClassName(Object));
        if (!WarnedSubObjectClasses) WarnedSubObjectClasses = std::make_unique<std::unordered_set<std::string>>();
        if (WarnedSubObjectClasses->insert(ClassName).second)
            Log::Format("UActorChannel.WriteContentBlockHeader: {} ({}) has NO NetGUID - it is being sent as the "
                        "invalid guid 0 and the client will resolve it to NULL. The class almost certainly needs to "
                        "answer true to IsSupportedForNetworking (the default rule refuses anything whose outer "
                        "chain is not name-stable).",
                        Object->Name.ToString(), ClassName);
    }
    if (Object == nullptr || Object->IsNameStableForNetworking())
    {
        Writer.Bits.WriteBit(true);
        return;
    }
    Writer.Bits.WriteBit(false);
    if (Object->Class != nullptr) Object->Class->GetDefaultObject();
    Writer.WriteObject(Object->Class);
}

bool UActorChannel::WriteCustomDeltaField(FRepWriter& Writer, const FClassNetCache& Cache, std::string_view FieldName,
                                          FCustomDeltaFieldWriter FieldWriter)
{
    const FFieldNetCache* Entry = Cache.GetFromName(FieldName);
    if (Entry == nullptr)
    {
        Log::Format("WriteCustomDeltaProperties: '{}' not found in {}'s ClassNetCache, not sending", FieldName,
                    ServerClassName(Actor.Get()));
        return false;
    }
    FPayload Field(Writer.PackageMap, 256);
    if (!FieldWriter(Field.Writer)) return false;
    WriteFieldFrame(Writer.Bits, uint32_t(Entry->FieldNetIndex), Cache, Field.Bits);
    if (RepLogOn())
        Log::Format("WriteCustomDeltaProperties: {} fieldIndex={} maxIndex={} fieldBits={}", FieldName,
                    Entry->FieldNetIndex, Cache.GetMaxIndex(), Field.NumBits());
    return true;
}

bool UActorChannel::SendRpc(std::string_view RpcName, FRpcParameterWriter Parameters, bool bReliable)
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || Connection == nullptr || Closing) return false;
    const FClassNetCache& Cache = NativeClassNetCache::Get(NetCacheFactsOf(*Bound));
    const FFieldNetCache* Entry = Cache.GetFromName(RpcName);
    if (Entry == nullptr)
    {
        Log::Format("SendRpc: '{}' not found in {}'s ClassNetCache, not sending", RpcName, Bound->Name.ToString());
        return false;
    }
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = bReliable;
    FPayload Payload(PackageMap, 64);
    ActorRpcBuildPayload(Payload, Bound, *Entry, Cache, Parameters, PackageMap);
    Bunch.WriteBit(true);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(Payload.NumBits());
    if (!Log::IsSilenced() && (bReliable || NetDebugLog::VerboseEnabled()) && Log::WantsAnswerLine())
        Log::Line(fmt::format("SendRpc: {} fieldIndex={} numPayloadBits={} payloadHex={}", RpcName,
                              Entry->FieldNetIndex, Payload.NumBits(), Payload.Hex()));
    AppendBits(Bunch, Payload.Bits);
    if (!CanSendServerBunch(Bunch)) return false;
    return SendBunch(Bunch, false).First != -1;
}

bool UActorChannel::SendSubObjectRpc(UObject& SubObject, const FClassNetCache& Cache, std::string_view RpcName,
                                     FRpcParameterWriter Parameters, bool bReliable)
{
    if (Actor.Get() == nullptr || Connection == nullptr || Closing) return false;
    const FFieldNetCache* Entry = Cache.GetFromName(RpcName);
    if (Entry == nullptr)
    {
        Log::Format("SendSubObjectRpc: '{}' not found in the sub-object's ClassNetCache, not sending", RpcName);
        return false;
    }
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 64);
    ActorRpcBuildPayload(Payload, &SubObject, *Entry, Cache, Parameters, PackageMap);
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = bReliable;
    FRepWriter BunchWriter(Bunch, PackageMap);
    WriteContentBlockHeader(&SubObject, BunchWriter, true);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (RepLogOn())
        Log::Format("SendSubObjectRpc: {} on {} ChIndex={} to={} actor={} fieldIndex={} numPayloadBits={} "
                    "payloadHex={}",
                    RpcName, SubObject.Name.ToString(), ChIndex, ConnectionName(), ActorName(), Entry->FieldNetIndex,
                    Payload.NumBits(), Payload.Hex());
    if (!CanSendServerBunch(Bunch)) return false;
    return SendBunch(Bunch, false).First != -1;
}

// ---- The channel's rows ------------------------------------------------------------------
//
// The parameters of the generic senders, whose RPC the caller names, and the
// player controller's client RPCs. The features' own RPCs are rows in their
// folders (abilities, damage, building, projectiles, items, gadgets, props,
// vehicles, creative devices).

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef ObjectParam[] = {RpcParam("Value", K::Object)};
constexpr FRpcParamDef BoolParam[] = {RpcParam("bValue", K::Bool)};
constexpr FRpcParamDef IntParam[] = {RpcParam("Value", K::Int32)};
constexpr FRpcParamDef FloatParam[] = {RpcParam("Value", K::Float)};
constexpr FRpcParamDef VectorParam[] = {RpcParam("Value", K::Vector)};
// Parameters left at their defaults are one 0 bit each, whatever their kind.
constexpr auto DefaultedParams = [] {
    std::array<FRpcParamDef, 32> Params{};
    for (FRpcParamDef& Param : Params) Param = RpcParam("Default", K::Object);
    return Params;
}();

constexpr FRpcParamDef RestartParams[] = {RpcParam("NewPawn", K::Object)};
constexpr FRpcParamDef SetRotationParams[] = {RpcParam("NewRotation", K::Rotator), RpcParam("bResetCamera", K::Bool)};
constexpr FRpcParamDef SpectatorCameraParams[] = {RpcParam("CameraLocation", K::Vector),
                                                  RpcParam("CameraRotation", K::Rotator)};
constexpr FRpcParamDef ViewTargetParams[] = {RpcParam("A", K::Object),
                                             RpcParam("TransitionParams", K::ViewTargetTransition)};
constexpr FRpcParamDef CameraModeParams[] = {RpcParam("NewCamMode", K::Name)};
constexpr FRpcParamDef GotoStateParams[] = {RpcParam("NewState", K::Name)};
constexpr FRpcParamDef SendMessageParams[] = {RpcParam("Message", K::Text), RpcParam("Sender", K::Object)};
constexpr FRpcParamDef TeamMessageParams[] = {RpcParam("SenderPlayerState", K::Object), RpcParam("S", K::String),
                                              RpcParam("Type", K::Name), RpcParam("MsgLifeTime", K::Float)};
constexpr FRpcParamDef NotifyWonParams[] = {RpcParam("FinisherPawn", K::Object), RpcParam("FinishingWeapon", K::Object),
                                            RpcEnumParam("DeathCause", 6)};
constexpr FRpcParamDef ReturnToMainMenuParams[] = {RpcParam("ReturnReason", K::Text)};

constexpr FClientRpcDef ClientRestart{"ClientRestart", RestartParams};
constexpr FClientRpcDef ClientActivateSlot{"ClientActivateSlot", std::span(DefaultedParams).first(5)};
constexpr FClientRpcDef ClientSetRotation{"ClientSetRotation", SetRotationParams};
constexpr FClientRpcDef ClientSetSpectatorCamera{"ClientSetSpectatorCamera", SpectatorCameraParams};
constexpr FClientRpcDef ClientSetViewTarget{"ClientSetViewTarget", ViewTargetParams};
constexpr FClientRpcDef ClientSetCameraMode{"ClientSetCameraMode", CameraModeParams};
constexpr FClientRpcDef ClientGotoState{"ClientGotoState", GotoStateParams};
constexpr FClientRpcDef ClientOnPawnSpawned{"ClientOnPawnSpawned", {}};
constexpr FClientRpcDef ClientSendMessage{"ClientSendMessage", SendMessageParams};
constexpr FClientRpcDef ClientTeamMessage{"ClientTeamMessage", TeamMessageParams};
constexpr FClientRpcDef ClientNotifyWon{"ClientNotifyWon", NotifyWonParams};
constexpr FClientRpcDef ClientNotifyTeamWon{"ClientNotifyTeamWon", NotifyWonParams};
constexpr FClientRpcDef ClientReturnToMainMenuWithTextReason{"ClientReturnToMainMenuWithTextReason",
                                                             ReturnToMainMenuParams};

FClientRpcDef RpcNamed(std::string_view RpcName, std::span<const FRpcParamDef> Params = {})
{
    return FClientRpcDef{RpcName, Params};
}
} // namespace

// ---- Generic senders ------------------------------------------------------------------------

bool UActorChannel::SendActorEvent(std::string_view EventName) { return SendClientRpc(*this, RpcNamed(EventName)); }

bool UActorChannel::SendParameterlessRpc(std::string_view RpcName) { return SendClientRpc(*this, RpcNamed(RpcName)); }

bool UActorChannel::SendObjectRpc(std::string_view RpcName, UObject* Value)
{
    return SendClientRpc(*this, RpcNamed(RpcName, ObjectParam), Value);
}

bool UActorChannel::SendBoolRpc(std::string_view RpcName, bool bValue)
{
    return SendClientRpc(*this, RpcNamed(RpcName, BoolParam), bValue);
}

bool UActorChannel::SendIntRpc(std::string_view RpcName, int32_t Value)
{
    return SendClientRpc(*this, RpcNamed(RpcName, IntParam), Value);
}

bool UActorChannel::SendFloatEvent(std::string_view EventName, float Value)
{
    return SendClientRpc(*this, RpcNamed(EventName, FloatParam), Value);
}

bool UActorChannel::SendObjectEvent(std::string_view EventName, UObject* Value)
{
    return SendClientRpc(*this, RpcNamed(EventName, ObjectParam), RpcUnlessNull(Value));
}

bool UActorChannel::SendVectorEvent(std::string_view EventName, const FVector& Value)
{
    return SendClientRpc(*this, RpcNamed(EventName, VectorParam), Value);
}

bool UActorChannel::SendEventWithDefaults(std::string_view EventName, int32_t DefaultedCount)
{
    if (DefaultedCount < 0 || size_t(DefaultedCount) > DefaultedParams.size())
        throw std::logic_error("SendEventWithDefaults: " + std::to_string(DefaultedCount) + " parameters");
    return SendClientRpc(*this, RpcNamed(EventName, std::span(DefaultedParams).first(size_t(DefaultedCount))));
}

// ---- The player controller's client RPCs ---------------------------------------------------

bool UActorChannel::SendClientRestart(APawn* Pawn)
{
    // The new pawn's clock starts with the client's next move.
    if (Pawn != nullptr) Pawn->ForgetMoveTimestamps();
    return SendClientRpc(*this, ClientRestart, Pawn);
}

bool UActorChannel::SendClientActivateSlot() { return SendClientRpc(*this, ClientActivateSlot); }

bool UActorChannel::SendClientSetRotation(const FRotator& Rotation, bool bResetCamera)
{
    return SendClientRpc(*this, ClientSetRotation, Rotation, bResetCamera);
}

bool UActorChannel::SendClientSetSpectatorCamera(const FVector& Location, const FRotator& Rotation)
{
    return SendClientRpc(*this, ClientSetSpectatorCamera, Location, Rotation);
}

bool UActorChannel::SendClientSetViewTarget(AActor* Target)
{
    // A cut: no blend, no lock.
    return SendClientRpc(*this, ClientSetViewTarget, Target, FRpcViewTargetTransition{});
}

bool UActorChannel::SendClientSetCameraMode(EName ModeName)
{
    return SendClientRpc(*this, ClientSetCameraMode, ModeName);
}

bool UActorChannel::SendClientGotoState(EName StateName) { return SendClientRpc(*this, ClientGotoState, StateName); }

bool UActorChannel::SendClientOnPawnSpawned() { return SendClientRpc(*this, ClientOnPawnSpawned); }

bool UActorChannel::SendClientSendMessage(std::string_view Text)
{
    return SendClientRpc(*this, ClientSendMessage, Text, nullptr);
}

bool UActorChannel::SendClientTeamMessage(APlayerState* Sender, std::string_view Text)
{
    // No message type and no lifetime.
    return SendClientRpc(*this, ClientTeamMessage, Sender, Text, EName::None, 0.0f);
}

namespace
{
std::optional<uint8_t> DeathCauseUnlessNone(uint8_t DeathCause)
{
    return DeathCause != 0 ? std::optional<uint8_t>(DeathCause) : std::nullopt;
}
} // namespace

bool UActorChannel::SendClientNotifyWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause)
{
    return SendClientRpc(*this, ClientNotifyWon, RpcUnlessNull(Finisher), RpcUnlessNull(WeaponItemDefinition),
                         DeathCauseUnlessNone(DeathCause));
}

bool UActorChannel::SendClientNotifyTeamWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause)
{
    return SendClientRpc(*this, ClientNotifyTeamWon, RpcUnlessNull(Finisher), RpcUnlessNull(WeaponItemDefinition),
                         DeathCauseUnlessNone(DeathCause));
}

bool UActorChannel::SendClientReturnToMainMenuWithTextReason(std::string_view Reason)
{
    return SendClientRpc(*this, ClientReturnToMainMenuWithTextReason, Reason);
}

} // namespace vorel
