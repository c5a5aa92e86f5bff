// The benchmark's matches: the default world has no plots; under the creative
// mode with every client taken to have the hub level, the synthetic players
// the matches log in claim the twelve plots.

#include "Benchmark/BenchRandom.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Net/IpNetDriver.h"
#include "TestKit/QuietLog.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace vorel::test
{
namespace
{

struct FCase
{
    const char* Name;
    std::optional<std::string> Mode;
    FEnvironment Environment;
    int32_t Plots;
};

TEST(CreativeMatches, OnlyTheCreativeModeWithTheAssumedLevelGivesTheSyntheticPlayersPlots)
{
    const FCase Cases[] = {
        {"default", std::nullopt, {}, 0},
        {"creative, hub level not reported", "creative", {}, 0},
        {"creative, hub level assumed", "creative", {{"CREATIVE_ASSUME_LEVEL", "1"}}, 12},
        {"creative, plots off", "creative", {{"CREATIVE_ASSUME_LEVEL", "1"}, {"CREATIVE_PLOTS", "0"}}, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQuietLog Quiet;
        auto World = std::make_unique<UWorld>();
        FUrl Url;
        Url.Map = "/Game/Orvane/Maps/Orvane_Terrain";
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        ASSERT_TRUE(StartMatchWorld(*World, RErederIzuravi::FromSources({}, Case.Mode, Case.Environment), Url, true));
        FBenchRandom Random(1);
        std::vector<std::unique_ptr<SyntheticPlayer>> Players;
        for (int32_t Index = 0; Index < 14; ++Index)
            if (auto Player = SyntheticPlayer::Join(*World, Index, Random)) Players.push_back(std::move(Player));
        ASSERT_EQ(Players.size(), 14u);
        for (int Tick = 0; Tick < 3; ++Tick) World->Tick(1.0f / 60.0f);
        int32_t Owned = 0;
        for (const ZorvCreative::FPlotState& Plot : World->GetSubsystem<ZorvCreative::FState>().Plots)
            Owned += Plot.Owner.has_value();
        EXPECT_EQ(Owned, Case.Plots);
        // Each claimed plot has its game: a settings machine and a game actor,
        // both relevant to every client.
        int32_t Games = 0;
        World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (Actor.bAlwaysRelevant && (dynamic_cast<AZorvMinigame*>(&Actor) != nullptr ||
                                          dynamic_cast<AZorvMinigameSettingsBuilding*>(&Actor) != nullptr))
                ++Games;
        });
        EXPECT_EQ(Games, 2 * Case.Plots);
        World->DisposeAsync().get();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }
}

} // namespace
} // namespace vorel::test
