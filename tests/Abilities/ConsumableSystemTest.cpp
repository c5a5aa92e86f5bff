#include "DamageTestWorld.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

// One player holding a stack of a healing item, its ability granted.
struct FConsumableTest : FDamageTestWorld
{
    explicit FConsumableTest(std::string_view Item, int32_t Count = 3, std::vector<FSettingPair> Settings = {})
        : FDamageTestWorld(std::move(Settings), 1)
    {
        Weapon = Hold(Item, Count);
    }

    AZorvWeapon* Hold(std::string_view Item, int32_t Count)
    {
        auto* Held = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        Held->WeaponData = UAssetRegistry::GetOrCreate("/Game/Test/Items/" + std::string(Item) + "." + std::string(Item));
        FZorvItemEntry Row;
        Row.ItemDefinition = Held->WeaponData;
        Row.Count = Count;
        Held->ItemEntryGuid = Row.ItemGuid;
        Inventory().Inventory.Add(Row);
        Players[0]->Pawn->CurrentWeapon = Held;
        return Held;
    }
    AZorvInventory& Inventory() const { return *Players[0]->WorldInventory; }
    int32_t CountOf(const AZorvWeapon* Held) const
    {
        for (const FZorvItemEntry& Row : Inventory().Inventory.Items)
            if (Row.ItemGuid == Held->ItemEntryGuid) return Row.Count;
        return 0;
    }
    bool Use(int32_t Handle = 7, AZorvWeapon* Held = nullptr)
    {
        FGameplayAbilitySpec Spec;
        Spec.Handle = Handle;
        Spec.SourceObject = Held != nullptr ? Held : Weapon;
        FPredictionKey Key;
        Key.Current = 5;
        Key.IsValid = true;
        return ZorvConsumableSystem::TryUse(&State(0), Spec, &Key);
    }
    // Ticks the world (whose phase tick runs the consumables) for that long.
    void Run(float Seconds)
    {
        for (float Ran = 0.0f; Ran < Seconds - 1e-4f; Ran += 0.1f) Tick(0.1f);
    }
    ZorvConsumableSystem::FConsumableState& Uses() const
    {
        return World->GetSubsystem<ZorvConsumableSystem::FConsumableState>();
    }

    AZorvWeapon* Weapon = nullptr;
};

} // namespace

TEST(ConsumableSystem, AnInstantItemHealsAfterItsUseTimeUnlessRefusedOrDoubled)
{
    struct FCase
    {
        const char* Name;
        const char* Item;
        float Shield;
        float Health;
        float ShieldAfter;
        float HealthAfter;
        int32_t CountAfter;
    };
    const FCase Cases[] = {
        {"bandage up to three quarters", "Orvane_Bandage", 0, 70, 0, 75, 2},
        {"bandage at its cap is refused", "Orvane_Bandage", 0, 75, 0, 75, 3},
        {"small shield up to half", "Orvane_ShieldSmall", 40, 100, 50, 100, 2},
        {"big kit both at once", "Orvane_SuperMedkit", 10, 10, 100, 100, 2},
        {"a non-healing item is no consumable", "Orvane_Grenade", 0, 50, 0, 50, 3},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConsumableTest Test(Case.Item);
        Test.SetVitals(0, Case.Shield, Case.Health);
        Test.Use();
        Test.Run(16.0f);
        EXPECT_FLOAT_EQ(Test.Health(0).Shield, Case.ShieldAfter);
        EXPECT_FLOAT_EQ(Test.Health(0).Health, Case.HealthAfter);
        EXPECT_EQ(Test.CountOf(Test.Weapon), Case.CountAfter);
    }
}

TEST(ConsumableSystem, TheUseTimeGatesTheHealAndASecondActivationIsIgnored)
{
    FConsumableTest Test("Orvane_Medkit");
    Test.SetVitals(0, 0, 20);
    EXPECT_TRUE(Test.Use());
    EXPECT_TRUE(Test.Use(8)) << "any second activation while one is pending";
    EXPECT_EQ(Test.Uses().PendingUses.size(), 1u);
    Test.Run(9.9f);
    EXPECT_EQ(Test.Health(0).Health, 20.0f);
    Test.Run(0.3f);
    EXPECT_EQ(Test.Health(0).Health, 100.0f);
    EXPECT_EQ(Test.CountOf(Test.Weapon), 2);
    EXPECT_TRUE(Test.Uses().PendingUses.empty());

    FConsumableTest AtOnce("Orvane_Medkit", 3, {{"CONSUMABLE_USE_TIME", "0"}});
    AtOnce.SetVitals(0, 0, 20);
    AtOnce.Use();
    AtOnce.SetVitals(0, 0, 20);
    AtOnce.Use();
    EXPECT_EQ(AtOnce.Health(0).Health, 100.0f);
    EXPECT_EQ(AtOnce.CountOf(AtOnce.Weapon), 1) << "no guard: each activation heals and consumes";
}

TEST(ConsumableSystem, APlayerWhoBecomesFullDuringTheUseStillUsesTheItemUp)
{
    FConsumableTest Test("Orvane_Bandage");
    Test.SetVitals(0, 0, 50);
    Test.Use();
    Test.SetVitals(0, 0, 80);
    FLogCapture Log;
    Test.Run(4.0f);
    EXPECT_EQ(Test.Health(0).Health, 80.0f);
    EXPECT_EQ(Test.CountOf(Test.Weapon), 2);
    const std::string Item = ZorvConsumables::EffectFor("Orvane_Bandage")->DisplayName;
    EXPECT_TRUE(Log.Contains("ZorvConsumableSystem: " + Test.State(0).Name.ToString() + "'s " + Item +
                             " finished with nothing left to heal"));
    EXPECT_TRUE(Log.Contains("ZorvConsumableSystem: 2 x " + Item + " left, ArrayReplicationKey="));
}

TEST(ConsumableSystem, TheClientsEndAndCancelDecideByTheTimeAndTheHeldItem)
{
    struct FCase
    {
        const char* Name;
        float EndAfter;
        bool bCancel;
        int Interrupt; // 0 none, 1 switch item, 2 lose the pawn, 3 die
        float HealthAfter;
        int32_t CountAfter;
    };
    // The bandage takes 3.53 s.
    const FCase Cases[] = {
        {"end half a second early completes", 3.1f, false, 0, 65, 2},
        {"end earlier heals nothing", 2.5f, false, 0, 50, 3},
        {"cancel heals nothing", 3.4f, true, 0, 50, 3},
        {"end after switching items in the same batch", 3.4f, false, 1, 50, 3},
        {"end after losing the pawn", 3.4f, false, 2, 50, 3},
        {"end after being eliminated", 3.4f, false, 3, 0, 3},
        {"end after the tick completed it changes nothing", 4.0f, false, 0, 65, 2},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConsumableTest Test("Orvane_Bandage");
        Test.SetVitals(0, 0, 50);
        Test.Use();
        Test.Run(Case.EndAfter);
        if (Case.Interrupt == 1) Test.Players[0]->Pawn->CurrentWeapon = nullptr;
        if (Case.Interrupt == 2) Test.Players[0]->UnPossess();
        if (Case.Interrupt == 3) ZorvDamageSystem::Kill(&Test.State(0), EDeathCause::Rifle, nullptr);
        ZorvConsumableSystem::OnAbilityEnded(&Test.State(0), 7, Case.bCancel);
        EXPECT_TRUE(Test.Uses().PendingUses.empty());
        EXPECT_FLOAT_EQ(Test.Health(0).Health, Case.HealthAfter);
        EXPECT_EQ(Test.CountOf(Test.Weapon), Case.CountAfter);
    }
}

TEST(ConsumableSystem, TheTickInterruptsAUseBeforeItFallsDue)
{
    FConsumableTest Test("Orvane_Bandage");
    Test.SetVitals(0, 0, 50);
    Test.Use();
    Test.Run(3.4f);
    AZorvWeapon* Other = Test.Hold("Orvane_Medkit", 1);
    (void)Other;
    FLogCapture Log;
    Test.Run(0.3f); // the use falls due in this tick, but the item is no longer held
    EXPECT_EQ(Test.Health(0).Health, 50.0f);
    EXPECT_EQ(Test.CountOf(Test.Weapon), 3);
    EXPECT_TRUE(Log.Contains("'s " + ZorvConsumables::EffectFor("Orvane_Bandage")->DisplayName +
                             " interrupted - the item is no longer held; nothing healed, item kept"));
}

TEST(ConsumableSystem, HealsOverTimeTickIntoHealthThenShieldAndRestart)
{
    FConsumableTest Test("Orvane_PurpleStuff");
    Test.SetVitals(0, 0, 99.6f);
    FLogCapture Log;
    EXPECT_TRUE(Test.Use()) << "never refused, however full";
    Test.Run(2.1f);
    EXPECT_TRUE(Log.Contains("drank " + ZorvConsumables::EffectFor("Orvane_PurpleStuff")->DisplayName +
                             " - 75 effective health at 1 every 0.5s (37.5s total)"));
    ASSERT_EQ(Test.Uses().HealOverTimes.size(), 1u);
    Test.Run(0.6f);
    EXPECT_FLOAT_EQ(Test.Health(0).Health, 100.0f);
    EXPECT_NEAR(Test.Health(0).Shield, 0.6f, 1e-4f) << "what health cannot take goes to the shield";
    const float Remaining = Test.Uses().HealOverTimes[0].Remaining;
    EXPECT_FLOAT_EQ(Remaining, 74.0f);

    // The same item again restarts with the full total; another runs beside it.
    ZorvConsumables::FConsumableEffect Other = *ZorvConsumables::EffectFor("Orvane_PurpleStuff");
    Other.DisplayName = "Second Draught";
    ZorvConsumableSystem::StartOverTime(&Test.State(0), Other);
    ZorvConsumableSystem::StartOverTime(&Test.State(0), *ZorvConsumables::EffectFor("orvane_purplestuff"));
    ASSERT_EQ(Test.Uses().HealOverTimes.size(), 2u);
    EXPECT_EQ(Test.Uses().HealOverTimes[1].Remaining, 75.0f);
    EXPECT_EQ(ZorvConsumableSystem::CancelOverTime(Test.State(0)), 2);
    EXPECT_TRUE(Test.Uses().HealOverTimes.empty());

    // Full in both: the first tick ends it and the rest is lost.
    Test.SetVitals(0, 100, 100);
    ZorvConsumableSystem::StartOverTime(&Test.State(0), Other);
    Test.Run(0.6f);
    EXPECT_TRUE(Test.Uses().HealOverTimes.empty());
    EXPECT_TRUE(Log.Contains("'s Second Draught ended with 75 unused - already full"));
}

TEST(ConsumableSystem, TakingOneLowersTheRowRemovesTheLastAndSkipsInfiniteAmmo)
{
    FConsumableTest Test("Orvane_Shields", 1);
    const int32_t KeyBefore = Test.Inventory().Inventory.ArrayReplicationKey;
    ZorvConsumableSystem::ConsumeOne(&Test.State(0), Test.Weapon, "the last one");
    EXPECT_EQ(Test.CountOf(Test.Weapon), 0);
    EXPECT_GT(Test.Inventory().Inventory.ArrayReplicationKey, KeyBefore);
    EXPECT_EQ(Test.Players[0]->Pawn->CurrentWeapon.Get(), nullptr) << "unequipped";
    EXPECT_TRUE(Test.Weapon->bActorIsBeingDestroyed);

    FConsumableTest Infinite("Orvane_Shields", 2);
    Infinite.Players[0]->bInfiniteAmmo = true;
    Infinite.SetVitals(0, 0, 100);
    Infinite.Use();
    Infinite.Run(5.2f);
    EXPECT_EQ(Infinite.Health(0).Shield, 50.0f) << "heals";
    EXPECT_EQ(Infinite.CountOf(Infinite.Weapon), 2) << "takes nothing";
}
