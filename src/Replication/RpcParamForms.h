#pragma once

// The wire form of every RPC parameter kind, each one template over the
// stream (RpcParams.h says what a stream offers). A form that only the
// server writes, or whose reading belongs to a system that has not landed,
// stops a reading stream at compile time with the reason.

#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Core/LittleEndian.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Core/Vector.h"
#include "Physics/HitResult.h"
#include "Replication/RpcParams.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorel
{

namespace RpcParamForm
{
template <typename TStream>
inline constexpr bool bWriteOnly = !TStream::bLoading;

// One bit.
template <typename TStream>
void Bit(TStream& Stream, bool& Value)
{
    uint8_t Bit = Value ? 1 : 0;
    Stream.Bits().SerializeBits(&Bit, 1);
    if constexpr (TStream::bLoading) Value = (Bit & 1) != 0;
}

// The low Count bits, least significant first.
template <typename TStream>
void LowBits(TStream& Stream, uint8_t& Value, int32_t Count)
{
    uint8_t Bits = Value;
    if constexpr (TStream::bLoading) Bits = 0;
    Stream.Bits().SerializeBits(&Bits, Count);
    if constexpr (TStream::bLoading) Value = uint8_t(Bits & ((1u << Count) - 1));
}

// Whole bytes, lowest first.
template <typename TStream, typename T>
void LittleEndian(TStream& Stream, T& Value)
{
    if constexpr (TStream::bLoading)
        Value = ReadLittleEndian<T>(Stream.Bits());
    else
        WriteLittleEndian(Stream.Bits(), Value);
}

// Three 32-bit floats x, y, z.
template <typename TStream>
void RawVector(TStream& Stream, FVector& Value)
{
    LittleEndian(Stream, Value.X);
    LittleEndian(Stream, Value.Y);
    LittleEndian(Stream, Value.Z);
}

// A packed quantised vector at Scale, its bit count below MaxBits.
template <typename TStream>
void QuantizedVector(TStream& Stream, FVector& Value, int32_t Scale, int32_t MaxBits)
{
    if constexpr (TStream::bLoading)
        Value = FVector::NetSerializeReadQuantized(Stream.Bits(), Scale, MaxBits);
    else
        Value.NetSerializeWriteQuantized(Stream.Bits(), Scale, MaxBits);
}

// Three fixed compressed floats of at most 1, 16 bits each: a direction.
template <typename TStream>
void UnitVector(TStream& Stream, FVector& Value)
{
    constexpr int32_t MaxValue = 1;
    constexpr int32_t NumBits = 16;
    if constexpr (TStream::bLoading)
    {
        Value = FVector::NetSerializeReadFixed(Stream.Bits(), MaxValue, NumBits);
    }
    else
    {
        FVector::WriteFixedCompressedFloat(Stream.Bits(), MaxValue, NumBits, Value.X);
        FVector::WriteFixedCompressedFloat(Stream.Bits(), MaxValue, NumBits, Value.Y);
        FVector::WriteFixedCompressedFloat(Stream.Bits(), MaxValue, NumBits, Value.Z);
    }
}

template <typename TStream>
void PredictionKey(TStream& Stream, FPredictionKey& Key)
{
    if constexpr (TStream::bLoading)
        Key = FPredictionKey::NetSerializeRead(Stream.Bits());
    else
        FPredictionKey::Write(Stream.Bits(), Key);
}

// A forms' table entry: the value a read yields and the one a writer passes.
template <typename TValue, typename TWritten = TValue>
struct TValues
{
    using FValue = TValue;
    using FWritten = TWritten;
};

// The four reference kinds share one form: the package map's reference.
struct FObjectForm : TValues<FRpcObjectRef, UObject*>
{
    template <typename TStream, typename TRef>
    static void Serialize(TStream& Stream, TRef& Value, const FRpcParamDef&)
    {
        Stream.Object(Value);
    }
};

template <int32_t Scale, int32_t MaxBits>
struct TQuantizedVectorForm : TValues<FVector>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FVector& Value, const FRpcParamDef&)
    {
        QuantizedVector(Stream, Value, Scale, MaxBits);
    }
};
} // namespace RpcParamForm

// ---- The kinds a client's RPCs carry --------------------------------------------------------

template <>
struct TRpcParamForm<ERpcParamKind::Bool> : RpcParamForm::TValues<bool>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, bool& Value, const FRpcParamDef&)
    {
        RpcParamForm::Bit(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Byte> : RpcParamForm::TValues<uint8_t>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, uint8_t& Value, const FRpcParamDef&)
    {
        RpcParamForm::LittleEndian(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::UInt32> : RpcParamForm::TValues<uint32_t>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, uint32_t& Value, const FRpcParamDef&)
    {
        RpcParamForm::LittleEndian(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Int32> : RpcParamForm::TValues<int32_t>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, int32_t& Value, const FRpcParamDef&)
    {
        RpcParamForm::LittleEndian(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Guid> : RpcParamForm::TValues<FRpcGuidWords>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcGuidWords& Value, const FRpcParamDef&)
    {
        for (int32_t& Word : Value.Words) RpcParamForm::LittleEndian(Stream, Word);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Object> : RpcParamForm::FObjectForm
{
};
template <>
struct TRpcParamForm<ERpcParamKind::ObjectOrPath> : RpcParamForm::FObjectForm
{
};
template <>
struct TRpcParamForm<ERpcParamKind::ObjectPath> : RpcParamForm::FObjectForm
{
};
template <>
struct TRpcParamForm<ERpcParamKind::AssetPath> : RpcParamForm::FObjectForm
{
};

template <>
struct TRpcParamForm<ERpcParamKind::Name> : RpcParamForm::TValues<FName>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FName& Value, const FRpcParamDef&)
    {
        Stream.Name(Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Float> : RpcParamForm::TValues<float>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, float& Value, const FRpcParamDef&)
    {
        RpcParamForm::LittleEndian(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Vector> : RpcParamForm::TValues<FVector>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FVector& Value, const FRpcParamDef&)
    {
        RpcParamForm::RawVector(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::VectorQuantize> : RpcParamForm::TQuantizedVectorForm<1, 20>
{
};
template <>
struct TRpcParamForm<ERpcParamKind::VectorQuantize10> : RpcParamForm::TQuantizedVectorForm<10, 24>
{
};
template <>
struct TRpcParamForm<ERpcParamKind::VectorQuantize100> : RpcParamForm::TQuantizedVectorForm<100, 30>
{
};

template <>
struct TRpcParamForm<ERpcParamKind::Rotator> : RpcParamForm::TValues<FRotator>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRotator& Value, const FRpcParamDef&)
    {
        if constexpr (TStream::bLoading)
            Value = FRotator::NetSerializeRead(Stream.Bits());
        else
            Value.NetSerializeWrite(Stream.Bits());
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::String> : RpcParamForm::TValues<std::string, std::string_view>
{
    template <typename TStream, typename TString>
    static void Serialize(TStream& Stream, TString& Value, const FRpcParamDef&)
    {
        if constexpr (TStream::bLoading)
            Value = FString::Deserialize(Stream.Bits());
        else
            FString::Serialize(Stream.Bits(), Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::PredictionKey> : RpcParamForm::TValues<FPredictionKey>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FPredictionKey& Value, const FRpcParamDef&)
    {
        RpcParamForm::PredictionKey(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::Enum> : RpcParamForm::TValues<uint8_t>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, uint8_t& Value, const FRpcParamDef& Def)
    {
        RpcParamForm::LowBits(Stream, Value, Def.EnumBits);
    }
};

// The tag's network index; the reader turns it into the tag's name.
template <>
struct TRpcParamForm<ERpcParamKind::GameplayEventTag> : RpcParamForm::TValues<int32_t>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, int32_t& Value, const FRpcParamDef&)
    {
        uint32_t Index = uint32_t(Value < 0 ? 0 : Value);
        Stream.Bits().SerializeInt(Index, uint32_t(1) << FGameplayTypes::TagNetIndexBits());
        if constexpr (TStream::bLoading) Value = int32_t(Index);
    }
};

// The other client kinds (LevelVisibility, LevelVisibilityArray,
// TargetDataHandle, AbilityRpcBatch, CreateBuildingActorData,
// ClientMarkerRequest, MarkerId, ZiplinePawnState, GameplayEventData,
// CreativeItemEntry, ObjectOrPathArray, Transform, Quat, StringArray,
// TagContainerArray) have no server-side sender and decode to the records of
// the RPC handlers: their forms are in Rpc/RpcClientParamForms.h, beside the
// reader of client RPCs, the only stream that takes them. The target-data
// handle and the ability batch forms call the ability system's readers,
// FGameplayAbilityTargetDataHandle and FServerAbilityRPCBatch.

// ---- The forms only the server writes -------------------------------------------------------

template <>
struct TRpcParamForm<ERpcParamKind::Text> : RpcParamForm::TValues<std::string, std::string_view>
{
    template <typename TStream, typename TString>
    static void Serialize(TStream& Stream, TString& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries a text");
        FText::Serialize(Stream.Bits(), Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::FixedVector> : RpcParamForm::TValues<FVector>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FVector& Value, const FRpcParamDef&)
    {
        RpcParamForm::UnitVector(Stream, Value);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::ViewTargetTransition> : RpcParamForm::TValues<FRpcViewTargetTransition>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcViewTargetTransition& Value, const FRpcParamDef&)
    {
        RpcParamForm::LittleEndian(Stream, Value.BlendTime);
        Stream.Bits().SerializeInt(Value.BlendFunction, 6);
        RpcParamForm::LittleEndian(Stream, Value.BlendExponent);
        RpcParamForm::Bit(Stream, Value.bLockOutgoing);
    }
};

// Y, a 32-bit 0, X, the three references, then bits 0, the flag and 1.
template <>
struct TRpcParamForm<ERpcParamKind::DeathReport> : RpcParamForm::TValues<FRpcDeathReport>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcDeathReport& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries a death report");
        uint32_t Zero = 0;
        bool bClear = false;
        bool bSet = true;
        RpcParamForm::LittleEndian(Stream, Value.Y);
        RpcParamForm::LittleEndian(Stream, Zero);
        RpcParamForm::LittleEndian(Stream, Value.X);
        Stream.Object(Value.A);
        Stream.Object(Value.B);
        Stream.Object(Value.C);
        RpcParamForm::Bit(Stream, bClear);
        RpcParamForm::Bit(Stream, Value.bFlag);
        RpcParamForm::Bit(Stream, bSet);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::CueParameters> : RpcParamForm::TValues<FRpcCueParameters>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcCueParameters& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries cue parameters");
        FGameplayTypes::WriteCueParameters(Stream.Rep(), Value.Object, Value.Location, Value.SecondMagnitude,
                                           Value.bHasEffectContext, Value.FirstMagnitude, Value.Normal);
    }
};

template <>
struct TRpcParamForm<ERpcParamKind::AbilityEventData> : RpcParamForm::TValues<FRpcAbilityEventData>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcAbilityEventData& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>,
                      "a client's event data is the GameplayEventData kind, read by the reader of client RPCs");
        FGameplayTypes::WriteEventData(Stream.Rep(), Value.Instigator, Value.Target, Value.TagName,
                                       Value.OptionalObject, Value.Magnitude);
    }
};

// The activation mode in 3 bits, whether it was predicted, the key.
template <>
struct TRpcParamForm<ERpcParamKind::AbilityActivationInfo> : RpcParamForm::TValues<FRpcAbilityActivationInfo>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcAbilityActivationInfo& Value, const FRpcParamDef&)
    {
        RpcParamForm::LowBits(Stream, Value.Mode, 3);
        RpcParamForm::Bit(Stream, Value.bPredicted);
        RpcParamForm::PredictionKey(Stream, Value.Key);
    }
};

// A 16-bit count, then each hit.
template <>
struct TRpcParamForm<ERpcParamKind::HitResultArray> : RpcParamForm::TValues<std::span<const FHitResult>>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, std::span<const FHitResult>& Hits, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries hit results");
        uint16_t Count = uint16_t(Hits.size());
        RpcParamForm::LittleEndian(Stream, Count);
        for (size_t Index = 0; Index < Count; ++Index) Hits[Index].NetSerializeWrite(Stream.Rep());
    }
};

// The location (packed, scale 10), the direction, the magnitude, ten bits
// (the five leading flags, 0, the three trailing flags, 1), two references.
template <>
struct TRpcParamForm<ERpcParamKind::DamageCueBatch> : RpcParamForm::TValues<FRpcDamageCueBatch>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcDamageCueBatch& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries damage cues");
        RpcParamForm::QuantizedVector(Stream, Value.Location, 10, 24);
        RpcParamForm::UnitVector(Stream, Value.Direction);
        RpcParamForm::LittleEndian(Stream, Value.Magnitude);
        const auto FlagBit = [&](int32_t Bit) {
            bool bFlag = ((Value.Flags >> Bit) & 1) != 0;
            RpcParamForm::Bit(Stream, bFlag);
        };
        for (int32_t Bit = 0; Bit < 5; ++Bit) FlagBit(Bit);
        bool bClear = false;
        RpcParamForm::Bit(Stream, bClear);
        for (int32_t Bit = 5; Bit < 8; ++Bit) FlagBit(Bit);
        bool bSet = true;
        RpcParamForm::Bit(Stream, bSet);
        Stream.Object(Value.First);
        Stream.Object(Value.Second);
    }
};

// The definition; a 16-bit count and per attribute its name, attribute and
// owner class references and its magnitude; the effect context or a 0 bit;
// bits 1 and 1; the two trailing floats; a 0 bit.
template <>
struct TRpcParamForm<ERpcParamKind::EffectSpecForRpc> : RpcParamForm::TValues<FRpcEffectSpecForRpc>
{
    template <typename TStream>
    static void Serialize(TStream& Stream, FRpcEffectSpecForRpc& Value, const FRpcParamDef&)
    {
        static_assert(RpcParamForm::bWriteOnly<TStream>, "no client RPC carries an effect spec");
        Stream.Object(Value.EffectDefinition);
        uint16_t Count = uint16_t(Value.ModifiedAttributes.size());
        RpcParamForm::LittleEndian(Stream, Count);
        for (size_t Index = 0; Index < Count; ++Index)
        {
            FRpcModifiedAttribute Attribute = Value.ModifiedAttributes[Index];
            FString::Serialize(Stream.Bits(), Attribute.Name);
            Stream.Object(Attribute.Attribute);
            Stream.Object(Attribute.OwnerClass);
            RpcParamForm::LittleEndian(Stream, Attribute.Magnitude);
        }
        bool bClear = false;
        bool bSet = true;
        if (Value.bHasEffectContext)
            FGameplayTypes::WriteEffectContext(Stream.Rep(), Value.Instigator, nullptr, false);
        else
            RpcParamForm::Bit(Stream, bClear);
        RpcParamForm::Bit(Stream, bSet);
        RpcParamForm::Bit(Stream, bSet);
        RpcParamForm::LittleEndian(Stream, Value.First);
        RpcParamForm::LittleEndian(Stream, Value.Second);
        RpcParamForm::Bit(Stream, bClear);
    }
};

// ---- Dispatch --------------------------------------------------------------------------------

// Calls Visit(TRpcKind<K>{}) for the kind K that Kind is; false when Kind has
// no form yet (see above) or is no kind.
template <typename FVisit>
bool VisitRpcParamKind(ERpcParamKind Kind, FVisit&& Visit)
{
    using K = ERpcParamKind;
    switch (Kind)
    {
#define VOREL_RPC_PARAM_KIND_CASE(Name)                                                                               \
    case K::Name: Visit(TRpcKind<K::Name>{}); return true;
        VOREL_RPC_PARAM_KIND_CASE(Bool)
        VOREL_RPC_PARAM_KIND_CASE(Byte)
        VOREL_RPC_PARAM_KIND_CASE(UInt32)
        VOREL_RPC_PARAM_KIND_CASE(Int32)
        VOREL_RPC_PARAM_KIND_CASE(Guid)
        VOREL_RPC_PARAM_KIND_CASE(Object)
        VOREL_RPC_PARAM_KIND_CASE(ObjectOrPath)
        VOREL_RPC_PARAM_KIND_CASE(ObjectPath)
        VOREL_RPC_PARAM_KIND_CASE(AssetPath)
        VOREL_RPC_PARAM_KIND_CASE(Name)
        VOREL_RPC_PARAM_KIND_CASE(Float)
        VOREL_RPC_PARAM_KIND_CASE(Vector)
        VOREL_RPC_PARAM_KIND_CASE(VectorQuantize)
        VOREL_RPC_PARAM_KIND_CASE(VectorQuantize10)
        VOREL_RPC_PARAM_KIND_CASE(VectorQuantize100)
        VOREL_RPC_PARAM_KIND_CASE(Rotator)
        VOREL_RPC_PARAM_KIND_CASE(String)
        VOREL_RPC_PARAM_KIND_CASE(PredictionKey)
        VOREL_RPC_PARAM_KIND_CASE(Enum)
        VOREL_RPC_PARAM_KIND_CASE(GameplayEventTag)
        VOREL_RPC_PARAM_KIND_CASE(Text)
        VOREL_RPC_PARAM_KIND_CASE(FixedVector)
        VOREL_RPC_PARAM_KIND_CASE(ViewTargetTransition)
        VOREL_RPC_PARAM_KIND_CASE(DeathReport)
        VOREL_RPC_PARAM_KIND_CASE(CueParameters)
        VOREL_RPC_PARAM_KIND_CASE(AbilityEventData)
        VOREL_RPC_PARAM_KIND_CASE(AbilityActivationInfo)
        VOREL_RPC_PARAM_KIND_CASE(HitResultArray)
        VOREL_RPC_PARAM_KIND_CASE(DamageCueBatch)
        VOREL_RPC_PARAM_KIND_CASE(EffectSpecForRpc)
#undef VOREL_RPC_PARAM_KIND_CASE
    default: return false;
    }
}

} // namespace vorel
