// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeMinigame.h"

#include "Core/Log.h"
#include "Game/Creative/ZorvVolume.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

void ZorvCreativeMinigame::Start(APlayerController& Controller)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.Start: {} owns no island - ignored", Controller.Name.ToString());
}

void ZorvCreativeMinigame::Restart(APlayerController& Controller)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.Restart: {} owns no island - ignored", Controller.Name.ToString());
}

void ZorvCreativeMinigame::End(APlayerController& Controller, bool bAbandon)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.End: {} owns no island - {} ignored", Controller.Name.ToString(),
                        bAbandon ? "abandon" : "end");
}

void ZorvCreativeMinigame::EnsurePlot(UWorld& World, int32_t Plot, AZorvVolume& Volume)
{
    FPlotGames::FGame& Game = World.GetSubsystem<FPlotGames>().Plots.at(size_t(Plot));
    if (Game.bMade) return;
    Game.bMade = true;
    Game.SettingsMachine = &Volume;
}

std::optional<uint8_t> ZorvCreativeMinigame::MinigameState(UWorld& World, int32_t Plot)
{
    const FPlotGames::FGame& Game = World.GetSubsystem<FPlotGames>().Plots.at(size_t(Plot));
    if (!Game.bMade) return std::nullopt;
    return Game.MinigameState;
}

AActor* ZorvCreativeMinigame::SettingsMachine(UWorld& World, int32_t Plot)
{
    return World.GetSubsystem<FPlotGames>().Plots.at(size_t(Plot)).SettingsMachine;
}

bool ZorvCreativeMinigame::IsGameSettingKey(std::string_view Key)
{
    static constexpr std::string_view Keys[] = {"NumberOfTeams", "TimeLimit", "ScoreToEnd", "RoundCount",
                                                "WinCondition"};
    return std::find(std::begin(Keys), std::end(Keys), Key) != std::end(Keys);
}

} // namespace vorel
