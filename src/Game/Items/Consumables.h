#pragma once

#include "Core/TransparentStringHash.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vorel
{

struct FConsumableRow;

// The fixed catalogue of consumables (items a pawn holds and uses or
// throws), keyed by short name (the item definition's object name), letter
// case ignored. Built once on first use and only read afterwards, so every
// world's tick thread reads it without a lock.
class ZorvConsumables
{
public:
    // What one use of a healing consumable does. A float left unset is NaN,
    // and two NaNs compare equal.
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
        std::string ToString() const;
    };

    template <typename TValue>
    using TNameMap = std::unordered_map<std::string_view, TValue, FCaseFoldHash, FCaseFoldEqual>;
    using FNameSet = std::unordered_set<std::string_view, FCaseFoldHash, FCaseFoldEqual>;

    // The tables. ToolClasses, ItemPaths and FireAbilities hold the
    // catalogue's keys; every other table's keys lie within them.
    static const TNameMap<FConsumableEffect>& Effects();
    static const TNameMap<std::string_view>& ToolClasses();
    static const TNameMap<std::string_view>& ItemPaths();
    static const TNameMap<std::string_view>& FireAbilities();
    static const TNameMap<std::string_view>& ProjectileTemplates();
    static const TNameMap<std::string_view>& AlternateAbilities();
    static const FNameSet& ReplicatedAlternateAbilityInstances();
    static const FNameSet& ReplicatedAbilityInstances();
    // The generated rows in ordinal order of their keys, for callers that
    // walk the catalogue.
    static std::span<const FConsumableRow> Rows();

    // The prefab-grenade instance every unlisted instance is known as.
    static constexpr std::string_view BuildTheBoxInstance = "Orvane_PlaysetGrenade_Instance_BuildTheBox";
    static constexpr std::string_view InstanceFolder =
        "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/";

    // The name the catalogue knows an item under: the name itself when it is
    // a key, the build-the-box instance for an unlisted name that carries
    // the instance marker, else the name itself. An unchanged name is the
    // very view passed in (same data), so a caller tells a change by the
    // pointer.
    static std::string_view Canonical(std::string_view Name);
    // The item definition path of the name as passed; an unlisted
    // prefab-grenade instance gets a path in the instance folder.
    static std::optional<std::string> ItemPathFor(std::string_view Name);
    // The healing row of the name as passed, as a copy.
    static std::optional<FConsumableEffect> EffectFor(std::string_view Name);
    // Whether the fire ability of the canonical name is granted with a
    // replicated ability instance.
    static bool NeedsReplicatedAbilityInstance(std::string_view Name);
};

} // namespace vorel
