// The attribute sets' property lists. On the client every attribute is a
// struct of nine members, so attribute k of a set owns handles 9k+1 to 9k+9;
// the server sends only some members (the base and current value, for health
// also the unclamped pair) and keeps the other handles as placeholders. The
// lists are regular, so they are built rather than written out.
//
// Unlike the actor layouts, whose class Get has already checked, an attribute
// set's sources check the set's class themselves: the block writers hand them
// sets by the layout's name, and a building actor's set is also a health set.
#include "Replication/NativeRepDecl.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace vorel
{

namespace
{

constexpr std::array<std::string_view, 9> AttrSetMembers = {
    "BaseValue",         "CurrentValue",        "Minimum",
    "Maximum",           "bIsCurrentClamped",   "bIsBaseClamped",
    "bShouldClampBase",  "UnclampedBaseValue",  "UnclampedCurrentValue"};
constexpr size_t AttrSetBase = 0;
constexpr size_t AttrSetCurrent = 1;
constexpr size_t AttrSetUnclampedBase = 7;
constexpr size_t AttrSetUnclampedCurrent = 8;

// The set a source was given. Exact: that class only; otherwise the health
// set or the one class derived from it (tested by identity, not by a cast, so
// a source stays a compare and a load).
template <typename TSet, bool bExact>
const TSet& AttrSetAs(FRepObject Object)
{
    const UObject& Set = *static_cast<const UObject*>(Object);
    const std::type_info& Type = typeid(Set);
    bool bAccepted = Type == typeid(TSet);
    if constexpr (!bExact)
    {
        static_assert(std::is_same_v<TSet, UZorvHealthSet>, "only the health set accepts a derived class");
        bAccepted = bAccepted || Type == typeid(UZorvBuildingActorSet);
    }
    if (!bAccepted) throw std::bad_cast();
    return static_cast<const TSet&>(Set);
}

template <typename TSet, bool bExact, auto Field>
float AttrSetField(FRepObject Object, int64_t)
{
    return AttrSetAs<TSet, bExact>(Object).*Field;
}

template <typename TSet, int Value>
float AttrSetConstant(FRepObject Object, int64_t)
{
    AttrSetAs<TSet, true>(Object);
    return float(Value);
}

// The jump-boost set keeps one value per attribute name; the definition's
// parameter is the attribute's position.
float AttrSetJumpBoostValue(FRepObject Object, int64_t Position)
{
    const UZorvJumpBoostSet& Set = AttrSetAs<UZorvJumpBoostSet, true>(Object);
    return Set.Values.at(size_t(Position));
}

FRepPropertyDef AttrSetModelled(std::string Name, NativeRepLayouts::FAttributeValue Value, int64_t Param = 0)
{
    FRepPropertyDef Def(std::move(Name), ERepPropertyKind::Float);
    Def.GetFloatValue = Value;
    Def.GetterParam = Param;
    return Def;
}

std::string AttrSetMemberName(std::string_view Attribute, std::string_view Member)
{
    std::string Name(Attribute);
    Name += '.';
    Name += Member;
    return Name;
}

// Nine placeholders for each attribute, in member order.
std::vector<FRepPropertyDef> AttrSetPlaceholders(std::span<const std::string_view> Attributes)
{
    std::vector<FRepPropertyDef> List;
    List.reserve(Attributes.size() * AttrSetMembers.size());
    for (std::string_view Attribute : Attributes)
        for (std::string_view Member : AttrSetMembers)
            List.push_back(NativeRepLayouts::Reserved(AttrSetMemberName(Attribute, Member), ERepPropertyKind::Bool));
    return List;
}

// Overwrites placeholders of one attribute with modelled members. Position is
// the list index of the attribute's CurrentValue (9k+1 for attribute k).
void AttrSetSend(std::vector<FRepPropertyDef>& List, size_t Position, std::string_view Attribute,
                 NativeRepLayouts::FAttributeValue Value, std::span<const size_t> Members)
{
    for (size_t Member : Members)
    {
        const size_t Index = Position - 1 + Member;
        if (Index >= List.size())
            throw std::out_of_range("attribute-set builder: " + std::string(Attribute) + " member index " +
                                    std::to_string(Index) + " outside a list of " + std::to_string(List.size()));
        List[Index] = AttrSetModelled(AttrSetMemberName(Attribute, AttrSetMembers[Member]), Value);
    }
}

constexpr size_t AttrSetBaseAndCurrent[] = {AttrSetBase, AttrSetCurrent};
constexpr size_t AttrSetWithUnclamped[] = {AttrSetBase, AttrSetCurrent, AttrSetUnclampedBase,
                                           AttrSetUnclampedCurrent};

// The ten movement attributes the client knows, in its order.
constexpr std::string_view AttrSetMovementNames[] = {
    "WalkSpeed",          "RunSpeed",  "SprintSpeed",   "FlySpeed",      "CrouchedRunSpeed",
    "CrouchedSprintSpeed", "BackwardSpeedMultiplier", "JumpHeight", "GravityZScale", "VehicleGravityZScale"};

std::vector<FRepPropertyDef> MovementSetReservedNames()
{
    return AttrSetPlaceholders(AttrSetMovementNames);
}

NativeRepLayouts::FAttributeValue AdvancedMovementGetter(std::string_view Attribute)
{
    using S = UZorvAdvancedMovementSet;
    if (Attribute == "GroundFriction") return &AttrSetField<S, true, &S::GroundFriction>;
    if (Attribute == "BrakingDecelerationWalking") return &AttrSetField<S, true, &S::BrakingDecelerationWalking>;
    if (Attribute == "BrakingDecelerationFalling") return &AttrSetField<S, true, &S::BrakingDecelerationFalling>;
    // The client flies with fixed braking and acceleration.
    if (Attribute == "BrakingDecelerationFlying") return &AttrSetConstant<S, 2000>;
    if (Attribute == "MaxAcceleration") return &AttrSetField<S, true, &S::MaxAcceleration>;
    if (Attribute == "MaxAccelerationFlying") return &AttrSetConstant<S, 5000>;
    if (Attribute == "BrakingFrictionFactor") return &AttrSetField<S, true, &S::BrakingFrictionFactor>;
    return nullptr;
}

std::vector<FRepPropertyDef> BuildAdvancedMovementSetProps()
{
    constexpr std::string_view Attributes[] = {"GroundFriction",        "BrakingDecelerationWalking",
                                               "BrakingDecelerationFalling", "BrakingDecelerationFlying",
                                               "MaxAcceleration",       "MaxAccelerationFlying",
                                               "BrakingFrictionFactor"};
    std::vector<FRepPropertyDef> List;
    for (std::string_view Attribute : Attributes)
    {
        const NativeRepLayouts::FAttributeValue Value = AdvancedMovementGetter(Attribute);
        for (std::string_view Member : AttrSetMembers)
        {
            if (Value != nullptr && (Member == "BaseValue" || Member == "CurrentValue"))
                List.push_back(AttrSetModelled(AttrSetMemberName(Attribute, Member), Value));
            else
                List.push_back(NativeRepLayouts::Reserved(AttrSetMemberName(Attribute, Member), ERepPropertyKind::Bool));
        }
    }
    return List;
}

std::vector<FRepPropertyDef> BuildJumpBoostSetProps()
{
    std::vector<FRepPropertyDef> List;
    for (size_t Position = 0; Position < UZorvJumpBoostSet::AttributeNames.size(); ++Position)
    {
        const std::string_view Attribute = UZorvJumpBoostSet::AttributeNames[Position];
        for (std::string_view Member : AttrSetMembers)
        {
            if (Member == "BaseValue" || Member == "CurrentValue")
                List.push_back(AttrSetModelled(AttrSetMemberName(Attribute, Member), &AttrSetJumpBoostValue,
                                               int64_t(Position)));
            else
                List.push_back(NativeRepLayouts::Reserved(AttrSetMemberName(Attribute, Member), ERepPropertyKind::Bool));
        }
    }
    return List;
}

std::array<FRepPropertyDef, 2> Attribute(std::string_view Name, NativeRepLayouts::FAttributeValue Value)
{
    return {AttrSetModelled(AttrSetMemberName(Name, "BaseValue"), Value),
            AttrSetModelled(AttrSetMemberName(Name, "CurrentValue"), Value)};
}

std::vector<FRepPropertyDef> BuildMovementSetProps(std::span<const FRepPropertyDef> ReservedNames)
{
    using S = UZorvMovementSet;
    std::vector<FRepPropertyDef> List(ReservedNames.begin(), ReservedNames.end());
    const auto Send = [&List](size_t Position, std::string_view Name, NativeRepLayouts::FAttributeValue Value)
    {
        std::array<FRepPropertyDef, 2> Members = Attribute(Name, Value);
        if (Position >= List.size()) throw std::out_of_range("BuildMovementSetProps: position outside the list");
        List[Position - 1] = std::move(Members[0]);
        List[Position] = std::move(Members[1]);
    };
    Send(1, "WalkSpeed", &AttrSetField<S, true, &S::WalkSpeed>);
    Send(10, "RunSpeed", &AttrSetField<S, true, &S::RunSpeed>);
    Send(19, "SprintSpeed", &AttrSetField<S, true, &S::SprintSpeed>);
    Send(28, "FlySpeed", &AttrSetField<S, true, &S::FlySpeed>);
    Send(37, "CrouchedRunSpeed", &AttrSetField<S, true, &S::CrouchedRunSpeed>);
    Send(46, "CrouchedSprintSpeed", &AttrSetField<S, true, &S::CrouchedSprintSpeed>);
    Send(55, "BackwardSpeedMultiplier", &AttrSetField<S, true, &S::BackwardSpeedMultiplier>);
    Send(64, "JumpHeight", &AttrSetField<S, true, &S::JumpHeight>);
    // The client's base gravity scale is always 1; the low-gravity features
    // change only the current one.
    List.at(72) = AttrSetModelled("GravityZScale.BaseValue", &AttrSetConstant<S, 1>);
    List.at(73) = AttrSetModelled("GravityZScale.CurrentValue", &AttrSetField<S, true, &S::GravityZScale>);
    // The speed multiplier is a two-member attribute after the nine-member ones.
    List.push_back(AttrSetModelled("SpeedMultiplier.BaseValue", &AttrSetField<S, true, &S::SpeedMultiplier>));
    List.push_back(AttrSetModelled("SpeedMultiplier.CurrentValue", &AttrSetField<S, true, &S::SpeedMultiplier>));
    return List;
}

std::vector<FRepPropertyDef> BuildPlayerAttrSetProps()
{
    using S = UZorvPlayerAttrSet;
    constexpr std::string_view Attributes[] = {"Stamina", "StaminaRegenRate", "StaminaRegenDelay", "MaxStamina"};
    std::vector<FRepPropertyDef> List = AttrSetPlaceholders(Attributes);
    AttrSetSend(List, 1, "Stamina", &AttrSetField<S, true, &S::Stamina>, AttrSetBaseAndCurrent);
    AttrSetSend(List, 10, "StaminaRegenRate", &AttrSetField<S, true, &S::StaminaRegenRate>, AttrSetBaseAndCurrent);
    AttrSetSend(List, 19, "StaminaRegenDelay", &AttrSetField<S, true, &S::StaminaRegenDelay>, AttrSetBaseAndCurrent);
    AttrSetSend(List, 28, "MaxStamina", &AttrSetField<S, true, &S::MaxStamina>, AttrSetBaseAndCurrent);
    return List;
}

std::vector<FRepPropertyDef> BuildBuildingActorSetProps()
{
    // A building actor's set is exactly that class; its fields are the health set's.
    using S = UZorvBuildingActorSet;
    constexpr std::string_view Attributes[] = {"Health", "MaxHealth"};
    std::vector<FRepPropertyDef> List = AttrSetPlaceholders(Attributes);
    AttrSetSend(List, 1, "Health", &AttrSetField<S, true, &S::Health>, AttrSetWithUnclamped);
    AttrSetSend(List, 10, "MaxHealth", &AttrSetField<S, true, &S::MaxHealth>, AttrSetWithUnclamped);
    return List;
}

std::vector<FRepPropertyDef> BuildHealthSetProps()
{
    using S = UZorvHealthSet;
    // The client's Shield is the maximum shield and CurrentShield the current one.
    constexpr std::string_view Attributes[] = {"Health", "MaxHealth", "CurrentShield", "Shield"};
    std::vector<FRepPropertyDef> List = AttrSetPlaceholders(Attributes);
    AttrSetSend(List, 1, "Health", &AttrSetField<S, false, &S::Health>, AttrSetWithUnclamped);
    AttrSetSend(List, 10, "MaxHealth", &AttrSetField<S, false, &S::MaxHealth>, AttrSetWithUnclamped);
    AttrSetSend(List, 19, "CurrentShield", &AttrSetField<S, false, &S::Shield>, AttrSetWithUnclamped);
    AttrSetSend(List, 28, "Shield", &AttrSetField<S, false, &S::MaxShield>, AttrSetWithUnclamped);
    return List;
}

} // namespace

namespace RepDecl
{

void DeclareAttributeSets(FRepDeclBuilder& B)
{
    // Built, not transcribed: kept uncounted.
    const auto& ReservedNames = B.Keep("MovementSetReservedNames", MovementSetReservedNames());
    const auto& Movement = B.Keep("MovementSetProps", BuildMovementSetProps(ReservedNames));
    const auto& PlayerAttr = B.Keep("PlayerAttrSetProps", BuildPlayerAttrSetProps());
    const auto& BuildingActor = B.Keep("BuildingActorSetProps", BuildBuildingActorSetProps());
    const auto& Health = B.Keep("HealthSetProps", BuildHealthSetProps());
    B.Layout("PlayerAttrSet", PlayerAttr, 36);
    B.Layout("AdvancedMovementSet", B.Keep("AdvancedMovementSetProps", BuildAdvancedMovementSetProps()), 63);
    B.Layout("JumpBoostSet", B.Keep("JumpBoostSetProps", BuildJumpBoostSetProps()), 117);
    B.Layout("MovementSet", Movement, 92);
    B.Layout("BuildingActorSet", BuildingActor, 18);
    B.Layout("HealthSet", Health, 36);
}

} // namespace RepDecl
} // namespace vorel
