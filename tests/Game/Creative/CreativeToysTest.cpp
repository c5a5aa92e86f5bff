// The creative toys: speed pads (presets, durations, repeats, replacement,
// expiry and elimination), explosive barrels (recognition, spawning, hit
// points, the explosion's knockback and its removal) and the pinball
// bumpers and flippers (their zones, speeds, cooldowns and rescans).

#include "CreativeWorldTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeProps.h"
#include "Game/Creative/CreativeSpeedPads.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Net/AllocationCounter.h"
#include "TestKit/QuietLog.h"
#include "World/ActorSpawnParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorel::test
{
// Named: the creative tests share one unity file.
namespace toys
{

using FPairs = std::vector<ZorvCreativeOptions::FPair>;
using Pads = ZorvCreativeSpeedPads;
using Props = ZorvCreativeProps;
using Barrels = ZorvCreativeBarrels;

constexpr std::string_view PadPath = "/Game/Playset/Toys/SpeedPad.SpeedPad_C";
constexpr std::string_view BumperPath = "/Game/Playset/Toys/BP_PinballBumper.BP_PinballBumper_C";
constexpr std::string_view FlipperPath = "/Game/Playset/Toys/BP_PinballFlipper.BP_PinballFlipper_C";
constexpr std::string_view BarrelPath = "/Game/Playset/Props/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C";
constexpr std::string_view SpeedCue = "GameplayCue.Creative.Toys.SpeedModifierPawn";

class CreativeToys : public FCreativeWorldTest
{
protected:
    void SetUp() override
    {
        // Islands are not saved: the shared test folder would hand this
        // test's toys to a later test's island.
        StartWithOwner({{"CREATIVE_SAVES", "0"}});
        Player = &*Owner->PlayerState;
        Pawn = &*Owner->Pawn;
        Pawn->SetActorLocation(OnPlot(0));
        Visitor->Pawn->SetActorLocation(OnPlot(0, 20000.0f, 20000.0f));
    }
    template <typename T = ABuildingActor>
    T* Place(std::string_view Path, const FVector& At, float Yaw = 0.0f, FPairs Options = {})
    {
        auto* Made = static_cast<T*>(World->SpawnActor(GUClassArray::StaticClassForPath<T>(Path)));
        Made->SetActorLocation(At);
        Made->Rotation.Yaw = Yaw;
        if (!Options.empty()) ZorvCreativeOptions::Set(*World, *Made, Options);
        return Made;
    }
    void Options(AActor& Actor, FPairs Pairs) { ZorvCreativeOptions::Set(*World, Actor, Pairs); }
    const Pads::FBoost* Boost()
    {
        const auto& Boosts = World->GetSubsystem<Pads::FState>().Boosts;
        const auto Found = Boosts.find(TWeakObjectPtr<APlayerState>(Player));
        return Found != Boosts.end() ? &Found->second : nullptr;
    }
    bool HasCue() const { return Player->AbilitySystemComponent->HasGameplayCue(SpeedCue); }
    float RunSpeed() const { return Player->MovementSet->RunSpeed; }
    // The velocity of the pawn's last launch, taken away.
    std::optional<FVector> TakeLaunch(APawn& Target)
    {
        std::optional<FVector> Launch = Target.CorrectionVelocity;
        Target.CorrectionVelocity.reset();
        return Launch;
    }
    // One toy per case at the plot's centre, turned and set as the case
    // says, and the launch Launch computes for the pawn at the case's offset.
    struct FToyCase
    {
        const char* What;
        FVector Pawn;
        float Yaw;
        FPairs Options;
        std::optional<FVector> Launch;
    };
    template <typename FLaunch>
    void ExpectLaunches(std::string_view Path, std::span<const FToyCase> Cases, FLaunch Launch)
    {
        const FVector T = OnPlot(0, 0, 0, 0);
        for (const FToyCase& Case : Cases)
        {
            SCOPED_TRACE(Case.What);
            ABuildingActor* Toy = Place(Path, T, Case.Yaw, Case.Options);
            const FVector At{T.X + Case.Pawn.X, T.Y + Case.Pawn.Y, T.Z + Case.Pawn.Z};
            ExpectLaunch(Launch(*World, *Toy, T, *Pawn, At), Case.Launch);
            Toy->Destroy();
        }
    }
    static void ExpectLaunch(const std::optional<FVector>& Got, const std::optional<FVector>& Expected)
    {
        ASSERT_EQ(Got.has_value(), Expected.has_value());
        if (!Got) return;
        EXPECT_NEAR(Got->X, Expected->X, 0.01f);
        EXPECT_NEAR(Got->Y, Expected->Y, 0.01f);
        EXPECT_NEAR(Got->Z, Expected->Z, 0.01f);
    }
    void Play() { ZorvCreativeMinigame::SetState(*World, *ZorvCreativeMinigame::GameOfPlot(*World, 0), 5, 0.0f); }

    APlayerState* Player = nullptr;
    APawn* Pawn = nullptr;
};

// ---- Speed pads -------------------------------------------------------------------------

TEST_F(CreativeToys, APadsPresetAndDurationGiveTheBoost)
{
    struct FCase
    {
        FPairs Options;
        float Multiplier, Seconds;
        bool bCue;
    };
    const FCase Cases[] = {
        {{}, 1.5f, 3.0f, true},
        {{{"SpeedPresetIndex", "2.9"}}, 0.8f, 3.0f, true},
        {{{"SpeedPresetIndex", "-3"}}, 0.5f, 3.0f, true},
        {{{"SpeedPresetIndex", "9"}}, 3.0f, 3.0f, true},
        {{{"SpeedPresetIndex", "normal"}}, 1.0f, 3.0f, false},
        {{{"SpeedPresetIndex", "Very Fast"}, {"DurationValue", "Infinite"}}, 2.0f, 18000.0f, true},
        {{{"SpeedPresetIndex", "Slow"}, {"DurationValue", "7.5"}}, 0.8f, 7.5f, true},
        {{{"SpeedPresetIndex", "quick"}, {"DurationValue", "forever"}}, 1.5f, 3.0f, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Multiplier);
        ABuildingActor* Pad = Place(PadPath, OnPlot(0), 0.0f, Case.Options);
        const float Now = World->TimeSeconds;
        FLogCapture Capture;
        Pads::Apply(*World, *Pad, *Pawn);
        ASSERT_NE(Boost(), nullptr);
        EXPECT_EQ(Boost()->Multiplier, Case.Multiplier);
        EXPECT_EQ(Boost()->Until, Now + Case.Seconds);
        EXPECT_EQ(HasCue(), Case.bCue);
        EXPECT_EQ(Pads::Multiplier(*World, *Player), Case.Multiplier);
        EXPECT_EQ(RunSpeed(), 410.0f * Case.Multiplier);
        EXPECT_TRUE(Capture.Contains(Pawn->Name.ToString() + " runs at x"));
        // Ends it: the next case starts from no boost.
        World->TimeSeconds += Case.Seconds;
        Pads::Tick(*World);
        EXPECT_EQ(Boost(), nullptr);
        EXPECT_FALSE(HasCue());
        EXPECT_EQ(RunSpeed(), 410.0f);
    }
}

TEST_F(CreativeToys, ARepeatOnlyExtendsAndAnotherPresetReplaces)
{
    ABuildingActor* Fast = Place(PadPath, OnPlot(0));
    ABuildingActor* Normal = Place(PadPath, OnPlot(0), 0.0f, {{"SpeedPresetIndex", "Normal"}});
    FLogCapture Capture;
    Pads::Apply(*World, *Fast, *Pawn);
    World->TimeSeconds += 1.0f;
    Player->MovementSet->RunSpeed = 1.0f;  // a recompute would put it back
    Pads::Apply(*World, *Fast, *Pawn);
    EXPECT_EQ(Capture.CountOf("runs at x1.5 for 3s (" + Fast->Name.ToString() + ")."), 1u);
    EXPECT_EQ(Boost()->Until, World->TimeSeconds + 3.0f);
    EXPECT_EQ(RunSpeed(), 1.0f);
    EXPECT_TRUE(HasCue());

    Pads::Apply(*World, *Normal, *Pawn);
    EXPECT_TRUE(Capture.Contains("runs at x1 for 3s (" + Normal->Name.ToString() + ")."));
    EXPECT_EQ(RunSpeed(), 410.0f);
    EXPECT_FALSE(HasCue());
    ASSERT_NE(Boost(), nullptr);
    EXPECT_FALSE(Boost()->CueShown);
}

TEST_F(CreativeToys, ADurationOfZeroEndsInTheCall)
{
    ABuildingActor* Pad = Place(PadPath, OnPlot(0), 0.0f, {{"DurationValue", "0"}});
    FLogCapture Capture;
    Pads::Apply(*World, *Pad, *Pawn);
    EXPECT_EQ(Boost(), nullptr);
    EXPECT_FALSE(HasCue());
    EXPECT_EQ(RunSpeed(), 410.0f);
    EXPECT_TRUE(Capture.Contains(Player->Name.ToString() + " runs at their own speed again."));
}

TEST_F(CreativeToys, AnEliminatedPlayerRunsAtOneAtOnceAndIsDroppedNextTick)
{
    ABuildingActor* Pad = Place(PadPath, OnPlot(0));
    Pads::Apply(*World, *Pad, *Pawn);
    Player->bEliminated = true;
    EXPECT_EQ(Pads::Multiplier(*World, *Player), 1.0f);
    ASSERT_NE(Boost(), nullptr);
    Pads::Tick(*World);
    EXPECT_EQ(Boost(), nullptr);
    EXPECT_FALSE(HasCue());
    // An eliminated player gets nothing.
    Pads::Apply(*World, *Pad, *Pawn);
    EXPECT_EQ(Boost(), nullptr);
}

TEST_F(CreativeToys, AGonePlayersBoostIsDroppedWithoutARecompute)
{
    ABuildingActor* Pad = Place(PadPath, OnPlot(0));
    Pads::Apply(*World, *Pad, *Pawn);
    Player->Destroy();
    Pads::Tick(*World);
    EXPECT_EQ(World->GetSubsystem<Pads::FState>().Boosts.size(), 0u);
}

// ---- Barrels ------------------------------------------------------------------------------

TEST_F(CreativeToys, ABarrelIsADeployedActorOfTheBarrelClass)
{
    EXPECT_TRUE(Barrels::IsBarrel(*Place<AZorvDeployedActor>(BarrelPath, OnPlot(0))));
    EXPECT_TRUE(Barrels::IsBarrel(*Place<AZorvDeployedActor>("/Game/X.EXPLOSIVEBARREL_gba_c", OnPlot(0))));
    EXPECT_FALSE(Barrels::IsBarrel(*Place<ABuildingActor>(BarrelPath, OnPlot(0))));
    EXPECT_FALSE(Barrels::IsBarrel(*Place<AZorvDeployedActor>("/Game/X.ExplosiveBarrel_GBA", OnPlot(0))));
    EXPECT_FALSE(Barrels::IsBarrel(*Place<AZorvDeployedActor>("/Game/X.ExplosiveBarrel_GBA_", OnPlot(0))));
    // A damaged copy's path without a package spawns nothing.
    EXPECT_EQ(Barrels::Spawn(*World, "ExplosiveBarrel_GBA_C", OnPlot(0), {}, nullptr), nullptr);
}

TEST_F(CreativeToys, SpawnGivesTheStartingHealthTheTeamAndReplication)
{
    FLogCapture Capture;
    ABuildingActor* Copy = Barrels::Spawn(*World, BarrelPath, OnPlot(0), FRotator{0, 90, 0}, nullptr);
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(static_cast<AZorvDeployedActor*>(Copy)->ClassPath, BarrelPath);
    EXPECT_EQ(Copy->MaxHealth, 1);
    EXPECT_EQ(Copy->Health, 1);
    EXPECT_FALSE(Copy->Team.has_value());
    EXPECT_EQ(Copy->Rotation.Yaw, 90.0f);
    EXPECT_NE(Copy->AbilitySystem, nullptr);
    EXPECT_TRUE(Copy->bReplicates);
    EXPECT_TRUE(Barrels::IsBarrel(*Copy));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeBarrels: an explosive barrel stands at " + OnPlot(0).ToString() + "."));
    Player->TeamIndex = 7;
    EXPECT_EQ(Barrels::Spawn(*World, BarrelPath, OnPlot(0), {}, Player)->Team, std::optional<uint8_t>(7));

    // A new health applies to a barrel at full health; "Indestructible"
    // (-1 in the table's terms) leaves it.
    Options(*Copy, {{"StartingHealthSetting", "100"}});
    Barrels::ApplySettings(*World, *Copy);
    EXPECT_EQ(Copy->MaxHealth, 100);
    Options(*Copy, {{"StartingHealthSetting", "-1"}});
    Barrels::ApplySettings(*World, *Copy);
    EXPECT_EQ(Copy->MaxHealth, 100);
}

TEST_F(CreativeToys, OutsideAGameABarrelOnlyGoesHalfASecondLater)
{
    ABuildingActor* Barrel = Barrels::Spawn(*World, BarrelPath, OnPlot(0, 0, 0, 100), {}, nullptr);
    FLogCapture Capture;
    const float T = World->TimeSeconds;
    ASSERT_TRUE(Barrel->MarkDestroyed());
    EXPECT_FALSE(Capture.Contains("blows up"));
    EXPECT_FALSE(TakeLaunch(*Pawn));
    Barrels::Tick(*World, T + 0.49f);
    EXPECT_FALSE(Barrel->bActorIsBeingDestroyed);
    Barrels::Tick(*World, T + 0.5f);
    EXPECT_TRUE(Barrel->bActorIsBeingDestroyed);
    EXPECT_TRUE(World->GetSubsystem<Barrels::FState>().Pending.empty());
}

TEST_F(CreativeToys, DuringPlayABarrelBlowsUpOnceAndKnocksThePlayersInRange)
{
    Play();
    struct FCase
    {
        FVector Offset;
        FPairs Options;
        std::optional<FVector> Launch;
    };
    const FCase Cases[] = {
        {{1024, 0, 0}, {}, FVector{800, 0, 800}},
        {{1024.5f, 0, 0}, {}, std::nullopt},
        {{0, 0, 0}, {}, FVector{0, 0, 800}},
        {{0, 0, -600}, {{"KnockbackSetting", "4"}}, FVector{0, 0, 6000}},
        {{300, 400, 0}, {{"KnockbackSetting", "Low"}}, FVector{360, 480, 600}},
        {{300, 400, 0}, {{"KnockbackSetting", "9"}}, FVector{2700, 3600, 4500}},
        {{100, 0, 0}, {{"KnockbackSetting", "0"}}, std::nullopt},
        {{2000, 0, 0}, {{"DamageRangeSetting", "2048"}}, FVector{800, 0, 800}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Offset.ToString());
        const FVector At = OnPlot(0, 1000, 1000, 1000);
        Pawn->SetActorLocation(FVector{At.X + Case.Offset.X, At.Y + Case.Offset.Y, At.Z + Case.Offset.Z});
        ABuildingActor* Barrel = Barrels::Spawn(*World, BarrelPath, At, {}, nullptr);
        // No damage to the player, who must live through every case.
        FPairs Pairs = Case.Options;
        Pairs.push_back({"PlayerDamageSetting", "0"});
        Options(*Barrel, Pairs);
        TakeLaunch(*Pawn);
        FLogCapture Capture;
        ASSERT_TRUE(Barrel->MarkDestroyed());
        Barrels::OnDestroyed(*Barrel);  // a second time: nothing
        EXPECT_EQ(Capture.CountOf(Barrel->Name.ToString() + " blows up at " + At.ToString()), 1u);
        const std::optional<FVector> Launch = TakeLaunch(*Pawn);
        ExpectLaunch(Launch, Case.Launch);
        if (Launch)
        {
            EXPECT_EQ(Pawn->PushMomentum, *Launch);
            EXPECT_EQ(Pawn->CorrectionMovementMode, 3);
        }
        EXPECT_EQ(World->GetSubsystem<Barrels::FState>().Pending.size(), 1u);
        Barrels::Tick(*World, World->TimeSeconds + 0.5f);
        EXPECT_TRUE(Barrel->bActorIsBeingDestroyed);
    }
}

TEST_F(CreativeToys, ABarrelsExplosionSetsOffTheBarrelThatHearsItsChannel)
{
    ABuildingActor* First = Barrels::Spawn(*World, BarrelPath, OnPlot(0, 3000, 0, 0), {}, nullptr);
    ABuildingActor* Second = Barrels::Spawn(*World, BarrelPath, OnPlot(0, 6000, 0, 0), {}, nullptr);
    ABuildingActor* Deaf = Barrels::Spawn(*World, BarrelPath, OnPlot(0, 9000, 0, 0), {}, nullptr);
    ZorvCreativeMessages::Set(*World, *First, "TransmitWhenExploded", {"Boom"});
    ZorvCreativeMessages::Set(*World, *Second, "ExplodeWhenReceivedOn", {"boom"});
    ZorvCreativeMessages::Set(*World, *Deaf, "ExplodeWhenReceivedOn", {"Other"});
    FLogCapture Capture;
    // Outside a game the first only goes: nothing is transmitted.
    First->MarkDestroyed();
    EXPECT_FALSE(Second->bDestroyed);
    Barrels::Tick(*World, World->TimeSeconds + 0.5f);

    Play();
    ABuildingActor* Third = Barrels::Spawn(*World, BarrelPath, OnPlot(0, 3000, 0, 0), {}, nullptr);
    ZorvCreativeMessages::Set(*World, *Third, "TransmitWhenExploded", {"Boom"});
    Third->MarkDestroyed();
    EXPECT_TRUE(Second->bDestroyed);
    EXPECT_FALSE(Deaf->bDestroyed);
    EXPECT_TRUE(Capture.Contains(Second->Name.ToString() + " blows up at "));
    EXPECT_EQ(World->GetSubsystem<Barrels::FState>().Pending.size(), 2u);
}

TEST_F(CreativeToys, TwoBarrelsDueInOneTickBothGoAndAGoneOneIsOnlyDropped)
{
    ABuildingActor* First = Barrels::Spawn(*World, BarrelPath, OnPlot(0), {}, nullptr);
    ABuildingActor* Second = Barrels::Spawn(*World, BarrelPath, OnPlot(0), {}, nullptr);
    ABuildingActor* Third = Barrels::Spawn(*World, BarrelPath, OnPlot(0), {}, nullptr);
    First->MarkDestroyed();
    Second->MarkDestroyed();
    Third->MarkDestroyed();
    Third->Destroy();
    Barrels::Tick(*World, World->TimeSeconds + 1.0f);
    EXPECT_TRUE(First->bActorIsBeingDestroyed);
    EXPECT_TRUE(Second->bActorIsBeingDestroyed);
    EXPECT_TRUE(World->GetSubsystem<Barrels::FState>().Pending.empty());
}

// ---- Pinball toys ---------------------------------------------------------------------------

TEST_F(CreativeToys, ABumperKnocksFromItsTopAndItsSide)
{
    // Heights are the pawn's location; its feet are 96 lower.
    const FToyCase Cases[] = {
        {"top", {10, 0, 96 + 100}, 0, {}, FVector{0, 0, 600}},
        {"top edge", {64, 0, 96 + 40}, 0, {}, FVector{0, 0, 600}},
        {"above the top", {0, 0, 96 + 151}, 0, {}, std::nullopt},
        {"side", {100, 0, 96}, 0, {}, FVector{600, 0, 400}},
        {"side, too far", {111, 0, 96}, 0, {}, std::nullopt},
        {"side, too low", {100, 0, 96 - 169}, 0, {}, std::nullopt},
        {"on the axis", {0.5f, 0, 96}, 90, {}, FVector{std::cos(90 * 3.1415927f / 180) * 600, 600, 400}},
        {"no lift", {0, 100, 96}, 0, {{"SideBounceLiftValueIndex", "1"}}, FVector{0, 600, 0}},
        {"lift 7", {0, -100, 96}, 0, {{"SideBounceLiftValueIndex", "12"}}, FVector{0, -600, 2400}},
        {"strongest", {100, 0, 96}, 0, {{"KnockbackValueIndex", "6.7"}}, FVector{10000, 0, 600}},
        {"off", {10, 0, 96 + 100}, 0, {{"KnockbackValueIndex", "0"}}, std::nullopt},
        {"unreadable", {100, 0, 96}, 0, {{"KnockbackValueIndex", "strong"}}, FVector{600, 0, 400}},
    };
    ExpectLaunches(BumperPath, Cases, &Props::Bump);
}

TEST_F(CreativeToys, AFlipperPushesAwayFromItsCentreLine)
{
    const FToyCase Cases[] = {
        {"centre line", {100, 0, 96}, 0, {}, FVector{0, 800, 400}},
        {"right side", {100, -30, 96}, 0, {}, FVector{0, -800, 400}},
        {"turned", {-20, 100, 96}, 90, {}, FVector{-800, 0, 400}},
        {"behind", {-71, 0, 96}, 0, {}, std::nullopt},
        {"tip", {238, 66, 96}, 0, {}, FVector{0, 800, 400}},
        {"past the side", {100, 67, 96}, 0, {}, std::nullopt},
        {"knock-up only", {100, 0, 96}, 0, {{"KnockbackLevel", "0"}}, FVector{0, 0, 400}},
        {"off", {100, 0, 96}, 0, {{"KnockbackLevel", "0"}, {"KnockupValueIndex", "-2"}}, std::nullopt},
        {"strongest", {100, 0, 96}, 0, {{"KnockbackLevel", "8"}, {"KnockupValueIndex", "6"}}, FVector{0, 10000, 2400}},
    };
    ExpectLaunches(FlipperPath, Cases, &Props::Flip);
}

TEST_F(CreativeToys, AKnockedPawnWaitsForTheCooldownAndARescan)
{
    const FVector B = OnPlot(0, 0, 0, 0);
    ABuildingActor* Bumper = Place(BumperPath, B);
    ABuildingActor* Flipper = Place(FlipperPath, OnPlot(0, 5000, 0, 0));
    Pawn->SetActorLocation(FVector{B.X + 100, B.Y, B.Z + 96});
    const float T = 200.0f;
    FLogCapture Capture;
    Props::Tick(*World, T);
    ASSERT_EQ(TakeLaunch(*Pawn), (FVector{600, 0, 400}));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeProps: " + Bumper->Name.ToString() + " knocked " + Pawn->Name.ToString() +
                                 " (600, 0, 400)."));
    EXPECT_TRUE(Pawn->PushMomentum == (FVector{600, 0, 400}));
    // 0.4 s later the cooldown has run out, but no rescan has dropped it.
    Props::Tick(*World, T + 0.4f);
    EXPECT_FALSE(TakeLaunch(*Pawn));
    // Another toy is not held back by the bumper's cooldown.
    Pawn->SetActorLocation(OnPlot(0, 5100, 0, 96));
    Props::Tick(*World, T + 0.5f);
    EXPECT_EQ(TakeLaunch(*Pawn), (FVector{0, 800, 400}));
    Pawn->SetActorLocation(FVector{B.X + 100, B.Y, B.Z + 96});
    Props::Tick(*World, T + 1.0f);
    EXPECT_EQ(TakeLaunch(*Pawn), (FVector{600, 0, 400}));
    // A bumper placed now is found at the next rescan.
    Bumper->Destroy();
    Place(BumperPath, B);
    Props::Tick(*World, T + 1.5f);
    EXPECT_FALSE(TakeLaunch(*Pawn));
    Props::Tick(*World, T + 2.0f);
    EXPECT_TRUE(TakeLaunch(*Pawn));
    (void)Flipper;
}

TEST_F(CreativeToys, AnEliminatedPlayersPawnIsLeftAlone)
{
    const FVector B = OnPlot(0, 0, 0, 0);
    Place(BumperPath, B);
    Pawn->SetActorLocation(FVector{B.X + 100, B.Y, B.Z + 96});
    Player->bEliminated = true;
    Props::Tick(*World, 200.0f);
    EXPECT_FALSE(TakeLaunch(*Pawn));
}

TEST_F(CreativeToys, ATickWithNobodyTouchingAllocatesNothingThroughItsRescans)
{
    FQuietLog Quiet;
    for (int32_t Index = 0; Index < 100; ++Index)
        Place(Index % 2 == 0 ? BumperPath : FlipperPath, OnPlot(0, -20000.0f + float(Index) * 400.0f, -20000.0f, 0),
              float(Index * 37 % 360));
    float Now = 200.0f;
    for (int Tick = 0; Tick < 70; ++Tick) Props::Tick(*World, Now += 1.0f / 60.0f);
    FAllocationScope Scope;
    for (int Tick = 0; Tick < 130; ++Tick) Props::Tick(*World, Now += 1.0f / 60.0f);
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_EQ(World->GetSubsystem<Props::FState>().Bumpers.size(), 50u);
}

TEST(CreativeToysOff, WithoutCreativePlotsNothingIsScannedOrLaunched)
{
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({});
    APlayerController* Controller = AddMatchPlayer(*World, 0);
    auto* Bumper = static_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(BumperPath)));
    Bumper->SetActorLocation(FVector{0, 0, 0});
    Controller->Pawn->SetActorLocation(FVector{100, 0, 96});
    ZorvCreativeProps::Tick(*World, 1.0f);
    EXPECT_FALSE(Controller->Pawn->CorrectionVelocity);
    EXPECT_TRUE(World->GetSubsystem<ZorvCreativeProps::FState>().Bumpers.empty());
    World->DisposeAsync().get();
}

} // namespace toys
} // namespace vorel::test
