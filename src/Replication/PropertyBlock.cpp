#include "Replication/PropertyBlock.h"

#include "Abilities/GameplayTypes.h"
#include "Core/BitWriter.h"
#include "Core/Class.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Net/GravikNetException.h"
#include "Net/UniqueNetIdRepl.h"
#include "Data/GameplayTags.h"
#include "Replication/RepLayout.h"
#include "Replication/RepWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vorel
{
namespace
{

[[noreturn]] void RepRefuseProperty(const FRepPropertyDef& Def, std::string_view What)
{
    throw GravikNetException(fmt::format("FRepLayout: '{}' has no {} yet, can't be in a changed set.", Def.Name, What));
}

std::string_view RepRefusalWhat(ERepPropertyKind Kind)
{
    switch (Kind)
    {
    case ERepPropertyKind::ObjectRefArray: return "object-array serializer";
    case ERepPropertyKind::StructArray: return "struct-array serializer";
    case ERepPropertyKind::RepMovement: return "movement value serializer";
    case ERepPropertyKind::HitResult: return "hit-result value serializer";
    case ERepPropertyKind::ObjectRef: return "object value serializer";
    case ERepPropertyKind::Name: return "name value serializer";
    case ERepPropertyKind::String: return "string value serializer";
    case ERepPropertyKind::NetId: return "net-id value serializer";
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16: return "int value serializer";
    case ERepPropertyKind::Float:
    case ERepPropertyKind::QuantizedBuildingAttribute: return "float value serializer";
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::VectorNormal:
    case ERepPropertyKind::Vector: return "vector value serializer";
    case ERepPropertyKind::Rotator: return "rotator value serializer";
    case ERepPropertyKind::Text: return "text value serializer";
    case ERepPropertyKind::Int64: return "64-bit value serializer";
    case ERepPropertyKind::MinimalTagCountMap: return "tag-list serializer";
    case ERepPropertyKind::GameplayTag: return "tag serializer";
    default: return "value serializer";
    }
}

// Process-wide "first time for this property name" sets of the two one-time
// lines.
class FRepOnceNames
{
public:
    bool First(std::string_view Name)
    {
        std::lock_guard Guard(Lock);
        if (Names.find(Name) != Names.end()) return false;
        Names.emplace(Name);
        return true;
    }

private:
    std::mutex Lock;
    std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Names;
};

FRepOnceNames& RepNullVectorNames()
{
    static FRepOnceNames Names;
    return Names;
}

FRepOnceNames& RepFirstStringNames()
{
    static FRepOnceNames Names;
    return Names;
}

std::string RepShortClassName(const UObject* Root)
{
    if (!Root) return "struct";
    if (Root->Class) return Root->Class->Name.ToString();
    return "UObject";
}

void RepWriteCount(FBitWriter& Bits, size_t Count)
{
    WriteLittleEndian(Bits, uint16_t(std::min(Count, FPropertyBlock::MaxArrayCount)));
}

FVector RepVectorOrOrigin(const FRepPropertyDef& Def, FRepObject Object, const UObject* Root)
{
    if (const std::optional<FVector> Value = Def.GetVectorValue(Object, Def.GetterParam)) return *Value;
    if (RepNullVectorNames().First(Def.Name))
    {
        Log::Line(fmt::format("FRepLayout: '{}' is null on {} - sending the origin instead. A null here used to crash "
                              "ServerReplicateActors; whatever left it null is still a bug worth finding.",
                              Def.Name, RepShortClassName(Root)));
    }
    return {};
}

void RepWriteTagList(FBitWriter& Bits, std::span<const std::string> Tags)
{
    const size_t Count = std::min(Tags.size(), FPropertyBlock::MaxMinimalTags);
    const uint8_t CountBits = uint8_t(Count);
    Bits.SerializeBits(&CountBits, 5);
    for (size_t Index = 0; Index < Count; ++Index)
        FGameplayTypes::WriteTag(Bits, ZorvGameplayTags::IndexOrWarn(Tags[Index]));
}

void RepWriteTagContainer(FBitWriter& Bits, std::span<const std::string> Tags)
{
    size_t Kept = 0;
    for (const std::string& Tag : Tags)
        if (Kept < FPropertyBlock::MaxContainerTags && ZorvGameplayTags::IndexOf(Tag)) ++Kept;
    if (Kept == 0)
    {
        Bits.WriteBit(true);
        return;
    }
    Bits.WriteBit(false);
    const uint8_t KeptBits = uint8_t(Kept);
    Bits.SerializeBits(&KeptBits, 7);
    size_t Written = 0;
    for (const std::string& Tag : Tags)
    {
        if (Written == Kept) break;
        if (const std::optional<int32_t> Index = ZorvGameplayTags::IndexOf(Tag))
        {
            FGameplayTypes::WriteTag(Bits, *Index);
            ++Written;
        }
    }
}

} // namespace

uint16_t FPropertyBlock::QuantizeBuildingAttribute(float Value)
{
    const float Scaled = RoundHalfEven(Value * 546.0f);
    const int64_t Shifted = SaturatingToInt64(Scaled) + 32768;
    return uint16_t(std::clamp<int64_t>(Shifted, 0, 65535));
}

void FPropertyBlock::WriteChangedProperties(const FRepLayout& Layout, FRepWriter& Writer, FRepObject Object,
                                            std::span<const int32_t> Indices)
{
    const UObject* Root = static_cast<const UObject*>(Object);
    Writer.Bits.WriteBit(false);
    for (const int32_t Index : Indices)
    {
        const FRepLayoutCmd& Cmd = Layout.Cmds[size_t(Index)];
        WriteCommand(Writer, *Cmd.Def, uint32_t(Cmd.Handle), Object, Root);
    }
    Writer.Bits.WriteIntPacked(0);
}

void FPropertyBlock::WriteCommand(FRepWriter& Writer, const FRepPropertyDef& Def, uint32_t Handle, FRepObject Object,
                                  const UObject* Root)
{
    FBitWriter& Bits = Writer.Bits;
    const int64_t Param = Def.GetterParam;
    switch (Def.Kind)
    {
    case ERepPropertyKind::ObjectRefArray:
    {
        if (!Def.GetObjectArrayValue) RepRefuseProperty(Def, RepRefusalWhat(Def.Kind));
        const std::span<UObject* const> Elements = Def.GetObjectArrayValue(Object, Param);
        const size_t Count = std::min(Elements.size(), MaxArrayCount);
        Bits.WriteIntPacked(Handle);
        RepWriteCount(Bits, Count);
        for (size_t Index = 0; Index < Count; ++Index)
        {
            Bits.WriteIntPacked(uint32_t(Index + 1));
            Writer.WriteObject(Elements[Index]);
        }
        Bits.WriteIntPacked(0);
        return;
    }
    case ERepPropertyKind::StructArray:
    {
        if (!Def.GetStructArrayValue || Def.Children.empty()) RepRefuseProperty(Def, RepRefusalWhat(Def.Kind));
        const FRepStructArrayView Elements = Def.GetStructArrayValue(Object, Param);
        const size_t Count = std::min(Elements.Num, MaxArrayCount);
        const uint32_t Members = uint32_t(Def.Children.size());
        Bits.WriteIntPacked(Handle);
        RepWriteCount(Bits, Count);
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const FRepObject Element = Elements.Element(Index);
            for (uint32_t Member = 0; Member < Members; ++Member)
            {
                const FRepPropertyDef& Child = Def.Children[Member];
                if (Child.IsModelled()) WriteCommand(Writer, Child, uint32_t(Index) * Members + Member + 1, Element, Root);
            }
        }
        Bits.WriteIntPacked(0);
        return;
    }
    case ERepPropertyKind::EmptyDynamicArray:
        Bits.WriteIntPacked(Handle);
        RepWriteCount(Bits, 0);
        Bits.WriteIntPacked(0);
        return;
    default: break;
    }

    Bits.WriteIntPacked(Handle);
    if (!Def.HasGetter() && Def.Kind != ERepPropertyKind::GameplayTagContainer) RepRefuseProperty(Def, RepRefusalWhat(Def.Kind));
    switch (Def.Kind)
    {
    case ERepPropertyKind::Bool: Bits.WriteBit((Def.GetByteValue(Object, Param) & 1) != 0); return;
    case ERepPropertyKind::ByteEnum:
    {
        const uint8_t Value = Def.GetByteValue(Object, Param);
        Bits.SerializeBits(&Value, Def.EnumBits());
        return;
    }
    case ERepPropertyKind::RepMovement: Def.GetRepMovementValue(Object, Param).NetSerializeWrite(Bits); return;
    case ERepPropertyKind::HitResult: Def.GetHitResultValue(Object, Param).NetSerializeWrite(Writer); return;
    case ERepPropertyKind::ObjectRef: Writer.WriteObject(Def.GetObjectValue(Object, Param)); return;
    case ERepPropertyKind::Name: Writer.WriteName(Def.GetNameValue(Object, Param)); return;
    case ERepPropertyKind::String:
    {
        const std::string_view Value = Def.GetStringValue(Object, Param).value_or(std::string_view());
        if (RepFirstStringNames().First(Def.Name))
        {
            const int64_t StartBit = Bits.GetNumBits() + 32;
            Log::Line(fmt::format("FRepLayout: '{}' = \"{}\" - string bytes start at bit {} of this payload ({} mod 8). "
                                  "Compare with what the client reports for it (console: GetAll {} {}).",
                                  Def.Name, Value, StartBit, StartBit % 8, RepShortClassName(Root), Def.Name));
        }
        FString::Serialize(Bits, Value);
        return;
    }
    case ERepPropertyKind::Text: FText::Serialize(Bits, Def.GetStringValue(Object, Param).value_or(std::string_view())); return;
    case ERepPropertyKind::NetId:
        if (const FUniqueNetIdRepl* Id = Def.GetNetIdValue(Object, Param))
            Id->NetSerializeSave(Bits);
        else
            FUniqueNetIdRepl().NetSerializeSave(Bits);
        return;
    case ERepPropertyKind::Int: WriteLittleEndian(Bits, Def.GetIntValue(Object, Param)); return;
    case ERepPropertyKind::Float: WriteLittleEndian(Bits, Def.GetFloatValue(Object, Param)); return;
    case ERepPropertyKind::VectorQuantize10: RepVectorOrOrigin(Def, Object, Root).NetSerializeWriteQuantized(Bits, 10, 24); return;
    case ERepPropertyKind::VectorQuantize: RepVectorOrOrigin(Def, Object, Root).NetSerializeWriteQuantized(Bits, 1, 20); return;
    case ERepPropertyKind::VectorQuantize100: RepVectorOrOrigin(Def, Object, Root).NetSerializeWriteQuantized(Bits, 100, 30); return;
    case ERepPropertyKind::VectorNormal:
    {
        const FVector Value = RepVectorOrOrigin(Def, Object, Root);
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Value.X);
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Value.Y);
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Value.Z);
        return;
    }
    case ERepPropertyKind::Vector: RepVectorOrOrigin(Def, Object, Root).NetSerializeWrite(Bits); return;
    case ERepPropertyKind::Rotator: Def.GetRotatorValue(Object, Param).value_or(FRotator()).NetSerializeWrite(Bits); return;
    case ERepPropertyKind::UInt16: WriteLittleEndian(Bits, uint16_t(Def.GetIntValue(Object, Param))); return;
    case ERepPropertyKind::QuantizedBuildingAttribute:
        WriteLittleEndian(Bits, QuantizeBuildingAttribute(Def.GetFloatValue(Object, Param)));
        return;
    case ERepPropertyKind::Int64: WriteLittleEndian(Bits, Def.GetLongValue(Object, Param)); return;
    case ERepPropertyKind::MinimalTagCountMap: RepWriteTagList(Bits, Def.GetTagListValue(Object, Param)); return;
    case ERepPropertyKind::GameplayTag:
    {
        const std::optional<std::string_view> Tag = Def.GetTagValue(Object, Param);
        FGameplayTypes::WriteTag(Bits, !Tag || Tag->empty() ? ZorvGameplayTags::EmptyTag
                                                            : ZorvGameplayTags::IndexOrWarn(*Tag));
        return;
    }
    case ERepPropertyKind::GameplayTagContainer:
        RepWriteTagContainer(Bits, Def.GetTagListValue ? Def.GetTagListValue(Object, Param) : std::span<const std::string>());
        return;
    default: RepRefuseProperty(Def, RepRefusalWhat(Def.Kind));
    }
}

} // namespace vorel
