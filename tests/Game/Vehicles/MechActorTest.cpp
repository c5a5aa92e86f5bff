// The mech itself and how it comes and goes: its latches, firing flag and
// health, its own ability system, its relevancy distance; spawning with the
// twelve grants, the map icon's id and steps, retirement and the wreck.

#include "MechTestWorld.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vorel::test
{
namespace
{

class MechActor : public FMechWorld
{
};

TEST_F(MechActor, LatchesHoldTheirFirstEndAndClearAtIt)
{
    Start();
    AZorvMechVehicle* Walker = Mech();
    ASSERT_NE(Walker, nullptr);
    EXPECT_TRUE(std::isnan(Walker->DashUntil));
    EXPECT_TRUE(std::isnan(Walker->KickUntil));
    EXPECT_TRUE(std::isnan(Walker->DetonateAt));
    EXPECT_FALSE(Walker->TickKickAndDash(1e9f)) << "an unscheduled (NaN) end never fires";

    EXPECT_TRUE(Walker->BeginDash(2.0f));
    EXPECT_FALSE(Walker->BeginDash(5.0f)) << "a running dash is not extended";
    EXPECT_FLOAT_EQ(Walker->DashUntil, 2.0f);
    EXPECT_FALSE(Walker->TickKickAndDash(1.999f));
    EXPECT_TRUE(Walker->TickKickAndDash(2.0f)) << "the end time itself clears the latch";
    EXPECT_FALSE(Walker->bDashing);
    EXPECT_TRUE(std::isnan(Walker->DashUntil));

    EXPECT_TRUE(Walker->BeginDash(3.0f));
    EXPECT_TRUE(Walker->BeginKick(3.5f));
    EXPECT_TRUE(Walker->TickKickAndDash(4.0f)) << "both due: both cleared in one call";
    EXPECT_FALSE(Walker->bDashing);
    EXPECT_FALSE(Walker->bKickRep);
    EXPECT_FALSE(Walker->TickKickAndDash(4.0f));
}

TEST_F(MechActor, FlagSettersReportChangesAndTheFirstFiringReport)
{
    Start();
    AZorvMechVehicle* Walker = Mech();
    ASSERT_NE(Walker, nullptr);
    EXPECT_TRUE(Walker->SetDriverFiring(false)) << "the first report counts even when it says false";
    EXPECT_FALSE(Walker->SetDriverFiring(false));
    EXPECT_TRUE(Walker->SetDriverFiring(true));
    EXPECT_TRUE(Walker->DriverFiring);
    EXPECT_FALSE(Walker->SetChargingJump(false));
    EXPECT_TRUE(Walker->SetChargingJump(true));
    EXPECT_FALSE(Walker->SetChargingJump(true));
    EXPECT_TRUE(Walker->SetChargingRockets(true));
    EXPECT_TRUE(Walker->SetChargingRockets(false));
}

TEST_F(MechActor, MaxHealthIsUsedAsParsed)
{
    const struct
    {
        const char* Value;
        float Health;
    } Cases[] = {{nullptr, 1250.0f}, {"x", 1250.0f}, {"900", 900.0f}, {"0", 0.0f}, {"-40", -40.0f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "(unset)");
        if (Case.Value != nullptr)
            Start({{"MECH_MAX_HEALTH", Case.Value}});
        else
            Start();
        AZorvMechVehicle* Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        ASSERT_NE(Walker->HealthSet, nullptr);
        EXPECT_FLOAT_EQ(Walker->HealthSet->MaxHealth, Case.Health);
        EXPECT_FLOAT_EQ(Walker->HealthSet->Health, Case.Health);
    }
}

TEST_F(MechActor, ItsAbilitySystemHasThreeSetsAndDamageStopsAtZero)
{
    Start();
    AZorvMechVehicle* Walker = Mech();
    ASSERT_NE(Walker, nullptr);
    UZorvAbilitySystemComponent* System = Walker->OverrideAbilitySystemComponent;
    ASSERT_NE(System, nullptr);
    EXPECT_EQ(Walker->EnsureAbilitySystemComponent(), System) << "made once";
    EXPECT_EQ(System->OwnerActor.Get(), Walker);
    EXPECT_EQ(System->AvatarActor.Get(), Walker);
    ASSERT_EQ(System->SpawnedAttributes.size(), 3u);
    EXPECT_EQ(System->SpawnedAttributes[0], Walker->HealthSet);
    EXPECT_EQ(System->SpawnedAttributes[1]->Name.ToString(), "ZorvOstrichSet");
    EXPECT_EQ(System->SpawnedAttributes[2]->Name.ToString(), "ZorvMovementSet");
    EXPECT_EQ(System->ActivatableAbilities.Items.size(), AZorvMechVehicle::AbilityPaths.size());

    EXPECT_FLOAT_EQ(Walker->ApplyDamage(250.0f), 1000.0f);
    EXPECT_FLOAT_EQ(Walker->ApplyDamage(5000.0f), 0.0f) << "more than is left leaves exactly 0";

    AZorvMechVehicle Bare;
    EXPECT_FLOAT_EQ(Bare.ApplyDamage(10.0f), 0.0f) << "no health set: nothing changes, 0 reported";
}

TEST_F(MechActor, CullDistanceTakesOnlyAPositiveSetting)
{
    const struct
    {
        const char* Value;
        float Squared;
    } Cases[] = {{nullptr, 1.6e9f}, {"0", 1.6e9f}, {"-1", 1.6e9f}, {"bad", 1.6e9f}, {"1000", 1.0e6f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "(unset)");
        if (Case.Value != nullptr)
            Start({{"MECH_CULL_DISTANCE", Case.Value}});
        else
            Start();
        AZorvMechVehicle* Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        EXPECT_FLOAT_EQ(Walker->EffectiveNetCullDistanceSquared(), Case.Squared);
    }
}

TEST_F(MechActor, ASpawnedMechHasSeatsAndAMeshAndStandsAboveTheGround)
{
    Start();
    AZorvMechVehicle* Walker = Mech(MechGround, 30.0f);
    ASSERT_NE(Walker, nullptr);
    EXPECT_FLOAT_EQ(Walker->Location.Z, MechGround.Z + 250.0f);
    EXPECT_FLOAT_EQ(Walker->Rotation.Yaw, 30.0f);
    EXPECT_EQ(Walker->Role, ENetRole::Authority);
    EXPECT_TRUE(Walker->bReplicates);
    UZorvVehicleSeatComponent* Seats = Walker->GetOrCreateSeatComponent();
    ASSERT_NE(Seats, nullptr) << "the mech's class row of the seat table gives it its seats";
    EXPECT_EQ(Seats->Seats.size(), 2u);
    EXPECT_EQ(Seats->Name.ToString(), "VehicleSeatComponent");
    ASSERT_NE(Walker->GetOrCreateMeshComponent(), nullptr);
    EXPECT_EQ(Walker->GetOrCreateMeshComponent()->Name.ToString(), "CharacterMesh0");
    EXPECT_EQ(ZorvMechDrops::LiveMechs(*World), std::vector<AZorvMechVehicle*>{Walker});
}

TEST_F(MechActor, SpawnSettingsLeaveOutWhatTheyName)
{
    {
        SCOPED_TRACE("MECH_ASC 0: no ability system at all");
        Start({{"MECH_ASC", "0"}});
        FLogCapture Capture;
        AZorvMechVehicle* Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        EXPECT_EQ(Walker->OverrideAbilitySystemComponent, nullptr);
        EXPECT_TRUE(Capture.Contains("gets no ability system component"));
    }
    {
        SCOPED_TRACE("MECH_ABILITIES 0: the system but no grants");
        Start({{"MECH_ABILITIES", "0"}});
        AZorvMechVehicle* Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        ASSERT_NE(Walker->OverrideAbilitySystemComponent, nullptr);
        EXPECT_TRUE(Walker->OverrideAbilitySystemComponent->ActivatableAbilities.Items.empty());
    }
    {
        SCOPED_TRACE("MECH_SPAWN 0: a landed pod leaves no mech");
        Start({{"MECH_SPAWN", "0"}});
        ABGAOstrichDrop Pod;
        Pod.GroundLocation = MechGround;
        ZorvMechDrops::SpawnMech(*World, Pod);
        EXPECT_TRUE(ZorvMechDrops::LiveMechs(*World).empty());
    }
}

TEST_F(MechActor, IconIdsCountTheLiveMechsButNeverRepeatALiveOne)
{
    Start();
    AZorvMechVehicle* First = Mech(MechGround);
    AZorvMechVehicle* Second = Mech(Offset(MechGround, 3000.0f, 0.0f, 0.0f));
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    FLogCapture Capture;
    AZorvMechVehicle* Third = Mech(Offset(MechGround, 6000.0f, 0.0f, 0.0f));
    ASSERT_NE(Third, nullptr);
    EXPECT_EQ(IconIds(), (std::vector<std::string>{"Mech_1", "Mech_2", "Mech_3"})) << "the third counts itself";
    EXPECT_TRUE(Capture.Contains("ZorvMechDrops: Mech_3 is on the map at (42256, -25600) with icon "
                                 "T-Icon-Device-MechSpawner"));
    const FSpecialActorRepData* Item = IconOf("Mech_3");
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->TagName, "Orvane.Vehicle.SpecialActor.Ostrich");
    EXPECT_FLOAT_EQ(Item->IconSize, 32.0f);
    EXPECT_FLOAT_EQ(Item->SecondValue, 1000000.0f);

    // The first goes: two live, so the count alone would name the next
    // "Mech_3" beside the live Mech_3.
    ZorvMechDrops::RetireMech(*World, *First, 100.0f);
    EXPECT_TRUE(Capture.Contains(First->Name.ToString() + " is off the map."));
    AZorvMechVehicle* Fourth = Mech(Offset(MechGround, 9000.0f, 0.0f, 0.0f));
    ASSERT_NE(Fourth, nullptr);
    EXPECT_EQ(IconIds(), (std::vector<std::string>{"Mech_2", "Mech_3", "Mech_4"}));

    // With the second gone too, the count gives a number no live icon holds.
    ZorvMechDrops::RetireMech(*World, *Second, 100.0f);
    ZorvMechDrops::RetireMech(*World, *Third, 100.0f);
    AZorvMechVehicle* Fifth = Mech(Offset(MechGround, 12000.0f, 0.0f, 0.0f));
    ASSERT_NE(Fifth, nullptr);
    EXPECT_EQ(IconIds(), (std::vector<std::string>{"Mech_4", "Mech_2"}))
        << "ids count the live mechs: an earlier mech's id comes back once nobody holds it";
}

TEST_F(MechActor, AnIconFollowsItsMechInStepsOfAHundredUnits)
{
    Start();
    AZorvMechVehicle* Walker = Mech();
    ASSERT_NE(Walker, nullptr);
    const FVector Start = Walker->Location;
    Walker->SetActorLocation(Offset(Start, 99.0f, 0.0f, 0.0f));
    Walker->Rotation.Yaw = 45.0f;
    TickAt(0.1f);
    EXPECT_EQ(IconOf("Mech_1")->Location, Start) << "99 units: the icon stays";
    Walker->SetActorLocation(Offset(Start, 100.0f, 0.0f, 0.0f));
    TickAt(0.2f);
    EXPECT_EQ(IconOf("Mech_1")->Location, Walker->Location) << "100 units: the icon moves";
    EXPECT_FLOAT_EQ(IconOf("Mech_1")->ThirdValue, 45.0f);
}

TEST_F(MechActor, AWreckGoesAtItsTimeAndAnIconlessMechRetiresQuietly)
{
    Start({{"MECH_MAP_ICON", "0"}});
    SetTime(10.0f);
    AZorvMechVehicle* Walker = Mech();
    ASSERT_NE(Walker, nullptr);
    EXPECT_TRUE(IconIds().empty());
    FLogCapture Capture;
    ZorvMechDrops::RetireMech(*World, *Walker, 5.0f);
    EXPECT_FALSE(Capture.Contains("off the map")) << "no icon: nothing to take off, nothing logged";
    EXPECT_TRUE(ZorvMechDrops::LiveMechs(*World).empty());
    ASSERT_EQ(Drops().Wrecks.size(), 1u);
    EXPECT_FALSE(Walker->bActorIsBeingDestroyed);
    TickAt(10.05f);
    EXPECT_TRUE(Walker->bActorIsBeingDestroyed) << "a removal time in the past goes on the next tick";
    EXPECT_TRUE(Drops().Wrecks.empty());
    EXPECT_TRUE(Capture.Contains("ZorvMechDrops: the wreck of " + Walker->Name.ToString() + " is gone."));
}

} // namespace
} // namespace vorel::test
