#pragma once

// The wire forms of the parameter kinds only clients send, as the same
// TRpcParamForm templates as the shared forms (Replication/RpcParamForms.h);
// they decode to the records of RpcParamRecords.h. Nested values carry no
// presence bits of their own. Arrays are bounded by their counts' caps, so
// a client's count never allocates more than the caps allow.

#include "Core/LittleEndian.h"
#include "Core/String.h"
#include "Data/GameplayTags.h"
#include "Net/GravikNetException.h"
#include "Replication/RpcParamForms.h"
#include "Rpc/RpcParamRecords.h"
#include "Rpc/RpcReadStream.h"

#include <cmath>
#include <string>
#include <vector>

namespace vorel
{

namespace RpcClientForm
{
template <typename TStream>
inline constexpr bool bReadOnly = TStream::bLoading;

// The array kinds' cap on their 16-bit counts; the cap itself is accepted.
inline constexpr uint16_t MaxArrayCount = 1024;
// A tag container's count is 7 bits.
inline constexpr int32_t TagCountBits = 7;
// A tag's network index.
inline constexpr uint32_t TagIndexLimit = 16384;

[[noreturn]] void ThrowArrayCount(std::string_view What, uint16_t Count);

template <typename TStream>
uint16_t ArrayCount(TStream& Stream, std::string_view What)
{
    const uint16_t Count = ReadLittleEndian<uint16_t>(Stream.Bits());
    if (Count > MaxArrayCount) ThrowArrayCount(What, Count);
    return Count;
}

template <typename TStream>
FRpcTagName Tag(TStream& Stream)
{
    const uint32_t Index = Stream.Bits().ReadInt(TagIndexLimit);
    return ZorvGameplayTags::NameOf(int32_t(Index));
}

// One bit for an empty container, else a 7-bit count and that many tags.
template <typename TStream>
std::vector<FRpcTagName> TagContainer(TStream& Stream)
{
    std::vector<FRpcTagName> Tags;
    if (Stream.Bits().ReadBit()) return Tags;
    uint8_t Count = 0;
    RpcParamForm::LowBits(Stream, Count, TagCountBits);
    Tags.reserve(Count);
    for (uint8_t Index = 0; Index < Count; ++Index) Tags.push_back(Tag(Stream));
    return Tags;
}

template <typename TStream>
FRpcQuat Quat(TStream& Stream)
{
    FRpcQuat Value;
    RpcParamForm::LittleEndian(Stream, Value.X);
    RpcParamForm::LittleEndian(Stream, Value.Y);
    RpcParamForm::LittleEndian(Stream, Value.Z);
    const float SizeSquared = Value.X * Value.X + Value.Y * Value.Y + Value.Z * Value.Z;
    if (1.0f - SizeSquared >= 0.0f)
    {
        Value.W = std::sqrt(1.0f - SizeSquared);
    }
    else
    {
        const float Scale = 1.0f / std::sqrt(SizeSquared);
        Value.X *= Scale;
        Value.Y *= Scale;
        Value.Z *= Scale;
        Value.W = 0.0f;
    }
    return Value;
}

// The event tag, then (errors caught from here on) four references, the
// context bit and, without a context, the instigator tags.
FGameplayEventDataParam EventData(FRpcParamReadStream& Stream);
} // namespace RpcClientForm

#define VOREL_CLIENT_FORM(KindName, ValueType)                                                                         \
    template <>                                                                                                        \
    struct TRpcParamForm<ERpcParamKind::KindName> : RpcParamForm::TValues<ValueType>                                   \
    {                                                                                                                  \
        template <typename TStream>                                                                                    \
        static void Serialize(TStream& Stream, ValueType& Value, const FRpcParamDef&)                                  \
        {                                                                                                              \
            static_assert(RpcClientForm::bReadOnly<TStream>, "no server RPC carries " #KindName);                     \
            Read(Stream, Value);                                                                                       \
        }                                                                                                              \
        template <typename TStream>                                                                                    \
        static void Read(TStream& Stream, ValueType& Value);                                                           \
    };                                                                                                                 \
    template <typename TStream>                                                                                        \
    void TRpcParamForm<ERpcParamKind::KindName>::Read(TStream& Stream, ValueType& Value)

// One entry; nullopt for short or malformed data.
VOREL_CLIENT_FORM(LevelVisibility, std::optional<FUpdateLevelVisibilityLevelInfo>)
{
    Value = FUpdateLevelVisibilityLevelInfo::NetSerializeRead(Stream.Bits());
}

// A 16-bit count (at most 2048) and the entries; nullopt when any fails.
VOREL_CLIENT_FORM(LevelVisibilityArray, std::optional<std::vector<FUpdateLevelVisibilityLevelInfo>>)
{
    Value = FUpdateLevelVisibilityLevelInfo::NetSerializeReadArray(Stream.Bits());
}

VOREL_CLIENT_FORM(TargetDataHandle, FGameplayAbilityTargetDataHandle)
{
    Value = FGameplayAbilityTargetDataHandle::NetSerializeRead(Stream.Bits(), Stream.PackageMap());
}

VOREL_CLIENT_FORM(AbilityRpcBatch, FServerAbilityRPCBatch)
{
    Value = FServerAbilityRPCBatch::NetSerializeRead(Stream.Bits(), Stream.PackageMap());
}

VOREL_CLIENT_FORM(CreateBuildingActorData, FCreateBuildingActorData)
{
    Value = FCreateBuildingActorData::NetSerializeRead(Stream.Bits());
}

// int32 instance id, 3 bits of type, three raw vectors, the marked actor.
VOREL_CLIENT_FORM(ClientMarkerRequest, FZorvClientMarkerRequest)
{
    constexpr int32_t TypeBits = 3;
    RpcParamForm::LittleEndian(Stream, Value.InstanceId);
    RpcParamForm::LowBits(Stream, Value.MarkerType, TypeBits);
    RpcParamForm::RawVector(Stream, Value.WorldPosition);
    RpcParamForm::RawVector(Stream, Value.WorldPositionOffset);
    RpcParamForm::RawVector(Stream, Value.WorldNormal);
    Value.MarkedActor = Stream.ObjectOrPath();
}

VOREL_CLIENT_FORM(MarkerId, FRpcMarkerId)
{
    RpcParamForm::LittleEndian(Stream, Value.First);
    RpcParamForm::LittleEndian(Stream, Value.Second);
}

// The zipline, two bits, int32, a raw vector.
VOREL_CLIENT_FORM(ZiplinePawnState, FZiplinePawnStateParam)
{
    Value.Zipline = Stream.ObjectOrPath();
    RpcParamForm::Bit(Stream, Value.bIsZiplining);
    RpcParamForm::Bit(Stream, Value.bJumped);
    RpcParamForm::LittleEndian(Stream, Value.AuthoritativeValue);
    RpcParamForm::RawVector(Stream, Value.SocketOffset);
}

VOREL_CLIENT_FORM(GameplayEventData, FGameplayEventDataParam) { Value = RpcClientForm::EventData(Stream); }

// int32 count, then the AssetPath form (which may be nothing).
VOREL_CLIENT_FORM(CreativeItemEntry, FCreativeItemEntryParam)
{
    RpcParamForm::LittleEndian(Stream, Value.Count);
    Value.ItemPath = Stream.AssetPath();
}

VOREL_CLIENT_FORM(ObjectOrPathArray, std::vector<FRpcObjectOrPath>)
{
    const uint16_t Count = RpcClientForm::ArrayCount(Stream, "FRpcReader: object array of ");
    Value.clear();
    Value.reserve(Count);
    for (uint16_t Index = 0; Index < Count; ++Index) Value.push_back(Stream.ObjectOrPath());
}

// The rotation (Quat form), the translation, the scale.
VOREL_CLIENT_FORM(Transform, FTransformParam)
{
    Value.Rotation = RpcClientForm::Quat(Stream);
    RpcParamForm::RawVector(Stream, Value.Translation);
    RpcParamForm::RawVector(Stream, Value.Scale3D);
}

// x, y, z as floats; w derived (the vector normalised and w 0 when longer than 1).
VOREL_CLIENT_FORM(Quat, FRpcQuat) { Value = RpcClientForm::Quat(Stream); }

VOREL_CLIENT_FORM(StringArray, std::vector<std::string>)
{
    const uint16_t Count = RpcClientForm::ArrayCount(Stream, "FRpcReader: string array of ");
    Value.clear();
    Value.reserve(Count);
    for (uint16_t Index = 0; Index < Count; ++Index) Value.push_back(FString::Deserialize(Stream.Bits()));
}

VOREL_CLIENT_FORM(TagContainerArray, std::vector<std::vector<FRpcTagName>>)
{
    const uint16_t Count = RpcClientForm::ArrayCount(Stream, "FRpcReader: tag container array of ");
    Value.clear();
    Value.reserve(Count);
    for (uint16_t Index = 0; Index < Count; ++Index) Value.push_back(RpcClientForm::TagContainer(Stream));
}

#undef VOREL_CLIENT_FORM

} // namespace vorel
