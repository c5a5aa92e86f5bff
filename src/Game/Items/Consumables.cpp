#include "Game/Items/Consumables.h"

#include "Core/MathUtil.h"
#include "Data/ConsumableRows.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

constexpr float Unset = std::numeric_limits<float>::quiet_NaN();
constexpr std::string_view InstanceMarker = "PlaysetGrenade_Instance";

using FEffect = ZorvConsumables::FConsumableEffect;

struct FCatalogue
{
    ZorvConsumables::TNameMap<FEffect> Effects;
    ZorvConsumables::TNameMap<std::string_view> ToolClasses;
    ZorvConsumables::TNameMap<std::string_view> ItemPaths;
    ZorvConsumables::TNameMap<std::string_view> FireAbilities;
    ZorvConsumables::TNameMap<std::string_view> ProjectileTemplates;
    ZorvConsumables::TNameMap<std::string_view> AlternateAbilities;
    ZorvConsumables::FNameSet ReplicatedAlternateAbilityInstances;
    ZorvConsumables::FNameSet ReplicatedAbilityInstances;

    FCatalogue()
    {
        // The six healing items; their display texts are this project's own.
        // Use times end in .03 s, not on whole or half seconds.
        const FEffect Heals[] = {
            {"Gauze Wrap", true, 15.0f, 0.75f, false, Unset, Unset, 3.53f, Unset, Unset, Unset},
            {"Field Medkit", true, 100.0f, Unset, false, Unset, Unset, 10.03f, Unset, Unset, Unset},
            {"Violet Tonic", false, Unset, Unset, true, Unset, Unset, 2.03f, 75.0f, 1.0f, 0.5f},
            {"Shield Sip", false, Unset, Unset, true, 25.0f, 0.5f, 2.03f, Unset, Unset, Unset},
            {"Shield Flask", false, Unset, Unset, true, 50.0f, Unset, 5.03f, Unset, Unset, Unset},
            {"Grand Medkit", true, 100.0f, Unset, true, 100.0f, Unset, 15.03f, Unset, Unset, Unset},
        };
        constexpr std::string_view HealKeys[] = {"Orvane_Bandage",     "Orvane_Medkit",  "Orvane_PurpleStuff",
                                                 "Orvane_ShieldSmall", "Orvane_Shields", "Orvane_SuperMedkit"};
        for (size_t Index = 0; Index < std::size(Heals); ++Index) Effects.insert_or_assign(HealKeys[Index], Heals[Index]);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
        {
            const FConsumableRow& Row = GConsumableRows[Index];
            ToolClasses.insert_or_assign(Row.ShortName, Row.ToolClass);
        }
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            ItemPaths.insert_or_assign(GConsumableRows[Index].ShortName, GConsumableRows[Index].ItemPath);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            FireAbilities.insert_or_assign(GConsumableRows[Index].ShortName, GConsumableRows[Index].FireAbility);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            if (const char* Projectile = GConsumableRows[Index].ProjectileTemplate)
                ProjectileTemplates.insert_or_assign(GConsumableRows[Index].ShortName, Projectile);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            if (const char* Alternate = GConsumableRows[Index].AlternateAbility)
                AlternateAbilities.insert_or_assign(GConsumableRows[Index].ShortName, Alternate);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            if (GConsumableRows[Index].ReplicatedAlternateAbilityInstance)
                ReplicatedAlternateAbilityInstances.insert(GConsumableRows[Index].ShortName);
        for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
            if (GConsumableRows[Index].ReplicatedAbilityInstance)
                ReplicatedAbilityInstances.insert(GConsumableRows[Index].ShortName);
    }
};

const FCatalogue& Catalogue()
{
    static const FCatalogue Built;
    return Built;
}

} // namespace

bool ZorvConsumables::FConsumableEffect::operator==(const FConsumableEffect& Other) const
{
    return DisplayName == Other.DisplayName && HealsHealth == Other.HealsHealth &&
           SameFloat(HealthAmount, Other.HealthAmount) && SameFloat(HealthCapFraction, Other.HealthCapFraction) &&
           HealsShields == Other.HealsShields && SameFloat(ShieldAmount, Other.ShieldAmount) &&
           SameFloat(ShieldCapFraction, Other.ShieldCapFraction) &&
           SameFloat(TriggerDuration, Other.TriggerDuration) && SameFloat(OverTimeTotal, Other.OverTimeTotal) &&
           SameFloat(OverTimePerTick, Other.OverTimePerTick) && SameFloat(OverTimeTickRate, Other.OverTimeTickRate);
}

std::string ZorvConsumables::FConsumableEffect::ToString() const
{
    return fmt::format("FConsumableEffect {{ DisplayName = {}, HealsHealth = {}, HealthAmount = {}, "
                       "HealthCapFraction = {}, HealsShields = {}, ShieldAmount = {}, ShieldCapFraction = {}, "
                       "TriggerDuration = {}, OverTimeTotal = {}, OverTimePerTick = {}, OverTimeTickRate = {} }}",
                       DisplayName, HealsHealth, HealthAmount, HealthCapFraction, HealsShields, ShieldAmount,
                       ShieldCapFraction, TriggerDuration, OverTimeTotal, OverTimePerTick, OverTimeTickRate);
}

const ZorvConsumables::TNameMap<ZorvConsumables::FConsumableEffect>& ZorvConsumables::Effects()
{
    return Catalogue().Effects;
}

const ZorvConsumables::TNameMap<std::string_view>& ZorvConsumables::ToolClasses()
{
    return Catalogue().ToolClasses;
}

const ZorvConsumables::TNameMap<std::string_view>& ZorvConsumables::ItemPaths()
{
    return Catalogue().ItemPaths;
}

const ZorvConsumables::TNameMap<std::string_view>& ZorvConsumables::FireAbilities()
{
    return Catalogue().FireAbilities;
}

const ZorvConsumables::TNameMap<std::string_view>& ZorvConsumables::ProjectileTemplates()
{
    return Catalogue().ProjectileTemplates;
}

const ZorvConsumables::TNameMap<std::string_view>& ZorvConsumables::AlternateAbilities()
{
    return Catalogue().AlternateAbilities;
}

const ZorvConsumables::FNameSet& ZorvConsumables::ReplicatedAlternateAbilityInstances()
{
    return Catalogue().ReplicatedAlternateAbilityInstances;
}

const ZorvConsumables::FNameSet& ZorvConsumables::ReplicatedAbilityInstances()
{
    return Catalogue().ReplicatedAbilityInstances;
}

std::span<const FConsumableRow> ZorvConsumables::Rows()
{
    return {GConsumableRows, GConsumableRowCount};
}

std::string_view ZorvConsumables::Canonical(std::string_view Name)
{
    if (ToolClasses().contains(Name)) return Name;
    if (ContainsCaseFold(Name, InstanceMarker)) return BuildTheBoxInstance;
    return Name;
}

std::optional<std::string> ZorvConsumables::ItemPathFor(std::string_view Name)
{
    const auto& Paths = ItemPaths();
    if (const auto Found = Paths.find(Name); Found != Paths.end()) return std::string(Found->second);
    if (Canonical(Name) == Name) return std::nullopt;
    return fmt::format("{}{}.{}", InstanceFolder, Name, Name);
}

std::optional<ZorvConsumables::FConsumableEffect> ZorvConsumables::EffectFor(std::string_view Name)
{
    const auto& Table = Effects();
    const auto Found = Table.find(Name);
    if (Found == Table.end()) return std::nullopt;
    return Found->second;
}

bool ZorvConsumables::NeedsReplicatedAbilityInstance(std::string_view Name)
{
    return ReplicatedAbilityInstances().contains(Canonical(Name));
}

} // namespace vorel
