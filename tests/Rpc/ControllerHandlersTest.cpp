// The player controller's commands on a match world's player: inventory
// keys, emotes, the bus, team, loading and the vehicle seats.

#include "RpcHandlerCall.h"
#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/MatchCommands.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::ControllerHandlerTests
{
namespace
{

using namespace vorel::test;

class ControllerHandlers : public ::testing::Test
{
protected:
    void SetUp() override { Start({}); }
    void Start(const std::vector<FSettingPair>& Settings)
    {
        FPeerLog::Reset();
        World = MakeMatchTestWorld(Settings);
        Controller = AddMatchPlayer(*World, 1);
        ASSERT_NE(Controller, nullptr);
        State = Controller->PlayerState.Get();
        Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{0, 0, 500});
        ASSERT_NE(Pawn, nullptr);
        Inventory = Controller->WorldInventory.Get();
        ASSERT_NE(Inventory, nullptr);
    }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
    }

    FZorvItemEntry& AddRow(std::string_view Definition, int32_t Count)
    {
        FZorvItemEntry Row(World->Random);
        Row.ItemDefinition = UAssetRegistry::GetOrCreate(Definition);
        Row.Count = Count;
        return Inventory->Inventory.Add(Row);
    }

    // The world's pickups of one item definition.
    std::vector<const AZorvPickup*> PickupsOf(const UObject* Definition) const
    {
        std::vector<const AZorvPickup*> Out;
        for (const ULevel* Level : World->Levels)
            for (const AActor* Actor : Level->Actors)
                if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor);
                    Pickup != nullptr && Pickup->PrimaryPickupItemEntry &&
                    Pickup->PrimaryPickupItemEntry->ItemDefinition == Definition)
                    Out.push_back(Pickup);
        return Out;
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
    AZorvInventory* Inventory = nullptr;
};

TEST_F(ControllerHandlers, AnInventoryDropTakesTheWholeStackUnlessLessIsAsked)
{
    struct FCase
    {
        int32_t Count;
        int32_t Left; // 0: the row is gone
    };
    for (const FCase Case : {FCase{0, 0}, FCase{-3, 0}, FCase{5, 0}, FCase{9, 0}, FCase{4, 1}})
    {
        SCOPED_TRACE(Case.Count);
        Inventory->Inventory.Items.clear();
        const FGuid Guid = AddRow("/Game/Items/Ammo/AmmoLight.AmmoLight", 5).ItemGuid;
        const int32_t KeyBefore = Inventory->Inventory.ArrayReplicationKey;
        CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {Guid, Case.Count});
        if (Case.Left == 0)
            EXPECT_TRUE(Inventory->Inventory.Items.empty());
        else
        {
            ASSERT_EQ(Inventory->Inventory.Items.size(), 1u);
            EXPECT_EQ(Inventory->Inventory.Items[0].Count, Case.Left);
        }
        EXPECT_NE(Inventory->Inventory.ArrayReplicationKey, KeyBefore);
    }
    // An id the inventory does not hold, and a count of another type.
    Inventory->Inventory.Items.clear();
    AddRow("/Game/Items/Ammo/AmmoLight.AmmoLight", 5);
    FLogCapture Log;
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {FGuid{1, 2, 3, 4}, 1});
    EXPECT_TRUE(Log.Contains("ServerAttemptInventoryDrop for unknown ItemGuid=00000001-0000-0002-0000-000300000004"));
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {Inventory->Inventory.Items[0].ItemGuid, uint8_t(1)});
    EXPECT_TRUE(Inventory->Inventory.Items.empty()) << "a count that is not an int32 counts as 0: the whole stack";
}

TEST_F(ControllerHandlers, ADroppedAmountLandsInTheWorldAsAPickupOfThatAmount)
{
    FZorvItemEntry& Row = AddRow("/Game/Items/Ammo/AmmoLight.AmmoLight", 5);
    Row.Level = 2;
    const FGuid Guid = Row.ItemGuid;
    const UObject* Definition = Row.ItemDefinition;
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {Guid, 2});
    std::vector<const AZorvPickup*> Made = PickupsOf(Definition);
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_EQ(Made[0]->PrimaryPickupItemEntry->Count, 2);
    EXPECT_EQ(Made[0]->PrimaryPickupItemEntry->Level, 2);
    EXPECT_NE(Made[0]->PrimaryPickupItemEntry->ItemGuid, Guid) << "the pickup is a new row, not the kept one";
    EXPECT_FALSE(Made[0]->bTossedFromContainer);

    // The rest of the stack: a second pickup of the three left, and the row gone.
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {Guid, 0});
    Made = PickupsOf(Definition);
    ASSERT_EQ(Made.size(), 2u);
    EXPECT_EQ(Made[0]->PrimaryPickupItemEntry->Count + Made[1]->PrimaryPickupItemEntry->Count, 5);
    for (const FZorvItemEntry& Kept : Inventory->Inventory.Items) EXPECT_NE(Kept.ItemGuid, Guid);
}

TEST_F(ControllerHandlers, DroppingAShadowFormDestroysItAndDroppingTheHeldItemUnequips)
{
    FLogCapture Log;
    const FGuid Shadow = AddRow(ZorvShadowForms::ShadowStonePath, 1).ItemGuid;
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {Shadow, 0});
    EXPECT_TRUE(Log.Contains("ServerAttemptInventoryDrop - AGID_SpookyMist is destroyed on drop")) << Log.Text();
    EXPECT_TRUE(PickupsOf(UAssetRegistry::GetOrCreate(ZorvShadowForms::ShadowStonePath)).empty());

    // The pawn holds the row's weapon, as equipping leaves it.
    const FGuid HeldGuid = AddRow("/Game/Items/Weapons/WID_Test_Rifle.WID_Test_Rifle", 1).ItemGuid;
    auto* Weapon = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Weapon->ItemEntryGuid = HeldGuid;
    Pawn->CurrentWeapon = Weapon;
    CallControllerRpc("ServerAttemptInventoryDrop", *Controller, {HeldGuid, 0});
    EXPECT_EQ(Pawn->CurrentWeapon.Get(), nullptr);
    for (const FZorvItemEntry& Row : Inventory->Inventory.Items) EXPECT_NE(Row.ItemGuid, HeldGuid);
}

TEST_F(ControllerHandlers, AMechGunnerHasNoEmoteAndTheDriverEmotesOnTheMech)
{
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    auto* Driver = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Mech->Driver = Driver;
    Mech->Gunner = Pawn;
    Pawn->SetVehicleState(Mech, 1, 0.0f);
    FLogCapture Log;
    CallControllerRpc("ServerPlayEmoteItem", *Controller, {std::string("/Game/Emotes/EID_Wave.EID_Wave")});
    EXPECT_TRUE(Log.Contains("is the M.A.R.D.O.'s GUNNER, and a gunner has no emote"));
    EXPECT_FALSE(Log.Contains("ZorvEmoteSystem"));

    Mech->Driver = Pawn;
    Mech->Gunner = nullptr;
    CallControllerRpc("ServerPlayEmoteItem", *Controller, {std::string("/Game/Emotes/EID_Wave.EID_Wave")});
    EXPECT_TRUE(Log.Contains(Mech->Name.ToString() + " is dancing EID_Wave (montage Wave_Montage"));
    EXPECT_EQ(Mech->LastReplicatedEmoteExecuted, UAssetRegistry::GetOrCreate("/Game/Emotes/EID_Wave.EID_Wave"));
    EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, nullptr) << "the driver stays seated, without an emote";

    CallControllerRpc("ServerPlayEmoteItem", *Controller, {FRpcArg{}});
    EXPECT_TRUE(Log.Contains("ServerPlayEmoteItem named no asset this server can identify"));
}

TEST_F(ControllerHandlers, WithMechEmotesOffAGunnerPlaysAnOrdinaryEmote)
{
    World->DisposeAsync().get();
    Start({{"MECH_EMOTE", "0"}});
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    Mech->Gunner = Pawn;
    Pawn->SetVehicleState(Mech, 1, 0.0f);
    FLogCapture Log;
    CallControllerRpc("ServerPlayEmoteItem", *Controller, {std::string("/Game/Emotes/EID_Wave.EID_Wave")});
    EXPECT_FALSE(Log.Contains("GUNNER"));
    EXPECT_EQ(Pawn->LastReplicatedEmoteExecuted, UAssetRegistry::GetOrCreate("/Game/Emotes/EID_Wave.EID_Wave"));
    EXPECT_NE(Pawn->EmoteSpecHandle, 0);
    EXPECT_EQ(Mech->LastReplicatedEmoteExecuted, nullptr);
}

TEST_F(ControllerHandlers, TheBusDoorsHoldTheJumpUntilTheyOpenThenTheDiverSpawnsAtTheBus)
{
    AGameState* GameState = World->GameMode->GameState;
    ASSERT_NE(GameState, nullptr);
    auto* Bus = World->SpawnActor<AZorvOrvaneAircraft>(GUClassArray::StaticClass<AZorvOrvaneAircraft>());
    GameState->Aircrafts.push_back(Bus);
    Pawn->UnequipCurrentWeapon();
    Controller->UnPossess();
    Pawn->Destroy();
    State->bInAircraft = true;
    GameState->bAircraftIsLocked = true;

    FLogCapture Log;
    CallControllerRpc("ServerAttemptAircraftJump", *Controller, {FRotator{30.0f, 120.0f, 5.0f}});
    EXPECT_TRUE(Log.Contains("REFUSED - the bus doors are still shut"));
    EXPECT_TRUE(State->bInAircraft);
    EXPECT_EQ(Controller->Pawn.Get(), nullptr);

    GameState->bAircraftIsLocked = false;
    World->TimeSeconds += 2.0f;
    const FVector Expected = AZorvOrvaneAircraft::LocationAt(*Bus, World->TimeSeconds);
    CallControllerRpc("ServerAttemptAircraftJump", *Controller, {FRotator{30.0f, 120.0f, 5.0f}});
    EXPECT_FALSE(State->bInAircraft);
    APawn* Diver = Controller->Pawn.Get();
    ASSERT_NE(Diver, nullptr);
    EXPECT_EQ(Diver->Location, Expected);
    EXPECT_TRUE(Diver->bIsSkydivingFromBus);
    EXPECT_TRUE(Diver->bFreshFromBus);
    EXPECT_EQ(Diver->Rotation, (FRotator{0.0f, 120.0f, 0.0f}));
    EXPECT_TRUE(Log.Contains("NativeRpcHandlers.LeaveAircraft: spawned " + Diver->Name.ToString() + " at the bus"));
    EXPECT_TRUE(Log.Contains(" left the aircraft - jumped (ClientRotation="));
}

TEST_F(ControllerHandlers, APawnThatRodeTheBusIsKeptAndLetGo)
{
    auto* Bus = World->SpawnActor<AZorvOrvaneAircraft>(GUClassArray::StaticClass<AZorvOrvaneAircraft>());
    World->GameMode->GameState->Aircrafts.push_back(Bus);
    Pawn->SetAttachParent(Bus);
    State->bInAircraft = true;
    ZorvMatchCommands::LeaveAircraft(*Controller, *State, "the drop window closed", std::nullopt);
    EXPECT_EQ(Controller->Pawn.Get(), Pawn);
    EXPECT_EQ(Pawn->AttachmentReplication.AttachParent.Get(), nullptr);
    EXPECT_FALSE(State->bInAircraft);
}

TEST_F(ControllerHandlers, OnlyTheFirstThanksAndTheFirstDroppedLoadingScreenCount)
{
    State->bInAircraft = true;
    FLogCapture Log;
    CallControllerRpc("ServerThankBusDriver", *Controller);
    CallControllerRpc("ServerThankBusDriver", *Controller);
    EXPECT_TRUE(State->bThankedBusDriver);
    EXPECT_EQ(Log.CountOf("thanked the bus driver"), 1u);

    // No WELCOME_MESSAGE: the flag rises and nothing is sent.
    CallControllerRpc("ServerLoadingScreenDropped", *Controller);
    CallControllerRpc("ServerLoadingScreenDropped", *Controller);
    EXPECT_TRUE(Controller->bLoadingScreenDropped);
    EXPECT_FALSE(Log.Contains("sent ClientSendMessage("));
}

TEST_F(ControllerHandlers, ATeamOutsideTheMatchsTeamsIsRefusedOnceAloud)
{
    AddMatchPlayer(*World, 2);
    // Duos: the other player's team has room for this one.
    World->Options = World->Options.With({{"PLAYLIST_MAX_TEAM_SIZE", "2"}});
    const uint8_t Before = State->TeamIndex;
    FLogCapture Log;
    for (const uint8_t Team : {uint8_t(0), uint8_t(2), uint8_t(200)})
    {
        CallControllerRpc("ServerSetTeam", *Controller, {Team});
        EXPECT_EQ(State->TeamIndex, Before) << int(Team);
    }
    EXPECT_EQ(Log.CountOf("refused - the match's teams are 3 to 4"), 1u);
    const uint8_t Other = Before == 3 ? 4 : 3;
    CallControllerRpc("ServerSetTeam", *Controller, {Other});
    EXPECT_EQ(State->TeamIndex, Other);
}

TEST_F(ControllerHandlers, FinishedLoadingNeverLowersThePlayersFlag)
{
    FLogCapture Log;
    CallControllerRpc("ServerSetClientHasFinishedLoading", *Controller, {true});
    EXPECT_TRUE(Controller->bClientFinishedLoading);
    EXPECT_TRUE(State->bHasFinishedLoading);
    CallControllerRpc("ServerSetClientHasFinishedLoading", *Controller, {false});
    EXPECT_FALSE(Controller->bClientFinishedLoading);
    EXPECT_TRUE(State->bHasFinishedLoading);
    EXPECT_TRUE(Log.Contains("ServerSetClientHasFinishedLoading(false) while the server had it TRUE - not lowering it"));

    CallControllerRpc("ServerClientPawnLoaded", *Controller, {true});
    EXPECT_TRUE(Controller->bClientPawnLoaded);
    CallControllerRpc("ServerClientPawnLoaded", *Controller, {uint8_t(0)});
    EXPECT_FALSE(Controller->bClientPawnLoaded) << "a value of another type counts as false";
}

TEST_F(ControllerHandlers, SeatChanges)
{
    // The golf cart has four seats.
    auto* Car = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(
        "/Game/Orvane/DrivableVehicles/Golf_Cart/Golf_Cart_Base/Blueprints/GolfCartVehicleSK.GolfCartVehicleSK_C"));
    auto* Other = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Car->SetActorLocation(FVector{100.0f, 0.0f, 0.0f});
    Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    Pawn->SetVehicleState(Car, 0, 1.5f);
    Car->Driver = Pawn;
    Car->Owner = Controller;
    UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Car);
    ASSERT_NE(Seats, nullptr);
    UZorvVehicleSeatComponent::Seat(*Seats, Pawn, 0, 1.5f);
    UZorvVehicleSeatComponent::Seat(*Seats, Other, 2, 1.0f);

    FLogCapture Log;
    for (const int32_t Refused : {256, -1})
    {
        CallControllerRpc("ServerRequestSeatChange", *Controller, {Refused});
        EXPECT_EQ(Pawn->VehicleStateRep.SeatIndex, 0) << Refused;
        EXPECT_EQ(Car->Driver.Get(), Pawn);
    }
    EXPECT_FALSE(Log.Contains("moved to seat"));

    CallControllerRpc("ServerRequestSeatChange", *Controller, {2});
    EXPECT_TRUE(Log.Contains("seat 2 of " + Car->Name.ToString() + " is taken by " + Other->Name.ToString() +
                             ", refusing"));
    EXPECT_EQ(Pawn->VehicleStateRep.SeatIndex, 0);

    CallControllerRpc("ServerRequestSeatChange", *Controller, {1});
    EXPECT_EQ(Pawn->VehicleStateRep.SeatIndex, 1);
    EXPECT_EQ(Pawn->VehicleStateRep.EntryTime, 1.5f);
    EXPECT_EQ(Car->Driver.Get(), nullptr);
    EXPECT_EQ(Car->Owner.Get(), nullptr);
    EXPECT_EQ(Seats->Seats[1].Player.Get(), Pawn);
    EXPECT_EQ(Seats->Seats[0].Player.Get(), nullptr);
    EXPECT_FALSE(Car->DriverOffset.has_value()) << "no driver left to follow";

    CallControllerRpc("ServerRequestSeatChange", *Controller, {0});
    EXPECT_EQ(Car->Driver.Get(), Pawn);
    EXPECT_EQ(Car->Owner.Get(), Controller);
    EXPECT_TRUE(Car->DriverOffset.has_value()) << "the new driver is followed";
}

} // namespace
} // namespace vorel::ControllerHandlerTests
