#pragma once

// stand-in: subsystem 20 (harvesting and resource tables)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerController;

// Which resource a struck map actor gives and how much per hit. The tables
// proper are generated with the harvesting system; until then a small table
// of the synthetic map's own actor names answers (trees, rocks, props and
// the building kit, by the start of the actor's name).
class ZorvHarvestResources
{
public:
    struct FResolvedHit
    {
        bool bFound = false;
        std::string ResourceItemPath;
        int32_t AmountPerHit = 0;
    };
    // By the map actor's path or name: its name after the last "." or ":".
    static FResolvedHit ResolveHit(std::string_view ActorPathOrName);
    // None for damage not above 0, an unknown actor or one without a max
    // health; else max(1, amount per hit × damage / max health, halves to even).
    static std::optional<int32_t> AmountForHit(std::string_view ActorPath, int32_t Damage);
    static std::optional<int32_t> MaxHealthFor(std::string_view ActorPath);
    // Into the player's inventory: the resource's row topped up, else a new
    // row. Stack limits and the drop of what does not fit come with the item
    // stacks.
    static void Grant(APlayerController& Controller, std::string_view ResourceItemPath, int32_t Amount);
};

} // namespace vorel
