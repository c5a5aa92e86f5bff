#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FBusCall
{
    std::string Rpc;
    int32_t Number = 0;
    std::string Argument;

    bool operator==(const FBusCall&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const FBusCall& Call)
{
    return Out << Call.Rpc << "(" << Call.Argument << Call.Number << ")";
}

std::vector<FBusCall> BusCallsTo(UWorld& World, const APlayerController* Controller)
{
    const UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller);
    std::vector<FBusCall> Calls;
    for (const auto& Call : World.GetSubsystem<ZorvClientCalls::FRecord>().Calls)
    {
        if (Call.Connection != Connection) continue;
        std::string Argument;
        if (const UObject* Object = Call.Argument.Get())
            Argument = Object == Controller ? "controller" : (dynamic_cast<const AZorvOrvaneAircraft*>(Object) ? "bus" : "other");
        Calls.push_back(FBusCall{Call.Rpc, Call.Number, Argument});
    }
    return Calls;
}

std::unique_ptr<UWorld> MakeBusWorld(std::initializer_list<FSettingPair> Extra = {})
{
    std::vector<FSettingPair> Settings{{"AIRCRAFT_ENABLED", "1"}, {"AIRCRAFT_YAW", "0"}, {"WARMUP_SECONDS", "5"}};
    Settings.insert(Settings.end(), Extra.begin(), Extra.end());
    auto World = MakeMatchTestWorld(Settings);
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    return World;
}

void TickFor(UWorld& World, FMatchChannels& Channels, float Seconds, float Step = 0.25f)
{
    for (float Done = 0.0f; Done < Seconds - 0.001f; Done += Step)
    {
        Channels.OpenAll(World);
        World.Tick(Step);
    }
}

} // namespace

TEST(BusLaunch, TheWarmupEndLaunchesTheBusAndEveryPlayerBoardsWithTheirCameraOnIt)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld();
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    AGameState& GameState = *Mode.GameState;
    EXPECT_EQ(GameState.TeamFlightPaths.size(), 1u) << "the route is published at the warmup start";
    EXPECT_EQ(GameState.FlightPathMidLine.FlightStartRotation.Yaw, 0.0f);
    TickFor(*World, Channels, 4.5f);
    EXPECT_FALSE(Mode.Aircraft.IsValid());
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Warmup));

    TickFor(*World, Channels, 0.5f);
    AZorvOrvaneAircraft* Bus = Mode.Aircraft.Get();
    ASSERT_NE(Bus, nullptr);
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Aircraft));
    EXPECT_FLOAT_EQ(Bus->FlightStartTime, 5.0f);
    EXPECT_NEAR(Bus->DropStartTime - Bus->FlightStartTime, 6.67f, 0.01f);
    EXPECT_NEAR(Bus->DropEndTime - Bus->FlightStartTime, 36.0f, 0.01f);
    EXPECT_NEAR(Bus->FlightEndTime - Bus->FlightStartTime, 42.67f, 0.01f);
    EXPECT_TRUE(Player->PlayerState->bInAircraft);
    EXPECT_TRUE(GameState.bAircraftIsLocked);

    // The client gets the bus's channel on the next pass, then boards.
    TickFor(*World, Channels, 0.25f);
    const std::vector<FBusCall> Expected{{"ClientSetViewTarget", 0, "controller"},
                                         {"ClientSetCameraMode", 204, ""},
                                         {"ClientGotoState", 322, ""},
                                         {"ClientSetViewTarget", 0, "bus"}};
    EXPECT_EQ(BusCallsTo(*World, Player), Expected);
    EXPECT_FALSE(Player->Pawn.IsValid()) << "the warmup pawn goes at boarding";

    // The state is repeated on the next tick and then every 2 s while aboard.
    TickFor(*World, Channels, 0.25f);
    TickFor(*World, Channels, 2.0f);
    size_t GotoStates = 0;
    for (const FBusCall& Call : BusCallsTo(*World, Player)) GotoStates += Call.Rpc == "ClientGotoState" ? 1 : 0;
    EXPECT_EQ(GotoStates, 3u);

    // Doors open at the drop start (5 + 6.67 s).
    TickFor(*World, Channels, 3.75f);
    EXPECT_TRUE(GameState.bAircraftIsLocked);
    TickFor(*World, Channels, 0.5f);
    EXPECT_FALSE(GameState.bAircraftIsLocked);
    World->DisposeAsync().get();
}

TEST(BusLaunch, APlayerInAVehicleIsTakenOutAndBoardsHalfASecondLater)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld();
    APlayerController* Player = AddMatchPlayer(*World, 0);
    APawn* Pawn = Player->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    auto* Vehicle = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
    ASSERT_NE(Vehicle, nullptr);
    Vehicle->Driver = Pawn;
    Pawn->SetVehicleState(Vehicle, 0, 0.0f);

    // The bus launches at 5 s; its channel opens on the next pass.
    TickFor(*World, Channels, 5.0f);
    ASSERT_TRUE(World->GameMode->Aircraft.IsValid());
    TickFor(*World, Channels, 0.25f);
    EXPECT_FALSE(Pawn->VehicleStateRep.Vehicle.IsValid()) << "out of the vehicle first";
    EXPECT_FALSE(Vehicle->Driver.IsValid());
    EXPECT_TRUE(BusCallsTo(*World, Player).empty()) << "no boarding in the tick of the exit";

    // Held for 0.5 s, then boarding as usual.
    TickFor(*World, Channels, 0.25f);
    EXPECT_TRUE(BusCallsTo(*World, Player).empty());
    TickFor(*World, Channels, 0.5f);
    const std::vector<FBusCall> Calls = BusCallsTo(*World, Player);
    ASSERT_GE(Calls.size(), 4u);
    const std::vector<FBusCall> Boarding{{"ClientSetViewTarget", 0, "controller"},
                                         {"ClientSetCameraMode", 204, ""},
                                         {"ClientGotoState", 322, ""},
                                         {"ClientSetViewTarget", 0, "bus"}};
    EXPECT_EQ(std::vector<FBusCall>(Calls.begin(), Calls.begin() + 4), Boarding);
    EXPECT_TRUE(Player->PlayerState->bInAircraft);
    World->DisposeAsync().get();
}

TEST(BusLaunch, WhoeverIsAboardAtTheDropEndJumpsAndGetsThePawnHandedOver)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    AGameState& GameState = *Mode.GameState;
    TickFor(*World, Channels, 0.25f);
    ASSERT_TRUE(Mode.LaunchedAircraft.IsValid()) << "WARMUP_SECONDS 0 launches on the first tick";
    const float DropEnd = Mode.Aircraft->DropEndTime;
    while (World->TimeSeconds + 0.25f < DropEnd) TickFor(*World, Channels, 0.25f);
    EXPECT_TRUE(Player->PlayerState->bInAircraft);
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Aircraft));
    TickFor(*World, Channels, 0.5f);
    EXPECT_FALSE(Player->PlayerState->bInAircraft);
    ASSERT_TRUE(Player->Pawn.IsValid());
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::SafeZones)) << "the drop end, not the flight end";
    EXPECT_TRUE(Mode.Aircraft.IsValid()) << "the bus flies on after the drop window";
    EXPECT_TRUE(Mode.BusHandedPawns.contains(Player->Pawn.Get()));
    const std::vector<FBusCall> Calls = BusCallsTo(*World, Player);
    ASSERT_GE(Calls.size(), 4u);
    const std::vector<std::string> Tail{Calls[Calls.size() - 4].Rpc, Calls[Calls.size() - 3].Rpc,
                                        Calls[Calls.size() - 2].Rpc, Calls[Calls.size() - 1].Rpc};
    EXPECT_EQ(Tail, (std::vector<std::string>{"ClientRestart", "ClientSetViewTarget", "ClientSetRotation",
                                              "ClientOnPawnSpawned"}));

    TickFor(*World, Channels, 7.0f);
    EXPECT_FALSE(Mode.Aircraft.IsValid()) << "the flight end destroys the bus";
    EXPECT_TRUE(GameState.Aircrafts.empty());
    World->DisposeAsync().get();
}

TEST(BusLaunch, BoardingKeepsThePickaxeBuildPiecesAndEditToolAndRestoresHealth)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AZorvInventory& Inventory = *Player->WorldInventory;
    Inventory.Inventory.Items.clear();
    Inventory.Inventory.MarkArrayDirty();
    for (const char* Path : {"/Game/Items/WID_Harvest_Pickaxe_Vorel.WID_Harvest_Pickaxe_Vorel",
                             "/Game/Items/BuildingItemData_Wall.BuildingItemData_Wall", "/Game/Items/EditTool.EditTool",
                             "/Game/Items/EditToolbox.EditToolbox", "/Game/Items/WID_Assault_Vorel.WID_Assault_Vorel"})
    {
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Inventory.Inventory.Add(Entry);
    }
    Inventory.Inventory.Add(FZorvItemEntry{}); // no definition: removed
    UZorvHealthSet& Health = *Player->PlayerState->HealthSet;
    Health.Health = 40.0f;
    Health.Shield = 30.0f;
    const int32_t KeyBeforeBoarding = Inventory.Inventory.ArrayReplicationKey;
    TickFor(*World, Channels, 0.25f);
    EXPECT_NE(Inventory.Inventory.ArrayReplicationKey, KeyBeforeBoarding) << "the removals reach the client";
    std::vector<std::string> Kept;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items) Kept.push_back(Entry.ItemDefinition->Name.ToString());
    EXPECT_EQ(Kept, (std::vector<std::string>{"WID_Harvest_Pickaxe_Vorel", "BuildingItemData_Wall", "EditTool"}));
    EXPECT_EQ(Health.Health, Health.MaxHealth);
    EXPECT_EQ(Health.Shield, 0.0f);
    World->DisposeAsync().get();
}

TEST(BusLaunch, BoardingKeepsThePickaxeAndEveryBuildingToolTheLoginGave)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    const std::vector<FZorvItemEntry> Given = Player->WorldInventory->Inventory.Items;
    ASSERT_GE(Given.size(), 6u);
    TickFor(*World, Channels, 0.25f);
    std::vector<const UObject*> Kept;
    for (const FZorvItemEntry& Entry : Player->WorldInventory->Inventory.Items) Kept.push_back(Entry.ItemDefinition);
    // The pickaxe, four building tools and the edit tool, as the login gave them.
    std::vector<const UObject*> Expected;
    for (size_t Index = 0; Index < 6; ++Index) Expected.push_back(Given[Index].ItemDefinition);
    EXPECT_EQ(Kept, Expected);
    World->DisposeAsync().get();
}

TEST(BusLaunch, SettingsChangeWhatBoardingDoes)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        bool bPawnKept;
        std::vector<std::string> Rpcs;
    };
    const FCase Cases[] = {
        {{{"BUS_ATTACH_PAWN", "1"}}, true,
         {"ClientSetViewTarget", "ClientSetCameraMode", "ClientGotoState", "ClientSetViewTarget"}},
        {{{"BUS_SET_VIEW_TARGET", "0"}, {"BUS_VIEW_TARGET_RESET", "0"}}, false, {"ClientSetCameraMode", "ClientGotoState"}},
        {{{"BUS_CAMERA_MODE_NAME", "0"}, {"BUS_GOTO_STATE_NAME", "0"}}, false, {"ClientSetViewTarget", "ClientSetViewTarget"}},
        {{{"BUS_PAWN_DESTROY_DELAY", "1.5"}}, true,
         {"ClientSetViewTarget", "ClientSetCameraMode", "ClientGotoState", "ClientSetViewTarget"}},
    };
    for (const FCase& Case : Cases)
    {
        FMatchChannels Channels;
        std::vector<FSettingPair> Settings{{"WARMUP_SECONDS", "0"}, {"BUS_GOTO_STATE_REPEAT", "0"}};
        Settings.insert(Settings.end(), Case.Settings.begin(), Case.Settings.end());
        auto World = MakeBusWorld({});
        RErederIzuravi::FMap Map = World->Options.All();
        for (const FSettingPair& Pair : Settings) Map[Pair.first] = Pair.second;
        World->Options = RErederIzuravi(std::move(Map));
        APlayerController* Player = AddMatchPlayer(*World, 0);
        TickFor(*World, Channels, 0.5f);
        std::vector<std::string> Rpcs;
        for (const FBusCall& Call : BusCallsTo(*World, Player)) Rpcs.push_back(Call.Rpc);
        EXPECT_EQ(Rpcs, Case.Rpcs);
        EXPECT_EQ(Player->Pawn.IsValid(), Case.bPawnKept);
        if (Case.bPawnKept && Player->Pawn.IsValid() && World->Options.Get("BUS_ATTACH_PAWN"))
        {
            EXPECT_EQ(Player->Pawn->AttachmentReplication.AttachParent.Get(), World->GameMode->Aircraft.Get());
        }
        if (World->Options.Get("BUS_PAWN_DESTROY_DELAY"))
        {
            // Boarded at 0.5 s: still there at 1.75, gone at 2.0.
            TickFor(*World, Channels, 1.25f);
            EXPECT_TRUE(Player->Pawn.IsValid());
            TickFor(*World, Channels, 0.25f);
            EXPECT_FALSE(Player->Pawn.IsValid()) << "gone 1.5 s after boarding";
        }
        World->DisposeAsync().get();
    }
}

TEST(BusLaunch, EarlySpawnWaitsAtItsStartAndAFixedYawIsUsedEverywhere)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"AIRCRAFT_EARLY_SPAWN", "1"}, {"AIRCRAFT_YAW", "90"}});
    AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    AZorvOrvaneAircraft* Bus = Mode.Aircraft.Get();
    ASSERT_NE(Bus, nullptr) << "spawned with the warmup";
    EXPECT_FLOAT_EQ(Bus->FlightStartTime, Mode.WarmupEndTime);
    const FVector Start = AZorvOrvaneAircraft::LocationAt(*Bus, 0.0f);
    TickFor(*World, Channels, 4.0f);
    EXPECT_EQ(AZorvOrvaneAircraft::LocationAt(*Bus, World->TimeSeconds), Start);
    EXPECT_EQ(Bus->FlightInfo.FlightStartRotation.Yaw, 90.0f);
    EXPECT_EQ(Mode.GameState->FlightPathMidLine.FlightStartRotation.Yaw, 90.0f);
    World->DisposeAsync().get();
}

TEST(BusLaunch, WithoutTheBusSwitchTheWarmupEndsOnTheIsland)
{
    FLogCapture Capture;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"AIRCRAFT_ENABLED", "yes"}});
    AddMatchPlayer(*World, 0);
    TickFor(*World, Channels, 6.0f);
    AGameModeBase& Mode = *World->GameMode;
    EXPECT_TRUE(Mode.bWarmupEnded);
    EXPECT_FALSE(Mode.Aircraft.IsValid());
    EXPECT_EQ(Mode.GameState->GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Warmup));
    const std::string Text = Capture.Text();
    EXPECT_NE(Text.find("bus route NOT published - AIRCRAFT_ENABLED is 'yes', not '1'"), std::string::npos);
    const std::string Ended = "but AIRCRAFT_ENABLED is not 1, so there is no bus and the player STAYS ON THE SPAWN ISLAND";
    ASSERT_NE(Text.find(Ended), std::string::npos);
    EXPECT_EQ(Text.find(Ended, Text.find(Ended) + 1), std::string::npos) << "once";
    World->DisposeAsync().get();
}

TEST(BusLaunch, BoardingCallsTravelAsReliableBunchesOnTheControllersActorChannel)
{
    FQuietLog Quiet;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}, {"BUS_GOTO_STATE_REPEAT", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    UNetConnection& Connection = *ZorvClientCalls::ConnectionOf(*World, Player);
    UChannel* ControllerChannel = ZorvClientCalls::ChannelFor(Connection, Player);
    ASSERT_NE(dynamic_cast<UActorChannel*>(ControllerChannel), nullptr) << "the join opened the controller's channel";
    World->Tick(0.25f);
    AZorvOrvaneAircraft* Bus = World->GameMode->Aircraft.Get();
    ASSERT_NE(Bus, nullptr);
    ASSERT_NE(World->OpenActorChannelFor(Connection, *Bus), nullptr);
    const int32_t Before = ControllerChannel->NumOutRec;
    World->Tick(0.25f);
    ASSERT_TRUE(World->GameMode->BusBoarded.contains(Connection.PlayerController));
    // View target (controller), camera mode, state, view target (bus): each
    // waits for its acknowledgement, which a synthetic client never sends.
    EXPECT_EQ(ControllerChannel->NumOutRec - Before, 4);
    World->DisposeAsync().get();
}

TEST(BusLaunch, ALateJoinerWhoPlaysAfterTheDropEndIsDroppedOnTheNextTick)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}, {"LATE_JOIN", "play"}});
    AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    TickFor(*World, Channels, 0.25f);
    while (!Mode.bDropWindowClosed) TickFor(*World, Channels, 0.25f);
    APlayerController* Late = AddMatchPlayer(*World, 1);
    ASSERT_TRUE(Late->PlayerState->bInAircraft) << "a late player starts on the bus";
    World->Tick(0.25f);
    EXPECT_FALSE(Late->PlayerState->bInAircraft);
    EXPECT_TRUE(Late->Pawn.IsValid());
    World->DisposeAsync().get();
}

TEST(BusLaunch, TheCameraIsProbedAtFixedTimesAfterBoardingThenNeverAgain)
{
    FLogCapture Capture;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    TickFor(*World, Channels, 0.5f);
    const UNetConnection* Connection = ZorvClientCalls::ConnectionOf(*World, Player);
    ASSERT_TRUE(Mode.BusBoarded.contains(Connection->PlayerController));
    for (int Tick = 0; Tick < 60; ++Tick)
    {
        TickFor(*World, Channels, 0.25f);
        Mode.ProbeBusCamera(Connection, FVector{0.0f, -25600.0f, 80000.0f});
    }
    const std::string Text = Capture.Text();
    size_t Probes = 0;
    for (size_t At = Text.find("AGameModeBase: bus camera +"); At != std::string::npos;
         At = Text.find("AGameModeBase: bus camera +", At + 1))
        ++Probes;
    EXPECT_EQ(Probes, 5u);
    EXPECT_NE(Text.find("AGameModeBase: bus camera +0.5s - camera "), std::string::npos);
    EXPECT_NE(Text.find("AGameModeBase: bus camera +12.0s - camera "), std::string::npos);
    World->DisposeAsync().get();
}

// The game mode remembers whom it handed control across ticks; a pawn that is
// destroyed and freed, and a new one that is spawned where its memory was,
// must not be taken for it: the new pawn is handed over like any other.
TEST(BusLaunch, ADestroyedPawnsReusedAddressIsNotTakenForTheHandedPawn)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeBusWorld({{"WARMUP_SECONDS", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    TickFor(*World, Channels, 0.25f);
    ASSERT_TRUE(Mode.LaunchedAircraft.IsValid());
    while (!Mode.bDropWindowClosed || Player->PlayerState->bInAircraft) TickFor(*World, Channels, 0.25f);
    TickFor(*World, Channels, 0.25f);
    APawn* Handed = Player->Pawn.Get();
    ASSERT_NE(Handed, nullptr);
    ASSERT_TRUE(Mode.BusHandedPawns.contains(Handed));
    const auto Restarts = [&] {
        size_t Count = 0;
        for (const FBusCall& Call : BusCallsTo(*World, Player)) Count += Call.Rpc == "ClientRestart" ? 1 : 0;
        return Count;
    };
    ASSERT_EQ(Restarts(), 1u);

    // Destroyed, and freed at the end of the tick.
    [[maybe_unused]] const void* const Address = Handed;
    Player->UnPossess();
    Handed->Destroy();
    World->Tick(0.25f);

    // The next pawn of the class most likely lands on the freed memory; the
    // sanitizer's allocator never reuses it, and there the new pawn is only
    // a new pawn.
    APawn* Next = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    ASSERT_NE(Next, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(static_cast<const void*>(Next), Address) << "the allocator did not reuse the freed pawn's memory";
#endif
    Player->Possess(Next);
    TickFor(*World, Channels, 0.5f);
    EXPECT_TRUE(Mode.BusHandedPawns.contains(Next));
    EXPECT_EQ(Restarts(), 2u) << "the new pawn is handed over";
    World->DisposeAsync().get();
}
