#include "Replication/RepComparable.h"

#include "Core/Log.h"
#include "Net/UniqueNetIdRepl.h"
#include "Physics/HitResult.h"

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

void RepAppendRaw(std::string& Out, const void* Data, size_t Size)
{
    Out.append(static_cast<const char*>(Data), Size);
}

void RepAppendI64(std::string& Out, int64_t Value) { RepAppendRaw(Out, &Value, sizeof(Value)); }

void RepAppendText(std::string& Out, std::string_view Text)
{
    const uint32_t Size = uint32_t(Text.size());
    RepAppendRaw(Out, &Size, sizeof(Size));
    Out.append(Text);
}

void RepAppendHundredths(std::string& Out, float X, float Y, float Z)
{
    RepAppendI64(Out, FRepValue::Hundredths(X));
    RepAppendI64(Out, FRepValue::Hundredths(Y));
    RepAppendI64(Out, FRepValue::Hundredths(Z));
}

// bRepPhysics, bSimulatedPhysicSleep, then the hundredths of location,
// rotation, linear velocity and (only with physics) angular velocity.
void RepAppendMovement(std::string& Out, const FRepMovement& Movement)
{
    Out.push_back(char(Movement.bRepPhysics ? 1 : 0));
    Out.push_back(char(Movement.bSimulatedPhysicSleep ? 1 : 0));
    RepAppendHundredths(Out, Movement.Location.X, Movement.Location.Y, Movement.Location.Z);
    RepAppendHundredths(Out, Movement.Rotation.Pitch, Movement.Rotation.Yaw, Movement.Rotation.Roll);
    RepAppendHundredths(Out, Movement.LinearVelocity.X, Movement.LinearVelocity.Y, Movement.LinearVelocity.Z);
    if (Movement.bRepPhysics)
        RepAppendHundredths(Out, Movement.AngularVelocity.X, Movement.AngularVelocity.Y, Movement.AngularVelocity.Z);
    else
        RepAppendHundredths(Out, 0.0f, 0.0f, 0.0f);
}

void RepAppendNetIdText(std::string& Out, const FUniqueNetIdRepl& Id)
{
    if (!Id.IsValid())
    {
        Out.append("INVALID");
        return;
    }
    Out.append(Id.Get()->Type);
    Out.push_back(':');
    Out.append(Id.Get()->Contents);
}

int64_t RepNamePacked(const FName& Name)
{
    return int64_t((uint64_t(uint32_t(Name.ComparisonIndex().Value)) << 32) | uint32_t(Name.Number()));
}

// Every field the hit result's wire form carries, exactly (floats by their
// bits, references by identity), so that a change to any of them is a change
// of the whole value.
void RepAppendHit(std::string& Out, const FHitResult& Hit)
{
    for (const FVector* V : {&Hit.Location, &Hit.Normal, &Hit.ImpactPoint, &Hit.ImpactNormal, &Hit.TraceStart,
                             &Hit.TraceEnd})
        RepAppendRaw(Out, V, sizeof(FVector));
    RepAppendRaw(Out, &Hit.Time, sizeof(Hit.Time));
    RepAppendRaw(Out, &Hit.PenetrationDepth, sizeof(Hit.PenetrationDepth));
    RepAppendI64(Out, Hit.Item);
    RepAppendI64(Out, Hit.FaceIndex);
    Out.push_back(char((Hit.bBlockingHit ? 1 : 0) | (Hit.bStartPenetrating ? 2 : 0) | (Hit.BoneName ? 4 : 0)));
    RepAppendI64(Out, Hit.BoneName ? RepNamePacked(*Hit.BoneName) : 0);
    RepAppendI64(Out, int64_t(FRepComparable::IdentityOf(Hit.PhysMaterial)));
    RepAppendI64(Out, int64_t(FRepComparable::IdentityOf(Hit.Actor)));
    RepAppendI64(Out, int64_t(FRepComparable::IdentityOf(Hit.Component)));
}

void RepWarnUnsnapshottable(const FRepPropertyDef& Member)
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

void RepAppendElements(std::string& Out, const FRepPropertyDef& Def, FRepObject Object);

// One member of a struct-array element.
void RepAppendMemberSnapshot(std::string& Out, const FRepPropertyDef& Member, FRepObject Element)
{
    const int64_t Param = Member.GetterParam;
    switch (Member.Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum:
        Out.push_back(char(SnapTagInt));
        RepAppendI64(Out, Member.GetByteValue(Element, Param));
        return;
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16:
        Out.push_back(char(SnapTagInt));
        RepAppendI64(Out, Member.GetIntValue(Element, Param));
        return;
    case ERepPropertyKind::Int64:
        Out.push_back(char(SnapTagInt));
        RepAppendI64(Out, Member.GetLongValue(Element, Param));
        return;
    case ERepPropertyKind::Float:
    {
        // The shortest round-trip text tells every float apart but gives all
        // NaNs one text.
        float Value = Member.GetFloatValue(Element, Param);
        if (std::isnan(Value)) Value = std::numeric_limits<float>::quiet_NaN();
        Out.push_back(char(SnapTagFloat));
        RepAppendRaw(Out, &Value, sizeof(Value));
        return;
    }
    case ERepPropertyKind::RepMovement:
        Out.push_back(char(SnapTagMovement));
        RepAppendMovement(Out, Member.GetRepMovementValue(Element, Param));
        return;
    case ERepPropertyKind::Rotator:
        if (const std::optional<FRotator> Value = Member.GetRotatorValue(Element, Param))
        {
            Out.push_back(char(SnapTagHundredths));
            RepAppendHundredths(Out, Value->Pitch, Value->Yaw, Value->Roll);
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
            RepAppendHundredths(Out, Value->X, Value->Y, Value->Z);
        }
        else
        {
            Out.push_back(char(SnapTagNone));
        }
        return;
    case ERepPropertyKind::ObjectRef:
        Out.push_back(char(SnapTagInt));
        RepAppendI64(Out, int64_t(FRepComparable::IdentityOf(Member.GetObjectValue(Element, Param))));
        return;
    case ERepPropertyKind::Name:
        Out.push_back(char(SnapTagInt));
        RepAppendI64(Out, RepNamePacked(Member.GetNameValue(Element, Param)));
        return;
    case ERepPropertyKind::String:
    case ERepPropertyKind::Text:
        Out.push_back(char(SnapTagText));
        RepAppendText(Out, Member.GetStringValue(Element, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::NetId:
    {
        Out.push_back(char(SnapTagText));
        const size_t SizeAt = Out.size();
        RepAppendText(Out, {});
        if (const FUniqueNetIdRepl* Id = Member.GetNetIdValue(Element, Param))
            RepAppendNetIdText(Out, *Id);
        else
            Out.append("null");
        const uint32_t Size = uint32_t(Out.size() - SizeAt - sizeof(uint32_t));
        std::memcpy(Out.data() + SizeAt, &Size, sizeof(Size));
        return;
    }
    case ERepPropertyKind::StructArray:
        if (!Member.GetStructArrayValue || Member.Children.empty()) break;
        Out.push_back(char(SnapTagArray));
        RepAppendElements(Out, Member, Element);
        return;
    case ERepPropertyKind::GameplayTag:
        Out.push_back(char(SnapTagText));
        RepAppendText(Out, Member.GetTagValue(Element, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::GameplayTagContainer: Out.push_back(char(SnapTagEmpty)); return;
    default: break;
    }
    RepWarnUnsnapshottable(Member);
    Out.push_back(char(SnapTagUnsnapshottable));
}

// The element count, then each element's modelled members in member order.
void RepAppendElements(std::string& Out, const FRepPropertyDef& Def, FRepObject Object)
{
    const FRepStructArrayView Elements = Def.GetStructArrayValue(Object, Def.GetterParam);
    RepAppendI64(Out, int64_t(Elements.Num));
    for (size_t Index = 0; Index < Elements.Num; ++Index)
    {
        const FRepObject Element = Elements.Element(Index);
        for (const FRepPropertyDef& Member : Def.Children)
            if (Member.IsModelled()) RepAppendMemberSnapshot(Out, Member, Element);
    }
}

void RepAppendTagList(std::string& Out, std::span<const std::string> Tags)
{
    RepAppendI64(Out, int64_t(Tags.size()));
    for (const std::string& Tag : Tags) RepAppendText(Out, Tag);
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

void FRepComparable::EvaluateUnsealed(const FRepPropertyDef& Def, FRepObject Object, FRepValue& Out)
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
        RepAppendMovement(Out.ResetBytes(), Def.GetRepMovementValue(Object, Param));
        return;
    case ERepPropertyKind::HitResult:
        if (!Def.GetHitResultValue) break;
        RepAppendHit(Out.ResetBytes(), Def.GetHitResultValue(Object, Param));
        return;
    case ERepPropertyKind::ObjectRefArray:
    {
        if (!Def.GetObjectArrayValue) break;
        std::string& Bytes = Out.ResetBytes();
        for (const UObject* Element : Def.GetObjectArrayValue(Object, Param)) RepAppendI64(Bytes, int64_t(IdentityOf(Element)));
        return;
    }
    case ERepPropertyKind::ObjectRef:
        if (!Def.GetObjectValue) break;
        Out.SetInt(int64_t(IdentityOf(Def.GetObjectValue(Object, Param))));
        return;
    case ERepPropertyKind::Name:
        if (!Def.GetNameValue) break;
        Out.SetInt(RepNamePacked(Def.GetNameValue(Object, Param)));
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
            RepAppendNetIdText(Out.ResetBytes(), *Id);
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
        RepAppendElements(Out.ResetBytes(), Def, Object);
        return;
    case ERepPropertyKind::MinimalTagCountMap:
        if (!Def.GetTagListValue) break;
        RepAppendTagList(Out.ResetBytes(), Def.GetTagListValue(Object, Param));
        return;
    case ERepPropertyKind::GameplayTag:
        if (!Def.GetTagValue) break;
        Out.ResetBytes().assign(Def.GetTagValue(Object, Param).value_or(std::string_view()));
        return;
    case ERepPropertyKind::GameplayTagContainer:
        if (Def.GetTagListValue)
            RepAppendTagList(Out.ResetBytes(), Def.GetTagListValue(Object, Param));
        else
            RepAppendTagList(Out.ResetBytes(), {});
        return;
    case ERepPropertyKind::StructAtomic:
    case ERepPropertyKind::StructRecurse:
    case ERepPropertyKind::EmptyDynamicArray: break;
    }
    Out.SetMissing();
}

void FRepComparable::Evaluate(const FRepPropertyDef& Def, FRepObject Object, FRepValue& Out)
{
    EvaluateUnsealed(Def, Object, Out);
    // Once per evaluation, so that the comparisons with every connection's
    // shadow can tell most changed bytes apart without reading the shadow's.
    if (Out.Type == ERepValueType::Bytes) Out.SealBytes();
}

} // namespace vorel
