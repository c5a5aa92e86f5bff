// What hurts the mech: the gunner shield's share, its break and return, its
// regeneration and paid overcharge, the detonation when health runs out or
// a rider asks, and the shield mount's settings.

#include "MechTestWorld.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::test
{
namespace
{

using MS = ZorvMechSystem;

constexpr std::string_view WoodPath = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
constexpr std::string_view StonePath = "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";
constexpr std::string_view MetalPath = "/Game/Items/ResourcePickups/MetalItemData.MetalItemData";

class MechDamage : public FMechWorld
{
protected:
    AZorvMechVehicle* Walker = nullptr;
    APawn* Driver = nullptr;
    APawn* Gunner = nullptr;

    // A mech at time 1 with a driver and, unless told otherwise, a gunner.
    void Begin(const std::vector<FSettingPair>& Settings = {}, bool bGunner = true)
    {
        Start(Settings);
        SetTime(1.0f);
        Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        Driver = Rider(1, Walker->Location);
        ASSERT_TRUE(MS::BoardNow(ControllerOf(*Driver), *Driver, *Walker, 0));
        if (!bGunner) return;
        Gunner = Rider(2, Walker->Location);
        ASSERT_TRUE(MS::BoardNow(ControllerOf(*Gunner), *Gunner, *Walker, 1));
        ASSERT_NE(Shield(), nullptr);
    }
    ABGAOstrichShieldBubble* Shield() const { return ShieldOf(*Walker); }

    FZorvItemEntry* Stack(APawn& Pawn, std::string_view Path)
    {
        auto* Controller = static_cast<APlayerController*>(Pawn.Controller.Get());
        for (FZorvItemEntry& Row : Controller->WorldInventory->Inventory.Items)
            if (Row.ItemDefinition == UAssetRegistry::GetOrCreate(Path)) return &Row;
        return nullptr;
    }
    void Hold(APawn& Pawn, std::string_view Path, int32_t Count)
    {
        if (FZorvItemEntry* Row = Stack(Pawn, Path))
        {
            Row->Count = Count;
            return;
        }
        FZorvItemEntry Row(World->Random);
        Row.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Row.Count = Count;
        static_cast<APlayerController*>(Pawn.Controller.Get())->WorldInventory->Inventory.Add(Row);
    }
    int32_t Held(APawn& Pawn, std::string_view Path)
    {
        const FZorvItemEntry* Row = Stack(Pawn, Path);
        return Row != nullptr ? Row->Count : 0;
    }
    void Materials(int32_t Wood, int32_t Stone, int32_t Metal)
    {
        Hold(*Gunner, WoodPath, Wood);
        Hold(*Gunner, StonePath, Stone);
        Hold(*Gunner, MetalPath, Metal);
    }
};

TEST_F(MechDamage, TheShieldTakesItsShareFirst)
{
    const struct
    {
        float Amount;
        float ShieldLeft;
        float Health;
        bool bBroken;
    } Cases[] = {{100.0f, 50.0f, 1250.0f, false}, {150.0f, 0.0f, 1250.0f, true}, {200.0f, 0.0f, 1200.0f, true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Amount);
        Begin();
        MS::Damage(*Walker, Driver, "a weapon hit", Case.Amount);
        EXPECT_FLOAT_EQ(Shield()->CurrentShield, Case.ShieldLeft);
        EXPECT_EQ(Shield()->ShieldDestroyed, Case.bBroken);
        EXPECT_FLOAT_EQ(HealthOf(*Walker), Case.Health);
    }
    Begin({}, false);
    FLogCapture Capture;
    MS::Damage(*Walker, nullptr, "a blast", 100.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1150.0f) << "no gunner, no shield";
    EXPECT_TRUE(Capture.Contains("ZorvMechSystem: " + Walker->Name.ToString() + " took 100 from a blast - 1150/1250"));
    Begin({{"MECH_DAMAGE", "0"}}, false);
    MS::Damage(*Walker, nullptr, "a blast", 100.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1250.0f);
}

TEST_F(MechDamage, ABrokenShieldComesBackEmptyAndRegeneratesOnlyAfterTheLastHit)
{
    Begin();
    SetTime(2.0f);
    MS::Damage(*Walker, nullptr, "a blast", 160.0f);
    ASSERT_TRUE(Shield()->ShieldDestroyed);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1240.0f);
    TickAt(3.0f);
    MS::Damage(*Walker, nullptr, "a blast", 40.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1200.0f) << "a broken shield absorbs nothing";
    TickAt(4.95f);
    EXPECT_TRUE(Shield()->ShieldDestroyed);
    TickAt(5.0f);
    EXPECT_FALSE(Shield()->ShieldDestroyed) << "back 3 s after it broke";
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 0.0f);

    MS::Damage(*Walker, nullptr, "a blast", 0.0f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 0.0f) << "nothing for nothing";

    // The first step after its return: 5 points for each of the two rides.
    TickAt(5.16f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 10.0f);
    EXPECT_TRUE(Shield()->RegenShield);
    // A hit on the standing shield holds the next steps back for 0.25 s.
    SetTime(5.2f);
    MS::Damage(*Walker, nullptr, "a blast", 4.0f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 6.0f);
    EXPECT_FALSE(Shield()->RegenShield);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1200.0f);
    TickAt(5.37f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 6.0f) << "within 0.25 s of the last hit";
    TickAt(5.5f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 6.0f) << "a step every 0.2 s";
    TickAt(5.58f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 16.0f);
    TickUntil(10.0f, 0.2f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 150.0f);
}

TEST_F(MechDamage, RegenStepsKeepTheCadenceOfTicksBeforeAnyoneWasAboard)
{
    // Ticks with nobody aboard still move the 0.2 s regen clock: the first
    // step of a later ride comes when that clock says, not at once nor a
    // step after the last quiet tick.
    struct FCase
    {
        std::vector<float> QuietTicks;
        float BoardAt;
        float NoStepAt;
        float StepAt;
    };
    const FCase Cases[] = {
        // A step falls due at 0.1 (next 0.3); 0.2 and 0.25 lie between.
        {{0.1f, 0.2f, 0.25f}, 0.26f, 0.29f, 0.3f},
        // Due at 0.1 and at 0.35 (next 0.55).
        {{0.1f, 0.35f}, 0.36f, 0.5f, 0.55f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "board at " << Case.BoardAt);
        Start();
        for (const float Now : Case.QuietTicks) TickAt(Now);
        SetTime(Case.BoardAt);
        Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        Driver = Rider(1, Walker->Location);
        Gunner = Rider(2, Walker->Location);
        ASSERT_TRUE(MS::BoardNow(ControllerOf(*Driver), *Driver, *Walker, 0));
        ASSERT_TRUE(MS::BoardNow(ControllerOf(*Gunner), *Gunner, *Walker, 1));
        ASSERT_NE(Shield(), nullptr);
        Shield()->CurrentShield = 0.0f;
        TickAt(Case.NoStepAt);
        EXPECT_FLOAT_EQ(Shield()->CurrentShield, 0.0f) << "between steps";
        TickAt(Case.StepAt);
        EXPECT_FLOAT_EQ(Shield()->CurrentShield, 10.0f) << "5 points for each of the two rides";
    }
}

TEST_F(MechDamage, AnOverchargeIsPaidLargestStackFirstAndTakesEverythingForFiveSeconds)
{
    Begin();
    Materials(50, 40, 0);
    MS::OverchargeShield(*Gunner);
    EXPECT_TRUE(Shield()->IsOvercharged);
    EXPECT_EQ(Held(*Gunner, WoodPath), 0);
    EXPECT_EQ(Held(*Gunner, StonePath), 15) << "75 as 50 wood and 25 stone";
    MS::Damage(*Walker, nullptr, "a blast", 900.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 1250.0f);
    EXPECT_FLOAT_EQ(Shield()->CurrentShield, 150.0f);

    MS::OverchargeShield(*Gunner);
    EXPECT_TRUE(Shield()->OverchargeFailed) << "already overcharged";
    EXPECT_EQ(Held(*Gunner, StonePath), 15) << "nothing charged for a refusal";
    TickAt(5.95f);
    EXPECT_TRUE(Shield()->IsOvercharged);
    TickAt(6.0f);
    EXPECT_FALSE(Shield()->IsOvercharged) << "5 s after it began";

    Materials(50, 20, 0);
    FLogCapture Capture;
    MS::OverchargeShield(*Gunner);
    EXPECT_TRUE(Shield()->OverchargeFailed);
    EXPECT_EQ(Held(*Gunner, WoodPath), 50);
    EXPECT_EQ(Held(*Gunner, StonePath), 20);
    EXPECT_TRUE(Capture.Contains("could not overcharge " + Walker->Name.ToString() +
                                 "'s shield (canOvercharge=True alreadyOvercharged=False destroyed=False, or they "
                                 "could not pay 75)."));

    MS::OverchargeShield(*Driver);
    EXPECT_FALSE(Shield()->IsOvercharged) << "only the gunner overcharges";
}

TEST_F(MechDamage, AMaterialSettingNamingNoMaterialRefusesEveryPaidOvercharge)
{
    Begin({{"MECH_SHIELD_COST_MATERIAL", "brick"}});
    Materials(500, 500, 500);
    MS::OverchargeShield(*Gunner);
    EXPECT_FALSE(Shield()->IsOvercharged);
    EXPECT_TRUE(Shield()->OverchargeFailed);
    EXPECT_EQ(MS::MaterialPath("STONE"), StonePath);
    EXPECT_EQ(MS::MaterialPath("brick"), std::nullopt);

    Begin({{"MECH_SHIELD_COST_MATERIAL", "metal"}, {"MECH_SHIELD_COST", "10.9"}});
    Materials(500, 500, 30);
    MS::OverchargeShield(*Gunner);
    EXPECT_TRUE(Shield()->IsOvercharged);
    EXPECT_EQ(Held(*Gunner, MetalPath), 20) << "the cost truncated to 10, metal only";
    EXPECT_EQ(Held(*Gunner, WoodPath), 500);
}

TEST_F(MechDamage, HealthAtZeroDetonatesLaterAndIgnoresDamageMeanwhile)
{
    Begin({{"MECH_MAX_HEALTH", "100"}}, false);
    SetTime(2.0f);
    FLogCapture Capture;
    MS::Damage(*Walker, nullptr, "a blast", 100.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 0.0f);
    EXPECT_EQ(Walker->DetonationState, 1);
    EXPECT_FLOAT_EQ(Walker->DetonateAt, 5.5f);
    EXPECT_TRUE(Capture.Contains("is out of health and detonates in 3.5s."));
    Walker->HealthSet->Health = 50.0f;
    MS::Damage(*Walker, nullptr, "a blast", 20.0f);
    EXPECT_FLOAT_EQ(HealthOf(*Walker), 50.0f) << "damage while detonating is dropped";
    MS::BeginSelfDestruct(*Walker, "late");
    EXPECT_EQ(Walker->DetonationState, 1) << "a second request changes nothing";
    EXPECT_FALSE(Capture.Contains("self-destructing")) << "and says nothing";

    TickAt(5.45f);
    EXPECT_EQ(Walker->Driver.Get(), Driver);
    TickAt(5.5f);
    EXPECT_EQ(Walker->Driver.Get(), nullptr) << "riders out";
    EXPECT_TRUE(Capture.Contains("left the M.A.R.D.O. " + Walker->Name.ToString() + " - the mech was destroyed"));
    EXPECT_TRUE(Capture.Contains(Walker->Name.ToString() + " detonated at"));
    EXPECT_TRUE(ZorvMechDrops::LiveMechs(*World).empty());
    ASSERT_EQ(Drops().Wrecks.size(), 1u);
    EXPECT_FLOAT_EQ(Drops().Wrecks[0].second, 7.5f);
}

TEST_F(MechDamage, SelfDestructGoesOffAfterItsSecondsAndOnlyOnce)
{
    Begin({}, false);
    SetTime(3.0f);
    FLogCapture Capture;
    MS::BeginSelfDestruct(*Walker, "Flow1 asked for it");
    EXPECT_EQ(Walker->DetonationState, 2);
    EXPECT_FLOAT_EQ(Walker->DetonateAt, 7.5f);
    EXPECT_TRUE(Capture.Contains("is self-destructing in 4.5s - Flow1 asked for it"));
    MS::BeginSelfDestruct(*Walker, "again");
    EXPECT_EQ(Capture.CountOf("is self-destructing"), 1u) << "the second request is silent";
    EXPECT_FLOAT_EQ(Walker->DetonateAt, 7.5f);
    TickUntil(7.5f, 0.5f);
    EXPECT_TRUE(Capture.Contains("left the M.A.R.D.O. " + Walker->Name.ToString() + " - the driver self-destructed it"));

    Begin({{"MECH_SELF_DESTRUCT", "0"}}, false);
    FLogCapture Off;
    MS::BeginSelfDestruct(*Walker, "no");
    EXPECT_EQ(Walker->DetonationState, 0);
    EXPECT_TRUE(Off.Contains("was asked to self-destruct (no) but MECH_SELF_DESTRUCT=0."));
}

TEST_F(MechDamage, TheShieldGoesWithItsGunnerAndTheMountReadsItsSettings)
{
    Begin();
    ABGAOstrichShieldBubble* Raised = Shield();
    EXPECT_EQ(Raised->mech.Get(), Walker);
    EXPECT_EQ(Raised->MechGunner.Get(), Gunner);
    EXPECT_TRUE(Raised->ShieldActive);
    EXPECT_FLOAT_EQ(Raised->CurrentShield, 150.0f);
    EXPECT_EQ(Raised->AttachmentReplication.AttachParent.Get(), Walker) << "attached to the mech's bone by default";
    SetTime(2.0f);
    MS::Exit(*Gunner, *Walker, "test");
    EXPECT_EQ(Shield(), nullptr);
    EXPECT_FALSE(Raised->ShieldActive);
    EXPECT_TRUE(Raised->EndSounds);
    EXPECT_TRUE(Raised->ForceCancelOvercharge);
    TickAt(2.95f);
    EXPECT_FALSE(Raised->bActorIsBeingDestroyed);
    TickAt(3.0f);
    EXPECT_TRUE(Raised->bActorIsBeingDestroyed) << "destroyed 1 s after it came down";

    const struct
    {
        const char* Rotation;
        FRotator Expected;
        bool bWarns;
    } Rotations[] = {{nullptr, FRotator{90.0f, 0.0f, 0.0f}, false},
                     {"10, 20,30", FRotator{10.0f, 20.0f, 30.0f}, false},
                     {"10,20", FRotator{90.0f, 0.0f, 0.0f}, true},
                     {"a,b,c", FRotator{90.0f, 0.0f, 0.0f}, true}};
    for (const auto& Case : Rotations)
    {
        SCOPED_TRACE(Case.Rotation != nullptr ? Case.Rotation : "(unset)");
        if (Case.Rotation != nullptr)
            Start({{"MECH_SHIELD_ROTATION", Case.Rotation}});
        else
            Start();
        FLogCapture Capture;
        EXPECT_EQ(MS::ShieldMountRotation(*World), Case.Expected);
        EXPECT_EQ(Capture.Contains("is not \"pitch,yaw,roll\" - ignoring it."), Case.bWarns);
    }
    Start({{"MECH_SHIELD_Z", "120"}});
    EXPECT_EQ(MS::ShieldMountOffset(*World), (FVector{0.0f, 0.0f, 120.0f}));
}

} // namespace
} // namespace vorel::test
