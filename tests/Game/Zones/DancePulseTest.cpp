// The Virur Urudod dance pulse: its minute cycle on the zone's level-bound
// actor (with nobody in the zone too), the warning effect, the dance that
// spares and heals its dancers, and the food that falls during each pulse.

#include "ZoneWorld.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using Z = ZorvRiftZones;

FVector DanceFloor()
{
    for (const Z::FZone& Zone : Z::Zones())
        if (Zone.Effects == "GreenGlop") return FVector{Zone.X, Zone.Y, Zone.Z};
    return {};
}

class DancePulse : public FZoneWorldTest
{
protected:
    Z::FState& State() { return World->GetSubsystem<Z::FState>(); }
    void Tick(float Now)
    {
        At(Now);
        Z::Tick(*World);
    }
    // The zone's level reported visible by the pawn's client.
    void ShowLevel(const APawn& Pawn) { ConnectionOf(Pawn)->VisibleLevelNames.insert(std::string(Z::PulseLevel)); }
    int32_t Pulse()
    {
        const AZorvDivoVerazozZone* Actor = State().PulseActor.Get();
        return Actor != nullptr ? Actor->PulseState : -1;
    }
    static float Health(const APawn& Pawn) { return UZorvHealthSet::Of(Pawn.PlayerState.Get())->Health; }
    static void SetHealth(const APawn& Pawn, float Value)
    {
        UZorvHealthSet::Set(*UZorvHealthSet::Of(Pawn.PlayerState.Get()), UZorvHealthSet::EAttribute::Health, Value);
    }
};

TEST_F(DancePulse, WithNobodyInTheZoneTheCycleStillRunsAndFoodFallsDuringEachPulse)
{
    Start();
    APawn* Watcher = AddPlayer(Nowhere);
    ASSERT_NE(Watcher, nullptr);

    // Before any client has the level there is no actor to show the pulse on.
    Tick(1.0f);
    EXPECT_EQ(State().NextDanceAt, 61.0f) << "the first dance a minute after the first tick";
    EXPECT_EQ(State().PulseActor.Get(), nullptr);
    ShowLevel(*Watcher);

    struct FStep
    {
        float Now;
        int32_t Pulse;
    };
    // The warning starts exactly 3 s ahead, the dance exactly on time, and
    // the pulse ends 6.234 s later; the next comes a minute after the first.
    const FStep Steps[] = {{57.99f, -1}, {58.0f, 1}, {60.99f, 1},  {61.0f, 2},
                           {67.2f, 2},   {61.0f + Z::DanceSeconds, 0}, {118.0f, 1}, {121.0f, 2}};
    size_t Food = 0;
    for (const FStep& Step : Steps)
    {
        // Every 50 ms up to the step, as ticks would come.
        for (float Now = World->TimeSeconds + 0.05f; Now < Step.Now; Now += 0.05f) Tick(Now);
        Tick(Step.Now);
        EXPECT_EQ(Pulse(), Step.Pulse) << "at " << Step.Now;
        if (Step.Now == 61.0f + Z::DanceSeconds) Food = State().Tacos.size();
    }
    const AZorvDivoVerazozZone* Actor = State().PulseActor.Get();
    ASSERT_NE(Actor, nullptr);
    EXPECT_FALSE(Actor->bPlayerPlaced);
    EXPECT_EQ(Actor->World, World.get());
    EXPECT_EQ(Actor->LevelPath, std::string(Z::PulseLevel) + ".Orvane_POI_DurrrBurger_001_b:PersistentLevel." +
                                    std::string(Z::PulseActorName));
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor));

    // About one item every 0.125 s of a 6.234 s pulse, each high over the zone.
    EXPECT_GT(Food, 30u);
    EXPECT_LT(Food, 70u);
    const FVector Centre = DanceFloor();
    for (const Z::FTaco& Taco : State().Tacos)
    {
        const AActor* Item = Taco.Actor.Get();
        ASSERT_NE(Item, nullptr);
        EXPECT_FLOAT_EQ(Item->Location.Z, Centre.Z + Z::FoodDropHeight);
        EXPECT_LE(std::hypot(Item->Location.X - Centre.X, Item->Location.Y - Centre.Y), 10000.5f);
        EXPECT_GE(Taco.RemoveAt, 61.0f + Z::FoodLifetime);
    }
}

TEST_F(DancePulse, FoodConsumedIsForgottenAndFoodStillLyingAfter48SecondsIsDestroyed)
{
    Start();
    APawn* Watcher = AddPlayer(Nowhere);
    ASSERT_NE(Watcher, nullptr);
    Tick(1.0f);
    Tick(61.0f);
    Tick(61.3f);
    ASSERT_GE(State().Tacos.size(), 2u);
    auto* Eaten = dynamic_cast<AZorvForagedItemActor*>(State().Tacos[0].Actor.Get());
    auto* Lying = dynamic_cast<AZorvForagedItemActor*>(State().Tacos[1].Actor.Get());
    ASSERT_NE(Eaten, nullptr);
    ASSERT_NE(Lying, nullptr);
    const float LyingUntil = State().Tacos[1].RemoveAt;
    Eaten->bConsumed = true;
    Tick(62.0f);
    EXPECT_FALSE(Eaten->bActorIsBeingDestroyed) << "a consumed item is the consumer's to remove";
    for (const Z::FTaco& Taco : State().Tacos) EXPECT_NE(Taco.Actor.Get(), Eaten);
    Tick(LyingUntil - 0.01f);
    EXPECT_FALSE(Lying->bActorIsBeingDestroyed);
    Tick(LyingUntil);
    EXPECT_TRUE(Lying->bActorIsBeingDestroyed);
}

TEST_F(DancePulse, DancersAreWarnedSparedAndHealedUnlessInTheStormOrGone)
{
    FLogCapture Log;
    Start();
    APawn* Early = AddPlayer(DanceFloor());
    APawn* Late = AddPlayer(Nowhere);
    APawn* Storm = AddPlayer(DanceFloor());
    APawn* Leaver = AddPlayer(DanceFloor());
    ASSERT_TRUE(Early && Late && Storm && Leaver);
    Storm->bIsInsideSafeZone = false;
    for (const APawn* Pawn : {Early, Late, Storm, Leaver}) SetHealth(*Pawn, 50.0f);
    Tick(1.0f);

    Tick(58.0f);
    const std::string Warning(Z::PreDanceEffectPath);
    EXPECT_EQ(EffectsOf(*Early, Warning), 1u);
    // Entering during the warning: no warning, but the dance.
    Late->SetActorLocation(DanceFloor());
    Tick(59.0f);
    EXPECT_EQ(EffectsOf(*Late, Warning), 0u);
    Tick(60.99f);
    EXPECT_EQ(EffectsOf(*Early, Warning), 1u);
    Tick(61.0f);
    EXPECT_EQ(EffectsOf(*Early, Warning), 0u) << "the warning lasts 3 s";
    EXPECT_TRUE(Log.Contains("ZorvRiftZones: taco time - 4 pawn(s) dancing at Virur Urudod."));
    EXPECT_EQ(Log.CountOf("is dancing to taco time for"), 4u);
    for (const APawn* Pawn : {Early, Late, Storm, Leaver})
        EXPECT_TRUE(Z::IsDancing(*World, *Pawn, 61.0f)) << Pawn->Name.ToString();

    // The damage rules spare a dancer, also one in the storm.
    for (const APawn* Pawn : {Early, Storm})
        EXPECT_EQ(ZorvDamageSystem::ApplyDamage(Pawn->PlayerState.Get(), EDeathCause::Unspecified, nullptr, nullptr,
                                                false, std::nullopt, 10.0f),
                  0.0f);

    // One heal step per tick at most, every 0.1 s; none in the storm.
    Leaver->SetActorLocation(Nowhere);
    Tick(61.15f);
    EXPECT_FALSE(State().Dancing.contains(TWeakObjectPtr<APawn>(Leaver))) << "left the zone: no longer spared";
    EXPECT_GT(ZorvDamageSystem::ApplyDamage(Leaver->PlayerState.Get(), EDeathCause::Unspecified, nullptr, nullptr,
                                            false, std::nullopt, 10.0f),
              0.0f);
    EXPECT_EQ(Health(*Early), 51.0f);
    EXPECT_EQ(Health(*Storm), 50.0f);
    Tick(61.5f);
    EXPECT_EQ(Health(*Early), 52.0f) << "a slow tick does not catch up the skipped steps";
    Tick(61.0f + Z::DanceSeconds);
    EXPECT_TRUE(State().Dancing.empty());
    EXPECT_GT(ZorvDamageSystem::ApplyDamage(Early->PlayerState.Get(), EDeathCause::Unspecified, nullptr, nullptr, false,
                                            std::nullopt, 10.0f),
              0.0f);
}

TEST_F(DancePulse, SwitchedOffThereIsNoPulseAndNoFood)
{
    struct FCase
    {
        FSettingPair Setting;
        bool bPulse;
    };
    for (const FCase& Case : {FCase{{ZoneSettings::GreenGlopDance.Key(), "0"}, false},
                              FCase{{ZoneSettings::GreenGlopTacos.Key(), "0"}, true}})
    {
        SCOPED_TRACE(Case.Setting.first);
        Start({Case.Setting});
        APawn* Watcher = AddPlayer(Nowhere);
        ASSERT_NE(Watcher, nullptr);
        ShowLevel(*Watcher);
        Tick(1.0f);
        Tick(61.0f);
        Tick(62.0f);
        EXPECT_EQ(Pulse(), Case.bPulse ? 2 : -1);
        EXPECT_TRUE(State().Tacos.empty());
        Channels.Clear(*World);
        World.reset();
    }
}

} // namespace
