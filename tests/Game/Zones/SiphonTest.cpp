// The elimination siphon: what an eliminator gets back, the materials the
// victim drops, and when the siphon runs at all.

#include "ZoneWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Zones/Siphon.h"
#include "Game/Zones/ZoneSettings.h"
#include "GameModes/GameModeRules.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using A = UZorvHealthSet::EAttribute;

class Siphon : public FZoneWorldTest
{
protected:
    void Players()
    {
        Killer = AddPlayer(FVector{0.0f, 0.0f, 0.0f});
        Victim = AddPlayer(FVector{1000.0f, 0.0f, 0.0f});
        ASSERT_TRUE(Killer && Victim);
    }
    static void Vitals(const APawn& Pawn, float Health, float MaxHealth, float Shield, float MaxShield)
    {
        UZorvHealthSet& Set = *UZorvHealthSet::Of(Pawn.PlayerState.Get());
        UZorvHealthSet::Set(Set, A::MaxHealth, MaxHealth);
        UZorvHealthSet::Set(Set, A::Health, Health);
        UZorvHealthSet::Set(Set, A::MaxShield, MaxShield);
        UZorvHealthSet::Set(Set, A::Shield, Shield);
    }
    static UZorvHealthSet& Of(const APawn& Pawn) { return *UZorvHealthSet::Of(Pawn.PlayerState.Get()); }
    size_t Pickups()
    {
        size_t Count = 0;
        World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (dynamic_cast<const AZorvPickup*>(&Actor) != nullptr) ++Count;
        });
        return Count;
    }
    void LateGameRules()
    {
        World->GetSubsystem<FGameModeRules::FRulesSlot>().Rules = std::make_unique<FLateGameRules>();
    }

    APawn* Killer = nullptr;
    APawn* Victim = nullptr;
};

TEST_F(Siphon, TheEliminatorGetsHealthThenShieldWithWhatDoesNotFit)
{
    struct FCase
    {
        const char* Label;
        float Health, MaxHealth, Shield, MaxShield;
        float HealthAdded, ShieldAdded;
    };
    const FCase Cases[] = {
        {"80 of 100, no shield", 80.0f, 100.0f, 0.0f, 100.0f, 20.0f, 30.0f},
        {"full", 100.0f, 100.0f, 100.0f, 100.0f, 0.0f, 0.0f},
        // Without a shield capacity the room is counted against 100.
        {"MaxShield 0", 100.0f, 100.0f, 70.0f, 0.0f, 0.0f, 30.0f},
        {"above its maximum", 120.0f, 100.0f, 10.0f, 100.0f, 0.0f, 50.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FLogCapture Log;
        Start({{ZoneSettings::Siphon.Key(), "1"}});
        Players();
        Vitals(*Killer, Case.Health, Case.MaxHealth, Case.Shield, Case.MaxShield);
        ZorvSiphon::OnElimination(*World, *Victim->PlayerState, Killer->PlayerState.Get());
        EXPECT_EQ(Of(*Killer).Health, Case.Health + Case.HealthAdded);
        EXPECT_EQ(Of(*Killer).Shield, Case.Shield + Case.ShieldAdded);
        EXPECT_TRUE(Log.Contains("ZorvSiphon: " + Killer->PlayerState->Name.ToString() + " siphoned +" +
                                 std::to_string(int(Case.HealthAdded)) + " health / +" +
                                 std::to_string(int(Case.ShieldAdded)) + " shield; 50 of each material dropped where " +
                                 Victim->PlayerState->Name.ToString() + " fell"))
            << Log.Text();
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(Siphon, TheVictimDropsEachMaterialWhereItFell)
{
    struct FCase
    {
        const char* Count;
        size_t Pickups;
    };
    for (const FCase& Case : {FCase{"50", 3u}, FCase{"0", 0u}, FCase{"-5", 0u}})
    {
        SCOPED_TRACE(Case.Count);
        FLogCapture Log;
        Start({{ZoneSettings::Siphon.Key(), "1"}, {ZoneSettings::SiphonDropMaterials.Key(), Case.Count}});
        Players();
        const size_t Before = Pickups();
        ZorvSiphon::OnElimination(*World, *Victim->PlayerState, Killer->PlayerState.Get());
        EXPECT_EQ(Pickups() - Before, Case.Pickups);
        EXPECT_EQ(Log.Contains("of each material dropped"), Case.Pickups > 0);
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(Siphon, TheSiphonRunsUnderTheLateGameRulesOrWhenSwitchedOnAndNeverForItself)
{
    struct FCase
    {
        const char* Label;
        std::optional<const char*> Setting;
        bool bLateGame;
        bool bSelf;
        bool bRuns;
    };
    const FCase Cases[] = {
        {"base rules", std::nullopt, false, false, false},
        {"base rules, SIPHON 1", "1", false, false, true},
        {"late game", std::nullopt, true, false, true},
        {"late game, SIPHON 0", "0", true, false, false},
        {"late game, SIPHON true", "true", true, false, true},
        {"self-elimination", "1", false, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FLogCapture Log;
        std::vector<FSettingPair> Settings;
        if (Case.Setting) Settings.emplace_back(ZoneSettings::Siphon.Key(), *Case.Setting);
        Start(Settings);
        if (Case.bLateGame) LateGameRules();
        Players();
        Vitals(*Killer, 50.0f, 100.0f, 0.0f, 100.0f);
        APlayerState* Eliminator = Case.bSelf ? Victim->PlayerState.Get() : Killer->PlayerState.Get();
        ZorvSiphon::OnElimination(*World, *Victim->PlayerState, Eliminator);
        EXPECT_EQ(Log.Contains("ZorvSiphon: "), Case.bRuns);
        EXPECT_EQ(Of(*Killer).Health, Case.bRuns ? 100.0f : 50.0f);
        Channels.Clear(*World);
        World.reset();
    }
    // No eliminator: the storm, a fall.
    Start({{ZoneSettings::Siphon.Key(), "1"}});
    Players();
    FLogCapture Log;
    ZorvSiphon::OnElimination(*World, *Victim->PlayerState, nullptr);
    EXPECT_FALSE(Log.Contains("ZorvSiphon: "));
}

} // namespace
