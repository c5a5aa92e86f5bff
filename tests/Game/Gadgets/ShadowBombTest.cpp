// The shadow bomb: when it goes off and which end reports cancel it, one
// throw at a time, putting it away, the shroud that waits for the ground,
// the burst it leaves, its switches, and the form the gadget item brings.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvProjectileBase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using S = ZorvShadowForms;

constexpr std::string_view BombItem = "/Game/Orvane/Items/Consumables/SmokeBomb/Orvane_SmokeBomb.Orvane_SmokeBomb";

// A walking player holding three shadow bombs.
struct FBomber : FGadgetTestWorld
{
    explicit FBomber(std::initializer_list<FSettingPair> Settings = {}) : FGadgetTestWorld(Settings)
    {
        Empty();
        Give(BombItem, 3);
        Give(RifleItem);
        Pawn().EquipInventoryItem(*Find(BombItem));
        Pawn().LastClientMovementMode = APawn::MoveWalking;
        EXPECT_NE(Weapon(), nullptr);
    }
    AZorvWeapon* Weapon() const { return Pawn().CurrentWeapon.Get(); }
    int32_t Handle() const { return Weapon()->PrimaryAbilitySpecHandle; }
    void Throw(float Now, int16_t Key = 40)
    {
        World->TimeSeconds = Now;
        const FPredictionKey Predicted = ClientKey(Key);
        S::OnItemActivated(State(), &Pawn(), Handle(), &Predicted);
    }
    // The gadget framework's tick, then the bomb's, as the phase tick runs them.
    void Tick(float Now)
    {
        World->TimeSeconds = Now;
        ZorvGadgetSystem::Tick(*World, Now);
        S::Tick(*World);
    }
    std::vector<S::FShroud>& Shrouds() const { return World->GetSubsystem<S::FWorldState>().Shrouds; }
    std::vector<S::FBurst>& Bursts() const { return World->GetSubsystem<S::FWorldState>().Bursts; }
    int32_t Bombs() const
    {
        const FZorvItemEntry* Entry = Find(BombItem);
        return Entry != nullptr ? Entry->Count : 0;
    }
};

TEST(ShadowBomb, ItGoesOffAfterItsDelayAndANormalEndCancelsItOnlyUntilATenthBefore)
{
    const struct
    {
        std::optional<float> EndAt;
        bool bCancelReport;
        bool bCancelled;
    } Cases[] = {
        {std::nullopt, false, false}, {10.55f, false, true}, {10.6f, false, false}, {10.68f, true, true},
    };
    for (const auto& Case : Cases)
    {
        FBomber Bomber;
        FLogCapture Log;
        Bomber.Throw(10.0f);
        EXPECT_TRUE(Log.Contains(Bomber.Pawn().Name.ToString() + " is throwing a Shadow Bomb"));
        if (Case.EndAt)
        {
            Bomber.World->TimeSeconds = *Case.EndAt;
            S::OnAbilityEnded(Bomber.State(), Bomber.Handle(), Case.bCancelReport);
        }
        Bomber.Tick(10.69f);
        EXPECT_FALSE(S::IsShrouded(Bomber.State())) << "not before it goes off";
        Bomber.Tick(10.0f + 0.6922727f);
        EXPECT_EQ(S::IsShrouded(Bomber.State()), !Case.bCancelled) << Case.EndAt.value_or(0.0f);
        EXPECT_EQ(Bomber.Bombs(), Case.bCancelled ? 3 : 2) << "one bomb is used up when it goes off";
        EXPECT_EQ(Log.Contains("cancelled the Shadow Bomb"), Case.bCancelled);
    }
}

TEST(ShadowBomb, TheShroudConfirmsTheKeyAddsTheFormAndWaitsForTheGround)
{
    FBomber Bomber;
    FLogCapture Log;
    Bomber.Throw(10.0f, 41);
    Bomber.Tick(10.7f);
    ASSERT_TRUE(S::IsShrouded(Bomber.State()));
    EXPECT_TRUE(Log.Contains(Bomber.Pawn().Name.ToString() + " is shrouded for 6s"));
    EXPECT_TRUE(Bomber.Confirmed(41));
    EXPECT_TRUE(Bomber.Pawn().bWeaponHolstered);
    const S::FShroud& Shroud = Bomber.Shrouds().at(0);
    ASSERT_TRUE(Shroud.ApplyEffect);
    EXPECT_EQ(Bomber.Effect(*Shroud.ApplyEffect)->PredictionKey.Current, 41);
    EXPECT_NE(Bomber.Find(S::ShadowBombPath), nullptr);
    EXPECT_TRUE(ZorvGadgetSystem::IsWieldingBlade(&Bomber.State())) << "no pickups while shrouded";
    EXPECT_EQ(Bomber.Applied(), nullptr) << "the form follows at the framework's next tick";
    Bomber.Tick(10.8f);
    ASSERT_NE(Bomber.Applied(), nullptr);
    ASSERT_TRUE(Bomber.Applied()->FormState);
    EXPECT_FALSE(Bomber.Applied()->FormState->Spooky);
    EXPECT_EQ(Bomber.State().MovementSet->SprintSpeed, 685.0f);

    // Still jumping at the end: the shroud waits for a walking tick.
    Bomber.Pawn().LastClientMovementMode = APawn::MoveFalling;
    Bomber.Tick(16.7f);
    EXPECT_TRUE(S::IsShrouded(Bomber.State()));
    Bomber.Pawn().LastClientMovementMode = APawn::MoveWalking;
    Bomber.Tick(17.0f);
    EXPECT_FALSE(S::IsShrouded(Bomber.State()));
    EXPECT_TRUE(Log.Contains(Bomber.Pawn().Name.ToString() + "'s shroud ended"));
    EXPECT_FALSE(Bomber.Pawn().bWeaponHolstered);
    EXPECT_EQ(Bomber.Find(S::ShadowBombPath), nullptr);
    EXPECT_EQ(Bomber.Effect(*Shroud.ApplyEffect), nullptr);
    Bomber.Tick(17.1f);
    EXPECT_EQ(Bomber.Applied(), nullptr);
    EXPECT_EQ(Bomber.State().MovementSet->SprintSpeed, 550.0f);
}

TEST(ShadowBomb, OneThrowAtATimeAndAPutAwayBombIsKept)
{
    FBomber Bomber;
    FLogCapture Log;
    Bomber.Throw(10.0f);
    Bomber.Throw(10.2f);
    EXPECT_EQ(Log.CountOf("is already shrouded - Shadow Bomb ignored"), 1u);
    EXPECT_EQ(Bomber.Shrouds().size(), 1u);
    Bomber.Tick(10.7f);
    Bomber.Throw(11.0f);
    EXPECT_EQ(Log.CountOf("is already shrouded - Shadow Bomb ignored"), 2u) << "nor while shrouded";

    FBomber Switching;
    Switching.Throw(10.0f);
    Switching.Pawn().EquipInventoryItem(*Switching.Find(RifleItem));
    FLogCapture SwitchLog;
    Switching.Tick(10.7f);
    EXPECT_TRUE(SwitchLog.Contains(Switching.Pawn().Name.ToString() + " put the Shadow Bomb away before it went off"));
    EXPECT_TRUE(Switching.Shrouds().empty());
    EXPECT_EQ(Switching.Bombs(), 3);
}

TEST(ShadowBomb, TheBurstGoesOffThenGoesAndItsSwitchLeavesItOut)
{
    FBomber Bomber;
    Bomber.Throw(10.0f);
    Bomber.Tick(10.7f);
    ASSERT_EQ(Bomber.Bursts().size(), 1u);
    AZorvProjectileBase* Burst = Bomber.Bursts()[0].Projectile.Get();
    ASSERT_NE(Burst, nullptr);
    EXPECT_EQ(Burst->Location.Z, Bomber.Pawn().Location.Z - 28.0f);
    EXPECT_EQ(Burst->Instigator.Get(), &Bomber.Pawn());
    EXPECT_TRUE(Burst->ReplicatesMovement());
    EXPECT_FALSE(Burst->bHasExploded);
    Bomber.Tick(10.8f);
    EXPECT_TRUE(Burst->bHasExploded);
    Bomber.Tick(13.6f);
    EXPECT_FALSE(Burst->bActorIsBeingDestroyed);
    Bomber.Tick(13.7f);
    EXPECT_TRUE(Burst->bActorIsBeingDestroyed);
    EXPECT_TRUE(Bomber.Bursts().empty());

    FBomber Quiet({{"SHADOW_BOMB_BURST", "0"}});
    Quiet.Throw(10.0f);
    Quiet.Tick(10.7f);
    EXPECT_TRUE(S::IsShrouded(Quiet.State()));
    EXPECT_TRUE(Quiet.Bursts().empty());

    FBomber Off({{"SHADOW_BOMB", "0"}});
    FLogCapture Log;
    Off.Throw(10.0f);
    EXPECT_TRUE(Off.Shrouds().empty());
    EXPECT_FALSE(Log.Contains("Shadow Bomb")) << Log.Text();
}

TEST(ShadowBomb, AThrowerWhoDiesIsDroppedAndOtherActivationsAreIgnored)
{
    FBomber Bomber;
    Bomber.Throw(10.0f);
    Bomber.State().bEliminated = true;
    Bomber.Tick(10.7f);
    EXPECT_TRUE(Bomber.Shrouds().empty());
    EXPECT_EQ(Bomber.Bombs(), 3);

    FBomber Other;
    S::OnItemActivated(Other.State(), &Other.Pawn(), Other.Handle() + 1000, nullptr);
    S::OnItemActivated(Other.State(), nullptr, Other.Handle(), nullptr);
    EXPECT_TRUE(Other.Shrouds().empty());
}

} // namespace
