#include "Game/Creative/ZorvMinigame.h"

#include "Core/AssetRegistry.h"

#include <string>

namespace vorel
{

const std::array<UObject*, AZorvMinigame::StatCount>& AZorvMinigame::StatFilters()
{
    static const std::array<UObject*, StatCount> Filters = [] {
        static constexpr std::string_view Names[StatCount] = {
            "PlayerKills", "PlayerAssists", "PlayerDeaths", "Challenge_All",   "PlayerHealth", "AIKills",
            "Score",       "Destructible_All", "Time",      "PlayerLivesLeft", "LapTime"};
        std::array<UObject*, StatCount> Made{};
        for (size_t Index = 0; Index < StatCount; ++Index)
        {
            const std::string Name = "MinigameStat_" + std::string(Names[Index]);
            Made[Index] = UAssetRegistry::GetOrCreate("/Game/Orvane/Playset/Minigames/StatFilters/" + Name + "." + Name + "_C");
        }
        return Made;
    }();
    return Filters;
}

AZorvMinigame::AZorvMinigame()
    : TrackedStats(StatFilters().begin(), StatFilters().end())
{
    bAlwaysRelevant = true;
}

AZorvMinigameSettingsBuilding::AZorvMinigameSettingsBuilding() { bAlwaysRelevant = true; }

} // namespace vorel
