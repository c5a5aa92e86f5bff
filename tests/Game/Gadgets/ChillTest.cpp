// Icy feet: the switch, a grenade's kind over a trap's with the cue and the
// multipliers they show, a repeated hit, death; and the one speed recompute
// from the base settings and every modifier.

#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Loot/ForagedItems.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FChillWorld
{
    explicit FChillWorld(const std::vector<FSettingPair>& Settings = {})
        : World(MakeMatchTestWorld(Settings)), Player(AddMatchPlayer(*World, 0))
    {
    }
    APlayerState& State() const { return *Player->PlayerState.Get(); }
    APawn& Pawn() const { return *Player->Pawn.Get(); }
    void At(float Now)
    {
        World->TimeSeconds = Now;
        ZorvChill::Tick(*World);
    }
    bool HasCue(std::string_view Cue) const { return State().AbilitySystemComponent->HasGameplayCue(Cue); }
    const ZorvChill::FEntry* Entry() const
    {
        const auto& Entries = World->GetSubsystem<ZorvChill::FState>().Entries;
        const auto Found = Entries.find(TWeakObjectPtr<APlayerState>(&State()));
        return Found != Entries.end() ? &Found->second : nullptr;
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player;
};

constexpr std::string_view TrapCue = "GameplayCue.Orvane.IceFeet.Trap";
constexpr std::string_view GrenadeCue = "GameplayCue.Orvane.IceFeet.AoE";

TEST(Chill, TheSwitchIsOnUnlessExactlyZero)
{
    const struct
    {
        std::optional<std::string> Value;
        bool bChills;
    } Cases[] = {{"0", false}, {"1", true}, {"false", true}, {std::nullopt, true}};
    for (const auto& Case : Cases)
    {
        std::vector<FSettingPair> Settings;
        if (Case.Value) Settings.push_back({"CHILL", *Case.Value});
        FChillWorld Chilled(Settings);
        ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), true);
        ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), false);
        EXPECT_EQ(Chilled.Entry() != nullptr, Case.bChills) << Case.Value.value_or("(absent)");
        EXPECT_EQ(Chilled.State().AdvancedMovementSet->GroundFriction, Case.bChills ? 0.1f : 8.0f);
    }
}

TEST(Chill, AGrenadeOverATrapShowsItsKindThenGivesWayAndThawsOnce)
{
    FChillWorld Chilled;
    FLogCapture Log;
    Chilled.World->TimeSeconds = 95.0f;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), false);
    EXPECT_TRUE(Log.Contains(Chilled.Pawn().Name.ToString() + " has icy feet from a chiller trap for 15s."))
        << Log.Text();
    EXPECT_TRUE(Chilled.HasCue(TrapCue));
    Chilled.World->TimeSeconds = 100.0f;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), true);
    EXPECT_TRUE(Log.Contains(" has icy feet from a chiller grenade for 7s."));

    const struct
    {
        float Now;
        std::optional<std::string_view> Cue;
        float Walk, Sprint, Friction;
    } Timeline[] = {
        {100.5f, GrenadeCue, 300.0f, 962.5f, 0.1f}, {106.9f, GrenadeCue, 300.0f, 962.5f, 0.1f},
        {107.0f, TrapCue, 200.0f, 550.0f, 0.1f},    {109.9f, TrapCue, 200.0f, 550.0f, 0.1f},
        {110.0f, std::nullopt, 200.0f, 550.0f, 8.0f}, {111.0f, std::nullopt, 200.0f, 550.0f, 8.0f},
    };
    for (const auto& Step : Timeline)
    {
        Chilled.At(Step.Now);
        const UZorvMovementSet& Movement = *Chilled.State().MovementSet;
        EXPECT_EQ(Chilled.HasCue(GrenadeCue), Step.Cue == GrenadeCue) << Step.Now;
        EXPECT_EQ(Chilled.HasCue(TrapCue), Step.Cue == TrapCue) << Step.Now;
        EXPECT_EQ(Movement.WalkSpeed, Step.Walk) << Step.Now;
        EXPECT_EQ(Movement.SprintSpeed, Step.Sprint) << Step.Now;
        EXPECT_EQ(Chilled.State().AdvancedMovementSet->GroundFriction, Step.Friction) << Step.Now;
    }
    EXPECT_EQ(Log.CountOf("'s feet thawed."), 1u) << Log.Text();
    EXPECT_EQ(Chilled.Entry(), nullptr);
}

TEST(Chill, ASecondGrenadeRestartsItsTime)
{
    FChillWorld Chilled;
    Chilled.World->TimeSeconds = 100.0f;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), true);
    Chilled.World->TimeSeconds = 104.0f;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), true);
    Chilled.At(110.9f);
    EXPECT_TRUE(Chilled.HasCue(GrenadeCue));
    Chilled.At(111.0f);
    EXPECT_EQ(Chilled.Entry(), nullptr);
    EXPECT_FALSE(Chilled.HasCue(GrenadeCue));
}

TEST(Chill, DeathEndsIcyFeetAtTheNextTick)
{
    FChillWorld Chilled;
    FLogCapture Log;
    Chilled.World->TimeSeconds = 10.0f;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), true);
    Chilled.State().bEliminated = true;
    EXPECT_EQ(ZorvChill::SpeedMultipliers(*Chilled.World, Chilled.State()).Sprint, 1.0f) << "a dead player has none";
    Chilled.At(10.1f);
    EXPECT_FALSE(Chilled.HasCue(GrenadeCue));
    EXPECT_EQ(Chilled.State().AdvancedMovementSet->MaxAcceleration, 1000.0f);
    EXPECT_EQ(Chilled.State().MovementSet->RunSpeed, 410.0f);
    EXPECT_EQ(Log.CountOf("'s feet thawed."), 1u);
    Chilled.State().bEliminated = false;
    ZorvChill::Apply(*Chilled.World, Chilled.Pawn(), false);
    EXPECT_NE(Chilled.Entry(), nullptr) << "a respawned player can be chilled again";
}

TEST(Chill, TheSpeedsComeFromTheBaseSettingsAndEveryModifier)
{
    using FSpeeds = ZorvChill::FSpeeds;
    const ZorvChill::FMultipliers None;
    const ZorvChill::FMultipliers Icy{ZorvChill::Grenade.Walk, ZorvChill::Grenade.Run, ZorvChill::Grenade.Sprint};
    const struct
    {
        std::vector<FSettingPair> Settings;
        ZorvChill::FMultipliers Multipliers;
        float ItemBoost, Pad;
        FSpeeds Expected;
    } Cases[] = {
        {{}, None, 1.0f, 1.0f, {200.0f, 410.0f, 550.0f, 290.0f, 420.0f}},
        {{{"SPRINT_SPEED", "600"}}, None, 1.4f, 1.0f, {200.0f, 410.0f, 840.0f, 290.0f, 420.0f}},
        {{{"RUN_SPEED", "abc"}}, None, 1.0f, 1.0f, {200.0f, 410.0f, 550.0f, 290.0f, 420.0f}},
        // The pad leaves walking alone, and icy feet the crouched speeds.
        {{}, Icy, 1.0f, 2.0f, {300.0f, 1230.0f, 1925.0f, 580.0f, 840.0f}},
    };
    for (const auto& Case : Cases)
    {
        RErederIzuravi::FMap Map;
        for (const auto& [Key, Value] : Case.Settings) Map[Key] = Value;
        EXPECT_EQ(ZorvChill::Speeds(RErederIzuravi(std::move(Map)), Case.Multipliers, Case.ItemBoost, Case.Pad),
                  Case.Expected);
    }
}

TEST(Chill, ApplySpeedsWritesTheSetAndSkipsAPlayerWithoutOne)
{
    FChillWorld Chilled(std::vector<FSettingPair>{{"SPRINT_SPEED", "600"}});
    Chilled.World->TimeSeconds = 5.0f;
    Chilled.World->GetSubsystem<ZorvForagedItems::FState>().SpeedBoostEnds.emplace_back(&Chilled.State(), 6.0f);
    ZorvChill::ApplySpeeds(*Chilled.World, Chilled.State());
    EXPECT_EQ(Chilled.State().MovementSet->SprintSpeed, 840.0f);
    EXPECT_EQ(Chilled.State().MovementSet->FlySpeed, 1400.0f) << "the fly speed is not one of the five";
    Chilled.World->TimeSeconds = 6.0f;
    ZorvChill::ApplySpeeds(*Chilled.World, Chilled.State());
    EXPECT_EQ(Chilled.State().MovementSet->SprintSpeed, 600.0f) << "the boost ends at its time";

    Chilled.State().MovementSet = nullptr;
    ZorvChill::ApplySpeeds(*Chilled.World, Chilled.State());
}

} // namespace
