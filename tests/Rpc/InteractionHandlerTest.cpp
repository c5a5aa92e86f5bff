// The interact key's dispatch: containers named by path, doorbells, the
// order of the path rules, vehicle and mech boarding with their switches,
// what cannot be named, reach, and the facing of the interactor.

#include "TestKit/MatchTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/InteractionCommands.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "Net/IpNetDriver.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcGates.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

namespace H = NativeRpcHandlers;

constexpr std::string_view UnplacedChest = "/Game/Maps/Town.Town:PersistentLevel.Tiered_Chest_Unplaced_77";

class Interaction : public ::testing::Test
{
protected:
    APlayerController* Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        Player = AddMatchPlayer(*World, 0);
        Player->Pawn->SetActorLocation(FVector{1000.0f, 2000.0f, 500.0f});
        return Player;
    }
    void Interact(APlayerController& Who, FRpcArg Target)
    {
        const FRpcDef& Def = H::InteractionComponentRpcs().at("ServerAttemptInteract");
        FRpcArgs Args(Def.Params.size());
        Args[0] = std::move(Target);
        Args[2] = uint8_t(1);
        Def.Handler(Def, Who, Args);
    }
    template <typename T>
    T* Spawn(const FVector& Where)
    {
        T* Actor = World->SpawnActor<T>(GUClassArray::StaticClass<T>());
        Actor->SetActorLocation(Where);
        return Actor;
    }
    size_t LootPickups() const
    {
        size_t Count = 0;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->bTossedFromContainer)
                    ++Count;
        return Count;
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player = nullptr;
};

TEST_F(Interaction, AChestNamedByPathThroughItsNameDropsOnceAndBecomesAReplicatedLevelActor)
{
    Start();
    FLogCapture Log;
    Interact(*Player, std::string(UnplacedChest));
    auto* Chest = dynamic_cast<ABuildingContainer*>(World->MapActorRegistry.Find(UnplacedChest));
    ASSERT_NE(Chest, nullptr) << Log.Text();
    EXPECT_FALSE(Chest->bPlayerPlaced);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Chest));
    const size_t Dropped = LootPickups();
    EXPECT_GT(Dropped, 0u);
    EXPECT_EQ(Log.CountOf("(Loot_OrvaneTreasure)"), 1u) << Log.Text();
    Interact(*Player, std::string(UnplacedChest));
    EXPECT_EQ(LootPickups(), Dropped) << "a searched chest gives nothing the second time";
}

TEST_F(Interaction, ThePathRulesGoVendingThenCampfireThenDoorbellThenContainer)
{
    Start();
    const struct
    {
        std::string Path;
        std::string Line;
    } Cases[] = {
        {"/Game/M/Town.Town:PersistentLevel.B_Orvane_VendingMachine_EnvCampFire_Tiered_Chest_2",
         "ZorvVendingMachines: claim on '/Game/M/Town.Town:PersistentLevel.B_Orvane_VendingMachine_EnvCampFire_Tiered_"
         "Chest_2' ignored - not a known machine"},
        {"/Game/M/Town.Town:PersistentLevel.EnvCampFire_prop_orvane_doorbell_interactable_3", "ZorvEnvCampfires: "},
        {"/Game/M/Town.Town:PersistentLevel.prop_orvane_doorbell_interactable_Tiered_Chest_4", "rung (1)."},
        {"/Game/M/Town.Town:PersistentLevel.Barrel_5", "neither a known door nor a container this server knows"},
        {"/Game/M/Tiered_Chest_NoSeparator", "could not turn '/Game/M/Tiered_Chest_NoSeparator' into a level actor - UMapActorRegistry: "},
    };
    for (const auto& Case : Cases)
    {
        FLogCapture Log;
        Interact(*Player, Case.Path);
        EXPECT_TRUE(Log.Contains(Case.Line)) << Case.Path << "\n" << Log.Text();
        EXPECT_EQ(LootPickups(), 0u) << Case.Path;
    }
    EXPECT_NE(dynamic_cast<AZorvEnvCampfire*>(World->MapActorRegistry.Find(Cases[1].Path)), nullptr);
    EXPECT_NE(dynamic_cast<AZorvDoorbell*>(World->MapActorRegistry.Find(Cases[2].Path)), nullptr);
}

TEST_F(Interaction, NothingNamedAndFarTargetsAreRefusedWithTheirLines)
{
    Start();
    FLogCapture Log;
    Interact(*Player, std::monostate{});
    EXPECT_TRUE(Log.Contains("named no actor this handler understands - the reference resolved to nothing at all (an "
                             "unresolved NetGUID, or a path this server never exported), ignoring"));
    auto* Far = Spawn<ABuildingContainer>(FVector{1000.0f + RpcGates::InteractReach + 1.0f, 2000.0f, 500.0f});
    Interact(*Player, static_cast<UObject*>(Far));
    EXPECT_FALSE(Far->bAlreadySearched);
    EXPECT_TRUE(Log.Contains("beyond 2500"));
    // A pickup is no interaction target.
    auto* Pickup = Spawn<AZorvPickup>(FVector{1000.0f, 2000.0f, 500.0f});
    Interact(*Player, static_cast<UObject*>(Pickup));
    EXPECT_TRUE(Log.Contains("the reference resolved to AZorvPickup '" + Pickup->Name.ToString() + "', ignoring"))
        << Log.Text();
}

TEST_F(Interaction, AVehicleIsBoardedLeftByInteractingAgainAndRefusedToASecondDriver)
{
    for (const char* Ride : {"", "false", "1"})
    {
        Start({{"VEHICLE_RIDE", Ride}});
        auto* Car = Spawn<AZorvOrvaneVehicle>(FVector{1100.0f, 2000.0f, 500.0f});
        FLogCapture Log;
        Interact(*Player, static_cast<UObject*>(Car));
        EXPECT_EQ(Car->Driver.Get(), Player->Pawn.Get()) << Ride;
        EXPECT_EQ(Player->Pawn->ReplicatedBasedMovement.MovementBase.Get(), Car->MeshComponent);
        EXPECT_EQ(Player->Pawn->MovementBaseActor(), Car);
        APlayerController* Second = AddMatchPlayer(*World, 1);
        Second->Pawn->SetActorLocation(FVector{1200.0f, 2000.0f, 500.0f});
        Interact(*Second, static_cast<UObject*>(Car));
        EXPECT_EQ(Car->Driver.Get(), Player->Pawn.Get());
        EXPECT_TRUE(Log.Contains("already has a driver (" + Player->Pawn->Name.ToString() + "), ignoring"));
        Interact(*Player, static_cast<UObject*>(Car));
        EXPECT_EQ(Car->Driver.Get(), nullptr);
        EXPECT_TRUE(Log.Contains("- interacted again"));
    }
    Start({{"VEHICLE_RIDE", "0"}});
    auto* Car = Spawn<AZorvOrvaneVehicle>(FVector{1100.0f, 2000.0f, 500.0f});
    FLogCapture Log;
    Interact(*Player, static_cast<UObject*>(Car));
    EXPECT_EQ(Car->Driver.Get(), nullptr);
    EXPECT_TRUE(Log.Contains("but VEHICLE_RIDE is '0' - unset VEHICLE_RIDE (or remove =0) to board it."));
}

TEST_F(Interaction, TheMechTakesTwoRidersAndLetsOneOutWhenItInteractsAgain)
{
    Start();
    // The seat comes from the height: the first interacts below the mech's
    // middle (the driver's), the others above it (the gunner's).
    auto* Mech = Spawn<AZorvMechVehicle>(FVector{1100.0f, 2000.0f, 600.0f});
    APlayerController* Second = AddMatchPlayer(*World, 1);
    APlayerController* Third = AddMatchPlayer(*World, 2);
    for (APlayerController* Who : {Second, Third}) Who->Pawn->SetActorLocation(FVector{1200.0f, 2000.0f, 700.0f});
    FLogCapture Log;
    Interact(*Player, static_cast<UObject*>(Mech));
    Interact(*Second, static_cast<UObject*>(Mech));
    EXPECT_EQ(Mech->Driver.Get(), Player->Pawn.Get());
    EXPECT_EQ(Mech->Gunner.Get(), Second->Pawn.Get());
    Interact(*Third, static_cast<UObject*>(Mech));
    EXPECT_TRUE(Log.Contains("is full (" + Player->Pawn->Name.ToString() + " driving, " + Second->Pawn->Name.ToString() +
                             " gunning)."));
    Interact(*Player, static_cast<UObject*>(Mech));
    EXPECT_EQ(Mech->Driver.Get(), nullptr);
    EXPECT_EQ(Player->Pawn->VehicleStateRep.Vehicle.Get(), nullptr);

    Start({{"MECH_RIDE", "0"}});
    Mech = Spawn<AZorvMechVehicle>(FVector{1100.0f, 2000.0f, 500.0f});
    Interact(*Player, static_cast<UObject*>(Mech));
    EXPECT_EQ(Mech->Driver.Get(), nullptr);
}

TEST_F(Interaction, TheInteractorFacesItsCameraElseItsPawnElseNorth)
{
    Start();
    Player->Pawn->Rotation = FRotator{0.0f, 33.0f, 0.0f};
    EXPECT_EQ(ZorvInteractionCommands::InteractorYaw(*Player), 33.0f);
    Player->Pawn->ViewRotation = FRotator{0.0f, 44.0f, 0.0f};
    EXPECT_EQ(ZorvInteractionCommands::InteractorYaw(*Player), 44.0f);
    Player->CameraRotation = FRotator{10.0f, 55.0f, 0.0f};
    EXPECT_EQ(ZorvInteractionCommands::InteractorYaw(*Player), 55.0f);
    Player->CameraRotation.reset();
    Player->Pawn = nullptr;
    EXPECT_EQ(ZorvInteractionCommands::InteractorYaw(*Player), 0.0f);
}

} // namespace
