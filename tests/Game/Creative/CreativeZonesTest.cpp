// The zone devices: their boxes, elimination and damage over time during
// play, the no-weapon zone's effect on entry and exit, and which devices and
// barrels take no damage.

#include "CreativeWorldTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Weapons/ZorvDeployedActor.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::test
{
namespace
{

using MG = ZorvCreativeMinigame;

std::string ZonePath(std::string_view ShortName)
{
    const std::string_view Stem = ShortName.substr(0, ShortName.size() - 2);
    return "/Game/Orvane/Creative/Devices/" + std::string(Stem) + "/" + std::string(Stem) + "." + std::string(ShortName);
}

class CreativeZones : public FCreativeWorldTest
{
protected:
    // Without saves: the devices here must not reach another test's island.
    void SetUp() override
    {
        StartWithOwner({{"CREATIVE_SAVES", "0"}});
        ASSERT_NE(MG::GameOfPlot(*World, 0), nullptr);
    }

    ABuildingTrap* Zone(std::string_view ShortName, ETrapKind Kind, const FVector& At,
                        std::vector<ZorvCreativeOptions::FPair> Options = {})
    {
        auto* Trap = dynamic_cast<ABuildingTrap*>(
            World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(ZonePath(ShortName))));
        Trap->TrapKind = Kind;
        Trap->SetActorLocation(At);
        if (!Options.empty()) ZorvCreativeOptions::Set(*World, *Trap, Options);
        return Trap;
    }
    static FTrapBehaviour Behaviour(ETrapKind Kind)
    {
        FTrapBehaviour Made;
        Made.Kind = Kind;
        Made.Center = {0.0f, 256.0f, 208.0f};
        Made.Extent = {256.0f, 256.0f, 192.0f};
        return Made;
    }
    void Play(uint8_t State = MG::InProgress) { MG::SetState(*World, *MG::GameOfPlot(*World, 0), State, 0.0f); }
    std::vector<APawn*> Live()
    {
        std::vector<APawn*> Out;
        ZorvTrapSystem::LivePawns(*World, Out);
        return Out;
    }
    // One world tick of the zone and then of the devices, Seconds later.
    void Step(ABuildingTrap& Device, float Seconds = 0.1f)
    {
        World->TimeSeconds += Seconds;
        ZorvCreativeDevices::TickVolume(*World, Device, Behaviour(Device.TrapKind), Live(), World->TimeSeconds);
        ZorvCreativeDevices::Tick(*World, World->TimeSeconds);
    }
    static float Vitals(const APlayerController* Player)
    {
        const UZorvHealthSet* Set = UZorvHealthSet::Of(Player->PlayerState.Get());
        return Set != nullptr ? Set->Health + Set->Shield : -1.0f;
    }
    ZorvCreativeDevices::FState& Devices() { return World->GetSubsystem<ZorvCreativeDevices::FState>(); }
    // Inside a floor zone at the plot's centre.
    FVector InZone() const { return OnPlot(0, 0.0f, 256.0f, 300.0f); }
};

TEST_F(CreativeZones, TheBoxFollowsTheClassAndTheScales)
{
    const FVector At = OnPlot(0);
    const struct
    {
        const char* Name;
        std::string Path;
        std::vector<ZorvCreativeOptions::FPair> Options;
        FVector Center;
        FVector Extent;
    } Cases[] = {
        {"floor", ZonePath("Device_Floor_EliminationZone_C"), {}, {0, 256, 208}, {256, 256, 192}},
        {"wall", ZonePath("Device_Wall_EliminationZone_C"), {}, {0, 256, 192}, {256, 256, 192}},
        {"ceiling", ZonePath("Device_Ceiling_EliminationZone_C"), {}, {0, 256, -176}, {256, 256, 192}},
        {"floor, Half forward", ZonePath("Device_Floor_NoWeaponZone_C"), {{"ZoneXScale", "Half"}}, {0, 256, 208}, {128, 256, 192}},
        {"ceiling, twice as high", ZonePath("Device_Ceiling_EliminationZone_C"), {{"ZoneZScale", "2"}}, {0, 256, -368}, {256, 256, 384}},
        {"wall, twice as deep and high", ZonePath("Device_Wall_NoWeaponZone_C"), {{"ZoneYScale", "2"}, {"ZoneZScale", "2"}},
         {0, 512, 384}, {256, 512, 384}},
        {"floor, large", ZonePath("Device_Floor_EliminationZone_C"), {{"ZoneXScale", "100"}, {"ZoneZScale", "Half"}},
         {0, 256, 112}, {25600, 256, 96}},
        // A stored text beyond the table's largest scale (100) is held to it.
        {"wall, beyond the largest scale", ZonePath("Device_Wall_EliminationZone_C"),
         {{"ZoneXScale", "1e9"}, {"ZoneYScale", "Infinity"}, {"ZoneZScale", "101"}}, {0, 25600, 19200}, {25600, 25600, 19200}},
        {"ceiling before wall, case ignored", "/Game/Things/my_WALL_and_cEiLiNg_thing.X_C", {}, {0, 256, -176}, {256, 256, 192}},
        {"no class path", "", {}, {0, 256, 208}, {256, 256, 192}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        AActor* Device = Case.Path.empty() ? World->SpawnActor<ABuildingTrap>(GUClassArray::StaticClass<ABuildingTrap>())
                                           : World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(Case.Path));
        Device->SetActorLocation(At);
        if (!Case.Options.empty()) ZorvCreativeOptions::Set(*World, *Device, Case.Options);
        FTrapBehaviour Given = Behaviour(ETrapKind::EliminationZone);
        Given.ArmTime = 2.5f;
        const FTrapBehaviour Box = ZorvCreativeDevices::ZoneBox(*World, *Device, Given);
        EXPECT_EQ(Box.Center, Case.Center);
        EXPECT_EQ(Box.Extent, Case.Extent);
        EXPECT_EQ(Box.Kind, ETrapKind::EliminationZone);
        EXPECT_EQ(Box.ArmTime, 2.5f) << "the rest of the behaviour is kept";
    }

    // With the overlap margins a floor zone takes offsets of at most 296
    // forward and right and 288 up from its centre, in the device's frame.
    ABuildingTrap* Floor = Zone("Device_Floor_EliminationZone_C", ETrapKind::EliminationZone, At);
    Floor->Rotation = FRotator{0.0f, 90.0f, 0.0f};
    const FTrapBehaviour Box = ZorvCreativeDevices::ZoneBox(*World, *Floor, Behaviour(ETrapKind::EliminationZone));
    const FVector Forward = ZorvTrapSystem::AxisOf(*Floor, 0), Right = ZorvTrapSystem::AxisOf(*Floor, 1),
                  Up = ZorvTrapSystem::AxisOf(*Floor, 2);
    const auto Point = [&](float F, float R, float U) {
        return FVector{At.X + Forward.X * F + Right.X * R + Up.X * U, At.Y + Forward.Y * F + Right.Y * R + Up.Y * U,
                       At.Z + Forward.Z * F + Right.Z * R + Up.Z * U};
    };
    EXPECT_TRUE(ZorvTrapSystem::Overlaps(*Floor, Box, Point(295.0f, 256.0f + 295.0f, 208.0f + 287.0f)));
    EXPECT_FALSE(ZorvTrapSystem::Overlaps(*Floor, Box, Point(297.0f, 256.0f, 208.0f)));
    EXPECT_FALSE(ZorvTrapSystem::Overlaps(*Floor, Box, Point(0.0f, 256.0f - 297.0f, 208.0f)));
    EXPECT_FALSE(ZorvTrapSystem::Overlaps(*Floor, Box, Point(0.0f, 256.0f, 208.0f + 289.0f)));
}

TEST_F(CreativeZones, AnEliminationZoneWorksOnlyDuringPlayAndSparesItsTeam)
{
    ABuildingTrap* Device =
        Zone("Device_Floor_EliminationZone_C", ETrapKind::EliminationZone, OnPlot(0), {{"ZoneProtectedTeam", "1"}});
    Owner->PlayerState->TeamIndex = 3;
    Visitor->PlayerState->TeamIndex = 4;
    Owner->Pawn->SetActorLocation(InZone());
    Visitor->Pawn->SetActorLocation(InZone());

    // Warm-up is not play.
    Play(MG::Warmup);
    Step(*Device);
    EXPECT_FALSE(Visitor->PlayerState->bEliminated);

    Play();
    FLogCapture Capture;
    Step(*Device);
    EXPECT_FALSE(Owner->PlayerState->bEliminated) << "team 1 (TeamIndex 3) is protected";
    EXPECT_TRUE(Visitor->PlayerState->bEliminated);
    const std::string Line = "ZorvCreativeDevices: " + Device->Name.ToString() + " eliminated " +
                             Visitor->PlayerState->Name.ToString() + ".";
    EXPECT_EQ(Capture.CountOf(Line), 1u) << Capture.Text();
    // Once: an eliminated player is not eliminated or logged again.
    ZorvCreativeDevices::TickVolume(*World, *Device, Behaviour(ETrapKind::EliminationZone),
                                    {Visitor->Pawn.Get(), Owner->Pawn.Get()}, World->TimeSeconds);
    EXPECT_EQ(Capture.CountOf(" eliminated "), 1u) << Capture.Text();
    EXPECT_FALSE(Devices().NextDamageAt.contains(TWeakObjectPtr<AActor>(Device))) << "an elimination zone keeps no timer";

    // Any other value than 1 is elimination too.
    ABuildingTrap* Other = Zone("Device_Wall_EliminationZone_C", ETrapKind::EliminationZone, OnPlot(0, 2000.0f),
                                {{"ZoneDamageType", "2"}});
    Owner->Pawn->SetActorLocation(OnPlot(0, 2000.0f, 256.0f, 192.0f));
    Step(*Other);
    EXPECT_TRUE(Owner->PlayerState->bEliminated);
}

TEST_F(CreativeZones, DamageOverTimePulsesOnItsPeriod)
{
    // Stored level -> seconds between pulses.
    const struct
    {
        const char* Level;
        float Period;
    } Cases[] = {{nullptr, 1.0f}, {"5", 5.0f}, {"60", 60.0f}, {"9", 60.0f}, {"-3", 1.0f}, {"2.9", 3.0f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Level != nullptr ? Case.Level : "none");
        std::vector<ZorvCreativeOptions::FPair> Options{{"ZoneDamageType", "Damage Over Time"}, {"ZoneDamage", "25"}};
        if (Case.Level != nullptr) Options.push_back({"ZoneDamagePeriodLevel", Case.Level});
        Play();
        ABuildingTrap* Device = Zone("Device_Floor_EliminationZone_C", ETrapKind::EliminationZone, OnPlot(0), Options);
        const TWeakObjectPtr<AActor> Key(Device);
        UZorvHealthSet::Set(*UZorvHealthSet::Of(Owner->PlayerState.Get()), UZorvHealthSet::EAttribute::Health, 100.0f);
        UZorvHealthSet::Set(*UZorvHealthSet::Of(Owner->PlayerState.Get()), UZorvHealthSet::EAttribute::Shield, 0.0f);
        Owner->Pawn->SetActorLocation(OnPlot(0, 5000.0f));

        // Nobody inside: no timer.
        Step(*Device);
        EXPECT_FALSE(Devices().NextDamageAt.contains(Key));
        // The first tick with a player inside pulses at once and starts the timer.
        Owner->Pawn->SetActorLocation(InZone());
        Step(*Device);
        const float First = World->TimeSeconds;
        EXPECT_EQ(Vitals(Owner), 75.0f);
        EXPECT_EQ(Devices().NextDamageAt.at(Key), First + Case.Period);
        // Nothing until the period has passed ...
        Step(*Device, Case.Period - 0.25f);
        EXPECT_EQ(Vitals(Owner), 75.0f);
        // ... then the next pulse.
        Step(*Device, 0.5f);
        EXPECT_EQ(Vitals(Owner), 50.0f);
        // The timer restarts when it runs out, whether or not anybody is inside.
        Owner->Pawn->SetActorLocation(OnPlot(0, 5000.0f));
        Step(*Device, Case.Period);
        const float Restarted = World->TimeSeconds;
        EXPECT_EQ(Devices().NextDamageAt.at(Key), Restarted + Case.Period);
        // So a player walking in while it runs waits for the next pulse.
        Owner->Pawn->SetActorLocation(InZone());
        Step(*Device, Case.Period / 2.0f);
        EXPECT_EQ(Vitals(Owner), 50.0f);
        // The end of play drops the timer.
        Play(MG::Results);
        Step(*Device);
        EXPECT_FALSE(Devices().NextDamageAt.contains(Key));
        EXPECT_FALSE(Owner->PlayerState->bEliminated);
        Device->Destroy();
    }
}

TEST_F(CreativeZones, ANoWeaponZoneHoldsPawnsInsideOnceAndLetsThemGo)
{
    ABuildingTrap* Device = Zone("Device_Floor_NoWeaponZone_C", ETrapKind::NoWeaponZone, OnPlot(0));
    ABuildingTrap* Second = Zone("Device_Floor_NoWeaponZone_C", ETrapKind::NoWeaponZone, OnPlot(0, 100.0f));
    UZorvAbilitySystemComponent* Abilities = Owner->PlayerState->AbilitySystemComponent;
    ASSERT_NE(Abilities, nullptr);
    const UObject* Definition = UAssetRegistry::GetOrCreate(ZorvCreativeDevices::NoWeaponEffectPath);
    const auto Effects = [&] {
        return std::count_if(Abilities->ActiveGameplayEffects.Items.begin(), Abilities->ActiveGameplayEffects.Items.end(),
                             [&](const FActiveGameplayEffect& Effect) { return Effect.Spec.Def == Definition; });
    };
    const auto StepBoth = [&](float Seconds) {
        World->TimeSeconds += Seconds;
        for (ABuildingTrap* Zone : {Device, Second})
            ZorvCreativeDevices::TickVolume(*World, *Zone, Behaviour(ETrapKind::NoWeaponZone), Live(), World->TimeSeconds);
        ZorvCreativeDevices::Tick(*World, World->TimeSeconds);
    };
    const TWeakObjectPtr<APawn> Key(Owner->Pawn.Get());

    // Outside any game; inside both zones: one effect, both refresh it.
    FLogCapture Capture;
    Owner->Pawn->SetActorLocation(InZone());
    StepBoth(0.1f);
    const float Entered = World->TimeSeconds;
    ASSERT_EQ(Effects(), 1);
    const FActiveGameplayEffect& Effect = Abilities->ActiveGameplayEffects.Items.back();
    EXPECT_EQ(Effect.Spec.Duration, -1.0f);
    EXPECT_EQ(Effect.StartTime, Entered);
    ASSERT_TRUE(Devices().Disarmed.contains(Key));
    const ZorvCreativeDevices::FDisarmed Held = Devices().Disarmed.at(Key);
    EXPECT_EQ(Held, (ZorvCreativeDevices::FDisarmed{Abilities, Effect.ReplicationId, Entered, Owner->Pawn->Name}));
    EXPECT_EQ(Held.ToString(), "FDisarmed { Asc = " + Abilities->Name.ToString() + ", Effect = " +
                                   std::to_string(Effect.ReplicationId) + ", SeenAt = " + fmt::format("{}", Entered) +
                                   ", PawnName = " + Owner->Pawn->Name.ToString() + " }");
    const std::string In = Owner->Pawn->Name.ToString() + " is in " + Device->Name.ToString() + " - no weapons.";
    EXPECT_TRUE(Capture.Contains("ZorvCreativeDevices: " + In));
    EXPECT_FALSE(Capture.Contains(" is in " + Second->Name.ToString()));
    for (int Tick = 0; Tick < 10; ++Tick) StepBoth(0.1f);
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(Devices().Disarmed.at(Key).SeenAt, World->TimeSeconds);

    EXPECT_EQ(Capture.CountOf(" - no weapons."), 1u) << "logged on entry only";

    // Out: the effect stays for under half a second, then goes.
    Owner->Pawn->SetActorLocation(OnPlot(0, 5000.0f));
    StepBoth(0.1f);
    StepBoth(0.3f);
    EXPECT_EQ(Effects(), 1);
    StepBoth(0.2f);
    EXPECT_EQ(Effects(), 0);
    EXPECT_FALSE(Devices().Disarmed.contains(Key));
    EXPECT_EQ(Capture.CountOf("ZorvCreativeDevices: " + Owner->Pawn->Name.ToString() + " is out of the no-weapon zone."), 1u);

    // Back in and destroyed inside: let go at the next device tick.
    Owner->Pawn->SetActorLocation(InZone());
    StepBoth(0.1f);
    ASSERT_EQ(Effects(), 1);
    Owner->Pawn->Destroy();
    ZorvCreativeDevices::Tick(*World, World->TimeSeconds);
    EXPECT_EQ(Effects(), 0);
    EXPECT_TRUE(Devices().Disarmed.empty());
}

TEST_F(CreativeZones, ABarrierOnlySwitchesWhenItsValueChanges)
{
    ABuildingTrap* Device = Zone("Device_Floor_Barrier_C", ETrapKind::Barrier, OnPlot(0), {{"EnabledIndex", "Pregame"}});
    Owner->Pawn->SetActorLocation(InZone());
    const float Health = Vitals(Owner);
    Step(*Device);
    EXPECT_TRUE(Device->bEnabled);
    Play();
    Step(*Device);
    EXPECT_FALSE(Device->bEnabled);
    Step(*Device);
    EXPECT_FALSE(Device->bEnabled);
    Play(MG::Results);
    Step(*Device);
    EXPECT_TRUE(Device->bEnabled);
    EXPECT_EQ(Vitals(Owner), Health);
    EXPECT_FALSE(Owner->PlayerState->bEliminated);
}

TEST_F(CreativeZones, DevicesResistDamageWhileTheirGameRunsAndBarrelsOnlyDuringPlay)
{
    ABuildingActor* Device = Zone("Device_Floor_NoWeaponZone_C", ETrapKind::NoWeaponZone, OnPlot(0));
    ABuildingActor* Unlisted = Zone("Device_Floor_Unlisted_C", ETrapKind::None, OnPlot(0, 100.0f));
    auto* Barrel = dynamic_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<AZorvDeployedActor>(
        "/Game/Orvane/Creative/Props/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C")));
    Barrel->SetActorLocation(OnPlot(0, 200.0f));
    auto* OffPlot = dynamic_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<AZorvDeployedActor>(
        "/Game/Orvane/Creative/Props/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C")));
    OffPlot->SetActorLocation(ZorvCreative::HubSpawn(*World));
    const struct
    {
        uint8_t State;
        bool bDevice;
        bool bBarrel;
    } Cases[] = {{MG::Idle, false, true},     {MG::SettingUp, true, true}, {MG::Warmup, true, true},
                 {MG::InProgress, true, false}, {MG::Results, true, true},  {MG::Idle, false, true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(int(Case.State));
        Play(Case.State);
        EXPECT_EQ(ZorvCreativeDevices::Invulnerable(*World, *Device), Case.bDevice);
        EXPECT_EQ(ZorvCreativeDevices::Invulnerable(*World, *Barrel), Case.bBarrel);
        EXPECT_FALSE(ZorvCreativeDevices::Invulnerable(*World, *Unlisted)) << "no component, no protection";
        EXPECT_TRUE(ZorvCreativeDevices::Invulnerable(*World, *OffPlot)) << "no game there";
    }

    // Through the damage path: health stays while protected.
    Device->MaxHealth = Device->Health = 100;
    Play(MG::Warmup);
    EXPECT_FALSE(Device->ApplyDamage(40));
    EXPECT_EQ(Device->Health, 100);
    Device->bBypassInvulnerability = true;
    Device->ApplyDamage(40);
    EXPECT_EQ(Device->Health, 60);
    Device->bBypassInvulnerability = false;
    Play(MG::Idle);
    Device->ApplyDamage(10);
    EXPECT_EQ(Device->Health, 50);
}

TEST_F(CreativeZones, TheZoneTicksDoNothingOutsideCreative)
{
    TearDown();
    World = MakeMatchTestWorld({});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    ASSERT_NE(Player, nullptr);
    auto* Device = World->SpawnActor<ABuildingTrap>(GUClassArray::StaticClass<ABuildingTrap>());
    Device->TrapKind = ETrapKind::NoWeaponZone;
    Device->SetActorLocation(Player->Pawn->Location);
    std::vector<APawn*> Pawns{Player->Pawn.Get()};
    ZorvCreativeDevices::TickVolume(*World, *Device, Behaviour(ETrapKind::NoWeaponZone), Pawns, 1.0f);
    ZorvCreativeDevices::TickCheckpoint(*World, *Device, Pawns);
    ZorvCreativeDevices::Tick(*World, 1.0f);
    EXPECT_TRUE(World->GetSubsystem<ZorvCreativeDevices::FState>().Disarmed.empty());
    EXPECT_FALSE(ZorvCreativeDevices::Invulnerable(*World, *Device));
    EXPECT_EQ(ZorvCreativeDevices::CheckpointOf(*World, *Player), std::nullopt);
}

} // namespace
} // namespace vorel::test
