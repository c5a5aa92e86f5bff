#include "Channels/Actor/ActorChannel.h"

#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Physics/HitResult.h"
#include "Replication/NativeClassNetCache.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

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
    Facts.bIsWeapon = dynamic_cast<const AZorvWeapon*>(&Actor) != nullptr;
    Facts.bIsController = dynamic_cast<const AController*>(&Actor) != nullptr;
    Facts.bIsPawn = dynamic_cast<const APawn*>(&Actor) != nullptr;
    if (const auto* Building = dynamic_cast<const ABuildingActor*>(&Actor))
    {
        Facts.bIsBuildingActor = true;
        Facts.SignalKind = Building->SignalKind();
    }
    if (dynamic_cast<const AZorvDeployedActor*>(&Actor) != nullptr)
    {
        Facts.bIsDeployedActor = true;
        const std::string& Path = static_cast<const AZorvDeployedActor&>(Actor).DeployedClassPath;
        if (!Path.empty()) Facts.DeployedClassPath = Path;
    }
    return Facts;
}
} // namespace ActorChannelWriters

namespace
{
using namespace ActorChannelWriters;

// The RPC payload: an empty property block, then one field.
void ActorRpcBuildPayload(FPayload& Payload, uint32_t FieldIndex, const FClassNetCache& Cache,
                          FRpcParameterWriter Parameters, UPackageMapClient* PackageMap)
{
    Payload.Bits.WriteBit(false);
    Payload.Bits.WriteIntPacked(0);
    FPayload Params(PackageMap, 64);
    Parameters(Params.Writer);
    WriteFieldFrame(Payload.Bits, FieldIndex, Cache, Params.Bits);
}

// A presence bit and an object reference.
void ActorRpcWriteObject(FRepWriter& Writer, UObject* Object)
{
    Writer.Bits.WriteBit(true);
    Writer.WriteObject(Object);
}

// A hard-coded name: the name form writes bit 1 and the name's number packed.
void ActorRpcWriteHardcodedName(FRepWriter& Writer, EName Name) { Writer.WriteName(FName(Name)); }

void ActorRpcWriteVectorRaw(FBitWriter& Writer, const FVector& Vector)
{
    WriteFloat(Writer, Vector.X);
    WriteFloat(Writer, Vector.Y);
    WriteFloat(Writer, Vector.Z);
}

void ActorRpcWriteVectorFixed(FBitWriter& Writer, const FVector& Vector, int32_t MaxValue, int32_t NumBits)
{
    FVector::WriteFixedCompressedFloat(Writer, MaxValue, NumBits, Vector.X);
    FVector::WriteFixedCompressedFloat(Writer, MaxValue, NumBits, Vector.Y);
    FVector::WriteFixedCompressedFloat(Writer, MaxValue, NumBits, Vector.Z);
}

// The two notify-won references: a set bit and the reference when set.
void ActorRpcWriteOptionalObject(FRepWriter& Writer, UObject* Object)
{
    Writer.Bits.WriteBit(Object != nullptr);
    if (Object != nullptr) Writer.WriteObject(Object);
}

void ActorRpcWriteNotifyWon(FRepWriter& Writer, AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause)
{
    ActorRpcWriteOptionalObject(Writer, Finisher);
    ActorRpcWriteOptionalObject(Writer, WeaponItemDefinition);
    Writer.Bits.WriteBit(DeathCause != 0);
    if (DeathCause != 0) Writer.Bits.WriteIntWrapped(DeathCause, 64);
}

void ActorRpcWriteCue(FRepWriter& Writer, int32_t TagNetIndex, UObject* CueObject, const FVector& CueLocation)
{
    Writer.Bits.WriteBit(true);
    FGameplayTypes::WriteTag(Writer.Bits, TagNetIndex);
    Writer.Bits.WriteBit(false);
    Writer.Bits.WriteBit(true);
    FGameplayTypes::WriteCueParameters(Writer, CueObject, CueLocation);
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
        if (WarnedSubObjectClasses.insert(ClassName).second)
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
    ActorRpcBuildPayload(Payload, uint32_t(Entry->FieldNetIndex), Cache, Parameters, PackageMap);
    Bunch.WriteBit(true);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(Payload.NumBits());
    if (!Log::IsSilenced() && (bReliable || NetDebugLog::VerboseEnabled()))
        Log::Format("SendRpc: {} fieldIndex={} numPayloadBits={} payloadHex={}", RpcName, Entry->FieldNetIndex,
                    Payload.NumBits(), Payload.Hex());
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
    ActorRpcBuildPayload(Payload, uint32_t(Entry->FieldNetIndex), Cache, Parameters, PackageMap);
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

// ---- One-parameter and parameterless senders --------------------------------------------

bool UActorChannel::SendActorEvent(std::string_view EventName) { return SendRpc(EventName, {}, true); }

bool UActorChannel::SendParameterlessRpc(std::string_view RpcName) { return SendRpc(RpcName, {}, true); }

bool UActorChannel::SendObjectRpc(std::string_view RpcName, UObject* Value)
{
    return SendRpc(RpcName, [&](FRepWriter& W) { ActorRpcWriteObject(W, Value); }, true);
}

bool UActorChannel::SendBoolRpc(std::string_view RpcName, bool bValue)
{
    return SendRpc(RpcName, [&](FRepWriter& W) { W.Bits.WriteBit(bValue); }, true);
}

bool UActorChannel::SendIntRpc(std::string_view RpcName, int32_t Value)
{
    return SendRpc(
        RpcName,
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteInt32(W.Bits, Value);
        },
        true);
}

// ---- Typed client RPCs --------------------------------------------------------------------

bool UActorChannel::SendClientRestart(APawn* Pawn)
{
    // The new pawn's clock starts with the client's next move.
    if (Pawn != nullptr) Pawn->ForgetMoveTimestamps();
    return SendObjectRpc("ClientRestart", Pawn);
}

bool UActorChannel::SendClientActivateSlot()
{
    return SendRpc("ClientActivateSlot", [](FRepWriter& W) { W.Bits.WriteIntWrapped(0, 32); }, true);
}

bool UActorChannel::SendClientSetRotation(const FRotator& Rotation, bool bResetCamera)
{
    return SendRpc(
        "ClientSetRotation",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            Rotation.NetSerializeWrite(W.Bits);
            W.Bits.WriteBit(bResetCamera);
        },
        true);
}

bool UActorChannel::SendClientSetSpectatorCamera(const FVector& Location, const FRotator& Rotation)
{
    return SendRpc(
        "ClientSetSpectatorCamera",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            ActorRpcWriteVectorRaw(W.Bits, Location);
            W.Bits.WriteBit(true);
            Rotation.NetSerializeWrite(W.Bits);
        },
        true);
}

bool UActorChannel::SendClientSetViewTarget(AActor* Target)
{
    return SendRpc(
        "ClientSetViewTarget",
        [&](FRepWriter& W) {
            ActorRpcWriteObject(W, Target);
            // The transition: blend time 0, blend function 1, exponent 2, no lock.
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, 0.0f);
            uint32_t BlendFunction = 1;
            W.Bits.SerializeInt(BlendFunction, 6);
            WriteFloat(W.Bits, 2.0f);
            W.Bits.WriteBit(false);
        },
        true);
}

bool UActorChannel::SendClientSetCameraMode(EName ModeName)
{
    return SendRpc("ClientSetCameraMode", [&](FRepWriter& W) {
        W.Bits.WriteBit(true);
        ActorRpcWriteHardcodedName(W, ModeName);
    }, true);
}

bool UActorChannel::SendClientGotoState(EName StateName)
{
    return SendRpc("ClientGotoState", [&](FRepWriter& W) {
        W.Bits.WriteBit(true);
        ActorRpcWriteHardcodedName(W, StateName);
    }, true);
}

bool UActorChannel::SendClientOnPawnSpawned() { return SendRpc("ClientOnPawnSpawned", {}, true); }

bool UActorChannel::SendClientSendMessage(std::string_view Text)
{
    return SendRpc(
        "ClientSendMessage",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            FText::Serialize(W.Bits, Text);
            ActorRpcWriteObject(W, nullptr);
        },
        true);
}

bool UActorChannel::SendClientTeamMessage(APlayerState* Sender, std::string_view Text)
{
    return SendRpc(
        "ClientTeamMessage",
        [&](FRepWriter& W) {
            ActorRpcWriteObject(W, Sender);
            W.Bits.WriteBit(true);
            FString::Serialize(W.Bits, Text);
            // No message type and no lifetime.
            W.Bits.WriteBit(true);
            ActorRpcWriteHardcodedName(W, EName::None);
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, 0.0f);
        },
        true);
}

bool UActorChannel::SendClientNotifyWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause)
{
    return SendRpc("ClientNotifyWon", [&](FRepWriter& W) {
        ActorRpcWriteNotifyWon(W, Finisher, WeaponItemDefinition, DeathCause);
    }, true);
}

bool UActorChannel::SendClientNotifyTeamWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause)
{
    return SendRpc("ClientNotifyTeamWon", [&](FRepWriter& W) {
        ActorRpcWriteNotifyWon(W, Finisher, WeaponItemDefinition, DeathCause);
    }, true);
}

bool UActorChannel::SendClientReportDamagedResourceBuilding(AActor* Building, uint8_t ResourceType, int32_t Amount,
                                                            bool bFlag1, bool bFlag2)
{
    return SendRpc(
        "ClientReportDamagedResourceBuilding",
        [&](FRepWriter& W) {
            ActorRpcWriteObject(W, Building);
            W.Bits.WriteBit(true);
            W.Bits.WriteIntWrapped(ResourceType, 8);
            W.Bits.WriteBit(true);
            WriteInt32(W.Bits, Amount);
            W.Bits.WriteBit(bFlag1);
            W.Bits.WriteBit(bFlag2);
        },
        true);
}

bool UActorChannel::SendClientOnPawnDied(AActor* A, AActor* B, AActor* C, bool bFlag, float X, float Y)
{
    return SendRpc(
        "ClientOnPawnDied",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, Y);
            WriteUInt32(W.Bits, 0);
            WriteFloat(W.Bits, X);
            W.WriteObject(A);
            W.WriteObject(B);
            W.WriteObject(C);
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(bFlag);
            W.Bits.WriteBit(true);
        },
        true);
}

bool UActorChannel::SendClientReturnToMainMenuWithTextReason(std::string_view Reason)
{
    return SendRpc("ClientReturnToMainMenuWithTextReason", [&](FRepWriter& W) {
        W.Bits.WriteBit(true);
        FText::Serialize(W.Bits, Reason);
    }, true);
}

bool UActorChannel::SendClientReceiveKillNotification(AActor* Killer, AActor* Victim)
{
    return SendRpc("ClientReceiveKillNotification", [&](FRepWriter& W) {
        ActorRpcWriteObject(W, Killer);
        ActorRpcWriteObject(W, Victim);
    }, true);
}

bool UActorChannel::SendClientSpawnWeakSpotOnBuildingActor(AActor* Building, const FVector& First,
                                                           const FVector& Second)
{
    return SendRpc(
        "ClientSpawnWeakSpotOnBuildingActor",
        [&](FRepWriter& W) {
            ActorRpcWriteObject(W, Building);
            ActorRpcWriteVectorFixed(W.Bits, First, 1, 16);
            Second.NetSerializeWriteQuantized(W.Bits, 10, 24);
        },
        true);
}

bool UActorChannel::SendClientPreloadViaCue(UObject* Asset)
{
    // The empty tag: the client only loads the cue's object.
    return SendGameplayCueExecutedWithParams(FGameplayTypes::EmptyTagNetIndex, Asset, FVector());
}

bool UActorChannel::SendGameplayCueExecutedWithParams(int32_t TagNetIndex, UObject* CueObject,
                                                      const FVector& CueLocation)
{
    return SendRpc("NetMulticast_InvokeGameplayCueExecuted_WithParams", [&](FRepWriter& W) {
        ActorRpcWriteCue(W, TagNetIndex, CueObject, CueLocation);
    }, true);
}

bool UActorChannel::SendGameplayCueAddedWithParams(int32_t TagNetIndex, UObject* CueObject, const FVector& CueLocation)
{
    return SendRpc("NetMulticast_InvokeGameplayCueAdded_WithParams", [&](FRepWriter& W) {
        ActorRpcWriteCue(W, TagNetIndex, CueObject, CueLocation);
    }, true);
}

bool UActorChannel::SendNetMulticastOrvaneBatchedDamageCues(const FVector& Location, const FVector& Direction,
                                                            float Magnitude, uint8_t Flags, UObject* First,
                                                            UObject* Second)
{
    return SendRpc(
        "NetMulticast_Orvane_BatchedDamageCues",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            Location.NetSerializeWriteQuantized(W.Bits, 10, 24);
            ActorRpcWriteVectorFixed(W.Bits, Direction, 1, 16);
            WriteFloat(W.Bits, Magnitude);
            for (int32_t Bit = 0; Bit < 5; ++Bit) W.Bits.WriteBit((Flags >> Bit) & 1);
            W.Bits.WriteBit(false);
            for (int32_t Bit = 5; Bit < 8; ++Bit) W.Bits.WriteBit((Flags >> Bit) & 1);
            W.Bits.WriteBit(true);
            W.WriteObject(First);
            W.WriteObject(Second);
        },
        true);
}

bool UActorChannel::SendFloatEvent(std::string_view EventName, float Value)
{
    return SendRpc(EventName, [&](FRepWriter& W) {
        W.Bits.WriteBit(true);
        WriteFloat(W.Bits, Value);
    }, true);
}

bool UActorChannel::SendObjectEvent(std::string_view EventName, UObject* Value)
{
    return SendRpc(EventName, [&](FRepWriter& W) { ActorRpcWriteOptionalObject(W, Value); }, true);
}

bool UActorChannel::SendVectorEvent(std::string_view EventName, const FVector& Value)
{
    return SendRpc(EventName, [&](FRepWriter& W) {
        W.Bits.WriteBit(true);
        ActorRpcWriteVectorRaw(W.Bits, Value);
    }, true);
}

bool UActorChannel::SendEventWithDefaults(std::string_view EventName, int32_t ZeroBits)
{
    return SendRpc(EventName, [&](FRepWriter& W) {
        for (int32_t Bit = 0; Bit < ZeroBits; ++Bit) W.Bits.WriteBit(false);
    }, true);
}

bool UActorChannel::SendClientEquipItem(const int32_t (&ItemGuidAbcd)[4], bool bFlag)
{
    return SendRpc(
        "ClientEquipItem",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            for (int32_t Word : ItemGuidAbcd) WriteInt32(W.Bits, Word);
            W.Bits.WriteBit(bFlag);
        },
        true);
}

bool UActorChannel::SendMulticastSetStaticMesh(UObject* Mesh, float Value, const FVector& Vector)
{
    return SendRpc(
        "MulticastSetStaticMesh",
        [&](FRepWriter& W) {
            ActorRpcWriteObject(W, Mesh);
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, Value);
            W.Bits.WriteBit(true);
            ActorRpcWriteVectorRaw(W.Bits, Vector);
        },
        true);
}

bool UActorChannel::SendBroadcastExplosion(const FHitResult& Hit)
{
    return SendRpc(
        "BroadcastExplosion",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(true);
            W.Bits.WriteIntWrapped(1, 1u << 16);
            Hit.NetSerializeWrite(W);
        },
        true);
}

bool UActorChannel::SendRiftTeleportFX(const FVector& Location) { return SendVectorEvent("PlayTeleportFX", Location); }

bool UActorChannel::SendHookTravel(const FVector& Location) { return SendVectorEvent("Travel", Location); }

bool UActorChannel::SendMulticastDriverInput(bool bValue)
{
    // Input goes stale in a frame: a lost one is not worth a re-send.
    return SendRpc("MulticastDriverInput", [&](FRepWriter& W) { W.Bits.WriteBit(bValue); }, false);
}

bool UActorChannel::SendPlayBarrelFX() { return SendRpc("PlayBarrelFX", {}, true); }

bool UActorChannel::SendSignalHit(std::optional<bool> Value)
{
    return SendRpc("Hit", [&](FRepWriter& W) {
        if (Value) W.Bits.WriteBit(*Value);
    }, true);
}

// ---- Ability-system RPCs ------------------------------------------------------------------

bool UActorChannel::SendClientActivateAbilitySucceed(UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                                     const FPredictionKey& Key)
{
    return SendSubObjectRpc(
        static_cast<UObject&>(AbilitySystem), NativeClassNetCache::ZorvAbilitySystemLevel(),
        "ClientActivateAbilitySucceed",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteInt32(W.Bits, SpecHandle);
            W.Bits.WriteBit(true);
            FPredictionKey::Write(W.Bits, Key);
        },
        true);
}

bool UActorChannel::SendClientActivateAbilitySucceedWithEventData(UZorvAbilitySystemComponent& AbilitySystem,
                                                                  int32_t SpecHandle, const FPredictionKey& Key,
                                                                  UObject* Instigator, UObject* Target,
                                                                  int32_t TagNetIndex, UObject* OptionalObject,
                                                                  float Magnitude)
{
    return SendSubObjectRpc(
        static_cast<UObject&>(AbilitySystem), NativeClassNetCache::ZorvAbilitySystemLevel(),
        "ClientActivateAbilitySucceedWithEventData",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteInt32(W.Bits, SpecHandle);
            W.Bits.WriteBit(true);
            FPredictionKey::Write(W.Bits, Key);
            W.Bits.WriteBit(true);
            FGameplayTypes::WriteEventData(W, Instigator, Target, TagNetIndex, OptionalObject, Magnitude);
        },
        true);
}

bool UActorChannel::SendClientEndAbility(UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                         const FPredictionKey& Key)
{
    return SendSubObjectRpc(
        static_cast<UObject&>(AbilitySystem), NativeClassNetCache::ZorvAbilitySystemLevel(), "ClientEndAbility",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteInt32(W.Bits, SpecHandle);
            // The activation info: mode 3 (confirmed), not a predicted activation.
            W.Bits.WriteBit(true);
            W.Bits.WriteIntWrapped(3, 8);
            W.Bits.WriteBit(false);
            FPredictionKey::Write(W.Bits, Key);
        },
        true);
}

} // namespace vorel
