// Island save files: names that stay in the folder, the line and number
// forms, the reader, whole-file writes that two writers cannot mix, and the
// saves of a creative world: when they are written, what a switch does, and
// a second world loading what the first saved.

#include "Game/Creative/CreativeSaves.h"

#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativePrefabs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

namespace vorel::test
{
namespace
{

namespace fs = std::filesystem;

constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";



TEST(CreativeSaveNames, EveryIdStaysAFileNameInTheFolder)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"QTL:abc", "QTL_abc"},
        {"../../etc/passwd", "______etc_passwd"},
        {std::string("a\0b", 3), "a_b"},
        {"two words.tsv", "two_words_tsv"},
        {"caf\xC3\xA9-\xD0\x96_9", "caf\xC3\xA9-\xD0\x96_9"},
        {"\xF0\x9D\x90\x80", "__"},  // a letter beyond the basic plane: two units
        {"\xFF\xFE", "__"},
        {"", ""},
    };
    for (const auto& [Id, Safe] : Cases) EXPECT_EQ(ZorvCreativeSaves::Safe(Id), Safe) << Id;
    UWorld World;
    World.Options = RErederIzuravi(RErederIzuravi::FMap{{"CREATIVE_SAVE_DIR", "/saves"}});
    EXPECT_EQ(ZorvCreativeSaves::FileFor(World, "QTL:abc", "0f3c"), "/saves/QTL_abc.0f3c.island.tsv");
    EXPECT_EQ(ZorvCreativeSaves::FileFor(World, "QUAR:x", "../../x"), "/saves/QUAR_x.______x.island.tsv");
    EXPECT_EQ(ZorvCreativeSaves::LegacyFileFor(World, "QTL:abc"), "/saves/QTL_abc.island.tsv");
    EXPECT_EQ(ZorvCreativeIslands::ListPath(World, "QTL:abc"), "/saves/QTL_abc.islands.tsv");
}

TEST(CreativeSaveNames, TheDefaultFolderIsUnderTheLocalApplicationData)
{
    UWorld World;
    const char* Home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(Home, nullptr) << "the tests set their own";
    EXPECT_EQ(ZorvCreativeSaves::Folder(World), std::string(Home) + "/Vorel.Server/CreativeIslands");
    World.Options = RErederIzuravi(RErederIzuravi::FMap{{"CREATIVE_SAVE_DIR", ""}});
    EXPECT_EQ(ZorvCreativeSaves::Folder(World), std::string(Home) + "/Vorel.Server/CreativeIslands");
}

TEST(CreativeSaveFormat, NumbersDropTrailingZerosAndNegativeZero)
{
    const std::tuple<float, int32_t, std::string> Cases[] = {
        {90.0f, 2, "90"},   {0.5f, 2, "0.5"},      {-50.126f, 2, "-50.13"}, {-0.001f, 2, "0"},
        {1.25f, 3, "1.25"}, {100.0f, 2, "100"},    {-3.0f, 3, "-3"},        {0.0f, 2, "0"},
    };
    for (const auto& [Value, Decimals, Text] : Cases) EXPECT_EQ(ZorvCreativeSaves::Number(Value, Decimals), Text) << Value;
}

TEST(CreativeSaveFormat, TheReaderTakesSixOrFiveFieldsAndSettingsLines)
{
    const std::string Text = "\xEF\xBB\xBF# header\r\n"
                             "#settings\tA=1\n"
                             "#settings\tB=2\textra\n"
                             "#comment\t1,2,3\t0,0,0\t1,1,1\tWall\t\n"
                             "/Game/W.W_C\t100,-50.13,0\t0,90,0\t1,1,1\tWall\t\r\n"
                             "/Game/T.T_C\t0,0,0\t0,0,0\t1,1,1\tTrap\tk=v\n"
                             "/Game/P.P_C\t1,2\t0,0,0\t2,2,2\tNone\n"
                             "/Game/N.N_C\t0,0,0\t0,0,0\t1,1,1\t7\t\n"
                             "/Game/B.B_C\t0,0,0\t0,0,0\t1,1,1\tBogus\t\n"
                             "/Game/Four.Four_C\t0,0,0\t0,0,0\t1,1,1\n";
    const ZorvCreativeSaves::FSaveRead Read = ZorvCreativeSaves::Read(Text);
    ASSERT_FALSE(Read.Error.has_value());
    EXPECT_EQ(Read.Settings, (std::vector<std::string>{"A=1"}));
    ASSERT_EQ(Read.Parts.size(), 5u);
    EXPECT_EQ(Read.Parts[0].ClassPath, "/Game/W.W_C");
    EXPECT_EQ(Read.Parts[0].Local.Translation, (FVector{100.0f, -50.13f, 0.0f}));
    EXPECT_NEAR(FCreativeTransform::Rotator(Read.Parts[0].Local).Yaw, 90.0f, 0.001f);
    EXPECT_EQ(Read.Parts[0].Type, 0);
    EXPECT_EQ(Read.Parts[0].Options, std::optional<std::string>(""));
    EXPECT_TRUE(Read.Parts[1].Trap);
    EXPECT_EQ(Read.Parts[1].Type, 12);
    EXPECT_EQ(Read.Parts[1].Options, std::optional<std::string>("k=v"));
    EXPECT_EQ(Read.Parts[2].Local.Translation, (FVector{0, 0, 0}));
    EXPECT_EQ(Read.Parts[2].Scale, (FVector{2, 2, 2}));
    EXPECT_FALSE(Read.Parts[2].Options.has_value());
    EXPECT_EQ(Read.Parts[3].Type, 7);
    EXPECT_EQ(Read.Parts[4].Type, 12);

    const ZorvCreativeSaves::FSaveRead Broken = ZorvCreativeSaves::Read("/Game/W.W_C\t1,x,3\t0,0,0\t1,1,1\tWall\t\n");
    EXPECT_TRUE(Broken.Error.has_value());
    EXPECT_TRUE(Broken.Parts.empty());
}

// A saved trap whose class the trap table knows by another path now (a
// device renamed, or moved to another package) reads as that class; every
// other class, and every line that is no trap, reads as it stands.
TEST(CreativeSaveFiles, SavedTrapsOfOlderClassPathsReadAsTheirClassesOfToday)
{
    const auto TableClass = [](std::string_view Short) {
        for (const FTrapDef& Def : ZorvTraps::Defs())
            if (ObjectNameOfPath(Def.ActorClass) == Short) return Def.ActorClass;
        return std::string();
    };
    const std::string Spawner = TableClass("Trap_Floor_Minigame_Spawner_C");
    const std::string Inventory = TableClass("Trap_Floor_GameStartingInventory_C");
    const std::string Pad = TableClass("Device_Floor_PlayerCheckpoint_C");
    const std::string Trigger = TableClass("BP_Creative_Trigger_C");
    ASSERT_FALSE(Spawner.empty() || Inventory.empty() || Pad.empty() || Trigger.empty());
    struct FCase
    {
        const char* Name;
        std::string Saved;
        const char* Type;
        std::string Want;
    };
    const FCase Cases[] = {
        {"the item spawner's older class",
         "/Game/Orvane/Creative/Devices/Device_Floor_ItemSpawner/Device_Floor_ItemSpawner.Device_Floor_ItemSpawner_C",
         "Trap", Spawner},
        {"the inventory device's older class, in another letter case",
         "/Game/Orvane/Creative/Devices/Device_Floor_StartingInventory/Device_Floor_StartingInventory.device_floor_startinginventory_c",
         "Trap", Inventory},
        {"the checkpoint pad's older class",
         "/Game/Orvane/Creative/Devices/Device_Floor_Checkpoint/Device_Floor_Checkpoint.Device_Floor_Checkpoint_C", "Trap",
         Pad},
        {"the trigger's older package",
         "/Game/Orvane/Creative/Devices/BP_Creative_Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C", "Trap", Trigger},
        {"a class of today", Spawner, "Trap", Spawner},
        {"a trap the table never knew", "/Game/T.T_C", "Trap", "/Game/T.T_C"},
        {"an older name on a line that is no trap",
         "/Game/Orvane/Creative/Devices/Device_Floor_ItemSpawner/Device_Floor_ItemSpawner.Device_Floor_ItemSpawner_C",
         "None",
         "/Game/Orvane/Creative/Devices/Device_Floor_ItemSpawner/Device_Floor_ItemSpawner.Device_Floor_ItemSpawner_C"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const ZorvCreativeSaves::FSaveRead Read =
            ZorvCreativeSaves::Read(Case.Saved + "\t0,0,0\t0,0,0\t1,1,1\t" + Case.Type + "\tk=v\n");
        ASSERT_EQ(Read.Parts.size(), 1u);
        EXPECT_EQ(Read.Parts[0].ClassPath, Case.Want);
        EXPECT_EQ(Read.Parts[0].Options, std::optional<std::string>("k=v"));
    }
}

TEST(CreativeSaveFiles, TwoWritersOfOneFileNeverMixTheirTexts)
{
    const fs::path Folder = NewTestFolder("vorel-saves-writers");
    const std::string Path = (Folder / "QUAR_1.island.island.tsv").string();
    const std::string A(64 * 1024, 'a');
    const std::string B(48 * 1024, 'b');
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(Path, A).has_value());
    // A writer stopped before its rename leaves only its own temporary file.
    std::ofstream(Path + ".stale.tmp") << "half a file";
    EXPECT_EQ(FileText(Path), A);
    std::atomic<bool> bDone{false};
    std::atomic<int> Mixed{0};
    std::latch Start(3);
    {
        std::vector<std::jthread> Threads;
        for (const std::string* Text : {&A, &B})
            Threads.emplace_back([&, Text] {
                Start.arrive_and_wait();
                for (int I = 0; I < 100; ++I) EXPECT_FALSE(ZorvCreativeSaves::WriteWhole(Path, *Text).has_value());
            });
        Threads.emplace_back([&] {
            Start.arrive_and_wait();
            while (!bDone.load())
            {
                const std::string Seen = FileText(Path);
                if (Seen != A && Seen != B) ++Mixed;
            }
        });
        Threads[0].join();
        Threads[1].join();
        bDone = true;
    }
    EXPECT_EQ(Mixed.load(), 0);
    size_t Temporary = 0;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        Temporary += Entry.path().extension() == ".tmp";
    EXPECT_EQ(Temporary, 1u) << "only the stale one";
    fs::remove_all(Folder);
}

// ---- Saves in a creative world --------------------------------------------------------------

class CreativeSaves : public FCreativeFilesTest
{
protected:
    ABuildingActor* Wall(const FVector& At, float Yaw)
    {
        return ZorvPlayerBuilding::PlacePlayerBuilding(*World, *ABuildingActor::ClassForPath(WoodWall), At, false, Yaw);
    }
    std::string SaveOf(const APlayerController* Controller)
    {
        ZorvCreativeIslands::FAccount& Account = ZorvCreativeIslands::Of(*World, IdOf(Controller));
        return ZorvCreativeSaves::FileFor(*World, Account.Account, ZorvCreativeIslands::Current(Account).Id);
    }
    void SavePass() { Tick(ZorvCreativeSaves::SaveInterval); }
    // A new world on the same folder, as the next run of the server.
    void Restart(std::vector<FSettingPair> Settings = {})
    {
        FCreativeWorldTest::TearDown();
        World.reset();
        StartIn(std::move(Settings));
    }
};

TEST_F(CreativeSaves, AWallSavesAsOneSortedLineAndAnUnchangedIslandIsWrittenOnce)
{
    StartIn();
    const std::string Path = SaveOf(Owner);
    SavePass();
    EXPECT_FALSE(fs::exists(Path)) << "nothing built, no settings: no file";
    ABuildingActor* Piece = Wall(OnPlot(0, 100.0f, -50.126f, 0.0f), 90.0f);
    ASSERT_NE(Piece, nullptr);
    FLogCapture Log;
    SavePass();
    ASSERT_TRUE(fs::exists(Path));
    EXPECT_EQ(FileText(Path), std::string(ZorvCreativeSaves::Header) + "\n" + std::string(WoodWall) +
                               "\t100,-50.13,0\t0,90,0\t1,1,1\tWall\t\n");
    EXPECT_TRUE(ZorvCreativeIslands::Of(*World, IdOf(Owner)).Persisted) << "the list is written beside the first save";
    EXPECT_TRUE(fs::exists(ZorvCreativeIslands::ListPath(*World, IdOf(Owner))));
    SavePass();
    EXPECT_EQ(Log.CountOf("ZorvCreativeSaves: saved"), 1u);
    ZorvCreativeSaves::FPlotSave& Record = World->GetSubsystem<ZorvCreativeSaves::FState>().Plots.at(0);
    ZorvCreativeSaves::Save(*World, 0, Record, Centre(0), true);
    EXPECT_EQ(Log.CountOf("ZorvCreativeSaves: saved"), 2u) << "forced";
    // A pass while a spawn job waits saves nothing, and the next try is 20 s on.
    Wall(OnPlot(0, 612.0f, 256.0f, 0.0f), 0.0f);
    ZorvCreativePrefabs::Enqueue(*World, "waiting", nullptr, FCreativeTransform{}, nullptr);
    World->TimeSeconds += ZorvCreativeSaves::SaveInterval;
    ZorvCreativeSaves::Tick(*World);
    EXPECT_EQ(Log.CountOf("ZorvCreativeSaves: saved"), 2u);
    ZorvCreativePrefabs::Tick(*World);
    ZorvCreativeSaves::Tick(*World);
    EXPECT_EQ(Log.CountOf("ZorvCreativeSaves: saved"), 2u);
    SavePass();
    EXPECT_EQ(Log.CountOf("ZorvCreativeSaves: saved"), 3u);
}

TEST_F(CreativeSaves, ASecondWorldOnTheFolderSpawnsTheSavedIslandBack)
{
    StartIn();
    const std::string Path = SaveOf(Owner);
    Wall(OnPlot(0, 512.0f, 256.0f, 0.0f), 0.0f);
    Wall(OnPlot(0, 256.0f, 512.0f, 0.0f), 90.0f);
    SavePass();
    const std::string Saved = FileText(Path);
    ASSERT_NE(Saved.find("Wall"), std::string::npos);
    Restart();
    FLogCapture Log;
    for (int I = 0; I < 3; ++I) Tick();
    const std::vector<ABuildingActor*> Back = ZorvCreativeSaves::ActorsOn(*World, 0);
    ASSERT_EQ(Back.size(), 2u);
    for (const ABuildingActor* Piece : Back)
    {
        EXPECT_EQ(Piece->BuildingType, EZorvBuildingType::Wall);
        EXPECT_TRUE(Piece->bPlacedByTool);
    }
    SavePass();
    EXPECT_EQ(FileText(Path), Saved) << "loaded and unchanged: the same text";
}

TEST_F(CreativeSaves, AnUnreadableSaveIsLeftAloneAndNotSavedOver)
{
    StartIn();
    const std::string Path = SaveOf(Owner);
    const std::string Broken = std::string(ZorvCreativeSaves::Header) + "\n/Game/W.W_C\t1,x,3\t0,0,0\t1,1,1\tWall\t\n";
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(Path, Broken).has_value());
    const std::string Account = IdOf(Owner);
    const std::string Island = ZorvCreativeIslands::Current(ZorvCreativeIslands::Of(*World, Account)).Id;
    FLogCapture Log;
    ZorvCreativeSaves::FState& State = World->GetSubsystem<ZorvCreativeSaves::FState>();
    State.Plots.at(0).Island = "other";
    ZorvCreativeSaves::OnClaimed(*World, 0, Account, Island, Centre(0), Owner->PlayerState.Get());
    EXPECT_TRUE(Log.Contains("could not read"));
    EXPECT_TRUE(Log.Contains("this island will NOT be saved this session."));
    EXPECT_FALSE(State.Plots.at(0).Loaded);
    Wall(OnPlot(0, 512.0f, 256.0f, 0.0f), 0.0f);
    SavePass();
    ZorvCreativeSaves::Flush(*World, 0);
    EXPECT_EQ(FileText(Path), Broken);
}

TEST_F(CreativeSaves, SwitchingToTheSameIslandDoesNothingAndSavesOffTouchNothing)
{
    StartIn();
    Wall(OnPlot(0, 512.0f, 256.0f, 0.0f), 0.0f);
    const std::string Account = IdOf(Owner);
    const std::string Island = ZorvCreativeIslands::Current(ZorvCreativeIslands::Of(*World, Account)).Id;
    FLogCapture Log;
    ZorvCreativeSaves::OnClaimed(*World, 0, Account, Island, Centre(0), Owner->PlayerState.Get());
    EXPECT_EQ(ZorvCreativeSaves::ActorsOn(*World, 0).size(), 1u);
    EXPECT_FALSE(Log.Contains("ZorvCreativeSaves"));
    ZorvCreativeSaves::OnClaimed(*World, 0, Account, "another-island", Centre(0), Owner->PlayerState.Get());
    EXPECT_TRUE(Log.Contains("1 actor(s) cleared"));
    EXPECT_TRUE(fs::exists(ZorvCreativeSaves::FileFor(*World, Account, Island))) << "saved before the switch";
    Restart({{"CREATIVE_SAVES", "0"}});
    Wall(OnPlot(0, 512.0f, 256.0f, 0.0f), 0.0f);
    ZorvCreativeSaves::OnClaimed(*World, 0, Account, "another-island", Centre(0), Owner->PlayerState.Get());
    EXPECT_EQ(ZorvCreativeSaves::ActorsOn(*World, 0).size(), 1u);
    SavePass();
    EXPECT_FALSE(fs::exists(ZorvCreativeSaves::FileFor(*World, Account, "another-island")));
}

TEST_F(CreativeSaves, AnOldSaveIsAdoptedADuplicateCopiesItAndAResetGoesBackToIt)
{
    const std::string Account = "QUAR:00000001000000000000000000000000";
    const std::string Line = std::string(WoodWall) + "\t512,256,0\t0,0,0\t1,1,1\tWall\t\n";
    const std::string Old = std::string(ZorvCreativeSaves::Header) + "\n" + Line;
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole((Folder / (ZorvCreativeSaves::Safe(Account) + ".island.tsv")).string(), Old)
                     .has_value());
    FLogCapture Log;
    StartIn();
    ASSERT_EQ(IdOf(Owner), Account);
    const std::string Path = SaveOf(Owner);
    EXPECT_TRUE(Log.Contains("ZorvCreativeSaves: " + Account + "'s island save is now "));
    EXPECT_EQ(FileText(Path), Old);
    EXPECT_FALSE(fs::exists(Folder / (ZorvCreativeSaves::Safe(Account) + ".island.tsv")));
    EXPECT_TRUE(fs::exists(ZorvCreativeIslands::ListPath(*World, Account))) << "the list is written with the adoption";
    ASSERT_EQ(ZorvCreativeSaves::ActorsOn(*World, 0).size(), 1u) << "loaded through the queue on the claim";

    // A duplicate starts with the island as it stands now.
    Wall(OnPlot(0, 1024.0f, 256.0f, 0.0f), 0.0f);
    ZorvCreativeIslands::FAccount& Islands = ZorvCreativeIslands::Of(*World, Account);
    ZorvCreativeIslands::Duplicate(*Owner, Islands.Islands[0].Id, std::nullopt);
    ASSERT_EQ(Islands.Islands.size(), 2u);
    const std::string Copy = FileText(ZorvCreativeSaves::FileFor(*World, Account, Islands.Islands[1].Id));
    EXPECT_EQ(Copy, FileText(Path));
    EXPECT_NE(Copy.find("\t1024,256,0\t"), std::string::npos);

    // A game's reset puts the plot back to its save: the piece built since goes.
    Wall(OnPlot(0, 1536.0f, 256.0f, 0.0f), 0.0f);
    ZorvCreativeSaves::Reload(*World, 0, Owner->PlayerState.Get());
    EXPECT_TRUE(Log.Contains("goes back to its save; 3 actor(s) cleared."));
    Tick();
    EXPECT_EQ(ZorvCreativeSaves::ActorsOn(*World, 0).size(), 2u);
}

} // namespace
} // namespace vorel::test
