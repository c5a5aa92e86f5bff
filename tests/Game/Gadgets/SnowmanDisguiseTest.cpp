// The disguises: the wear-up and the costume it ends in, the three ways a
// costume comes off (the bush through the damage rules), refusals and their
// end-ability, a wear-up put away, the client's keys, and the bush's switch.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Gadgets/SnowmanDisguise.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ZorvDeployedActor.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;
using namespace vorel::test;

// Named, so that its alias keeps apart from the other tests built with it in one unit.
namespace SnowmanDisguiseTests
{
namespace
{

using Snowman = ZorvSnowmanDisguise;

constexpr std::string_view BushItem = "/Game/Orvane/Items/Consumables/Bush/Orvane_Bush.Orvane_Bush";
constexpr std::string_view SnowmanItem =
    "/Game/Orvane/Items/Consumables/SneakySnowman/Orvane_SneakySnowman.Orvane_SneakySnowman";

// A player with two bushes, two snowmen and a rifle.
struct FDisguiser : FGadgetTestWorld
{
    explicit FDisguiser(std::initializer_list<FSettingPair> Settings = {}) : FGadgetTestWorld(Settings)
    {
        Empty();
        Give(BushItem, 2);
        Give(SnowmanItem, 2);
        Give(RifleItem);
    }
    // Puts the item in hand as equipping does: the shipped content gives the
    // snowman its secondary button, which puts it on.
    AZorvWeapon& Hold(std::string_view Item)
    {
        Pawn().EquipInventoryItem(*Find(Item));
        AZorvWeapon& Weapon = *Pawn().CurrentWeapon.Get();
        if (Item == SnowmanItem)
        {
            EXPECT_GE(Weapon.SecondaryAbilitySpecHandle, 0) << "the snowman's alternate fire";
        }
        return Weapon;
    }
    // The held item's primary or secondary button, as "ServerTryActivateAbility" names it.
    bool Activate(float Now, bool bSecondary, int16_t Key = 70)
    {
        World->TimeSeconds = Now;
        AZorvWeapon& Weapon = *Pawn().CurrentWeapon.Get();
        const FGameplayAbilitySpec* Spec =
            Abilities().FindSpec(bSecondary ? Weapon.SecondaryAbilitySpecHandle : Weapon.PrimaryAbilitySpecHandle);
        EXPECT_NE(Spec, nullptr);
        const FPredictionKey Predicted = ClientKey(Key);
        return Snowman::TryBegin(State(), *Spec, &Predicted);
    }
    void Tick(float Now)
    {
        World->TimeSeconds = Now;
        Snowman::Tick(*World, Now);
    }
    Snowman::FState& Disguises() const { return World->GetSubsystem<Snowman::FState>(); }
    int32_t CountOf(std::string_view Item) const
    {
        const FZorvItemEntry* Entry = Find(Item);
        return Entry != nullptr ? Entry->Count : 0;
    }
};

TEST(SnowmanDisguise, ASnowmanIsPutOnAfterItsWearUpAndShowsOnThePawn)
{
    FDisguiser Player;
    Player.Hold(SnowmanItem);
    FLogCapture Log;
    EXPECT_FALSE(Player.Activate(10.0f, false)) << "the snowman is the secondary button's";
    EXPECT_TRUE(Player.Activate(10.0f, true, 71));
    EXPECT_TRUE(Log.Contains(Player.Pawn().Name.ToString() + " is putting on a Sneaky Snowman - on in 3.5s."));
    ASSERT_EQ(Player.Disguises().PendingWears.size(), 1u);
    const int32_t Handle = Player.Disguises().PendingWears[0].Handle;
    const FPredictionKey Target = FGadgetTestWorld::ClientKey(72);
    Snowman::OnTargetData(Player.State(), Handle, &Target);
    Player.Tick(13.4f);
    EXPECT_TRUE(Player.Disguises().WornDisguises.empty());
    Player.Tick(13.5f);
    ASSERT_EQ(Player.Disguises().WornDisguises.size(), 1u);
    const Snowman::FWorn& Worn = Player.Disguises().WornDisguises[0];
    AZorvDeployedActor* Costume = Worn.Costume.Get();
    ASSERT_NE(Costume, nullptr);
    EXPECT_EQ(Costume->MaxHealth, 100);
    EXPECT_FALSE(Costume->bHidden);
    EXPECT_TRUE(Costume->bReplicateHidden);
    EXPECT_TRUE(Costume->bReplicateOwner);
    EXPECT_EQ(Costume->AttachmentReplication.AttachParent.Get(), &Player.Pawn());
    EXPECT_EQ(Costume->AttachmentReplication.AttachSocket.ToString(), "pelvis");
    EXPECT_EQ(Costume->Instigator.Get(), &Player.Pawn());
    EXPECT_TRUE(Player.Abilities().HasGameplayCue("GameplayCue.Orvane.Applied.Item.Snowman"));
    EXPECT_TRUE(Player.Confirmed(71));
    EXPECT_TRUE(Player.Confirmed(72));
    EXPECT_EQ(Player.CountOf(SnowmanItem), 1) << "one is used up";
    EXPECT_TRUE(Log.Contains(fmt::format("{} is now in a Sneaky Snowman ({}, 100 HP).", Player.Pawn().Name.ToString(),
                                         Costume->Name.ToString())));
    Player.Pawn().SetActorLocation(FVector{100.0f, 200.0f, 300.0f});
    Player.Tick(14.0f);
    EXPECT_EQ(Costume->Location, (FVector{100.0f, 200.0f, 300.0f})) << "the costume follows";
}

TEST(SnowmanDisguise, ACostumeComesOffWhenBrokenOrWhenItsWearerIsGone)
{
    const struct
    {
        bool bBreak;
        std::string_view Reason;
    } Cases[] = {{true, "it was broken"}, {false, "its wearer is gone"}};
    for (const auto& Case : Cases)
    {
        FDisguiser Player;
        Player.Hold(SnowmanItem);
        Player.Activate(10.0f, true);
        Player.Tick(13.5f);
        ASSERT_EQ(Player.Disguises().WornDisguises.size(), 1u);
        AZorvDeployedActor* Costume = Player.Disguises().WornDisguises[0].Costume.Get();
        if (Case.bBreak)
            Player.World->GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(*Costume, 100);
        else
            Player.State().bEliminated = true;
        FLogCapture Log;
        Player.Tick(14.0f);
        EXPECT_TRUE(Player.Disguises().WornDisguises.empty()) << Case.Reason;
        EXPECT_TRUE(Log.Contains(fmt::format("{}'s Sneaky Snowman came off - {}.", Player.Pawn().Name.ToString(),
                                             Case.Reason)))
            << Log.Text();
        EXPECT_TRUE(Costume->bActorIsBeingDestroyed);
        EXPECT_FALSE(Player.Abilities().HasGameplayCue("GameplayCue.Orvane.Applied.Item.Snowman"));
    }
}

TEST(SnowmanDisguise, ABushTakesOneHitInsteadOfItsWearer)
{
    FDisguiser Player;
    Player.Hold(BushItem);
    EXPECT_TRUE(Player.Activate(10.0f, false));
    Player.Tick(13.5f);
    ASSERT_EQ(Player.Disguises().WornDisguises.size(), 1u);
    AZorvDeployedActor* Bush = Player.Disguises().WornDisguises[0].Costume.Get();
    EXPECT_TRUE(Bush->bHidden) << "the bush itself is not shown";
    EXPECT_EQ(Bush->MaxHealth, 1);
    const float Before = Player.State().HealthSet->Health;
    FLogCapture Log;
    EXPECT_EQ(ZorvDamageSystem::ApplyDamage(&Player.State(), EDeathCause::Unspecified, nullptr, nullptr, false,
                                            std::nullopt, 30.0f),
              0.0f);
    EXPECT_EQ(Player.State().HealthSet->Health, Before);
    EXPECT_TRUE(Log.Contains(Player.Pawn().Name.ToString() + "'s Bush came off - RemoveBush."));
    EXPECT_TRUE(Bush->bActorIsBeingDestroyed);
    Player.World->TimeSeconds = 20.0f;
    EXPECT_GT(ZorvDamageSystem::ApplyDamage(&Player.State(), EDeathCause::Unspecified, nullptr, nullptr, false,
                                            std::nullopt, 30.0f),
              0.0f)
        << "the second hit goes through";
    EXPECT_FALSE(Snowman::RemoveBush(*Player.World, Player.Pawn()));
}

TEST(SnowmanDisguise, RefusalsAreEndedOnTheClientAndTheOtherKindMayWearUp)
{
    FDisguiser Player;
    Player.Hold(BushItem);
    FLogCapture Log;
    EXPECT_TRUE(Player.Activate(10.0f, false, 80));
    EXPECT_TRUE(Player.Activate(10.5f, false, 81)) << "the same kind again is refused, but handled";
    EXPECT_EQ(Log.CountOf(" already wears a Bush - refusing."), 1u);
    EXPECT_EQ(Player.Disguises().PendingWears.size(), 1u);
    ASSERT_EQ(Player.Disguises().RefusedActivations.size(), 1u);
    EXPECT_EQ(Player.Disguises().RefusedActivations[0].Key.Current, 81);
    Player.Tick(10.6f);
    EXPECT_TRUE(Player.Disguises().RefusedActivations.empty());
    EXPECT_TRUE(Player.Confirmed(81)) << "the refused key is settled with the end-ability";

    // The other kind during the bush's wear-up: a second pending wear.
    FDisguiser Both;
    Both.Hold(BushItem);
    Both.Activate(10.0f, false);
    Both.Hold(SnowmanItem);
    EXPECT_TRUE(Both.Activate(10.5f, true));
    EXPECT_EQ(Both.Disguises().PendingWears.size(), 2u);

    // While one is worn, any other is refused and nothing else changes.
    FDisguiser Worn;
    Worn.Hold(BushItem);
    Worn.Activate(10.0f, false);
    Worn.Tick(13.5f);
    Worn.Hold(SnowmanItem);
    FLogCapture WornLog;
    EXPECT_TRUE(Worn.Activate(14.0f, true, 90));
    EXPECT_TRUE(WornLog.Contains(" already wears a Sneaky Snowman - refusing."));
    EXPECT_TRUE(Worn.Disguises().PendingWears.empty());
    EXPECT_EQ(Worn.Disguises().WornDisguises.size(), 1u);
    EXPECT_EQ(Worn.CountOf(SnowmanItem), 2);
}

TEST(SnowmanDisguise, PuttingTheItemAwayOrCancellingStopsTheWearUpAndUsesNothing)
{
    FDisguiser Player;
    Player.Hold(BushItem);
    Player.Activate(10.0f, false, 75);
    Player.Pawn().EquipInventoryItem(*Player.Find(RifleItem));
    FLogCapture Log;
    Player.Tick(11.0f);
    EXPECT_TRUE(Log.Contains(Player.State().Name.ToString() + " put the Bush away mid-use - cancelled."));
    EXPECT_TRUE(Player.Disguises().PendingWears.empty());
    EXPECT_TRUE(Player.Confirmed(75));
    Player.Tick(14.0f);
    EXPECT_TRUE(Player.Disguises().WornDisguises.empty());
    EXPECT_EQ(Player.CountOf(BushItem), 2);

    FDisguiser Cancelling;
    AZorvWeapon& Bush = Cancelling.Hold(BushItem);
    Cancelling.Activate(10.0f, false, 76);
    Snowman::Cancel(Cancelling.State(), Bush.PrimaryAbilitySpecHandle);
    EXPECT_TRUE(Cancelling.Disguises().PendingWears.empty());
    EXPECT_TRUE(Cancelling.Confirmed(76));
}

TEST(SnowmanDisguise, TheBushSwitchHandsTheBushToTheConsumablesAlone)
{
    FDisguiser Player({{"BUSH", "0"}});
    Player.Hold(BushItem);
    EXPECT_FALSE(Player.Activate(10.0f, false));
    EXPECT_TRUE(Player.Disguises().PendingWears.empty());
    Player.Hold(SnowmanItem);
    EXPECT_TRUE(Player.Activate(10.0f, true));
    EXPECT_EQ(Player.Disguises().PendingWears.size(), 1u);

    FDisguiser Other;
    Other.Hold(RifleItem);
    EXPECT_FALSE(Other.Activate(10.0f, false)) << "no disguise item";
}

} // namespace
} // namespace SnowmanDisguiseTests
