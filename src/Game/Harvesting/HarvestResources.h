#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class APlayerController;
class UObject;

// What a struck map actor yields: its resource, the amount per hit and the
// maximum health of baked map props, from tables keyed by the stem of the
// actor's name (Stem), and the grant of what was harvested into the player's
// inventory with the overflow dropped at the player's feet.
//
// The tables are built together, once per process, by the first lookup that
// needs them, and are then read without locks from every world's tick
// thread. The only mutable state is the set of stems already reported
// missing.
class ZorvHarvestResources
{
public:
    struct FResolved
    {
        std::string_view ItemDefinitionPath;
        std::string_view Tier;
        std::string_view Curve;

        bool operator==(const FResolved&) const = default;
    };
    struct FResolvedHit
    {
        std::string_view ResourceItemPath;
        int32_t AmountPerHit = 0;

        bool operator==(const FResolvedHit&) const = default;
    };

    // The most missing stems ever reported (and recorded) in one process.
    static constexpr size_t MissingStemsReported = 40;

    // The text less the digits that end it (with one '_' directly before
    // them), then less every trailing '_': 'Widget_12' and 'Widget12' give
    // 'Widget', 'Widget_12_' stays 'Widget_12'. A view into Text.
    static std::string_view Stem(std::string_view Text);

    // By the stem of the name's text after its last '.': the resource's item
    // definition path, the tier and the curve. A stem missing from the table
    // is reported once (for the first 40 of the process).
    static std::optional<FResolved> Resolve(std::string_view Name);
    // A row text split at '|' into at most three parts (the third keeps any
    // further '|'): the resource's name in ItemDefinitionPath, the tier
    // ("Medium" when there is none) and the curve (empty when there is none).
    static FResolved SplitRow(std::string_view Row);
    // The curve's amount per hit (rounded, at least 1), else the tier's,
    // else 3.
    static int32_t AmountFor(std::string_view Tier, std::string_view Curve);
    static std::optional<FResolvedHit> ResolveHit(std::string_view Name);
    // The max health of the name's stem, for every system that damages,
    // edits or breaks baked map props. Records and writes nothing.
    static std::optional<int32_t> MaxHealthFor(std::string_view Name);
    // The per-hit amount scaled by Damage over the max health (float32,
    // product first, ties to even), at least 1; none for Damage not above 0,
    // an unresolved name or one without a positive max health.
    static std::optional<int32_t> AmountForHit(std::string_view Name, int32_t Damage);

    // Amount of the resource into the controller's inventory (nothing
    // without one); what does not fit is dropped as one pickup.
    static void Grant(APlayerController& Controller, std::string_view ItemDefinitionPath, int32_t Amount);
    static void DropOverflow(APlayerController& Controller, UObject& ItemDefinition, int32_t Count);

    // The number of distinct missing stems recorded so far (at most 40).
    static size_t WarnedStemCount();
};

} // namespace vorel
