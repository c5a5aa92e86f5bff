#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Replication/NativeRepLayouts.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{
template <typename T>
T* DecisionSpawn(UWorld& World)
{
    return World.SpawnActor<T>(GUClassArray::StaticClass<T>());
}

// Every name of an actor's set is a property of the layout its class replicates with.
void ExpectAllInLayout(const AActor& Actor, const FReplicatedPropertySet& Set)
{
    const FRepLayout& Layout = NativeRepLayouts::Get(&Actor);
    for (const std::string& Name : Set) EXPECT_GE(Layout.IndexOf(Name), 0) << Actor.Name.ToString() << " " << Name;
}
} // namespace

TEST(ActorChannelDecisionList, WallsByWhoPlacedThemAndTheirSettings)
{
    Log::SetSilenced(true);
    auto World = MakeWorldForTest();
    auto* MapWall = DecisionSpawn<ABuildingWall>(*World);
    MapWall->bPlayerPlaced = false;
    const FReplicatedPropertySet MapSet = UActorChannel::GetInitialReplicatedProperties(*MapWall);
    EXPECT_EQ(MapSet, (FReplicatedPropertySet{"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bDoorOpen",
                                              "bDoorCollisionDisabled", "DoorDesiredRotOffset"}));

    // Pieces are player placed unless whoever makes them says otherwise.
    auto* Placed = DecisionSpawn<ABuildingWall>(*World);
    const FReplicatedPropertySet PlacedSet = UActorChannel::GetInitialReplicatedProperties(*Placed);
    EXPECT_EQ(PlacedSet.Size(), 18 + 3);
    EXPECT_FALSE(PlacedSet.Contains("ReplicatedBuildingAttributeSet"));
    EXPECT_FALSE(PlacedSet.Contains("TeamIndex"));
    Placed->Team = 2;
    EXPECT_TRUE(UActorChannel::GetInitialReplicatedProperties(*Placed).Contains("TeamIndex"));
    ExpectAllInLayout(*Placed, UActorChannel::GetInitialReplicatedProperties(*Placed));

    auto Settings = MakeWorldForTest({{"BUILDING_ATTR_SET", "1"}, {"DOOR_ROT_OFFSET", "0"}});
    auto* Other = DecisionSpawn<ABuildingWall>(*Settings);
    const FReplicatedPropertySet OtherSet = UActorChannel::GetInitialReplicatedProperties(*Other);
    EXPECT_TRUE(OtherSet.Contains("ReplicatedBuildingAttributeSet"));
    EXPECT_FALSE(OtherSet.Contains("DoorDesiredRotOffset"));
    Log::SetSilenced(false);
}

TEST(ActorChannelDecisionList, MapPiecesAndTrapsAlwaysGetTheirAttributeSets)
{
    Log::SetSilenced(true);
    auto World = MakeWorldForTest();
    auto* Piece = DecisionSpawn<ABuildingActor>(*World);
    Piece->bPlayerPlaced = false;
    const FReplicatedPropertySet PieceSet = UActorChannel::GetInitialReplicatedProperties(*Piece);
    EXPECT_EQ(PieceSet.Size(), 20);
    EXPECT_TRUE(PieceSet.Contains("ReplicatedAbilitySystemComponent"));
    ExpectAllInLayout(*Piece, PieceSet);

    auto* Trap = DecisionSpawn<ABuildingTrap>(*World);
    Trap->TrapKind = ETrapKind::LaunchPad;
    const FReplicatedPropertySet TrapSet = UActorChannel::GetInitialReplicatedProperties(*Trap);
    EXPECT_EQ(TrapSet.Size(), 7 + 2 + 2);
    EXPECT_TRUE(TrapSet.Contains("ServerLaunchInfo.LaunchedPawn"));
    EXPECT_TRUE(TrapSet.Contains("ReplicatedBuildingAttributeSet"));
    ExpectAllInLayout(*Trap, TrapSet);
    Log::SetSilenced(false);
}

TEST(ActorChannelDecisionList, AChargeGainsNamesAsItSticksAndExplodes)
{
    Log::SetSilenced(true);
    for (const char* Impact : {"0", "1"})
    {
        SCOPED_TRACE(Impact);
        auto World = MakeWorldForTest({{"C4_REPLICATE_IMPACT", Impact}});
        auto* Charge = DecisionSpawn<AZorvC4>(*World);
        EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Charge).Size(), 8);
        Charge->Impact_Loc = FVector{1.0f, 2.0f, 3.0f};
        const FReplicatedPropertySet Stuck = UActorChannel::GetInitialReplicatedProperties(*Charge);
        EXPECT_TRUE(Stuck.Contains("LandedTime"));
        EXPECT_EQ(Stuck.Contains("Impact_Loc"), std::string_view(Impact) == "1");
        Charge->bExploded = true;
        const FReplicatedPropertySet Exploded = UActorChannel::GetInitialReplicatedProperties(*Charge);
        EXPECT_TRUE(Exploded.Contains("bExploded"));
        EXPECT_TRUE(Exploded.Contains("IsDead?"));
        ExpectAllInLayout(*Charge, Exploded);
    }
    Log::SetSilenced(false);
}

TEST(ActorChannelDecisionList, DeployedActorsVehiclesAndShieldsFollowTheirProviders)
{
    Log::SetSilenced(true);
    auto World = MakeWorldForTest();
    auto* Foraged = DecisionSpawn<AZorvForagedItemActor>(*World);
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Foraged), (FReplicatedPropertySet{"RemoteRole", "Role"}));
    Foraged->bSimulatesPhysics = true;
    Foraged->bReplicateOwner = true;
    const FReplicatedPropertySet Falling = UActorChannel::GetInitialReplicatedProperties(*Foraged);
    EXPECT_EQ(Falling, (FReplicatedPropertySet{"RemoteRole", "Role", "bResumeSimulation", "RepCollision", "Instigator",
                                               "Owner"}));

    auto* Vehicle = DecisionSpawn<AZorvOrvaneVehicle>(*World);
    Vehicle->SetReplicateMovement(true);
    Vehicle->CorrectingOrientation = true;
    const FReplicatedPropertySet VehicleSet = UActorChannel::GetInitialReplicatedProperties(*Vehicle);
    EXPECT_TRUE(VehicleSet.Contains("ReplicatedMovement"));
    EXPECT_TRUE(VehicleSet.Contains("CorrectTargetOrientation.Location"));
    ExpectAllInLayout(*Vehicle, VehicleSet);

    auto* Shield = DecisionSpawn<ABGAOstrichShieldBubble>(*World);
    EXPECT_TRUE(UActorChannel::GetInitialReplicatedProperties(*Shield).Contains("AttachmentReplication.AttachParent"));
    auto Unattached = MakeWorldForTest({{"MECH_SHIELD_ATTACH", "0"}});
    auto* Moving = DecisionSpawn<ABGAOstrichShieldBubble>(*Unattached);
    const FReplicatedPropertySet MovingSet = UActorChannel::GetInitialReplicatedProperties(*Moving);
    EXPECT_TRUE(MovingSet.Contains("ReplicatedMovement"));
    EXPECT_FALSE(MovingSet.Contains("AttachmentReplication.AttachParent"));

    for (AActor* Actor : {static_cast<AActor*>(DecisionSpawn<ABuildingContainer>(*World)),
                          static_cast<AActor*>(DecisionSpawn<AZorvOrvaneSupplyDrop>(*World)),
                          static_cast<AActor*>(DecisionSpawn<AZorvPossessedProp>(*World)), static_cast<AActor*>(Shield)})
        ExpectAllInLayout(*Actor, UActorChannel::GetInitialReplicatedProperties(*Actor));
    Log::SetSilenced(false);
}
