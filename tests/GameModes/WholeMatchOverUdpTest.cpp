// A whole match as a user sets one up: the settings block README.md gives for
// it is written to the settings file where the server looks for it, its
// timings shortened through the environment (which wins over the file, as
// it does for a user), and a scripted client joined over loopback UDP goes
// from the warm-up island onto the bus and into the storm's safe zones. The
// match must get that far on those keys alone: its first supply crate falls,
// lands and goes on the map, and its first mech drop pod falls, lands and
// brings a mech, the client told of each.

#include "../Channels/Actor/WatchedActors.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/MechDrops.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// The settings block of the README's section on running a whole match: the
// text of its first jsonc fence, or empty when the section or fence is gone.
std::string WholeMatchBlockOfReadme()
{
    std::ifstream Readme(std::filesystem::path(VOREL_SOURCE_DIR) / "README.md");
    std::stringstream Text;
    Text << Readme.rdbuf();
    const std::string All = Text.str();
    const size_t Section = All.find("\n## Running a whole match\n");
    if (Section == std::string::npos) return {};
    const std::string Fence = "```jsonc\n";
    const size_t Open = All.find(Fence, Section);
    const size_t NextSection = All.find("\n## ", Section + 1);
    if (Open == std::string::npos || Open > NextSection) return {};
    const size_t Close = All.find("\n```", Open + Fence.size());
    if (Close == std::string::npos) return {};
    return All.substr(Open + Fence.size(), Close + 1 - (Open + Fence.size()));
}

// The timings of a real match, shortened: a one-second warm-up, a bus across
// the map in about three seconds, a storm twenty times as quick, supply waves
// two seconds apart, a crate that falls a second, a pod that falls three
// (long enough for both of its stages before it lands). The storm's circles
// and the bus's heading are fixed so that every run is the same match. The
// connection's timeout is the test's: its world time runs far faster than
// the clock.
const FEnvironment& ShortenedTimings()
{
    static const FEnvironment Timings{
        {"WARMUP_SECONDS", "1"},        {"AIRCRAFT_SPEED", "100000"},  {"SAFEZONE_START_DELAY", "0"},
        {"SAFEZONE_TIME_SCALE", "20"},  {"SUPPLY_DROP_INTERVAL", "2"}, {"SUPPLY_DROP_DEVIATION", "0"},
        {"SUPPLY_DROP_HEIGHT", "600"},  {"SUPPLY_DROP_SPEED", "500"},  {"MECH_DROP_HEIGHT", "6000"},
        {"SAFEZONE_SEED", "424242"},    {"AIRCRAFT_YAW", "0"},         {"NET_CONNECTION_TIMEOUT", "600"},
    };
    return Timings;
}

class WholeMatchOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Block = WholeMatchBlockOfReadme();
        ASSERT_FALSE(Block.empty()) << "README.md has no jsonc block under \"## Running a whole match\"";

        // Where the server looks: the test process's own application-data
        // folder stands for the user's.
        const char* DataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(DataHome, nullptr);
        FEnvironment Environment{{"XDG_DATA_HOME", DataHome}};
        const std::string File = RErederIzuravi::FileLocation(Environment);
        std::filesystem::create_directories(std::filesystem::path(File).parent_path());
        std::ofstream(File) << Block;
        const FSettingPairs FromFile = RErederIzuravi::ReadFile(File);
        ASSERT_FALSE(FromFile.empty()) << "the server read nothing from " << File << ":\n" << Block;
        Keys = FromFile;

        for (const FSettingPair& Timing : ShortenedTimings())
        {
            ASSERT_TRUE(std::none_of(Keys.begin(), Keys.end(),
                                     [&](const FSettingPair& Key) { return Key.first == Timing.first; }))
                << Timing.first << " is one of the README's keys: the test would override what it checks";
            Environment.push_back(Timing);
        }
        const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(std::nullopt, Environment, File);
        for (const auto& [Key, Value] : Keys) EXPECT_EQ(Settings.Get(Key), Value) << Key;

        Listen(Settings, 20261230);
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Whole", "Whole");
        ASSERT_NE(Connection, nullptr);
        Connection->PlayerController->bClientPawnLoaded = true;
    }

    // One tick of a twentieth of a second, the client reading and talking;
    // the first crate and the first pod are watched from the tick they
    // appear, and what the client heard of each is kept while it lives (the
    // pod goes two seconds after it lands, the crate when later waves take
    // it past the cap of crates live at once).
    void Step()
    {
        TickTalking(*Client, 1, 0.05f, [&] {
            if (!bCrateSeen)
                for (const auto& Weak : World->GetSubsystem<ZorvSupplyDrops::FSupplyDropState>().LiveCrates)
                    if (AZorvOrvaneSupplyDrop* Live = Weak.Get(); Live != nullptr && !bCrateSeen)
                    {
                        Crate = Live;
                        CrateDroppedIn = GameState().GamePhase;
                        bCrateSeen = true;
                        Watch.Watch(*Live);
                    }
            const ZorvMechDrops::FState& Drops = World->GetSubsystem<ZorvMechDrops::FState>();
            if (!bPodSeen && !Drops.FallingPods.empty())
            {
                Pod = Drops.FallingPods.front().Pod.Get();
                PodDroppedIn = GameState().GamePhase;
                bPodSeen = true;
            }
            if (Phases.empty() || Phases.back() != GameState().GamePhase) Phases.push_back(GameState().GamePhase);
        });
        Watch.Collect(*Connection, *Client, World->TimeSeconds);
        if (const AZorvOrvaneSupplyDrop* Live = Crate.Get(); Live != nullptr && !bCrateLandedOnClient)
        {
            const auto& Seen = Watch.Seen(Live, "LandingLocation");
            bCrateLandedOnClient = Live->Landed && !Seen.empty() && Seen.back().Value.Vector == Live->LandingTarget;
            if (const auto& Fall = Watch.Seen(Live, "FallHeight"); !Fall.empty())
                CrateFallHeight = Fall.front().Value.Float;
            for (const FSpecialActorRepData& Item : GameState().SpecialActorData->SpecialActorRepList.Items)
                bCrateOnMap |= Item.Identifier == "SupplyDrop_0";
        }
        if (const ABGAOstrichDrop* Live = Pod.Get(); Live != nullptr && ChannelOf(*Connection, Live))
            for (const char* Event : {"MoveFromOffsetPosition", "StartSecondStage", "HideAndKill"})
                PodEvents[Event] = PodEventsOnClient(*Live, Event);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
            if (HasFailure()) return false;
        }
        return Done();
    }

    AGameState& GameState() const { return *World->GameMode->GameState; }

    size_t PodEventsOnClient(const ABGAOstrichDrop& Live, std::string_view Event) const
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Live));
        return CountSentRpcFields(*Client, *ChannelOf(*Connection, &Live), Chain,
                                  uint32_t(Chain.GetFromName(std::string(Event))->FieldNetIndex));
    }

    std::string Block;
    FSettingPairs Keys;
    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watch;
    std::vector<uint8_t> Phases;
    TWeakObjectPtr<AZorvOrvaneSupplyDrop> Crate;
    bool bCrateSeen = false;
    uint8_t CrateDroppedIn = 0;
    bool bCrateLandedOnClient = false;
    float CrateFallHeight = 0.0f;
    bool bCrateOnMap = false;
    TWeakObjectPtr<ABGAOstrichDrop> Pod;
    bool bPodSeen = false;
    uint8_t PodDroppedIn = 0;
    std::map<std::string, size_t> PodEvents;
};

TEST_F(WholeMatchOverUdp, TheReadmesWholeMatchKeysLeaveTheIslandAndBringTheFirstSupplyDropAndMechPod)
{
    // The README names every switch the way there: the bus, the storm and
    // both kinds of drop.
    for (const char* Key : {"AIRCRAFT_ENABLED", "SAFEZONE_ENABLED", "SUPPLY_DROPS_ENABLED", "MECH_DROPS"})
        EXPECT_TRUE(std::any_of(Keys.begin(), Keys.end(), [&](const FSettingPair& Pair) { return Pair.first == Key; }))
            << Key << " is missing from the README's block:\n"
            << Block;

    // Two minutes of match time at most: the warm-up, the bus and the first
    // storm phases, until the client has seen the first crate and the first
    // pod land.
    ASSERT_TRUE(StepUntil(2400, [&] { return bCrateLandedOnClient && PodEvents["HideAndKill"] > 0; }))
        << "after " << World->TimeSeconds << " s: " << (bCrateSeen ? "a" : "no") << " crate ("
        << (bCrateLandedOnClient ? "" : "not ") << "landed on the client), " << (bPodSeen ? "a" : "no") << " pod ("
        << PodEvents["HideAndKill"] << " landing event(s) on the client), game phase " << int(GameState().GamePhase);
    const std::vector<uint8_t> Expected{uint8_t(EOrvaneGamePhase::Warmup), uint8_t(EOrvaneGamePhase::Aircraft),
                                        uint8_t(EOrvaneGamePhase::SafeZones)};
    EXPECT_EQ(Phases, Expected) << "warm-up, the bus, then the storm's safe zones";
    EXPECT_EQ(CrateDroppedIn, uint8_t(EOrvaneGamePhase::SafeZones));
    EXPECT_EQ(PodDroppedIn, uint8_t(EOrvaneGamePhase::SafeZones));
    EXPECT_NE(GameState().SafeZoneIndicator.Get(), nullptr) << "the storm is up";

    // The crate came down to the client from the shortened height, landed
    // where the client was told, and went on the map.
    EXPECT_EQ(CrateFallHeight, 600.0f);
    EXPECT_TRUE(bCrateOnMap);

    // The pod went through its stages on the client and a mech stands where it landed.
    EXPECT_EQ(PodEvents["MoveFromOffsetPosition"], 1u);
    EXPECT_EQ(PodEvents["StartSecondStage"], 1u);
    EXPECT_EQ(PodEvents["HideAndKill"], 1u);
    EXPECT_FALSE(ZorvMechDrops::LiveMechs(*World).empty()) << "the landed pod brought no mech";
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
