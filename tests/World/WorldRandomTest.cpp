// A match's random draws: unseeded, every world draws afresh; seeded, two
// worlds given the same seed draw the same ids, loadouts, headings and storm,
// and one feature drawing more never moves another feature's draws.

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/SafeZoneSystem.h"
#include "World/MatchWorld.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/WorldRandom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

constexpr EWorldRandomStream EveryStream[] = {EWorldRandomStream::Guids, EWorldRandomStream::Loadouts,
                                              EWorldRandomStream::AircraftYaw, EWorldRandomStream::Storm};

std::vector<uint64_t> FirstDraws(FWorldRandom& Random, EWorldRandomStream Which)
{
    std::vector<uint64_t> Draws;
    for (int Index = 0; Index < 4; ++Index) Draws.push_back(Random.Stream(Which)());
    return Draws;
}

TEST(WorldRandom, OneSeedGivesTheSameStreamsAndNoSeedGivesFreshOnes)
{
    FWorldRandom First(42);
    FWorldRandom Second(42);
    FWorldRandom Other(43);
    FWorldRandom UnseededA;
    FWorldRandom UnseededB;
    EXPECT_EQ(First.Seed(), std::optional<uint64_t>(42));
    EXPECT_EQ(UnseededA.Seed(), std::nullopt);
    for (const EWorldRandomStream Which : EveryStream)
    {
        SCOPED_TRACE(static_cast<int>(Which));
        const std::vector<uint64_t> Draws = FirstDraws(First, Which);
        EXPECT_EQ(Draws, FirstDraws(Second, Which));
        EXPECT_NE(Draws, FirstDraws(Other, Which));
        EXPECT_NE(FirstDraws(UnseededA, Which), FirstDraws(UnseededB, Which));
    }
    FWorldRandom Fresh(42);
    EXPECT_NE(FirstDraws(Fresh, EWorldRandomStream::Guids), FirstDraws(Fresh, EWorldRandomStream::Loadouts))
        << "the streams of one seed start apart";
}

TEST(WorldRandom, OneStreamDrawingMoreLeavesTheOthersWhereTheyWere)
{
    FWorldRandom Quiet(7);
    FWorldRandom Busy(7);
    for (int Index = 0; Index < 1000; ++Index) Busy.NewGuid();
    EXPECT_EQ(Quiet.UnitFloat(EWorldRandomStream::AircraftYaw), Busy.UnitFloat(EWorldRandomStream::AircraftYaw));
    EXPECT_NE(Quiet.NewGuid(), Busy.NewGuid());
}

// What a logged-in player carries that the world drew for it.
struct FDrawnForPlayer
{
    std::string HeroId;
    std::vector<FGuid> ItemGuids;
    int32_t PlayerId = 0;
    int32_t StormSeed = 0;

    bool operator==(const FDrawnForPlayer&) const = default;
};

FDrawnForPlayer DrawnForFirstPlayer(std::optional<uint64_t> Seed, std::initializer_list<FSettingPair> Settings = {})
{
    auto World = std::make_unique<UWorld>(Seed);
    EXPECT_TRUE(StartMatchWorld(*World, RErederIzuravi(Settings), FUrl{}, false));
    std::string Error;
    APlayerController* Controller = World->GameMode->Login("?Name=Drawn", FUniqueNetIdRepl{}, Error);
    EXPECT_NE(Controller, nullptr);
    FDrawnForPlayer Drawn;
    if (Controller == nullptr) return Drawn;
    const APlayerState* State = Controller->PlayerState.Get();
    Drawn.HeroId = State->HeroId;
    Drawn.PlayerId = State->PlayerID;
    for (const FZorvItemEntry& Row : Controller->WorldInventory.Get()->Inventory.Items)
        Drawn.ItemGuids.push_back(Row.ItemGuid);
    Drawn.StormSeed = World->GetSubsystem<ZorvSafeZoneSystem::FSafeZoneState>().Seed;
    return Drawn;
}

TEST(WorldRandom, TwoWorldsOfOneSeedDrawTheSameForTheirPlayers)
{
    FQuietLog Quiet;
    const FDrawnForPlayer First = DrawnForFirstPlayer(0x5EED);
    EXPECT_EQ(First.HeroId.size(), 32u);
    EXPECT_FALSE(First.ItemGuids.empty());
    EXPECT_EQ(First.PlayerId, 256) << "every match numbers its own players";
    EXPECT_EQ(DrawnForFirstPlayer(0x5EED), First);

    const FDrawnForPlayer Unseeded = DrawnForFirstPlayer(std::nullopt);
    const FDrawnForPlayer AlsoUnseeded = DrawnForFirstPlayer(std::nullopt);
    EXPECT_NE(Unseeded.HeroId, AlsoUnseeded.HeroId);
    EXPECT_NE(Unseeded.ItemGuids, AlsoUnseeded.ItemGuids);
    EXPECT_EQ(AlsoUnseeded.PlayerId, 256);

    // The storm's own seed setting still wins over the world's.
    EXPECT_EQ(DrawnForFirstPlayer(0x5EED, {{"SAFEZONE_SEED", "1234"}}).StormSeed, 1234);
    EXPECT_NE(DrawnForFirstPlayer(0x5EEE).StormSeed, First.StormSeed);
}

} // namespace
} // namespace vorel::test
