#include "ActorChannelTestKit.h"

#include "Game/Items/ZorvPickup.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorel;
using namespace vorel::test;

TEST(ActorChannelConditions, KeysMembersAndNamesOutsideTheTable)
{
    using LC = ELifetimeCondition;
    const struct
    {
        const char* Name;
        LC Expected;
    } Cases[] = {
        {"ReplicatedMovement", LC::SimulatedOnly},
        {"ReplicatedMovement.Location", LC::SimulatedOnly},
        {"RemoteViewPitch", LC::SkipOwner},
        {"TargetViewRotation", LC::OwnerOnly},
        {"PlayerID", LC::InitialOnly},
        {"ReplayLastTransformUpdateTimeStamp", LC::Never},
        {"ZiplineState.bJumped", LC::SkipOwner},
        {".ReplicatedMovement", LC::None},
        {"Owner", LC::None},
        {"replicatedmovement", LC::None},
    };
    for (const auto& Case : Cases) EXPECT_EQ(UActorChannel::ConditionFor(Case.Name), Case.Expected) << Case.Name;
}

TEST(ActorChannelConditions, EveryKeyMatchesADeclaredProperty)
{
    EXPECT_EQ(UActorChannel::LifetimeConditionKeys().size(), 37u);
    EXPECT_EQ(UActorChannel::LifetimeConditionsReport(),
              "UActorChannel: all 37 replication conditions match a real property.");
}

// A key that matches no declared property is reported and fails closed: what
// it names goes to the owner only instead of to everyone.
TEST(ActorChannelConditions, AKeyThatMatchesNothingFailsClosed)
{
    const std::string_view Unmatched[] = {"RemoteViewPitch", "ReplicatedMovement"};
    EXPECT_EQ(UActorChannel::ConditionFor("RemoteViewPitch", Unmatched), ELifetimeCondition::OwnerOnly);
    EXPECT_EQ(UActorChannel::ConditionFor("ReplicatedMovement.Location", Unmatched), ELifetimeCondition::OwnerOnly);
    EXPECT_EQ(UActorChannel::ConditionFor("Ping", Unmatched), ELifetimeCondition::SkipOwner);
    EXPECT_EQ(UActorChannel::ConditionFor("Owner", Unmatched), ELifetimeCondition::None);
    const std::string Report = UActorChannel::LifetimeConditionsReport(Unmatched);
    EXPECT_TRUE(Report.starts_with("UActorChannel: REPLICATION CONDITION KEYS MATCH NOTHING")) << Report;
    EXPECT_NE(Report.find(": RemoteViewPitch, ReplicatedMovement"), std::string::npos) << Report;
}

// An initial-only name goes out when the channel opens and never again; a
// never name goes nowhere.
TEST(ActorChannelConditions, InitialOnlyAndNeverNamesInTheTwoSets)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    FCapturingActorChannel* Channel = Rig.Bind(*State);
    EXPECT_TRUE(Channel->InitiallySentProperties().Contains("PlayerID"));
    EXPECT_FALSE(Channel->ReplicatedProperties().Contains("PlayerID"));
    EXPECT_TRUE(Channel->ReplicatedProperties().Contains("KillScore"));
    // Always sent at open, whatever the class declares.
    EXPECT_TRUE(Channel->InitiallySentProperties().Contains("bIsDying"));

    auto* Pawn = Rig.Spawn<APawn>();
    FCapturingActorChannel* PawnChannel = Rig.Bind(*Pawn);
    EXPECT_FALSE(PawnChannel->InitiallySentProperties().Contains("ReplayLastTransformUpdateTimeStamp"));
    EXPECT_FALSE(PawnChannel->ReplicatedProperties().Contains("ReplayLastTransformUpdateTimeStamp"));
    Log::SetSilenced(false);
}

TEST(ActorChannelConditions, TheOwnerSeesItsOwnSkydiveAndParachuteStates)
{
    Log::SetSilenced(true);
    for (const char* Redeploy : {"1", "0"})
    {
        SCOPED_TRACE(Redeploy);
        FActorChannelRig Rig({{"GLIDER_REDEPLOY_OWNER", Redeploy}});
        auto* Controller = Rig.Spawn<APlayerController>();
        auto* Pawn = Rig.Spawn<APawn>();
        Controller->Possess(Pawn);
        Rig.Pair.Server.PlayerController = Controller;
        FCapturingActorChannel* Channel = Rig.Bind(*Pawn);
        EXPECT_FALSE(Channel->AllowedInUpdate("bIsSkydiving"));
        Pawn->ForceOwnerSkydive(0.0f);
        EXPECT_EQ(Channel->AllowedInUpdate("bIsSkydiving"), std::string_view(Redeploy) != "0");
        EXPECT_FALSE(Channel->AllowedInUpdate("bIsParachuteOpen"));
        Pawn->bParachuteForcedOpen = true;
        EXPECT_TRUE(Channel->AllowedInUpdate("bIsSkydiving"));
        EXPECT_TRUE(Channel->AllowedInUpdate("bIsParachuteOpen"));
    }
    Log::SetSilenced(false);
}

TEST(ActorChannelConditions, AGadgetBodyNameIsAddedAtOpenOnlyWhileThePawnsValueIsUnset)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    FCapturingActorChannel* Channel = Rig.Bind(*Pawn);
    EXPECT_FALSE(Channel->GadgetBodyAlreadySet("CapsuleHalfHeightOrvane"));
    Pawn->CapsuleHalfHeightOrvane = 40.0f;
    EXPECT_TRUE(Channel->GadgetBodyAlreadySet("CapsuleHalfHeightOrvane"));
    EXPECT_FALSE(Channel->GadgetBodyAlreadySet("bIsDying"));
    Log::SetSilenced(false);
}

// Channels whose decisions agree share their property sets; one whose
// decisions differ (its connection owns the pawn, or the pawn's names grew
// before it opened) gets sets of its own, and an earlier channel keeps what
// it had.
TEST(ActorChannelConditions, ChannelsOfOneActorKeepTheirOwnDecisions)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Controller = Rig.Spawn<APlayerController>();
    auto* Pawn = Rig.Spawn<APawn>();
    Controller->Possess(Pawn);

    FCapturingActorChannel* First = Rig.Bind(*Pawn);
    FCapturingActorChannel* Second = Rig.Bind(*Pawn);
    const FRepNameSet& Initial = First->InitiallySentProperties();
    EXPECT_EQ(&Second->InitiallySentProperties(), &Initial);
    EXPECT_EQ(&Second->ReplicatedProperties(), &First->ReplicatedProperties());
    EXPECT_TRUE(Initial.Contains("RemoteViewPitch"));
    EXPECT_TRUE(Initial.Contains("ReplicatedMovement"));

    Rig.Pair.Server.PlayerController = Controller;
    FCapturingActorChannel* Owner = Rig.Bind(*Pawn);
    EXPECT_FALSE(Owner->InitiallySentProperties().Contains("RemoteViewPitch"));
    EXPECT_FALSE(Owner->InitiallySentProperties().Contains("ReplicatedMovement"));
    EXPECT_FALSE(Owner->ReplicatedProperties().Contains("RemoteViewPitch"));

    // A pawn whose declared names grew: a channel opened now gets the larger
    // sets, and the sets the earlier channels share stay as they were.
    Rig.Pair.Server.PlayerController = nullptr;
    auto* Vehicle = Rig.Spawn<APawn>();
    Pawn->SetVehicleState(Vehicle, 0, 1.0f);
    FCapturingActorChannel* Later = Rig.Bind(*Pawn);
    EXPECT_TRUE(Later->InitiallySentProperties().Contains("VehicleStateRep.EntryTime"));
    EXPECT_EQ(Later->InitiallySentProperties().Size(), Initial.Size() + 6);
    EXPECT_TRUE(Later->ReplicatedProperties().Contains("VehicleStateRep.EntryTime"));
    EXPECT_FALSE(Initial.Contains("VehicleStateRep.EntryTime"));
    EXPECT_FALSE(First->InitiallySentProperties().Contains("VehicleStateRep.EntryTime"));
    Log::SetSilenced(false);
}

TEST(ActorChannelConditions, NamesForLogLines)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    FCapturingActorChannel* Channel = Rig.Bind(*Pawn);
    const uint32_t Guid = Rig.Pair.ServerDriver.GuidCache.GetNetGUID(Pawn).Value;
    EXPECT_EQ(Channel->ActorName(), Pawn->Name.ToString() + "<" + std::to_string(Guid) + ">");
    EXPECT_EQ(Channel->ConnectionName(), "127.0.0.1:7777");
    auto* Controller = Rig.Spawn<APlayerController>();
    Rig.Pair.Server.PlayerController = Controller;
    EXPECT_EQ(Channel->ConnectionName(), Controller->Name.ToString());
    Controller->Possess(Pawn);
    EXPECT_EQ(Channel->ConnectionName(), Controller->Name.ToString() + " (OWNER)");
    Channel->Actor = nullptr;
    EXPECT_EQ(Channel->ActorName(), "no actor");
    Log::SetSilenced(false);
}

// ---- Initial replicated-property sets -------------------------------------------------

TEST(ActorChannelPropertySets, APawnGetsItsListAndKeepsWhatItsLatchesAdd)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    const FReplicatedPropertySet Plain = UActorChannel::GetInitialReplicatedProperties(*Pawn);
    EXPECT_EQ(Plain.Size(), 67);
    EXPECT_EQ(Plain.InOrder().front(), "RemoteRole");
    EXPECT_EQ(Plain.InOrder().back(), "bIsCreativeGhostModeActivated");
    // Every name is one the pawn's layout knows.
    const FRepLayout& Layout = NativeRepLayouts::Get(Pawn);
    for (const std::string& Name : Plain) EXPECT_GE(Layout.IndexOf(Name), 0) << Name;

    auto* Vehicle = Rig.Spawn<APawn>();
    Pawn->SetVehicleState(Vehicle, 0, 1.0f);
    Pawn->SetVehicleState(nullptr, 0, 2.0f);
    const FReplicatedPropertySet Later = UActorChannel::GetInitialReplicatedProperties(*Pawn);
    EXPECT_EQ(Later.Size(), 67 + 6);
    EXPECT_TRUE(Later.Contains("VehicleStateRep.EntryTime"));

    FActorChannelRig Bus({{"BUS_ATTACH_PAWN", "1"}});
    auto* Rider = Bus.Spawn<APawn>();
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Rider).Size(), 67 + 6);
    Log::SetSilenced(false);
}

TEST(ActorChannelPropertySets, ClassesTheListDoesNotNameGetTheirRolesOnly)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Plain = Rig.Spawn<AActor>();
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Plain), (FReplicatedPropertySet{"RemoteRole", "Role"}));
    auto* State = Rig.Spawn<APlayerState>();
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*State).Size(), 34);
    FActorChannelRig Nameless({{"REPLICATE_PLAYER_NAME", "0"}});
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Nameless.Spawn<APlayerState>()).Size(), 33);
    EXPECT_EQ(UActorChannel::GetInitialReplicatedProperties(*Rig.Spawn<APlayerController>()).Size(), 20);
    Log::SetSilenced(false);
}
