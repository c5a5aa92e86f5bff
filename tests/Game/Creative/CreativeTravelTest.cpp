// Entering, leaving and respawning on islands: the hub spawn, teleports and
// their immunity, arrival skydives, the phone handed out and taken back,
// switching a plot's island, and where a player respawns.

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/Log.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/Respawn.h"

#include <algorithm>

namespace vorel::test
{
namespace
{

class CreativeTravel : public FCreativeWorldTest
{
protected:
    static size_t PhonesOf(const APlayerController& Who) { return CreativePhonesOf(Who); }
    APawn& PawnOf(APlayerController& Who) { return *Who.Pawn.Get(); }
};

TEST_F(CreativeTravel, TheHubSpawnIsThreeNumbersOrTheBuiltInPoint)
{
    const FVector BuiltIn{286719.5f, -99713.6015625f, 4180.0f};
    struct FCase
    {
        std::optional<std::string> Text;
        FVector Spawn;
    };
    const FCase Cases[] = {
        {std::nullopt, BuiltIn},          {"100,200,300", {100.0f, 200.0f, 300.0f}},
        {" 1.5e2 , -2,3 ", {150.0f, -2.0f, 3.0f}}, {"100,200", BuiltIn},
        {"100,200,300,0", BuiltIn},       {"a,2,3", BuiltIn},
        {"1,,3", BuiltIn},
    };
    for (const FCase& Case : Cases)
    {
        RErederIzuravi::FMap Map;
        if (Case.Text) Map["SPAWN_LOCATION"] = *Case.Text;
        UWorld Bare;
        Bare.Options = RErederIzuravi(std::move(Map));
        EXPECT_EQ(ZorvCreative::HubSpawn(Bare), Case.Spawn) << Case.Text.value_or("unset");
    }
}

TEST_F(CreativeTravel, ATeleportFallsAtItsPointImmuneForTheSetSeconds)
{
    for (const auto& [Setting, Seconds] : {std::pair<std::string, float>{"", 8.0f}, {"2.5", 2.5f}})
    {
        SCOPED_TRACE(Setting);
        StartWithOwner(Setting.empty() ? std::vector<FSettingPair>{}
                                       : std::vector<FSettingPair>{{"SHOCKWAVE_IMMUNITY_SECONDS", Setting}});
        APawn& Pawn = PawnOf(*Owner);
        const FVector To = OnPlot(0, 100.0f, 200.0f, 3000.0f);
        ZorvCreative::Teleport(*World, Pawn, To, false);
        EXPECT_EQ(Pawn.Location, To);
        EXPECT_EQ(Pawn.ShockwaveImmuneUntil, World->TimeSeconds + Seconds);
        EXPECT_TRUE(State().Skydives.empty());
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeTravel, AnArrivalSkydiveEndsOnWalkingAfterHalfASecondOrAtAMinute)
{
    struct FLook
    {
        float At;
        bool bWalking;
        bool bGoesOn;
    };
    struct FCase
    {
        const char* Name;
        std::vector<FLook> Looks;
    };
    const FCase Cases[] = {
        {"lands early", {{0.3f, true, true}, {0.45f, true, true}, {0.55f, true, false}}},
        {"lands late", {{0.55f, false, true}, {20.0f, false, true}, {20.1f, true, false}}},
        {"never walks", {{1.0f, false, true}, {59.9f, false, true}, {60.05f, false, false}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        StartWithOwner();
        APawn& Pawn = PawnOf(*Owner);
        // The skydive ability every player is granted, activated as an
        // arrival activates it.
        ASSERT_TRUE(ZorvRiftSystem::StartSkydive(*World, Pawn));
        const float Start = World->TimeSeconds;
        State().Skydives[TWeakObjectPtr<APawn>(&Pawn)] = Start;
        FLogCapture Log;
        for (const FLook& Look : Case.Looks)
        {
            Pawn.LastClientMovementMode = Look.bWalking ? APawn::MoveWalking : APawn::MoveFalling;
            World->TimeSeconds = Start + Look.At;
            ZorvCreative::TickSkydives(*World);
            EXPECT_EQ(State().Skydives.size(), Look.bGoesOn ? 1u : 0u) << Look.At;
        }
        EXPECT_EQ(Log.CountOf("has landed on the island - the arrival's skydive ability is ended"), 1u);
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeTravel, EnteringGivesOnePhoneToWhoMayEditAndLeavingTakesItBack)
{
    StartWithOwner();
    APawn& Pawn = PawnOf(*Owner);
    Pawn.SetActorLocation(OnPlot(0));
    FLogCapture Log;
    ZorvCreative::EnterIsland(*World, Pawn, PlotState(0));
    EXPECT_TRUE(Owner->bIsCreativeModeEnabled);
    ASSERT_EQ(PhonesOf(*Owner), 1u) << Log.Text();
    ASSERT_NE(Pawn.CurrentWeapon.Get(), nullptr);
    const auto& Items = Owner->WorldInventory->Inventory.Items;
    const auto Phone = std::find_if(Items.begin(), Items.end(), [](const auto& E) { return ZorvCreative::IsPhone(E); });
    EXPECT_EQ(Pawn.CurrentWeapon->ItemEntryGuid, Phone->ItemGuid) << "the phone is in hand";
    const std::string Line = "ZorvCreative: " + Pawn.Name.ToString() + " is on their own island - phone given, creative mode on.";
    EXPECT_EQ(Log.CountOf(Line), 1u);

    // Again with the phone: creative mode on, no second phone, nothing said.
    Owner->bIsCreativeModeEnabled = false;
    ZorvCreative::EnterIsland(*World, Pawn, PlotState(0));
    EXPECT_TRUE(Owner->bIsCreativeModeEnabled);
    EXPECT_EQ(PhonesOf(*Owner), 1u);
    EXPECT_EQ(Log.CountOf(Line), 1u);

    // A visitor who may not edit is put out of creative mode.
    APawn& Guest = PawnOf(*Visitor);
    Guest.SetActorLocation(OnPlot(0, 300.0f));
    Visitor->bIsCreativeModeEnabled = true;
    ZorvCreative::EnterIsland(*World, Guest, PlotState(0));
    EXPECT_FALSE(Visitor->bIsCreativeModeEnabled);
    EXPECT_EQ(PhonesOf(*Visitor), 0u);
    // Whitelisted, they get the same phone and the same line as an owner.
    std::vector<std::string> List{IdOf(Visitor)};
    ZorvCreative::SetCanEdit(*Owner->PlayerState.Get(), false, &List);
    EXPECT_EQ(PhonesOf(*Visitor), 1u);
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Guest.Name.ToString() + " is on their own island - phone given, creative mode on."));

    // Leaving with the phone in hand: unequipped and gone.
    ZorvCreative::LeaveIsland(Pawn);
    EXPECT_FALSE(Owner->bIsCreativeModeEnabled);
    EXPECT_EQ(PhonesOf(*Owner), 0u);
    EXPECT_EQ(Pawn.CurrentWeapon.Get(), nullptr);
}

TEST_F(CreativeTravel, TheHubRequestTakesThePlayerBackUnlessPlotsAreOff)
{
    StartWithOwner();
    APawn& Pawn = PawnOf(*Owner);
    Pawn.SetActorLocation(OnPlot(0));
    ZorvCreative::EnterIsland(*World, Pawn, PlotState(0));
    FLogCapture Log;
    ZorvCreative::TeleportToHub(*Owner);
    EXPECT_EQ(Pawn.Location, ZorvCreative::HubSpawn(*World));
    EXPECT_EQ(PhonesOf(*Owner), 0u);
    EXPECT_EQ(State().TeleportedAt.at(TWeakObjectPtr<APawn>(&Pawn)), World->TimeSeconds);
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Pawn.Name.ToString() + " asked to go back to the hub."));
    TearDown();
    World.reset();

    World = MakeMatchTestWorld({});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    const FVector Before{1.0f, 2.0f, 3.0f};
    Player->Pawn->SetActorLocation(Before);
    ZorvCreative::TeleportToHub(*Player);
    EXPECT_EQ(Player->Pawn->Location, Before);
}

TEST_F(CreativeTravel, SwitchingIslandsMovesPlayersOnlyForAnotherLevel)
{
    StartWithOwner();
    ZorvCreativeIslands::FAccount& Account = ZorvCreativeIslands::Of(*World, IdOf(Owner));
    Account.Islands.push_back({"same-level", "Loki_Large_03", "Loki Forest 2", 0, std::nullopt});
    Account.Islands.push_back({"other-level", "Volcano_Large", "Volcano Island 3", 0, std::nullopt});
    Account.Islands.push_back({"unknown", "No_Such_Template", "Mystery 4", 0, std::nullopt});
    PawnOf(*Owner).SetActorLocation(OnPlot(0));
    PawnOf(*Visitor).SetActorLocation(OnPlot(0, 500.0f));
    FLogCapture Log;

    // The island already there: nothing at all.
    const int64_t Loaded = ZorvCreativeIslands::Current(Account).LastLoaded;
    ZorvCreative::LoadIsland(*World, *Owner, Account, ZorvCreativeIslands::Current(Account));
    EXPECT_EQ(ZorvCreativeIslands::Current(Account).LastLoaded, Loaded);
    EXPECT_FALSE(Log.Contains("now holds"));

    // The same level: everyone stays.
    ZorvCreative::LoadIsland(*World, *Owner, Account, Account.Islands[1]);
    EXPECT_EQ(PlotState(0).IslandId, "same-level");
    EXPECT_EQ(Account.CurrentId, "same-level");
    EXPECT_EQ(ZorvCreative::PlotAt(PawnOf(*Visitor).Location), 0);
    EXPECT_TRUE(Log.Contains("ZorvCreative: plot 1 now holds " + IdOf(Owner) + "'s 'Loki Forest 2' (Loki_Large_03)."));

    // Another level: both go to the hub, one line each.
    ZorvCreative::LoadIsland(*World, *Owner, Account, Account.Islands[2]);
    EXPECT_EQ(PawnOf(*Owner).Location, ZorvCreative::HubSpawn(*World));
    EXPECT_EQ(PawnOf(*Visitor).Location, ZorvCreative::HubSpawn(*World));
    EXPECT_EQ(Log.CountOf("sent to the hub - plot 1's island is being replaced."), 2u);
    EXPECT_EQ(PlotState(0).Template->Name, "Volcano_Large");
    const AZorvCreativePortal* Back = PlotState(0).ReturnPortal.Get();
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->MapActorPath, "/Game/Creative/Maps/Islands/105x105/Tropical/Volcano_Island_105x105_LevelInstance_1"
                                  ".Volcano_Island_105x105:PersistentLevel.ZOV_IslandPortal_4");

    // A template the table lacks is laid out as the default one; the
    // replaced return portal is closed and kept.
    ZorvCreative::LoadIsland(*World, *Owner, Account, Account.Islands[3]);
    EXPECT_EQ(PlotState(0).Template, &ZorvCreativeIslandTemplates::Default());
    EXPECT_FALSE(Back->bPortalOpen);

    // An account without a plot only remembers its island.
    ZorvCreativeIslands::FAccount Stranger{"QUAR:stranger", {{"s1", "Temperate_Medium", "Mine", 0, std::nullopt}}, "", false};
    ZorvCreative::LoadIsland(*World, *Visitor, Stranger, Stranger.Islands[0]);
    EXPECT_EQ(Stranger.CurrentId, "s1");
    EXPECT_NE(Stranger.Islands[0].LastLoaded, 0);
}

TEST_F(CreativeTravel, ADeathOnThePlotRespawnsAtASkyStartWithThePhoneAndOnTheHubAtTheHubSpawn)
{
    StartWithOwner();
    bool bSkyStart = true;
    EXPECT_EQ(ZorvCreative::RespawnPoint(*World, *Owner, ZorvCreative::HubSpawn(*World), bSkyStart),
              ZorvCreative::HubSpawn(*World));
    EXPECT_FALSE(bSkyStart);
    EXPECT_EQ(ZorvCreative::RespawnPoint(*World, *Owner, std::nullopt, bSkyStart), ZorvCreative::HubSpawn(*World));
    EXPECT_EQ(ZorvCreative::RespawnPoint(*World, *Owner, OnPlot(3), bSkyStart), ZorvCreative::HubSpawn(*World))
        << "a plot nobody owns is no island";

    const std::optional<FVector> Point = ZorvCreative::RespawnPoint(*World, *Owner, OnPlot(0, 900.0f), bSkyStart);
    ASSERT_TRUE(Point);
    EXPECT_TRUE(bSkyStart);
    EXPECT_EQ(Point, ZorvCreative::SkyStartFor(0, PlotState(0), Owner->Name.ToString()));
    EXPECT_EQ(ZorvCreative::RespawnPoint(*World, *Owner, OnPlot(0, 900.0f), bSkyStart), Point) << "stable per controller";

    // The new pawn at the point: it falls from there, gets the phone and is
    // held from the portals for 3 s.
    APawn& Pawn = PawnOf(*Owner);
    Pawn.SetActorLocation(*Point);
    ZorvCreative::OnRespawned(*World, Pawn, true);
    EXPECT_EQ(Pawn.Location, *Point);
    EXPECT_EQ(PhonesOf(*Owner), 1u);
    EXPECT_TRUE(Owner->bIsCreativeModeEnabled);
    EXPECT_EQ(State().TeleportedAt.at(TWeakObjectPtr<APawn>(&Pawn)), World->TimeSeconds);
    EXPECT_EQ(Pawn.ShockwaveImmuneUntil, World->TimeSeconds + 8.0f);

    // During a game the phone is not handed out.
    ZorvCreative::LeaveIsland(Pawn);
    ZorvCreativeMinigame::SetState(*World, *ZorvCreativeMinigame::GameOfPlot(*World, 0), 5, 0.0f);
    ZorvCreative::OnRespawned(*World, Pawn, true);
    EXPECT_EQ(PhonesOf(*Owner), 0u);

    // Without creative plots the respawn keeps its own rules.
    TearDown();
    World = MakeMatchTestWorld({});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    EXPECT_FALSE(ZorvCreative::RespawnPoint(*World, *Player, FVector{}, bSkyStart));
}

} // namespace
} // namespace vorel::test
