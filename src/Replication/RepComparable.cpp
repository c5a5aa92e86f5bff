#include "Replication/RepComparable.h"

#include "Core/Log.h"
#include "Net/UniqueNetIdRepl.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vorel
{
namespace
{

// Member snapshot tags: every member starts with one, so an element's bytes
// are self-delimiting and different members cannot run into each other.
enum : uint8_t
{
    SnapTagInt = 1,
    SnapTagFloat,
    SnapTagHundredths,
    SnapTagNone,
    SnapTagMovement,
    SnapTagText,
    SnapTagArray,
    SnapTagEmpty,
    SnapTagUnsnapshottable,
};

void AppendRaw(std::string& Out, const void* Data, size_t Size)
{
    Out.append(static_cast<const char*>(Data), Size);
}

void AppendI64(std::string& Out, int64_t Value) { AppendRaw(Out, &Value, sizeof(Value)); }

void AppendText(std::string& Out, std::string_view Text)
{
    const uint32_t Size = uint32_t(Text.size());
    AppendRaw(Out, &Size, sizeof(Size));
    Out.append(Text);
}

void AppendHundredths(std::string& Out, float X, float Y, float Z)
{
    AppendI64(Out, FRepValue::Hundredths(X));
    AppendI64(Out, FRepValue::Hundredths(Y));
    AppendI64(Out, FRepValue::Hundredths(Z));
}

// bRepPhysics, bSimulatedPhysicSleep, then the hundredths of location,
// rotation, linear velocity and (only with physics) angular velocity.
void AppendMovement(std::string& Out, const FRepMovement& Movement)
{
    Out.push_back(char(Movement.bRepPhysics ? 1 : 0));
    Out.push_back(char(Movement.bSimulatedPhysicSleep ? 1 : 0));
    AppendHundredths(Out, Movement.Location.X, Movement.Location.Y, Movement.Location.Z);
    AppendHundredths(Out, Movement.Rotation.Pitch, Movement.Rotation.Yaw, Movement.Rotation.Roll);
    AppendHundredths(Out, Movement.LinearVelocity.X, Movement.LinearVelocity.Y, Movement.LinearVelocity.Z);
    if (Movement.bRepPhysics)
        AppendHundredths(Out, Movement.AngularVelocity.X, Movement.AngularVelocity.Y, Movement.AngularVelocity.Z);
    else
        AppendHundredths(Out, 0.0f, 0.0f, 0.0f);
}

void AppendNetIdText(std::string& Out, const FUniqueNetIdRepl& Id)
{
    if (!Id.IsValid())
    {
        Out.append("INVALID");
        return;
    }
    Id.Get()->Type.AppendString(Out);
    Out.push_back(':');
    Out.append(Id.Get()->Contents);
}

int64_t NamePacked(const FName& Name)
{
    return int64_t((uint64_t(uint32_t(Name.ComparisonIndex().Value)) << 32) | uint32_t(Name.Number()));
}

void WarnUnsnapshottable(const FRepPropertyDef& Member)
{
    static std::mutex Lock;
    static std::unordered_set<std::string> Warned;
    std::string Key = Member.Name;
    Key.push_back('\0');
    Key.append(RepPropertyKindName(Member.Kind));
    {
        std::lock_guard Guard(Lock);
        if (!Warned.insert(std::move(Key)).second) return;
    }
    Log::Line(fmt::format("FRepLayout: '{}' is a {} inside a struct array and has no snapshot case - it will be sent "
                          "when the channel opens and then never updated. Add it to SnapshotLeaf if it is meant to "
                          "change.",
                          Member.Name, RepPropertyKindName(Member.Kind)));
}

void AppendElements(std::string& Out, const FRepPropertyDef& Def, FRepObject Object);

// One member of a struct-array element.
void AppendMemberSnapshot(std::string& Out, const FRepPropertyDef& Member, FRepObject Element)
{
    const int64_t Param = Member.GetterParam;
    switch (Member.Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum:
        Out.push_back(char(SnapTagInt));
        AppendI64(Out, Member.GetByteValue(Element, Param));
        return;
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16:
        Out.push_back(char(SnapTagInt));
        AppendI64(Out, Member.GetIntValue(Element, Param));
        return;
    case ERepPropertyKind::Int64:
        Out.push_back(char(SnapTagInt));
        AppendI64(Out, Member.GetLongValue(Element, Param));
        return;
    case ERepPropertyKind::Float:
    {
        // The shortest round-trip text tells every float apart but gives all
        // NaNs one text.
        float Value = Member.GetFloatValue(Element, Param);
        if (std::isnan(Value)) Value = std::numeric_limits<float>::quiet_NaN();
        Out.push_back(char(SnapTagFloat));
        AppendRaw(Out, &Value, sizeof(Value));
        return;
    }
    case ERepPropertyKind::RepMovement:
        Out.push_back(char(SnapTagMovement));
        AppendMovement(Out, Member.GetRepMovementValue(Element, Param));
        return;
    case ERepPropertyKind::Rotator:
        if (const std::optional<FRotator> Value = Member.GetRotatorValue(Element, Param))
        {
            Out.push_back(char(SnapTagHundredths));
            AppendHundredths(Out, Value->Pitch, Value->Yaw, Value->Roll);
        }
        else
        {
            Out.push_back(char(SnapTagNone));
        }
        return;
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::Vector:
        if (const std::optional<FVector> Value = Member.GetVectorValue(Element, Param))
        {
            Out.push_back(char(SnapTagHundredths));
            AppendHundredths(Out, Value->X, Value->Y, Value->Z);
        }
        else
        {
            Out.push_back(char(SnapTagNone));
        }
        return;
    case ERepPropertyKind::ObjectRef:
        Out.push_back(char(SnapTagInt));
        AppendI64(Out, int64_t(FRepComparable::IdentityOf(Member.GetObjectValue(Element, Param))));
        return;
    case ERepPropertyKind::Name:
        Out.push_back(char(SnapTagInt));
        AppendI64(Out, NamePacked(Member.GetNameValue(Element, Param)));
        return;
    case ERepPropertyKind::String:
    case ERepPropertyKind::Text:
        Out.push_back(char(SnapTagText));
        AppendText(Out, Member.GetStringValue(Element, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::NetId:
    {
        Out.push_back(char(SnapTagText));
        const size_t SizeAt = Out.size();
        AppendText(Out, {});
        if (const FUniqueNetIdRepl* Id = Member.GetNetIdValue(Element, Param))
            AppendNetIdText(Out, *Id);
        else
            Out.append("null");
        const uint32_t Size = uint32_t(Out.size() - SizeAt - sizeof(uint32_t));
        std::memcpy(Out.data() + SizeAt, &Size, sizeof(Size));
        return;
    }
    case ERepPropertyKind::StructArray:
        if (!Member.GetStructArrayValue || Member.Children.empty()) break;
        Out.push_back(char(SnapTagArray));
        AppendElements(Out, Member, Element);
        return;
    case ERepPropertyKind::GameplayTag:
        Out.push_back(char(SnapTagText));
        AppendText(Out, Member.GetTagValue(Element, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::GameplayTagContainer: Out.push_back(char(SnapTagEmpty)); return;
    default: break;
    }
    WarnUnsnapshottable(Member);
    Out.push_back(char(SnapTagUnsnapshottable));
}

// The element count, then each element's modelled members in member order.
void AppendElements(std::string& Out, const FRepPropertyDef& Def, FRepObject Object)
{
    const FRepStructArrayView Elements = Def.GetStructArrayValue(Object, Def.GetterParam);
    AppendI64(Out, int64_t(Elements.Num));
    for (size_t Index = 0; Index < Elements.Num; ++Index)
    {
        const FRepObject Element = Elements.Element(Index);
        for (const FRepPropertyDef& Member : Def.Children)
            if (Member.IsModelled()) AppendMemberSnapshot(Out, Member, Element);
    }
}

void AppendTagList(std::string& Out, std::span<const std::string> Tags)
{
    AppendI64(Out, int64_t(Tags.size()));
    for (const std::string& Tag : Tags) AppendText(Out, Tag);
}

} // namespace

uint64_t FRepComparable::IdentityOf(const UObject* Object)
{
    if (!Object) return 0;
    const FObjectHandle Handle = Object->ObjectHandle();
    // A slot and its serial are never reused together; objects outside the
    // object table fall back to their address, marked by the top bit.
    if (Handle.IsSet()) return (uint64_t(uint32_t(Handle.Serial)) << 32) | (uint64_t(uint32_t(Handle.Index)) + 1);
    return reinterpret_cast<uintptr_t>(Object) | (uint64_t(1) << 63);
}

void FRepComparable::Evaluate(const FRepPropertyDef& Def, FRepObject Object, FRepValue& Out)
{
    const int64_t Param = Def.GetterParam;
    switch (Def.Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum:
        if (!Def.GetByteValue) break;
        Out.SetInt(Def.GetByteValue(Object, Param));
        return;
    case ERepPropertyKind::RepMovement:
        if (!Def.GetRepMovementValue) break;
        AppendMovement(Out.ResetBytes(), Def.GetRepMovementValue(Object, Param));
        return;
    case ERepPropertyKind::HitResult:
        if (!Def.GetHitResultValue) break;
        Out.ResetBytes() = Def.GetHitResultValue(Object, Param).ToString();
        return;
    case ERepPropertyKind::ObjectRefArray:
    {
        if (!Def.GetObjectArrayValue) break;
        std::string& Bytes = Out.ResetBytes();
        for (const UObject* Element : Def.GetObjectArrayValue(Object, Param)) AppendI64(Bytes, int64_t(IdentityOf(Element)));
        return;
    }
    case ERepPropertyKind::ObjectRef:
        if (!Def.GetObjectValue) break;
        Out.SetInt(int64_t(IdentityOf(Def.GetObjectValue(Object, Param))));
        return;
    case ERepPropertyKind::Name:
        if (!Def.GetNameValue) break;
        Out.SetInt(NamePacked(Def.GetNameValue(Object, Param)));
        return;
    case ERepPropertyKind::String:
    case ERepPropertyKind::Text:
    {
        if (!Def.GetStringValue) break;
        const std::optional<std::string_view> Value = Def.GetStringValue(Object, Param);
        if (Value)
            Out.ResetBytes().assign(*Value);
        else
            Out.SetNone();
        return;
    }
    case ERepPropertyKind::NetId:
    {
        if (!Def.GetNetIdValue) break;
        if (const FUniqueNetIdRepl* Id = Def.GetNetIdValue(Object, Param))
            AppendNetIdText(Out.ResetBytes(), *Id);
        else
            Out.SetNone();
        return;
    }
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16:
        if (!Def.GetIntValue) break;
        Out.SetInt(Def.GetIntValue(Object, Param));
        return;
    case ERepPropertyKind::Float:
    case ERepPropertyKind::QuantizedBuildingAttribute:
        if (!Def.GetFloatValue) break;
        Out.SetFloat(Def.GetFloatValue(Object, Param));
        return;
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::VectorNormal:
    case ERepPropertyKind::Vector:
    {
        if (!Def.GetVectorValue) break;
        if (const std::optional<FVector> Value = Def.GetVectorValue(Object, Param))
            Out.SetHundredths(FRepValue::Hundredths(Value->X), FRepValue::Hundredths(Value->Y),
                              FRepValue::Hundredths(Value->Z));
        else
            Out.SetNone();
        return;
    }
    case ERepPropertyKind::Rotator:
    {
        if (!Def.GetRotatorValue) break;
        if (const std::optional<FRotator> Value = Def.GetRotatorValue(Object, Param))
            Out.SetHundredths(FRepValue::Hundredths(Value->Pitch), FRepValue::Hundredths(Value->Yaw),
                              FRepValue::Hundredths(Value->Roll));
        else
            Out.SetNone();
        return;
    }
    case ERepPropertyKind::Int64:
        if (!Def.GetLongValue) break;
        Out.SetInt(Def.GetLongValue(Object, Param));
        return;
    case ERepPropertyKind::StructArray:
        if (!Def.GetStructArrayValue || Def.Children.empty()) break;
        AppendElements(Out.ResetBytes(), Def, Object);
        return;
    case ERepPropertyKind::MinimalTagCountMap:
        if (!Def.GetTagListValue) break;
        AppendTagList(Out.ResetBytes(), Def.GetTagListValue(Object, Param));
        return;
    case ERepPropertyKind::GameplayTag:
        if (!Def.GetTagValue) break;
        Out.ResetBytes().assign(Def.GetTagValue(Object, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::GameplayTagContainer:
        if (Def.GetTagListValue)
            AppendTagList(Out.ResetBytes(), Def.GetTagListValue(Object, Param));
        else
            AppendTagList(Out.ResetBytes(), {});
        return;
    case ERepPropertyKind::StructAtomic:
    case ERepPropertyKind::StructRecurse:
    case ERepPropertyKind::EmptyDynamicArray: break;
    }
    Out.SetMissing();
}

} // namespace vorel
