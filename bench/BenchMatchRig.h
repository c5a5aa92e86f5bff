#pragma once

// A benchmark match as the match loop starts one: the benchmark map on a
// loopback world that listens, no aircraft, and Count synthetic players
// logged in (those the login made no controller for left out).

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorel::bench
{

// A benchmark match with the world's settings given (a mode's preset, say).
inline std::vector<std::unique_ptr<SyntheticPlayer>> StartBenchMatch(UWorld& World, int32_t Count,
                                                                     RErederIzuravi Settings)
{
    FUrl Url;
    Url.Map = BenchMatch::MapPath;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    StartMatchWorld(World, std::move(Settings), Url, true);
    FBenchRandom Random(1);
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    for (int32_t Index = 0; Index < Count; ++Index)
        if (auto Player = SyntheticPlayer::Join(World, Index, Random)) Players.push_back(std::move(Player));
    return Players;
}

// With no aircraft and nothing else set.
inline std::vector<std::unique_ptr<SyntheticPlayer>> StartBenchMatch(UWorld& World, int32_t Count)
{
    return StartBenchMatch(World, Count, RErederIzuravi({{"AIRCRAFT_ENABLED", "0"}}));
}

} // namespace vorel::bench
