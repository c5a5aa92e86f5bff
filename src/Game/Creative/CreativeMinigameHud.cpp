// What a plot game's HUD shows: its extensions, scoreboard stats, map
// widget, win condition and display times, from the game's settings.

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvMinigame.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

std::string HudStateText(const AZorvMinigame& Minigame)
{
    std::string Out;
    for (size_t Index = 0; Index < Minigame.UIExtensionTags.size(); ++Index)
    {
        if (Index > 0) Out += ',';
        Out += Minigame.UIExtensionTags[Index];
    }
    return Out + "|" + std::to_string(Minigame.ScoreboardStats.size());
}

// A number read as an integer: truncated toward zero, or the fallback.
int64_t HudTruncated(const std::optional<float>& Value, int64_t Fallback)
{
    return Value && std::isfinite(*Value) ? int64_t(std::trunc(std::clamp(*Value, -1e9f, 1e9f))) : Fallback;
}

} // namespace

void ZorvCreativeMinigame::ApplyUiSettings(UWorld& World, int32_t Plot)
{
    if (FGame* Game = GameOfPlot(World, Plot)) ApplyUiSettings(World, *Game);
}

void ZorvCreativeMinigame::ApplyUiSettings(UWorld& World, FGame& Game)
{
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (Minigame == nullptr) return;
    std::vector<std::string> Tags(BaseHudTags().begin(), BaseHudTags().end());
    const int64_t Extension = HudTruncated(GameSetting(World, Game, "UIExtensionSetting"), -1);
    if (Extension >= 0 && Extension <= 2) Tags.emplace_back(ExtensionHudTags()[size_t(Extension)]);
    if (const std::optional<float> Rounds = GameSetting(World, Game, "TotalRounds"); Rounds && *Rounds > 1.0f)
        Tags.emplace_back("Minigame.UIExtension.Rounds");
    std::vector<UObject*> Stats;
    for (int Index = 0; Index < 5; ++Index)
    {
        const int64_t Stat = HudTruncated(GameSetting(World, Game, "TrackedScoreStat" + std::to_string(Index)), -1);
        if (Stat < 0 || Stat >= int64_t(AZorvMinigame::StatCount)) continue;
        UObject* Filter = AZorvMinigame::StatFilters()[size_t(Stat)];
        if (std::find(Stats.begin(), Stats.end(), Filter) == Stats.end()) Stats.push_back(Filter);
    }
    const std::optional<std::string> MapWidget = GameSettingText(World, Game, "MinigameFullscreenMapWidgetType");

    const std::string Before = HudStateText(*Minigame);
    Minigame->UIExtensionTags.assign(Tags.begin(), Tags.end());
    Minigame->ScoreboardStats.assign(Stats.begin(), Stats.end());
    Minigame->MinigameMapWidget = MapWidget && FCaseFoldEqual{}(*MapWidget, "Default_Map") ? 0 : 1;
    Minigame->WinCondition = GameSetting(World, Game, "WinCondition").value_or(0.0f) >= 1.0f ? 1 : 0;
    Minigame->GameWinnerDisplayTime = GameSetting(World, Game, "WinnerDisplayTime").value_or(3.0f);
    Minigame->GameScoreDisplayTime = GameSetting(World, Game, "ScoreDisplayTime").value_or(5.0f);
    Minigame->RoundWinnerDisplayTime = GameSetting(World, Game, "RoundWinnerDisplayTime").value_or(3.0f);
    Minigame->RoundScoreDisplayTime = GameSetting(World, Game, "RoundScoreDisplayTime").value_or(10.0f);
    Minigame->FlushNetDormancy();
    if (HudStateText(*Minigame) == Before) return;

    std::string Shown;
    for (size_t Index = 0; Index < Tags.size(); ++Index)
    {
        if (Index > 0) Shown += ", ";
        const size_t Dot = Tags[Index].rfind('.');
        Shown += Dot == std::string::npos ? Tags[Index] : Tags[Index].substr(Dot + 1);
    }
    Log::Format("ZorvCreativeMinigame: plot {}'s HUD shows [{}], its scoreboard lists {} stat(s), map widget {}.",
                Game.PlotIndex + 1, Shown, Stats.size(), Minigame->MinigameMapWidget);
}

} // namespace vorel
