// The map's vents: which vent holds a point, the immunity window they keep,
// the updraft's vortex, launch and glider hold, and its geyser.

#include "ZoneWorld.h"

#include "Game/Zones/VentZones.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using V = ZorvVentZones;
const FVector Updraft{83000.0f, 37000.0f, 5000.0f};

const V::FZone& VentNamed(std::string_view Name)
{
    for (const V::FZone& Zone : V::Zones())
        if (Zone.Name == Name) return Zone;
    throw std::invalid_argument("no vent " + std::string(Name));
}

class VentZones : public FZoneWorldTest
{
protected:
    V::FState& State() { return World->GetSubsystem<V::FState>(); }
    void Tick(float Now)
    {
        At(Now);
        V::Tick(*World);
    }
};

TEST(VentZoneTable, BoxesAndCylindersHoldTheirFacesAndNothingBeyond)
{
    const V::FZone& Plant = VentNamed("Pressure Plant updraft");
    const V::FZone& Hvac4 = VentNamed("HVAC 4");
    struct FCase
    {
        FVector Point;
        const V::FZone* Expected;
    };
    const FCase Cases[] = {
        {Updraft, &Plant},
        // The top face of the boxes, and the edge of a side box.
        {FVector{83000.0f, 37000.0f, 14336.0f}, &Plant},
        {FVector{83000.0f, 37000.0f, 14336.5f}, nullptr},
        {FVector{80128.0f, 33536.0f, 1280.0f}, &Plant},
        {FVector{80127.0f, 37000.0f, 5000.0f}, nullptr},
        // The far corner of the outermost boxes, and just past it.
        {FVector{86784.0f, 40704.0f, 14336.0f}, &Plant},
        {FVector{86784.5f, 37000.0f, 5000.0f}, nullptr},
        {FVector{83000.0f, 42240.5f, 5000.0f}, nullptr},
        // The HVAC cylinders, at their bottom and top and on their rim.
        {FVector{Hvac4.X, Hvac4.Y, Hvac4.BaseZ}, &Hvac4},
        {FVector{Hvac4.X, Hvac4.Y, Hvac4.TopZ}, &Hvac4},
        {FVector{Hvac4.X + 260.0f, Hvac4.Y, 800.0f}, &Hvac4},
        {FVector{Hvac4.X + 261.0f, Hvac4.Y, 800.0f}, nullptr},
        {FVector{Hvac4.X, Hvac4.Y - 260.0f, 800.0f}, &Hvac4},
        {FVector{Hvac4.X, Hvac4.Y - 261.0f, 800.0f}, nullptr},
        // On the diagonal: inside the rim, and inside its square but not the rim.
        {FVector{Hvac4.X - 183.0f, Hvac4.Y + 183.0f, 800.0f}, &Hvac4},
        {FVector{Hvac4.X - 250.0f, Hvac4.Y + 250.0f, 800.0f}, nullptr},
        {FVector{Hvac4.X, Hvac4.Y, Hvac4.TopZ + 1.0f}, nullptr},
        {Nowhere, nullptr},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(V::ZoneAt(Case.Point), Case.Expected) << Case.Point.ToString();
}

TEST_F(VentZones, TheUpdraftLaunchesAWalkerHoldsAGliderOpenAndLeavesASkydiverAlone)
{
    struct FCase
    {
        const char* Label;
        bool bSkydiving;
        bool bParachuteOpen;
        FVector Velocity;
        std::optional<FVector> Launch;
        bool bGliderHeld;
    };
    const FCase Cases[] = {
        {"walking", false, false, FVector{100.0f, -50.0f, 20.0f}, FVector{100.0f, -50.0f, 520.0f}, false},
        // Falling fast downward: the vertical part is the launch speed alone.
        {"falling", false, false, FVector{0.0f, 10.0f, -3000.0f}, FVector{0.0f, 10.0f, 500.0f}, false},
        {"gliding", false, true, FVector{0.0f, 0.0f, -300.0f}, std::nullopt, true},
        {"skydiving", true, false, FVector{0.0f, 0.0f, -3000.0f}, std::nullopt, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FLogCapture Log;
        Start();
        APawn* Pawn = AddPlayer(Nowhere);
        ASSERT_NE(Pawn, nullptr);
        Tick(1.0f);
        Pawn->bIsSkydiving = Case.bSkydiving;
        Pawn->bIsParachuteOpen = Case.bParachuteOpen;
        Pawn->EstimatedVelocity = Case.Velocity;
        Pawn->SetActorLocation(Updraft);
        Tick(2.0f);
        EXPECT_TRUE(Pawn->bReplicatedIsInVortex);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorAltitude, 2432.0f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorWidth, 500.0f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorGravityScalar, -0.5f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorTerminalVelocity, 0.0f);
        EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 10.0f);
        EXPECT_EQ(Pawn->bMovementModeCorrectionPending, Case.Launch.has_value());
        if (Case.Launch)
        {
            EXPECT_EQ(Pawn->CorrectionMovementMode, APawn::MoveFalling);
            EXPECT_EQ(Pawn->CorrectionVelocity, Case.Launch);
        }
        EXPECT_EQ(Pawn->ParachuteForcedOpenUntil, Case.bGliderHeld ? 2.35f : APawn::NeverTime);
        EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " entered the Pressure Plant updraft."));

        // Leaving leaves what the map's own volume has, not what was before.
        Pawn->VortexParams.GravityFloorTerminalVelocity = 7.0f;
        Pawn->SetActorLocation(Nowhere);
        Tick(3.0f);
        EXPECT_FALSE(Pawn->bReplicatedIsInVortex);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorAltitude, 0.0f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorWidth, 500.0f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorGravityScalar, -0.1f);
        EXPECT_EQ(Pawn->VortexParams.GravityFloorTerminalVelocity, 7.0f) << "not changed on leaving";
        EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 11.0f);
        EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " left the Pressure Plant updraft."));
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(VentZones, StandingInAVentPushesTheImmunityForwardUntilItLeaves)
{
    Start({{GameModeSettings::ShockwaveImmunitySeconds.Key(), "1,000.5"}});
    const V::FZone& Hvac2 = VentNamed("HVAC 2");
    APawn* Pawn = AddPlayer(FVector{Hvac2.X, Hvac2.Y, Hvac2.BaseZ});
    ASSERT_NE(Pawn, nullptr);
    Tick(1.0f);
    EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 1001.5f) << "the window's setting reads grouped digits";
    Tick(2.0f);
    EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 1002.5f);
    EXPECT_FALSE(Pawn->bReplicatedIsInVortex) << "an HVAC vent is no updraft";
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    Pawn->SetActorLocation(Nowhere);
    Tick(3.0f);
    EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 1003.5f);
    Tick(4.0f);
    EXPECT_EQ(Pawn->ShockwaveImmuneUntil, 1003.5f) << "outside nothing moves it";
    EXPECT_TRUE(State().Inside.empty());
}

TEST_F(VentZones, TheGeyserStaysOnUntilFiveSecondsAfterTheLastEntry)
{
    Start();
    APawn* First = AddPlayer(Nowhere);
    APawn* Second = AddPlayer(Nowhere);
    ASSERT_TRUE(First && Second);
    Tick(1.0f);
    First->SetActorLocation(Updraft);
    Tick(2.0f);
    const AZorvDudeBroVent* Geyser = State().Geyser.Get();
    ASSERT_NE(Geyser, nullptr);
    EXPECT_TRUE(Geyser->IsActive);
    EXPECT_FALSE(Geyser->bPlayerPlaced);
    EXPECT_EQ(Geyser->LevelPath, std::string(V::GeyserPath));
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Geyser));
    Second->SetActorLocation(Updraft);
    Tick(3.0f);
    Tick(7.5f);
    EXPECT_TRUE(Geyser->IsActive) << "five seconds after the second entry, not the first";
    Tick(8.0f);
    EXPECT_FALSE(Geyser->IsActive);
}

TEST_F(VentZones, SwitchedOffNothingHappens)
{
    for (const auto& Setting : {FSettingPair{ZoneSettings::VentZones.Key(), "0"},
                                FSettingPair{ZoneSettings::VentGeyserFx.Key(), "0"},
                                FSettingPair{ZoneSettings::VentUnlockGlider.Key(), "0"}})
    {
        SCOPED_TRACE(Setting.first);
        Start({Setting, {ZoneSettings::VentLaunchZ.Key(), "250"}});
        APawn* Pawn = AddPlayer(Nowhere);
        ASSERT_NE(Pawn, nullptr);
        Tick(1.0f);
        Pawn->bIsParachuteOpen = true;
        Pawn->SetActorLocation(Updraft);
        Tick(2.0f);
        const bool bVents = Setting.first != ZoneSettings::VentZones.Key();
        EXPECT_EQ(Pawn->bReplicatedIsInVortex, bVents);
        EXPECT_EQ(State().Geyser.IsValid(), Setting.first == ZoneSettings::VentUnlockGlider.Key());
        EXPECT_EQ(Pawn->ParachuteForcedOpenUntil == 2.35f, Setting.first == ZoneSettings::VentGeyserFx.Key());
        // The launch speed is a setting.
        Pawn->bIsParachuteOpen = false;
        Pawn->SetActorLocation(Nowhere);
        Tick(3.0f);
        Pawn->EstimatedVelocity = FVector{};
        Pawn->SetActorLocation(Updraft);
        Tick(4.0f);
        if (bVents)
        {
            EXPECT_EQ(Pawn->CorrectionVelocity, (FVector{0.0f, 0.0f, 250.0f}));
        }
        Channels.Clear(*World);
        World.reset();
    }
}

} // namespace
