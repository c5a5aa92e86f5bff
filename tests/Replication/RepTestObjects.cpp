#include "Replication/RepTestObjects.h"

#include <bit>
#include <cstring>

namespace vorel::RepTest
{

FRepPropertyDef TestDef(std::string Name, ERepPropertyKind Kind)
{
    using O = FRepTestObject;
    FRepPropertyDef Def(std::move(Name), Kind);
    switch (Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum:
        if (Def.Name == "RemoteRole")
            Def.GetByteValue = RepGetter<O, [](const O& Object) {
                return GRepTestRemoteRole >= 0 ? uint8_t(GRepTestRemoteRole) : Object.RemoteRoleField;
            }>();
        else if (Def.Name == "Role")
            Def.GetByteValue = RepGetter<O, [](const O& Object) { return Object.Role; }>();
        else
            Def.GetByteValue = RepGetter<O, [](const O& Object) { return Object.Byte; }>();
        break;
    case ERepPropertyKind::RepMovement:
        Def.GetRepMovementValue = RepGetter<O, [](const O& Object) { return Object.Movement; }>();
        break;
    case ERepPropertyKind::HitResult: Def.GetHitResultValue = RepGetter<O, [](const O& Object) { return Object.Hit; }>(); break;
    case ERepPropertyKind::ObjectRefArray:
        Def.GetObjectArrayValue =
            RepGetter<O, [](const O& Object) { return std::span<UObject* const>(Object.Objects); }>();
        break;
    case ERepPropertyKind::ObjectRef: Def.GetObjectValue = RepGetter<O, [](const O& Object) { return Object.Object; }>(); break;
    case ERepPropertyKind::Name: Def.GetNameValue = RepGetter<O, [](const O& Object) { return Object.NameValue; }>(); break;
    case ERepPropertyKind::String:
    case ERepPropertyKind::Text:
        Def.GetStringValue = RepGetter<O, [](const O& Object) {
            return Object.String ? std::optional<std::string_view>(*Object.String) : std::nullopt;
        }>();
        break;
    case ERepPropertyKind::NetId:
        Def.GetNetIdValue = RepGetter<O, [](const O& Object) {
            return Object.NetId ? &*Object.NetId : static_cast<const FUniqueNetIdRepl*>(nullptr);
        }>();
        break;
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16: Def.GetIntValue = RepGetter<O, [](const O& Object) { return Object.Int; }>(); break;
    case ERepPropertyKind::Float:
    case ERepPropertyKind::QuantizedBuildingAttribute:
        Def.GetFloatValue = RepGetter<O, [](const O& Object) { return Object.Float; }>();
        break;
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::VectorNormal:
    case ERepPropertyKind::Vector: Def.GetVectorValue = RepGetter<O, [](const O& Object) { return Object.Vector; }>(); break;
    case ERepPropertyKind::Rotator: Def.GetRotatorValue = RepGetter<O, [](const O& Object) { return Object.Rotator; }>(); break;
    case ERepPropertyKind::Int64: Def.GetLongValue = RepGetter<O, [](const O& Object) { return Object.Long; }>(); break;
    case ERepPropertyKind::MinimalTagCountMap:
    case ERepPropertyKind::GameplayTagContainer:
        Def.GetTagListValue = RepGetter<O, [](const O& Object) { return std::span<const std::string>(Object.Tags); }>();
        break;
    case ERepPropertyKind::GameplayTag:
        Def.GetTagValue = RepGetter<O, [](const O& Object) {
            return Object.Tag ? std::optional<std::string_view>(*Object.Tag) : std::nullopt;
        }>();
        break;
    case ERepPropertyKind::StructArray: return TestElementsDef(Def.Name);
    default: break;
    }
    return Def;
}

FRepPropertyDef TestElementsDef(std::string Name, bool bNormal)
{
    using E = FRepTestElement;
    FRepPropertyDef Def(std::move(Name), ERepPropertyKind::StructArray);
    Def.GetStructArrayValue = RepGetter<FRepTestObject, [](const FRepTestObject& Object) {
        return FRepStructArrayView::Of(std::span<const FRepTestElement>(Object.Elements));
    }>();
    FRepPropertyDef Id("Id", ERepPropertyKind::Int);
    Id.GetIntValue = RepGetter<E, [](const E& Element) { return Element.Id; }>();
    FRepPropertyDef Flag("Flag", ERepPropertyKind::Bool);
    Flag.GetByteValue = RepGetter<E, [](const E& Element) { return Element.Flag; }>();
    FRepPropertyDef Weight("Weight", ERepPropertyKind::Float);
    Weight.GetFloatValue = RepGetter<E, [](const E& Element) { return Element.Weight; }>();
    Def.Children = {Id, Flag, FRepPropertyDef("Opaque", ERepPropertyKind::StructAtomic), Weight};
    if (bNormal)
    {
        FRepPropertyDef Normal("Normal", ERepPropertyKind::VectorNormal);
        Normal.GetVectorValue = RepGetter<E, [](const E& Element) { return Element.Normal; }>();
        Def.Children.push_back(Normal);
    }
    return Def;
}

std::string BitString(const FBitWriter& Writer)
{
    std::string Text;
    const uint8_t* Data = Writer.GetData();
    for (int64_t I = 0; I < Writer.GetNumBits(); ++I) Text += ((Data[I / 8] >> (I % 8)) & 1) ? '1' : '0';
    return Text;
}

std::string U(uint64_t Value, int Count)
{
    std::string Text;
    for (int I = 0; I < Count; ++I) Text += ((Value >> I) & 1) ? '1' : '0';
    return Text;
}

std::string P(uint32_t Value)
{
    std::string Text;
    do
    {
        const uint32_t Group = Value & 0x7F;
        Value >>= 7;
        Text += U((Group << 1) | (Value ? 1u : 0u), 8);
    } while (Value);
    return Text;
}

std::string F32(float Value)
{
    return U(std::bit_cast<uint32_t>(Value), 32);
}

std::string S(std::string_view Text)
{
    if (Text.empty()) return U(0, 32);
    std::string Bits = U(uint32_t(Text.size() + 1), 32);
    for (const char C : Text) Bits += U(uint8_t(C), 8);
    return Bits + U(0, 8);
}

} // namespace vorel::RepTest
