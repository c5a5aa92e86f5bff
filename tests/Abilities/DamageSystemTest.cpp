#include "DamageTestWorld.h"

#include "Abilities/DamageSystem.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/GameState.h"
#include "Physics/HitResult.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FDamageCase
{
    const char* Name;
    std::vector<FSettingPair> Settings;
    EDeathCause Cause;
    float Shield;
    float Health;
    float Amount;
    float Dealt;
    float ShieldAfter;
    float HealthAfter;
    std::vector<std::string> VictimCues;
};

} // namespace

TEST(DamageSystem, ApplyDamageTakesShieldThenHealthAndCuesTheVictim)
{
    using namespace CueFlag;
    const FDamageCase Cases[] = {
        {"storm skips the shield and sends only the health change", {}, EDeathCause::OutsideSafeZone, 50, 100, 30, 30, 50,
         70, {HealthChangeCue}},
        {"storm with its batched cue on", {{"STORM_DAMAGE_CUE", "1"}}, EDeathCause::OutsideSafeZone, 50, 100, 30, 30, 50,
         70, {BatchedCue(0), HealthChangeCue}},
        {"a fall is no storm: it gets the batched cue", {}, EDeathCause::FallDamage, 50, 100, 30, 30, 50, 70,
         {BatchedCue(0), HealthChangeCue}},
        {"rifle empties the shield", {}, EDeathCause::Rifle, 20, 100, 30, 30, 0, 90,
         {BatchedCue(ShieldHit | ShieldDestroyed | Weapon), HealthChangeCue}},
        {"rifle above shield plus health deals their sum", {}, EDeathCause::Rifle, 20, 100, 500, 120, 0, 0,
         {BatchedCue(Fatal | ShieldHit | ShieldDestroyed | Weapon), HealthChangeCue}},
        {"warm-up floor keeps 1 health", {{"WARMUP", "1"}}, EDeathCause::Rifle, 10, 70, 500, 79, 0, 1,
         {BatchedCue(ShieldHit | ShieldDestroyed | Weapon), HealthChangeCue}},
        {"warm-up without the floor", {{"WARMUP", "1"}, {"WARMUP_NO_DEATH", "0"}}, EDeathCause::Rifle, 0, 70,
         500, 70, 0, 0, {BatchedCue(Fatal | Weapon), HealthChangeCue}},
        {"below 1 in warm-up takes no health", {{"WARMUP", "1"}}, EDeathCause::OutsideSafeZone, 0, 0.5f, 10, 0,
         0, 0.5f, {HealthChangeCue}},
        {"amount 0", {}, EDeathCause::Rifle, 50, 100, 0, 0, 50, 100, {}},
        {"negative amount", {}, EDeathCause::Rifle, 50, 100, -5, 0, 50, 100, {}},
    };
    for (const FDamageCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FDamageTestWorld Test(Case.Settings);
        Test.SetVitals(0, Case.Shield, Case.Health);
        const float Dealt = ZorvDamageSystem::ApplyDamage(&Test.State(0), Case.Cause, nullptr, nullptr, false,
                                                          std::nullopt, Case.Amount);
        EXPECT_FLOAT_EQ(Dealt, Case.Dealt);
        EXPECT_FLOAT_EQ(Test.Health(0).Shield, Case.ShieldAfter);
        EXPECT_FLOAT_EQ(Test.Health(0).Health, Case.HealthAfter);
        EXPECT_EQ(Test.Calls(0), Case.VictimCues);
        EXPECT_TRUE(Test.Calls(1).empty()) << "the victim's cues go to the victim alone";
        EXPECT_EQ(Test.State(0).bEliminated, Case.HealthAfter <= 0.0f);
        if (Case.Amount > 0.0f)
            EXPECT_EQ(Test.State(0).LastDamagedAt, Test.World->TimeSeconds);
        else
            EXPECT_EQ(Test.State(0).LastDamagedAt, -std::numeric_limits<float>::infinity()) << "not even the time";
    }
}

TEST(DamageSystem, AHitWithAnAttackerCuesEveryoneWhoSeesTheAttackerAndTheVictimOnlyItsHealth)
{
    using namespace CueFlag;
    FDamageTestWorld Test({}, 3);
    APawn* Attacker = Test.Players[1]->Pawn.Get();
    Test.OpenEverywhere(Attacker);
    Test.SetVitals(0, 0, 100);
    FHitResult Hit;
    Hit.ImpactPoint = FVector{1, 2, 3};
    EXPECT_FLOAT_EQ(ZorvDamageSystem::ApplyDamage(&Test.State(0), EDeathCause::Rifle, &Test.State(1), &Hit, true,
                                                  std::nullopt, 40),
                    40);
    const std::string HitCue = BatchedCue(Critical | Weapon);
    EXPECT_EQ(Test.Calls(0), (std::vector<std::string>{HitCue, HealthChangeCue}));
    EXPECT_EQ(Test.Calls(1), std::vector<std::string>{HitCue});
    EXPECT_EQ(Test.Calls(2), std::vector<std::string>{HitCue});

    // A pickaxe's hit carries no weapon flag.
    auto* Pickaxe = Test.World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Pickaxe->WeaponData = UAssetRegistry::GetOrCreate("/Game/Test/WID_Harvest_PICKAXE_A.WID_Harvest_PICKAXE_A");
    Attacker->CurrentWeapon = Pickaxe;
    Test.ClearCalls();
    ZorvDamageSystem::ApplyDamage(&Test.State(0), EDeathCause::Melee, &Test.State(1), &Hit, false, std::nullopt, 60);
    EXPECT_EQ(Test.Calls(2), std::vector<std::string>{BatchedCue(Fatal)});
    EXPECT_EQ(Test.State(1).KillScore, 1);

    // Without a hit result the victim is cued as by anything else.
    FDamageTestWorld NoHit({}, 2);
    NoHit.OpenEverywhere(NoHit.Players[1]->Pawn.Get());
    ZorvDamageSystem::ApplyDamage(&NoHit.State(0), EDeathCause::Rifle, &NoHit.State(1), nullptr, false, std::nullopt, 10);
    EXPECT_EQ(NoHit.Calls(0), (std::vector<std::string>{BatchedCue(Weapon), HealthChangeCue}));
    EXPECT_TRUE(NoHit.Calls(1).empty());
}

TEST(DamageSystem, AnInstigatorBeingDestroyedIsNeitherCuedNorCredited)
{
    FDamageTestWorld Test({}, 2);
    Test.OpenEverywhere(Test.Players[1]->Pawn.Get());
    Test.SetVitals(0, 0, 10);
    // Its memory lasts until the end of the tick; the controller no longer
    // names it.
    APlayerState* Instigator = &Test.State(1);
    Instigator->Destroy();
    FHitResult Hit;
    FLogCapture Log;
    ZorvDamageSystem::ApplyDamage(&Test.State(0), EDeathCause::Rifle, Instigator, &Hit, false, std::nullopt, 50);
    EXPECT_TRUE(Test.State(0).bEliminated);
    EXPECT_EQ(Instigator->KillScore, 0);
    EXPECT_EQ(Test.CountCalls(1, "NetMulticast_Orvane_BatchedDamageCues"), 0u) << "no hit cue";
    EXPECT_FALSE(Log.Contains(", from ")) << Log.Text();
    const auto& Pending = Test.World->GetSubsystem<ZorvDamageSystem::FDamageState>().PendingDeaths;
    ASSERT_EQ(Pending.size(), 1u);
    EXPECT_FALSE(Pending[0].Killer.IsValid());
}

TEST(DamageSystem, AreaDamageSendsItsEffectCueToEveryoneWhoSeesTheVictim)
{
    const std::string Path = "/Game/Test/GE_Area.GE_Area_C";
    for (const bool bBatched : {false, true})
    {
        FDamageTestWorld Test(bBatched ? std::vector<FSettingPair>{{"AREA_DAMAGE_CUE", "batched"}}
                                       : std::vector<FSettingPair>{});
        Test.OpenEverywhere(Test.Players[0]->Pawn.Get());
        Test.SetVitals(0, 0, 100);
        ZorvDamageSystem::ApplyDamage(&Test.State(0), EDeathCause::Grenade, nullptr, nullptr, false, Path, 25);
        if (bBatched)
        {
            EXPECT_EQ(Test.Calls(0), (std::vector<std::string>{BatchedCue(CueFlag::Weapon), HealthChangeCue}));
            EXPECT_TRUE(Test.Calls(1).empty());
        }
        else
        {
            EXPECT_EQ(Test.Calls(0), std::vector<std::string>{HealthChangeCue + "/1"});
            EXPECT_EQ(Test.Calls(1), std::vector<std::string>{HealthChangeCue + "/1"});
        }
    }
}

TEST(DamageSystem, TheHealthBarNudgeAlternatesAndAVictimWithoutHealthSetTakesNothing)
{
    FDamageTestWorld Test(std::vector<FSettingPair>{{"HEALTH_BAR_NUDGE", "1"}});
    std::vector<float> Maxima;
    for (int Hit = 0; Hit < 3; ++Hit)
    {
        ZorvDamageSystem::ApplyDamage(&Test.State(0), EDeathCause::Rifle, nullptr, nullptr, false, std::nullopt, 1);
        Maxima.push_back(Test.Health(0).MaxHealth);
    }
    EXPECT_EQ(Maxima, (std::vector<float>{100.0f + 0.01f, 100.0f + 0.01f - 0.01f, 100.0f + 0.01f - 0.01f + 0.01f}));

    auto* Early = Test.World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    FLogCapture Log;
    EXPECT_EQ(ZorvDamageSystem::ApplyDamage(Early, EDeathCause::Rifle, nullptr, nullptr, false, std::nullopt, 10), 0.0f);
    EXPECT_TRUE(Log.Contains("has no HealthSet - nothing to damage."));
    EXPECT_EQ(Early->LastDamagedAt, Test.World->TimeSeconds) << "the attempt is still stamped";
}

TEST(DamageSystem, HealCapsAtTheMaximaAndHealCuesComeOncePerKindPerSecond)
{
    FDamageTestWorld Test({});
    APlayerState& Player = Test.State(0);
    Test.OpenEverywhere(&Player);
    Test.SetVitals(0, 90, 50);
    ZorvDamageSystem::Heal(&Player, 200, 5);
    EXPECT_EQ(Test.Health(0).Health, 100.0f);
    EXPECT_EQ(Test.Health(0).Shield, 95.0f);
    ZorvDamageSystem::Heal(&Player, 0, 0);
    EXPECT_EQ(Test.Health(0).Shield, 95.0f);

    const auto HealCues = [&](size_t Index) { return Test.CountCalls(Index, "NetMulticast_InvokeGameplayCueExecuted_WithParams"); };
    ZorvDamageSystem::SendHealCues(&Player, true, false);
    ZorvDamageSystem::SendHealCues(&Player, true, false);
    EXPECT_EQ(HealCues(0), 1u) << "the second health cue is inside the second";
    EXPECT_EQ(HealCues(1), 1u) << "everyone who sees the player";
    ZorvDamageSystem::SendHealCues(&Player, true, true);
    EXPECT_EQ(HealCues(0), 2u) << "the shield's own cue in the same second";
    const std::optional<std::array<float, 2>> Times = ZorvDamageSystem::HealCueTimes::Find(Player);
    ASSERT_TRUE(Times);
    EXPECT_EQ((*Times)[0], Test.World->TimeSeconds);
    for (int Tick = 0; Tick < 10; ++Tick) Test.Tick(0.1f);
    ZorvDamageSystem::SendHealCues(&Player, true, true);
    EXPECT_EQ(HealCues(0), 4u) << "a second later both kinds again";

    FDamageTestWorld Off(std::vector<FSettingPair>{{"HEAL_CUES", "0"}});
    Off.OpenEverywhere(&Off.State(0));
    ZorvDamageSystem::SendHealCues(&Off.State(0), true, true);
    EXPECT_EQ(Off.CountCalls(0, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 0u);

    // An eliminated player is not healed.
    ZorvDamageSystem::Kill(&Player, EDeathCause::Rifle, nullptr);
    ZorvDamageSystem::Heal(&Player, 50, 50);
    EXPECT_EQ(Test.Health(0).Health, 0.0f);
}

TEST(DamageSystem, TheDebugRampStepsHealthDownAndBackToTheMaximum)
{
    FDamageTestWorld Test({{"HEALTH_DEBUG_RAMP", "health"}, {"HEALTH_DEBUG_RAMP_PERIOD", "1"}}, 1);
    std::vector<float> Seen;
    for (int Step = 0; Step < 11; ++Step)
    {
        ZorvDamageSystem::DebugRamp(*Test.World, float(Step));
        ZorvDamageSystem::DebugRamp(*Test.World, float(Step) + 0.5f); // before the next step: nothing
        Seen.push_back(Test.Health(0).Health);
    }
    EXPECT_EQ(Seen, (std::vector<float>{90, 80, 70, 60, 50, 40, 30, 20, 10, 100, 90}));

    FDamageTestWorld Max({{"HEALTH_DEBUG_RAMP", "max"}}, 1);
    ZorvDamageSystem::DebugRamp(*Max.World, 0);
    EXPECT_EQ(Max.Health(0).MaxHealth, 125.0f);
    EXPECT_EQ(Max.Health(0).Health, 100.0f);
    FDamageTestWorld Other({{"HEALTH_DEBUG_RAMP", "Max"}}, 1);
    ZorvDamageSystem::DebugRamp(*Other.World, 0);
    EXPECT_EQ(Other.Health(0).Health, 125.0f) << "any other word raises both";
}

TEST(DamageSystem, DeathCausesPrintByName)
{
    EXPECT_EQ(DeathCauseName(EDeathCause::OutsideSafeZone), "OutsideSafeZone");
    EXPECT_EQ(DeathCauseName(EDeathCause::BasicBrute), "BasicBrute");
    EXPECT_EQ(DeathCauseName(EDeathCause(7)), "7");
}
