#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Game/Loot/LootTables.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class APawn;
class APlayerController;

// What a container the player opened drops: which tier group a placed
// container rolls (by the table of the map's placed containers, else by its
// name) and the fan of tosses in front of the player.
class ZorvLootDrops
{
public:
    // One toss: where a pickup starts and its launch velocity.
    struct FPickupToss
    {
        FVector Start;
        FVector Velocity;
        bool operator==(const FPickupToss&) const = default;
    };

    // Level-dot-actor name to 'C' (chest) or 'A' (ammo box), any case.
    using FPlacedContainers = std::unordered_map<std::string, char, FCaseFoldHash, FCaseFoldEqual>;
    // The map's placed containers, read once from the content file beside
    // the program (PlacedContainersFile).
    static const FPlacedContainers& PlacedContainers();
    static constexpr std::string_view PlacedContainersFile = "PlacedContainers.txt";
    // Its rows: "level.actor", a tab, then C or A; other lines are refused
    // with their line number (std::runtime_error).
    static FPlacedContainers ParsePlacedContainers(std::string_view Text);
    // The table from the file beside the program (else in the working
    // folder); empty, with one line, when neither can be read.
    static FPlacedContainers LoadPlacedContainers();

    // The tier group a container path rolls, or none.
    static std::optional<std::string_view> ContainerTierGroupFor(std::string_view Path);
    // The path's level-and-name key is a row of PlacedContainers.
    static bool IsPlacedContainerPath(std::string_view Path);

    // Rolls the tier group and drops the result in front of the player.
    static void DropContainerLoot(APlayerController& Controller, std::string_view TierGroup, std::string_view Label);
    static void DropLoot(APlayerController& Controller, std::span<const ZorvLootTables::FLootDrop> Drops,
                         std::string_view Label);
    // Count tosses fanned out in front of the pawn, drawn from the world's
    // loot generator.
    static std::vector<FPickupToss> ContainerLootTosses(APawn& Pawn, int32_t Count);
};

} // namespace vorel
