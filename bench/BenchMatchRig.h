#pragma once

// A benchmark match as the match loop starts one: the benchmark map on a
// loopback world that listens, no aircraft, and Count synthetic players
// logged in (those the login made no controller for left out).

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Core/GameModePresets.h"
#include "Game/Building/BuildingActor.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::bench
{

// Extra is added to the match's settings, a later pair over an earlier one
// (a benchmark that measures what a feature costs turns it off there).
inline std::vector<std::unique_ptr<SyntheticPlayer>> StartBenchMatch(UWorld& World, int32_t Count,
                                                                     const std::vector<FSettingPair>& Extra = {})
{
    FUrl Url;
    Url.Map = BenchMatch::MapPath;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    RErederIzuravi::FMap Settings{{"AIRCRAFT_ENABLED", "0"}};
    for (const FSettingPair& Pair : Extra) Settings[Pair.first] = Pair.second;
    StartMatchWorld(World, RErederIzuravi(std::move(Settings)), Url, true);
    FBenchRandom Random(1);
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    for (int32_t Index = 0; Index < Count; ++Index)
        if (auto Player = SyntheticPlayer::Join(World, Index, Random)) Players.push_back(std::move(Player));
    return Players;
}

// A mode's preset, then Extra over it.
inline std::vector<FSettingPair> PresetSettings(std::string_view Mode, std::vector<FSettingPair> Extra = {})
{
    std::vector<FSettingPair> Settings;
    for (const FSettingView& Setting : FGameModePresets::For(Mode)->Values)
        Settings.emplace_back(std::string(Setting.Key), std::string(Setting.Value));
    Settings.insert(Settings.end(), std::make_move_iterator(Extra.begin()), std::make_move_iterator(Extra.end()));
    return Settings;
}

// Count wooden wall pieces on a grid of 512 from (3000, -25000, 0),
// registered and placed as a match's player builds stand: what a smash test
// walks past. Health, when given, is each piece's.
inline void PlaceBuildGrid(UWorld& World, int32_t Count, std::optional<int32_t> Health = std::nullopt)
{
    const int32_t Side = int32_t(std::ceil(std::sqrt(double(Count))));
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        const FVector At{float(Index % Side) * 512.0f + 3000.0f, float(Index / Side) * 512.0f - 25000.0f, 0.0f};
        ABuildingActor* Piece = test::PlacePiece(World, test::PiecePath("W", 1, "Solid"), At);
        Piece->SetActorLocation(At);
        if (Health) Piece->Health = *Health;
    }
}

} // namespace vorel::bench
