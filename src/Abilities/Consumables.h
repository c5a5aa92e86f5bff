#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// The consumables catalogue. The catalogue proper comes with the item
// tables; until then a small table of the project's own consumables answers,
// keyed by short name.
class ZorvConsumables
{
public:
    struct FConsumableRow
    {
        std::string_view ShortName;
        std::string_view CanonicalName;
        std::string_view AbilityPath;
        // Empty for a consumable that is not thrown.
        std::string_view ProjectileTemplate;
        std::string_view ItemPath;
    };

    static bool NeedsReplicatedAbilityInstance(std::string_view CanonicalName);
    // The second set: items whose alternate ability needs an instance.
    static bool AlternateNeedsReplicatedAbilityInstance(std::string_view CanonicalName);

    // The short names of the tool-class table, with their rows.
    static std::span<const FConsumableRow> Rows();
    // The canonical name of a short or canonical name (case ignored), else
    // the name itself.
    static std::string Canonical(std::string_view Name);
    static std::optional<std::string> ItemPathFor(std::string_view ShortName);
    static std::optional<std::string_view> ProjectileTemplateFor(std::string_view CanonicalName);
    static std::optional<std::string_view> AbilityPathFor(std::string_view ShortName);

    // What using one healing item does; a float that a row leaves unset is
    // NaN, and two NaNs compare equal.
    struct FConsumableEffect
    {
        std::string DisplayName;
        bool HealsHealth = false;
        float HealthAmount = 0.0f;
        float HealthCapFraction = 0.0f;
        bool HealsShields = false;
        float ShieldAmount = 0.0f;
        float ShieldCapFraction = 0.0f;
        float TriggerDuration = 0.0f;
        float OverTimeTotal = 0.0f;
        float OverTimePerTick = 0.0f;
        float OverTimeTickRate = 0.0f;

        bool operator==(const FConsumableEffect& Other) const;
    };
    // The healing row of the name as passed (case ignored), as a copy.
    static std::optional<FConsumableEffect> EffectFor(std::string_view Name);
};

} // namespace vorel
