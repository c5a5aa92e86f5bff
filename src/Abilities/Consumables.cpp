// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/Consumables.h"

#include <array>
#include <cctype>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

bool ConsumablesSameText(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t Index = 0; Index < A.size(); ++Index)
        if (std::tolower(static_cast<unsigned char>(A[Index])) != std::tolower(static_cast<unsigned char>(B[Index])))
            return false;
    return true;
}

// This project's own consumables: three thrown ones, one thrown playset
// (never laid out for warmup) and two that are drunk or applied.
constexpr std::array<ZorvConsumables::FConsumableRow, 6> ConsumableTable{{
    {"ClapGrenade", "ClapGrenade", "/Game/Orvane/Abilities/Thrown/GA_Throw_ClapGrenade.GA_Throw_ClapGrenade_C",
     "/Game/Orvane/Projectiles/Proj_ClapGrenade.Proj_ClapGrenade_C",
     "/Game/Orvane/Items/Consumables/ClapGrenade/WID_ClapGrenade.WID_ClapGrenade"},
    {"DriftOrb", "DriftOrb", "/Game/Orvane/Abilities/Thrown/GA_DriftOrb_WithTrajectory.GA_DriftOrb_WithTrajectory_C",
     "/Game/Orvane/Projectiles/Proj_DriftOrb.Proj_DriftOrb_C",
     "/Game/Orvane/Items/Consumables/DriftOrb/WID_DriftOrb.WID_DriftOrb"},
    {"FogCan", "FogCanister", "/Game/Orvane/Abilities/Thrown/GA_Throw_FogCan.GA_Throw_FogCan_C",
     "/Game/Orvane/Projectiles/Proj_FogCan.Proj_FogCan_C",
     "/Game/Orvane/Items/Consumables/FogCan/WID_FogCan.WID_FogCan"},
    {"HutPlayset", "HutPlayset", "/Game/Orvane/Abilities/Thrown/GA_Throw_HutPlayset.GA_Throw_HutPlayset_C",
     "/Game/Orvane/Projectiles/Proj_HutPlayset.Proj_HutPlayset_C",
     "/Game/Orvane/Items/Consumables/HutPlayset/WID_HutPlayset.WID_HutPlayset"},
    {"ShieldTonic", "ShieldTonic", "/Game/Orvane/Abilities/Drink/GA_Drink_ShieldTonic.GA_Drink_ShieldTonic_C", "",
     "/Game/Orvane/Items/Consumables/ShieldTonic/WID_ShieldTonic.WID_ShieldTonic"},
    {"MendWrap", "MendWrap", "/Game/Orvane/Abilities/Apply/GA_Apply_MendWrap.GA_Apply_MendWrap_C", "",
     "/Game/Orvane/Items/Consumables/MendWrap/WID_MendWrap.WID_MendWrap"},
}};

const ZorvConsumables::FConsumableRow* ConsumablesFind(std::string_view Name)
{
    for (const ZorvConsumables::FConsumableRow& Row : ConsumableTable)
        if (ConsumablesSameText(Row.ShortName, Name) || ConsumablesSameText(Row.CanonicalName, Name)) return &Row;
    return nullptr;
}

// The six healing rows; the display names are this project's own.
constexpr float ConsumablesUnset = std::numeric_limits<float>::quiet_NaN();
struct FConsumablesEffectRow
{
    std::string_view Key;
    std::string_view DisplayName;
    bool HealsHealth;
    float HealthAmount;
    float HealthCapFraction;
    bool HealsShields;
    float ShieldAmount;
    float ShieldCapFraction;
    float TriggerDuration;
    float OverTimeTotal;
    float OverTimePerTick;
    float OverTimeTickRate;
};
constexpr std::array<FConsumablesEffectRow, 6> ConsumablesEffectTable{{
    {"Orvane_Bandage", "Mend Wrap", true, 15.0f, 0.75f, false, ConsumablesUnset, ConsumablesUnset, 3.53f, ConsumablesUnset, ConsumablesUnset, ConsumablesUnset},
    {"Orvane_Medkit", "Field Kit", true, 100.0f, ConsumablesUnset, false, ConsumablesUnset, ConsumablesUnset, 10.03f, ConsumablesUnset, ConsumablesUnset, ConsumablesUnset},
    {"Orvane_PurpleStuff", "Violet Draught", false, ConsumablesUnset, ConsumablesUnset, true, ConsumablesUnset, ConsumablesUnset, 2.03f, 75.0f, 1.0f, 0.5f},
    {"Orvane_ShieldSmall", "Small Ward", false, ConsumablesUnset, ConsumablesUnset, true, 25.0f, 0.5f, 2.03f, ConsumablesUnset, ConsumablesUnset, ConsumablesUnset},
    {"Orvane_Shields", "Ward Tonic", false, ConsumablesUnset, ConsumablesUnset, true, 50.0f, ConsumablesUnset, 5.03f, ConsumablesUnset, ConsumablesUnset, ConsumablesUnset},
    {"Orvane_SuperMedkit", "Grand Kit", true, 100.0f, ConsumablesUnset, true, 100.0f, ConsumablesUnset, 15.03f, ConsumablesUnset, ConsumablesUnset, ConsumablesUnset},
}};

bool ConsumablesSameFloat(float A, float B) { return A == B || (std::isnan(A) && std::isnan(B)); }

} // namespace

bool ZorvConsumables::FConsumableEffect::operator==(const FConsumableEffect& Other) const
{
    return DisplayName == Other.DisplayName && HealsHealth == Other.HealsHealth &&
           ConsumablesSameFloat(HealthAmount, Other.HealthAmount) &&
           ConsumablesSameFloat(HealthCapFraction, Other.HealthCapFraction) && HealsShields == Other.HealsShields &&
           ConsumablesSameFloat(ShieldAmount, Other.ShieldAmount) &&
           ConsumablesSameFloat(ShieldCapFraction, Other.ShieldCapFraction) &&
           ConsumablesSameFloat(TriggerDuration, Other.TriggerDuration) &&
           ConsumablesSameFloat(OverTimeTotal, Other.OverTimeTotal) &&
           ConsumablesSameFloat(OverTimePerTick, Other.OverTimePerTick) &&
           ConsumablesSameFloat(OverTimeTickRate, Other.OverTimeTickRate);
}

std::optional<ZorvConsumables::FConsumableEffect> ZorvConsumables::EffectFor(std::string_view Name)
{
    for (const FConsumablesEffectRow& Row : ConsumablesEffectTable)
        if (ConsumablesSameText(Row.Key, Name))
            return FConsumableEffect{std::string(Row.DisplayName), Row.HealsHealth, Row.HealthAmount,
                                     Row.HealthCapFraction, Row.HealsShields, Row.ShieldAmount, Row.ShieldCapFraction,
                                     Row.TriggerDuration, Row.OverTimeTotal, Row.OverTimePerTick, Row.OverTimeTickRate};
    return std::nullopt;
}

bool ZorvConsumables::NeedsReplicatedAbilityInstance(std::string_view) { return false; }
bool ZorvConsumables::AlternateNeedsReplicatedAbilityInstance(std::string_view) { return false; }

std::span<const ZorvConsumables::FConsumableRow> ZorvConsumables::Rows() { return ConsumableTable; }

std::string ZorvConsumables::Canonical(std::string_view Name)
{
    const FConsumableRow* Row = ConsumablesFind(Name);
    return std::string(Row != nullptr ? Row->CanonicalName : Name);
}

std::optional<std::string> ZorvConsumables::ItemPathFor(std::string_view ShortName)
{
    const FConsumableRow* Row = ConsumablesFind(ShortName);
    if (Row == nullptr || Row->ItemPath.empty()) return std::nullopt;
    return std::string(Row->ItemPath);
}

std::optional<std::string_view> ZorvConsumables::ProjectileTemplateFor(std::string_view CanonicalName)
{
    const FConsumableRow* Row = ConsumablesFind(CanonicalName);
    if (Row == nullptr || Row->ProjectileTemplate.empty()) return std::nullopt;
    return Row->ProjectileTemplate;
}

std::optional<std::string_view> ZorvConsumables::AbilityPathFor(std::string_view ShortName)
{
    const FConsumableRow* Row = ConsumablesFind(ShortName);
    if (Row == nullptr) return std::nullopt;
    return Row->AbilityPath;
}

} // namespace vorel
