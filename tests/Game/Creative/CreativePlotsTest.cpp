// The hub's plots: when they are on, the plot box, who gets which plot, the
// portals and their cooldown, who is listed on which plot, the paths the
// plot actors are made at, and pawns that go between two ticks.

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvLevelSaveComponent.h"
#include "Game/Creative/ZorvVolume.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvVolumeManager.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

class CreativePlots : public FCreativeWorldTest
{
protected:
    AZorvVolumeManager& Manager() { return *World->GameMode->GameState->VolumeManager.Get(); }
};

TEST(CreativePlotsOn, AdditionalLevelsMustNameTheGroupMasterAndCreativePlotsMustNotBeZero)
{
    struct FCase
    {
        std::optional<std::string> Plots;
        std::optional<std::string> Levels;
        bool bEnabled;
    };
    const FCase Cases[] = {
        {std::nullopt, "/Game/Maps/A,/game/playgrounds/maps/test/islands/pg_island_groupmaster,/Game/Maps/B", true},
        {std::nullopt, std::string(ZorvCreative::GroupMasterPath), true},
        {"1", std::string(ZorvCreative::GroupMasterPath), true},
        {"0", std::string(ZorvCreative::GroupMasterPath), false},
        {"0", std::nullopt, false},
        {std::nullopt, std::nullopt, false},
        {std::nullopt, "/Game/Playgrounds/Maps/Test/Islands/PG_Island", false},
    };
    for (const FCase& Case : Cases)
    {
        RErederIzuravi::FMap Map;
        if (Case.Plots) Map["CREATIVE_PLOTS"] = *Case.Plots;
        if (Case.Levels) Map["ADDITIONAL_LEVELS"] = *Case.Levels;
        UWorld World;
        World.Options = RErederIzuravi(std::move(Map));
        EXPECT_EQ(ZorvCreative::Enabled(World), Case.bEnabled)
            << Case.Plots.value_or("unset") << " / " << Case.Levels.value_or("unset");
    }
}

// The answer is kept with the world's resolved settings: settings given to
// the world mid-match answer at once, in either direction.
TEST(CreativePlotsOn, SettingsGivenMidMatchAnswerAtOnce)
{
    const std::string Named = "/Game/Maps/A," + std::string(ZorvCreative::GroupMasterPath);
    struct FStep
    {
        std::vector<FSettingOverride> Overrides;
        bool bEnabled;
    };
    const FStep Steps[] = {
        {{{"ADDITIONAL_LEVELS", Named}}, true},
        {{{"ADDITIONAL_LEVELS", "/Game/Maps/A"}}, false},
        {{{"ADDITIONAL_LEVELS", Named}}, true},
        {{{"CREATIVE_PLOTS", "0"}}, false},
        {{{"CREATIVE_PLOTS", std::nullopt}}, true},
        {{{"ADDITIONAL_LEVELS", std::nullopt}}, false},
        {{{"ADDITIONAL_LEVELS", "/GAME/PLAYGROUNDS/MAPS/TEST/ISLANDS/PG_ISLAND_GROUPMASTER"}}, true},
    };
    UWorld World;
    EXPECT_FALSE(ZorvCreative::Enabled(World));
    for (const FStep& Step : Steps)
    {
        World.Options = World.Options.With(Step.Overrides);
        EXPECT_EQ(ZorvCreative::Enabled(World), Step.bEnabled) << World.Options.Get("ADDITIONAL_LEVELS").value_or("unset");
    }
}

TEST(CreativePlotBox, BothEndsOfEveryAxisLieOnThePlot)
{
    const FVector C = ZorvCreative::Plots()[3].VolumeAt;
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        FVector At;
        bool bOn;
    };
    const FCase Cases[] = {
        {C, true},
        {{C.X + 28160.0f, C.Y - 28160.0f, C.Z}, true},
        {{C.X - 28160.0f, C.Y + 28160.0f, C.Z}, true},
        {{C.X + 28161.0f, C.Y, C.Z}, false},
        {{C.X, C.Y - 28161.0f, C.Z}, false},
        {{C.X, C.Y, C.Z - 2000.0f}, true},
        {{C.X, C.Y, C.Z + 40000.0f}, true},
        {{C.X, C.Y, C.Z - 2001.0f}, false},
        {{C.X, C.Y, C.Z + 40001.0f}, false},
        {{NaN, C.Y, C.Z}, false},
        {{C.X, C.Y, NaN}, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvCreative::PlotContains(3, Case.At), Case.bOn) << Case.At.ToString();
        EXPECT_EQ(ZorvCreative::PlotAt(Case.At), Case.bOn ? 3 : -1) << Case.At.ToString();
    }
    // The hub lies on no plot, and the boxes do not overlap.
    EXPECT_EQ(ZorvCreative::PlotAt(ZorvCreative::Plots()[0].PortalAt), -1);
    for (int32_t A = 0; A < ZorvCreative::PlotCount; ++A)
        for (int32_t B = 0; B < ZorvCreative::PlotCount; ++B)
            EXPECT_EQ(ZorvCreative::PlotContains(B, ZorvCreative::Plots()[size_t(A)].VolumeAt), A == B);
}

TEST_F(CreativePlots, PlayersClaimInConnectionOrderAndTheClaimSetsUpThePlot)
{
    Start();
    APlayerController* First = Join(0);
    APlayerController* Second = Join(1);
    FLogCapture Log;
    Tick();
    ASSERT_EQ(PlotOf(First), 0);
    ASSERT_EQ(PlotOf(Second), 1);
    EXPECT_TRUE(Log.Contains("ZorvCreative: 12 island plots - each player is given one when their client has "
                             "PG_Island_GroupMaster loaded (CREATIVE_PLOTS=0 turns it off)."));
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + IdOf(First) + " owns plot 1 - portal ZOV_IslandPortal_01_0, island "
                             "ZorvVolumeActor_2 at (229376.00, -13312.00, -5376.00), holding 'Temperate Island 1' "
                             "(Temperate_Medium)."));

    const ZorvCreative::FPlotState& Plot = PlotState(0);
    EXPECT_EQ(Plot.Owner, IdOf(First));
    AZorvCreativePortal& Portal = *Plot.Portal.Get();
    AZorvVolume& Volume = *Plot.Volume.Get();
    EXPECT_EQ(Portal.OwningPlayer, First->PlayerState->UniqueId);
    EXPECT_EQ(Portal.PlayersReady, std::vector<FUniqueNetIdRepl>{First->PlayerState->UniqueId});
    EXPECT_TRUE(Portal.bPortalOpen);
    EXPECT_TRUE(Portal.bUserInitiatedLoad);
    EXPECT_FALSE(Portal.bPlayerPlaced);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(&Portal));
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(&Volume));
    EXPECT_EQ(Volume.VolumeState, 3);
    ASSERT_NE(Volume.LevelSaveComponent, nullptr);
    EXPECT_EQ(Volume.LevelSaveComponent->Name.ToString(), "LevelSave");
    EXPECT_EQ(Volume.LevelSaveComponent->AccountIdOfOwner, First->PlayerState->UniqueId);
    EXPECT_TRUE(Volume.LevelSaveComponent->bIsLoaded);
    ASSERT_NE(Volume.PlaysetLevelStreamComponent, nullptr);
    const UPlaysetLevelStreamComponent& Stream = *Volume.PlaysetLevelStreamComponent;
    EXPECT_EQ(Stream.PackageName.ToString(), "/Game/Playgrounds/Maps/Islands/60x60/Temperate_Island_60x60_Empty");
    EXPECT_EQ(Stream.UniquePackageName.ToString(),
              "/Game/Playgrounds/Maps/Islands/60x60/Temperate_Island_60x60_Empty_LevelInstance_1");
    EXPECT_EQ(Stream.Location, Centre(0));
    EXPECT_TRUE(Stream.bValid);
    EXPECT_EQ(First->CreativePlotLinkedVolume.Get(), &Volume);
    ASSERT_EQ(First->CreativeIslands.size(), 1u);
    EXPECT_EQ(First->CreativeIslands[0].IslandName, "Temperate Island 1");
    EXPECT_TRUE(ZorvCreativeMinigame::MinigameState(*World, 0).has_value());
    // The island's return portal stands open at its path in the plot's level instance.
    ASSERT_TRUE(Plot.ReturnPortal.IsValid());
    EXPECT_EQ(Plot.ReturnPortalPath, "/Game/Playgrounds/Maps/Islands/60x60/Temperate_Island_60x60_Empty_LevelInstance_1"
                                     ".Temperate_Island_60x60_Empty:PersistentLevel.ZOV_IslandPortal_4");
    EXPECT_TRUE(Plot.ReturnPortal->bPortalOpen);

    // Each controller claims once.
    const size_t Claims = Log.CountOf("owns plot");
    Tick();
    EXPECT_EQ(Log.CountOf("owns plot"), Claims);
}

TEST_F(CreativePlots, AThirteenthPlayerWaitsSilentlyAndTakesTheFirstPlotWhoseOwnerLeft)
{
    Start();
    std::vector<APlayerController*> Players;
    for (uint32_t Index = 0; Index < 13; ++Index) Players.push_back(Join(Index));
    FLogCapture Log;
    Tick();
    for (int32_t Index = 0; Index < 12; ++Index) EXPECT_EQ(PlotOf(Players[size_t(Index)]), Index);
    EXPECT_EQ(PlotOf(Players[12]), -1);
    EXPECT_EQ(Log.CountOf("owns plot"), 12u);
    const size_t Lines = Log.CountOf("ZorvCreative:");
    Tick();
    EXPECT_EQ(PlotOf(Players[12]), -1);
    EXPECT_EQ(Log.CountOf("ZorvCreative:"), Lines) << "waiting says nothing";

    // The owners of plots 5 and 8 leave: the first of them in plot order goes.
    const std::string Gone = IdOf(Players[4]);
    const std::string AlsoGone = IdOf(Players[7]);
    ConnectionOf(Players[7])->CleanUp();
    ConnectionOf(Players[4])->CleanUp();
    Tick();
    EXPECT_EQ(PlotOf(Players[12]), 4);
    EXPECT_TRUE(Log.Contains("ZorvCreative: plot 5 of " + Gone + " (gone) goes to " + IdOf(Players[12]) + "."));
    EXPECT_EQ(PlotState(4).Owner, IdOf(Players[12]));
    EXPECT_EQ(PlotState(7).Owner, AlsoGone) << "an owner who left keeps the plot until someone needs it";
}

TEST_F(CreativePlots, AReturningOwnerGetsTheirOldPlotWhileOthersAreFree)
{
    Start();
    Join(0);
    APlayerController* Owner = Join(1);
    Tick();
    ASSERT_EQ(PlotOf(Owner), 1);
    ConnectionOf(Owner)->CleanUp();
    World->Tick(0.01f);
    APlayerController* Back = Join(1);
    Tick();
    EXPECT_EQ(PlotOf(Back), 1);
    EXPECT_FALSE(PlotState(2).Owner.has_value());
}

TEST_F(CreativePlots, WithoutTheAssumedLevelOnlyAClientReportingTheHubGetsAPlotAndPathsFollowItsReport)
{
    struct FCase
    {
        bool bAssume;
        // What the one client reported: nothing, the level, or an instance of it.
        int Report;
        bool bClaims;
        std::string PortalPath;
    };
    const std::string Master(ZorvCreative::GroupMasterPath);
    const FCase Cases[] = {
        {false, 0, false, ""},
        {false, 1, true, Master + ".PG_Island_GroupMaster:PersistentLevel.ZOV_IslandPortal_01_0"},
        {false, 2, true, "/Game/Hub/Instance_7.PG_Island_GroupMaster:PersistentLevel.ZOV_IslandPortal_01_0"},
        {true, 0, true, Master + ".PG_Island_GroupMaster:PersistentLevel.ZOV_IslandPortal_01_0"},
        {true, 2, true, "/Game/Hub/Instance_7.PG_Island_GroupMaster:PersistentLevel.ZOV_IslandPortal_01_0"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.bAssume) + " " + std::to_string(Case.Report));
        Start({}, Case.bAssume);
        APlayerController* Player = Join(0);
        UNetConnection& Connection = *ConnectionOf(Player);
        if (Case.Report == 1) Connection.VisibleLevelNames.insert(Master);
        if (Case.Report == 2) Connection.LatestLevelInstanceByFile[Master] = "/Game/Hub/Instance_7";
        Tick();
        Tick();
        EXPECT_EQ(PlotOf(Player) == 0, Case.bClaims);
        if (Case.bClaims)
        {
            EXPECT_EQ(PlotState(0).Portal->MapActorPath, Case.PortalPath);
        }
        Channels.Clear(*World);
        World->DisposeAsync().get();
        World.reset();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, Centre(Plot));
    }
}

TEST_F(CreativePlots, APortalTakesAPawnWithin95UnitsAndFrom106BelowTo314AboveIt)
{
    Start();
    APlayerController* Player = Join(0);
    Tick();
    ASSERT_EQ(PlotOf(Player), 0);
    APawn& Pawn = *Player->Pawn.Get();
    const FVector P = ZorvCreative::Plots()[0].PortalAt;
    struct FCase
    {
        FVector At;
        bool bTaken;
    };
    // Along y, where a float at the portal's coordinates resolves 0.008 units.
    const FCase Cases[] = {
        {{P.X, P.Y + 95.0f, P.Z + 314.0f}, true},
        {{P.X, P.Y - 95.01f, P.Z}, false},
        {{P.X, P.Y, P.Z + 314.01f}, false},
        {{P.X, P.Y, P.Z - 106.0f}, true},
        {{P.X, P.Y, P.Z - 106.01f}, false},
        {{P.X + 60.0f, P.Y + 60.0f, P.Z + 104.0f}, true},
    };
    for (const FCase& Case : Cases)
    {
        State().TeleportedAt.clear();
        Pawn.SetActorLocation(Case.At);
        Tick();
        EXPECT_EQ(ZorvCreative::PlotAt(Pawn.Location) == 0, Case.bTaken) << Case.At.ToString();
    }
}

TEST_F(CreativePlots, AnArrivalByThePortalIsNotSentBackBeforeThreeSeconds)
{
    Start();
    APlayerController* Player = Join(0);
    Tick();
    APawn& Pawn = *Player->Pawn.Get();
    FLogCapture Log;
    Pawn.SetActorLocation(ZorvCreative::Plots()[0].PortalAt);
    Tick();
    ASSERT_EQ(ZorvCreative::PlotAt(Pawn.Location), 0);
    const std::vector<FVector>& Starts = ZorvCreativeIslandTemplates::Default().SkyStarts;
    EXPECT_NE(std::find_if(Starts.begin(), Starts.end(),
                           [&](const FVector& S) { return Pawn.Location == OnPlot(0, S.X, S.Y, S.Z); }),
              Starts.end())
        << "the arrival is at one of the template's sky starts: " << Pawn.Location.ToString();
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Pawn.Name.ToString() + " took portal ZOV_IslandPortal_01_0 to plot 1 (" +
                             IdOf(Player) + "'s) - "));
    EXPECT_TRUE(Player->bIsCreativeModeEnabled);

    // Beside the return portal at once: held for 3 s of world time.
    const FVector Back = *ZorvCreativeIslandTemplates::Default().ReturnPortalAt;
    Pawn.SetActorLocation(OnPlot(0, Back.X, Back.Y, Back.Z + 104.0f));
    Tick(2.8f);
    EXPECT_EQ(ZorvCreative::PlotAt(Pawn.Location), 0);
    Tick(0.3f);
    EXPECT_EQ(Pawn.Location, ZorvCreative::HubSpawn(*World));
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Pawn.Name.ToString() + " took plot 1's portal back to the hub."));
    EXPECT_FALSE(Player->bIsCreativeModeEnabled);
}

TEST_F(CreativePlots, APlayerOnAPlotIsListedOnceAndLeavesTwoSecondsAfterWalkingOff)
{
    Start();
    APlayerController* Owner = Join(0);
    APlayerController* Visitor = Join(1);
    Tick();
    auto& Members = Manager().VolumeActivePlayers;
    Owner->Pawn->SetActorLocation(OnPlot(0));
    Visitor->Pawn->SetActorLocation(OnPlot(0, 1000.0f));
    FLogCapture Log;
    Tick();
    ASSERT_EQ(Members.Items.size(), 2u);
    EXPECT_EQ(Members.Items[0].PlayerId, Owner->PlayerState->UniqueId);
    EXPECT_EQ(Members.Items[0].PlayerState.Get(), Owner->PlayerState.Get());
    EXPECT_EQ(Members.Items[0].Volume.Get(), PlotState(0).Volume.Get());
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + IdOf(Owner) + " is on plot 1 (" + IdOf(Owner) +
                             "'s) - their own, so they may fly and edit."));
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + IdOf(Visitor) + " is on plot 1 (" + IdOf(Owner) + "'s) - a visitor."));
    const int32_t OwnerItem = Members.Items[0].ReplicationId;
    Tick();
    EXPECT_EQ(Members.Items.size(), 2u) << "listed once";

    // Off and back within 2 s: the same item.
    Owner->Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
    Tick(1.5f);
    Owner->Pawn->SetActorLocation(OnPlot(0));
    Tick(0.4f);
    ASSERT_EQ(Members.Items.size(), 2u);
    EXPECT_EQ(Members.Items[0].ReplicationId, OwnerItem);

    // Off for good: listed until more than 2 s have passed.
    Owner->Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
    const int32_t KeyBefore = Members.ArrayReplicationKey;
    Tick(1.9f);
    EXPECT_EQ(Members.Items.size(), 2u);
    Tick(0.2f);
    ASSERT_EQ(Members.Items.size(), 1u);
    EXPECT_EQ(Members.Items[0].PlayerId, Visitor->PlayerState->UniqueId);
    EXPECT_NE(Members.ArrayReplicationKey, KeyBefore);
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + IdOf(Owner) + " left ZorvVolumeActor_2."));
}

TEST_F(CreativePlots, TheFirstTickTurnsCollapseOffOnlyWhenCreativeCollapseIsZero)
{
    for (const auto& [Value, bOff] : {std::pair<const char*, bool>{nullptr, false}, {"0", true}, {"1", false}})
    {
        SCOPED_TRACE(Value != nullptr ? Value : "unset");
        Start(Value != nullptr ? std::vector<FSettingPair>{{"CREATIVE_COLLAPSE", Value}} : std::vector<FSettingPair>{});
        Tick();
        EXPECT_EQ(World->GetSubsystem<BuildingStructuralSupportSystem>().CollapseSuppressed, bOff);
        TearDown();
        World.reset();
    }
}

TEST_F(CreativePlots, APlotsActorsReachOnlyClientsThatHaveTheirLevel)
{
    Start({}, false);
    APlayerController* Reporter = Join(0);
    APlayerController* Silent = Join(1);
    ConnectionOf(Reporter)->VisibleLevelNames.insert(std::string(ZorvCreative::GroupMasterPath));
    // A volume the plots have not set up yet stands for no level: everyone's.
    AZorvVolume* Loose = World->SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>());
    EXPECT_TRUE(Loose->IsNetRelevantFor(Silent, std::nullopt));
    Tick();
    ASSERT_EQ(PlotOf(Reporter), 0);
    const AZorvCreativePortal& Portal = *PlotState(0).Portal.Get();
    const AZorvVolume& Volume = *PlotState(0).Volume.Get();
    EXPECT_TRUE(Portal.IsNetRelevantFor(Reporter, std::nullopt));
    EXPECT_TRUE(Volume.IsNetRelevantFor(Reporter, std::nullopt));
    EXPECT_FALSE(Portal.IsNetRelevantFor(Silent, std::nullopt));
    EXPECT_FALSE(Volume.IsNetRelevantFor(Silent, std::nullopt));
    EXPECT_FALSE(Portal.IsNetRelevantFor(Reporter->Pawn.Get(), std::nullopt)) << "only a player controller views";
    EXPECT_FALSE(Portal.IsNetRelevantFor(nullptr, std::nullopt));
}

// Pawns, controllers and membership kept across ticks are held weakly: a
// pawn destroyed between two ticks is freed by the world and its entries go.
TEST_F(CreativePlots, APawnDestroyedBetweenTwoTicksLeavesNoEntryBehind)
{
    Start();
    APlayerController* Player = Join(0);
    Tick();
    APawn* Pawn = Player->Pawn.Get();
    Pawn->SetActorLocation(ZorvCreative::Plots()[0].PortalAt);
    Tick();
    ASSERT_EQ(State().TeleportedAt.size(), 1u);
    State().Skydives[TWeakObjectPtr<APawn>(Pawn)] = World->TimeSeconds;
    State().InventoryResendAt[TWeakObjectPtr<APlayerController>(Player)] = World->TimeSeconds + 0.2f;
    Pawn->Destroy();
    Player->Destroy();
    // The world's tick runs the creative tick with both being destroyed, then
    // frees them; the re-send, not due yet, is left with a dead entry.
    World->Tick(0.01f);
    EXPECT_EQ(State().InventoryResendAt.size(), 1u);
    Tick(0.5f);
    EXPECT_TRUE(State().TeleportedAt.empty());
    EXPECT_TRUE(State().Skydives.empty());
    EXPECT_TRUE(State().InventoryResendAt.empty());
}

} // namespace
} // namespace vorel::test
