#include "Core/Log.h"
#include "Game/Ai/ZorvGameplayMutator.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameSession.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvClientAnnouncementManager.h"
#include "GameModes/ZorvPoiManager.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvTimeOfDayManager.h"
#include "GameModes/ZorvVolumeManager.h"
#include "World/MatchWorld.h"
#include "World/World.h"
#include "Core/String.h"
#include "Net/IpNetDriver.h"
#include "Net/PackageMapClient.h"
#include "Net/NetConnection.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"
#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vorel;
using namespace vorel::test;

namespace
{

std::unique_ptr<UWorld> MakeSetupWorld(std::initializer_list<FSettingPair> Settings)
{
    auto World = std::make_unique<UWorld>();
    EXPECT_TRUE(StartMatchWorld(*World, RErederIzuravi(Settings), FUrl{}, false));
    return World;
}

} // namespace

TEST(GameModeSetup, WithNoSettingsTheGameStateHasItsDefaults)
{
    auto World = MakeSetupWorld({});
    AGameModeBase& Mode = *World->GameMode;
    ASSERT_NE(Mode.GameSession, nullptr);
    ASSERT_NE(Mode.GameState, nullptr);
    const AGameState& State = *Mode.GameState;
    EXPECT_EQ(State.MatchState.ToString(), "WaitingToStart");
    EXPECT_EQ(State.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Warmup));
    EXPECT_EQ(State.CurrentPlaylistId, 2);
    EXPECT_TRUE(State.bReplicatedHasBegunPlay);
    EXPECT_TRUE(State.bReplicates);
    EXPECT_EQ(State.RemoteRole, ENetRole::SimulatedProxy);
    EXPECT_NE(State.WorldManager, nullptr);
    EXPECT_NE(State.MapInfo, nullptr);
    EXPECT_NE(State.CurrentPlaylistInfo.BasePlaylist, nullptr);
    EXPECT_NE(State.GameModeClass, nullptr);
    EXPECT_TRUE(State.ZorvTimeOfDayManager.IsValid());
    EXPECT_TRUE(State.PoiManager.IsValid());
    EXPECT_TRUE(State.AnnouncementManager.IsValid());
    EXPECT_TRUE(State.SpecialActorData.IsValid());
    EXPECT_TRUE(State.ReplOverrideData.IsValid());
    EXPECT_TRUE(State.VolumeManager.IsValid());
    EXPECT_EQ(State.DefaultParachuteDeployTraceForGroundDistance, 10000.0f);
    EXPECT_EQ(State.DefaultGliderRedeployCanRedeploy, 0.0f);
    EXPECT_EQ(State.WarmupCountdownEndTime, 99999.9f);
    EXPECT_EQ(State.AircraftStartTime, 9999.9f);
}

TEST(GameModeSetup, SettingsShapeTheGameState)
{
    struct SetupCase
    {
        std::initializer_list<FSettingPair> Settings;
        uint8_t Phase;
        bool bManagementActors;
        bool bMapInfo;
        bool bGameModeClass;
        float GliderDistance;
        int32_t PlaylistId;
    };
    const SetupCase Cases[] = {
        {{{"GAME_PHASE", "safezones"}}, 4, true, true, true, 10000.0f, 2},
        {{{"GAME_PHASE", "7"}}, 7, true, true, true, 10000.0f, 2},
        {{{"GAME_PHASE", "Lobby"}}, 2, true, true, true, 10000.0f, 2},
        {{{"MANAGEMENT_ACTORS", "0"}}, 2, false, true, true, 10000.0f, 2},
        {{{"MAP_INFO_ACTOR", "0"}}, 2, true, false, true, 10000.0f, 2},
        {{{"GAME_MODE_CLASS", "-"}}, 2, true, true, false, 10000.0f, 2},
        {{{"GLIDER_DEPLOY_DISTANCE", "-5"}}, 2, true, true, true, 10000.0f, 2},
        {{{"GLIDER_DEPLOY_DISTANCE", "2500"}, {"PLAYLIST_ID", "290"}}, 2, true, true, true, 2500.0f, 290},
        // A path the registry cannot take falls back instead of failing the start.
        {{{"WORLD_MANAGER_ACTOR", ""}, {"GAME_MODE_CLASS", "NoDot"}}, 2, true, true, true, 10000.0f, 2},
    };
    for (const SetupCase& Case : Cases)
    {
        auto World = MakeSetupWorld(Case.Settings);
        const AGameState& State = *World->GameMode->GameState;
        const std::string Label = RErederIzuravi(Case.Settings).ToString();
        EXPECT_EQ(State.GamePhase, Case.Phase) << Label;
        EXPECT_EQ(State.PoiManager.IsValid(), Case.bManagementActors) << Label;
        EXPECT_EQ(State.VolumeManager.IsValid(), Case.bManagementActors) << Label;
        EXPECT_EQ(State.MapInfo != nullptr, Case.bMapInfo) << Label;
        EXPECT_EQ(State.GameModeClass != nullptr, Case.bGameModeClass) << Label;
        EXPECT_NE(State.WorldManager, nullptr) << Label;
        EXPECT_EQ(State.DefaultParachuteDeployTraceForGroundDistance, Case.GliderDistance) << Label;
        EXPECT_EQ(State.CurrentPlaylistId, Case.PlaylistId) << Label;
    }
}

TEST(GameModeSetup, AdditionalLevelsAreTrimmedAndEmptyPiecesDropped)
{
    auto World = MakeSetupWorld({{"ADDITIONAL_LEVELS", " LevelA ,, LevelB_2 ,"}, {"MATCH_STATE", "InProgress_3"}});
    const AGameState& State = *World->GameMode->GameState;
    ASSERT_EQ(State.AdditionalPlaylistLevelsStreamed.size(), 2u);
    EXPECT_EQ(State.AdditionalPlaylistLevelsStreamed[0].ToString(), "LevelA");
    EXPECT_EQ(State.AdditionalPlaylistLevelsStreamed[1].ToString(), "LevelB_2");
    EXPECT_EQ(State.MatchState.Number(), 4);
}

TEST(GameModeSetup, MutatorsOfThePlaylistAndTheFiendEncounterAreSpawnedAndSentToEveryone)
{
    const std::string Fiend = "/Game/Orvane/Playlists/GameplayMutators/Mutator_PinkRaduriEncounter.Mutator_PinkRaduriEncounter_C";
    struct FMutatorCase
    {
        std::initializer_list<FSettingPair> Settings;
        std::vector<std::string> Spawned;
    };
    const std::string DropItems = "/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C";
    const std::string Tutorial =
        "/Game/Orvane/Playlists/ContextTutorial/Mutator/ContextTutorial_Mutator.ContextTutorial_Mutator_C";
    const FMutatorCase Cases[] = {
        // The default solo playlist is also the mutators' playlist; the fiend
        // encounter is on unless RADURI is exactly "0".
        {{}, {DropItems, Tutorial, Fiend}},
        {{{"RADURI", "0"}}, {DropItems, Tutorial}},
        // A playlist path the registry cannot take falls back to the default,
        // for the game state and the mutators alike.
        {{{"PLAYLIST_ASSET", ""}, {"RADURI", "0"}}, {DropItems, Tutorial}},
        {{{"PLAYLIST_ASSET", "Playlist_DefaultSolo"}, {"RADURI", "0"}}, {DropItems, Tutorial}},
        // A playlist without a built-in list brings none.
        {{{"PLAYLIST_ASSET", "/Game/Orvane/Playlists/LimitedTime/Playlist_LateGame_Solo.Playlist_LateGame_Solo"}}, {Fiend}},
        // Present but empty: no mutators of the playlist.
        {{{"PLAYLIST_MUTATORS", ""}, {"RADURI", "0"}}, {}},
        // Pieces trimmed, empty ones dropped; one that names no class skipped.
        {{{"PLAYLIST_MUTATORS", " /Game/M/A.A_C , ,NoDot,/Game/M/B.B_C"}},
         {"/Game/M/A.A_C", "/Game/M/B.B_C", Fiend}},
        // A list that already has the fiend encounter keeps it once, in place.
        {{{"PLAYLIST_MUTATORS", Fiend + ",/Game/M/A.A_C"}}, {Fiend, "/Game/M/A.A_C"}},
        // Without the setting a playlist's built-in list applies.
        {{{"PLAYLIST_ASSET", "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultSolo"}, {"RADURI", "0"}},
         {DropItems, Tutorial}},
    };
    for (const FMutatorCase& Case : Cases)
    {
        const std::string Label = RErederIzuravi(Case.Settings).ToString();
        FLogCapture Capture;
        auto World = MakeSetupWorld(Case.Settings);
        const std::vector<TWeakObjectPtr<AActor>>& Always = World->GameMode->AlwaysOpenActors;
        ASSERT_EQ(Always.size(), Case.Spawned.size()) << Label;
        for (size_t At = 0; At < Always.size(); ++At)
        {
            const AActor* Mutator = Always[At].Get();
            ASSERT_NE(Mutator, nullptr) << Label;
            EXPECT_NE(dynamic_cast<const AZorvGameplayMutator*>(Mutator), nullptr) << Label;
            EXPECT_EQ(Mutator->Role, ENetRole::Authority);
            EXPECT_EQ(Mutator->RemoteRole, ENetRole::SimulatedProxy);
            EXPECT_EQ(Capture.CountOf("AGameModeBase: spawned mutator '" + Case.Spawned[At] + "'"), 1u) << Label;
        }
        EXPECT_EQ(Capture.CountOf("AGameModeBase: spawned mutator"), Case.Spawned.size()) << Label;
    }
}

namespace
{

// What a joining client learns of object paths from the package-map exports
// it received: each exported GUID with its full path, an outer exported
// earlier taken from the table.
class FClientPathTable
{
public:
    explicit FClientPathTable(const std::vector<FScriptedClient::FChannelBunch>& Pieces)
    {
        for (const FScriptedClient::FChannelBunch& Piece : Pieces)
        {
            if (!Piece.bHasExports) continue;
            std::vector<uint8_t> Bytes = Piece.Bytes;
            FBitReader Reader(std::span<uint8_t>(Bytes), Piece.NumBits);
            Reader.ReadBit(); // a replication-layout export
            int32_t Count = 0;
            Reader.Serialize(&Count, 4);
            for (int32_t At = 0; At < Count && !Reader.IsError; ++At) Read(Reader, true);
            bReadError |= Reader.IsError;
        }
    }
    // One reference, its GUID. In an export a GUID is followed by its flags
    // and, with a path, its outer and name; elsewhere a reference is its
    // GUID alone, unless it is the default GUID, which carries its path.
    uint32_t Read(FBitReader& Reader, bool bExport = false)
    {
        uint32_t Guid = 0;
        Reader.SerializeIntPacked(Guid);
        if (Guid == 0 || (!bExport && Guid != 1)) return Guid;
        uint8_t Flags = 0;
        Reader.Serialize(&Flags, 1);
        if ((Flags & UPackageMapClient::ExportFlagHasPath) == 0) return Guid;
        const uint32_t Outer = Read(Reader, bExport);
        const std::string Name = FString::Deserialize(Reader);
        if ((Flags & UPackageMapClient::ExportFlagHasChecksum) != 0)
        {
            uint8_t Checksum[4];
            Reader.Serialize(Checksum, 4);
        }
        const std::string OuterPath = PathOf(Outer);
        Paths[Guid] = OuterPath.empty() ? Name : OuterPath + "." + Name;
        return Guid;
    }
    std::string PathOf(uint32_t Guid) const
    {
        const auto Found = Paths.find(Guid);
        return Found != Paths.end() ? Found->second : std::string();
    }
    bool bReadError = false;

private:
    std::map<uint32_t, std::string> Paths;
};

} // namespace

class GameModeSetupOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }
};

// With PLAYLIST_ASSET unset the match plays the default solo playlist, whose
// two mutators every joining client gets: each opening bunch's archetype,
// read from what the client received, is the mutator's class.
TEST_F(GameModeSetupOverUdp, AClientOfTheDefaultMatchReceivesTheDefaultPlaylistsMutators)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    UNetConnection* Connection = JoinOverUdp(Client, "Foo?Name=Ann", "Ann");
    ASSERT_NE(Connection, nullptr);
    TickTalking(Client, 20);
    EXPECT_EQ(Client.Unreadable, 0);

    FClientPathTable Table(Client.ChannelBunches);
    EXPECT_FALSE(Table.bReadError);
    std::vector<std::string> Archetypes;
    for (const FJoinedChannelBunch& Bunch : JoinChannelBunches(Client.ChannelBunches))
    {
        if (!Bunch.bOpen) continue;
        std::vector<uint8_t> Bytes = Bunch.Bytes;
        FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
        const uint32_t Actor = Table.Read(Reader);
        if (Actor == 0 || (Actor & 1) != 0) continue; // a static actor names no archetype
        const std::string Archetype = Table.PathOf(Table.Read(Reader));
        if (!Reader.IsError) Archetypes.push_back(Archetype);
    }
    for (const char* Class : {"/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C",
                              "/Game/Orvane/Playlists/ContextTutorial/Mutator/"
                              "ContextTutorial_Mutator.ContextTutorial_Mutator_C"})
    {
        const std::string Path = Class;
        const std::string Package = Path.substr(0, Path.rfind('.'));
        const std::string ClassName = Path.substr(Path.rfind('.') + 1);
        // The archetype is the class's default object in the class's package.
        EXPECT_EQ(std::count(Archetypes.begin(), Archetypes.end(), Package + ".Default__" + ClassName), 1)
            << ::testing::PrintToString(Archetypes);
    }
}
