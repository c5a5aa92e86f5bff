// The sword: the pools it gives and takes back, the items it drops, its
// speeds, effects and passive, regeneration after quiet time, and a wielder
// without a pawn, who loses nothing.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Gadgets/Duskbrand.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

using EAttribute = UZorvHealthSet::EAttribute;

void SetPools(APlayerState& Player, float Health, float MaxHealth, float Shield, float MaxShield)
{
    UZorvHealthSet& Set = *Player.HealthSet;
    UZorvHealthSet::Set(Set, EAttribute::MaxHealth, MaxHealth);
    UZorvHealthSet::Set(Set, EAttribute::Health, Health);
    UZorvHealthSet::Set(Set, EAttribute::MaxShield, MaxShield);
    UZorvHealthSet::Set(Set, EAttribute::Shield, Shield);
}

std::vector<std::string> PickupItems(UWorld& World)
{
    std::vector<std::string> Names;
    for (const ULevel* Level : World.Levels)
        for (const AActor* Actor : Level->Actors)
            if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor);
                Pickup != nullptr && !Pickup->bActorIsBeingDestroyed && Pickup->PrimaryPickupItemEntry &&
                Pickup->PrimaryPickupItemEntry->ItemDefinition != nullptr)
                Names.push_back(Pickup->PrimaryPickupItemEntry->ItemDefinition->Name.ToString());
    return Names;
}

TEST(Duskbrand, TheSwordScalesHealthToItsPoolAndCapsTheShield)
{
    const struct
    {
        float Health, MaxHealth, Shield, MaxShield;
        float HealthAfter, ShieldAfter;
    } Cases[] = {
        {50.0f, 100.0f, 0.0f, 100.0f, 100.0f, 0.0f},
        {30.0f, 0.0f, 0.0f, 100.0f, 200.0f, 0.0f},
        {100.0f, 100.0f, 150.0f, 100.0f, 200.0f, 150.0f},
        {100.0f, 100.0f, 250.0f, 100.0f, 200.0f, 200.0f},
    };
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        SetPools(Match.State(), Case.Health, Case.MaxHealth, Case.Shield, Case.MaxShield);
        Match.Give(SwordItem);
        Match.At(1.0f);
        ASSERT_NE(Match.Applied(), nullptr);
        const UZorvHealthSet& Set = *Match.State().HealthSet;
        EXPECT_EQ(Set.Health, Case.HealthAfter) << Case.Health << "/" << Case.MaxHealth;
        EXPECT_EQ(Set.MaxHealth, 200.0f);
        EXPECT_EQ(Set.Shield, Case.ShieldAfter) << Case.Shield;
        EXPECT_EQ(Set.MaxShield, 200.0f);
    }
}

TEST(Duskbrand, RemovalRestoresTheMaximaAndSpeedsButNotAfterDeath)
{
    FGadgetTestWorld Match;
    SetPools(Match.State(), 100.0f, 100.0f, 50.0f, 100.0f);
    const UZorvMovementSet& Movement = *Match.State().MovementSet;
    const float WalkBefore = Movement.WalkSpeed;
    const float SprintBefore = Movement.SprintSpeed;
    const float BackwardBefore = Movement.BackwardSpeedMultiplier;
    Match.Give(SwordItem);
    FLogCapture Log;
    Match.At(1.0f);
    EXPECT_EQ(Movement.WalkSpeed, 515.0f);
    EXPECT_EQ(Movement.RunSpeed, 515.0f);
    EXPECT_EQ(Movement.SprintSpeed, 685.0f);
    EXPECT_EQ(Movement.BackwardSpeedMultiplier, 1.0f);
    EXPECT_TRUE(Log.Contains(fmt::format("ZorvDuskbrand: {} wields the Duskbrand (health 200/200, speed 515/685)",
                                         Match.State().Name.ToString())))
        << Log.Text();
    ZorvDuskbrand::FState& Sword = *Match.Applied()->SwordState;
    EXPECT_EQ(Sword.Effects.size(), 4u);
    ASSERT_EQ(Sword.Handles.size(), 2u);
    const FGameplayAbilitySpec* Passive = Match.Abilities().FindSpec(Sword.Handles[0]);
    ASSERT_NE(Passive, nullptr);
    ASSERT_TRUE(Passive->ActivationPredictionKey);
    EXPECT_TRUE(Passive->ActivationPredictionKey->ServerInitiated);
    EXPECT_TRUE(Passive->ActivationPredictionKey->IsValid);
    const FActiveGameplayEffect* Speed = Match.Effect(Sword.Effects[0]);
    ASSERT_NE(Speed, nullptr);
    EXPECT_EQ(Speed->Spec.Magnitudes, (std::vector<float>{515.0f, 515.0f, 685.0f, 1.0f}));
    EXPECT_EQ(Match.Effect(Sword.Effects[1])->Spec.Magnitudes, (std::vector<float>{200.0f, 200.0f}));
    ASSERT_NE(Match.Pawn().CurrentWeapon.Get(), nullptr);
    EXPECT_EQ(Match.Pawn().CurrentWeapon->ItemEntryGuid, Match.Find(SwordItem)->ItemGuid) << "the sword is in hand";

    UZorvHealthSet::Set(*Match.State().HealthSet, EAttribute::Health, 180.0f);
    const std::vector<int32_t> Effects = Sword.Effects;
    const std::vector<int32_t> Handles = Sword.Handles;
    Match.Take(SwordItem);
    Match.At(2.0f);
    const UZorvHealthSet& Set = *Match.State().HealthSet;
    EXPECT_EQ(Set.Health, 100.0f);
    EXPECT_EQ(Set.MaxHealth, 100.0f);
    EXPECT_EQ(Set.Shield, 50.0f);
    EXPECT_EQ(Set.MaxShield, 100.0f);
    EXPECT_EQ(Movement.WalkSpeed, WalkBefore);
    EXPECT_EQ(Movement.SprintSpeed, SprintBefore);
    EXPECT_EQ(Movement.BackwardSpeedMultiplier, BackwardBefore);
    for (const int32_t Effect : Effects) EXPECT_EQ(Match.Effect(Effect), nullptr);
    for (const int32_t Handle : Handles) EXPECT_EQ(Match.Abilities().FindSpec(Handle), nullptr);

    FGadgetTestWorld Dying;
    Dying.Give(SwordItem);
    Dying.At(1.0f);
    Dying.State().bEliminated = true;
    Dying.At(2.0f);
    EXPECT_EQ(Dying.Applied(), nullptr);
    EXPECT_EQ(Dying.State().HealthSet->MaxHealth, 200.0f) << "a dead wielder's pools stay";
}

TEST(Duskbrand, TheWielderDropsAllButTheSwordThePickaxeAndTheBuildingTools)
{
    FGadgetTestWorld Match;
    Match.Empty();
    const std::vector<std::string_view> Kept = {
        "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default",
        "/Game/Items/Weapons/BuildingTools/BuildingItemData_Wall.BuildingItemData_Wall",
        "/Game/Items/Weapons/BuildingTools/EditTool.EditTool",
        SwordItem,
    };
    const std::vector<std::string_view> Dropped = {
        RifleItem,
        "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage",
    };
    Match.Give(Kept[0]);
    Match.Give(Kept[1]);
    Match.Give(Kept[2]);
    Match.Give(Dropped[0]);
    Match.Give(Dropped[1], 5);
    Match.Give(Kept[3]);
    Match.Pawn().EquipInventoryItem(*Match.Find(RifleItem));
    ASSERT_NE(Match.Pawn().CurrentWeapon.Get(), nullptr);
    Match.At(1.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    for (const std::string_view Item : Kept) EXPECT_NE(Match.Find(Item), nullptr) << Item;
    for (const std::string_view Item : Dropped) EXPECT_EQ(Match.Find(Item), nullptr) << Item;
    std::vector<std::string> Pickups = PickupItems(*Match.World);
    std::sort(Pickups.begin(), Pickups.end());
    EXPECT_EQ(Pickups, (std::vector<std::string>{"Orvane_Bandage", "WID_Assault_Vorel_Common"}))
        << "tossed from the pawn";
    EXPECT_EQ(Match.Pawn().CurrentWeapon->ItemEntryGuid, Match.Find(SwordItem)->ItemGuid)
        << "the rifle was put away, the sword taken";
}

TEST(Duskbrand, AWielderWithoutAPawnIsLeftAloneUntilThePawnComes)
{
    FGadgetTestWorld Match;
    Match.Empty();
    Match.Give(RifleItem);
    Match.Give(SwordItem);
    const APlayerState& Player = Match.State();
    APawn* Pawn = &Match.Pawn();
    Match.Controller().Pawn = nullptr;
    EXPECT_EQ(ZorvDuskbrand::Apply(*Match.World, Match.Controller(), Match.State(), 1.0f), nullptr);
    EXPECT_NE(Match.Find(RifleItem), nullptr) << "nothing is dropped that could not be tossed";
    EXPECT_EQ(Player.HealthSet->MaxHealth, 100.0f);
    Match.Controller().Pawn = Pawn;
    Match.At(2.0f);
    EXPECT_EQ(Match.Find(RifleItem), nullptr);
    EXPECT_EQ(PickupItems(*Match.World).size(), 1u);
}

TEST(Duskbrand, RegenerationWaitsFiveQuietSecondsThenHealsOneASecondHealthFirst)
{
    FGadgetTestWorld Match;
    SetPools(Match.State(), 99.0f, 100.0f, 0.0f, 100.0f);
    Match.Give(SwordItem);
    Match.At(0.0f);
    const UZorvHealthSet& Set = *Match.State().HealthSet;
    ASSERT_EQ(Set.Health, 198.0f);
    UZorvHealthSet::Set(*Match.State().HealthSet, EAttribute::Shield, 198.0f);
    Match.At(9.0f);
    EXPECT_EQ(Set.Health, 199.0f) << "long quiet: one point";
    Match.State().LastDamagedAt = 10.0f;
    const struct
    {
        float Now, Health, Shield;
    } Steps[] = {
        {11.0f, 199.0f, 198.0f}, {14.0f, 199.0f, 198.0f}, {14.5f, 199.0f, 198.0f}, {15.0f, 200.0f, 198.0f},
        {15.5f, 200.0f, 198.0f}, {16.0f, 200.0f, 199.0f}, {17.0f, 200.0f, 200.0f}, {18.0f, 200.0f, 200.0f},
    };
    for (const auto& Step : Steps)
    {
        Match.At(Step.Now);
        EXPECT_EQ(Set.Health, Step.Health) << Step.Now;
        EXPECT_EQ(Set.Shield, Step.Shield) << Step.Now;
    }
}

TEST(Duskbrand, ThePassiveKeysCountUpAndWrapAtSixteenBits)
{
    const int16_t First = ZorvDuskbrand::NextPassiveKey();
    const int16_t Second = ZorvDuskbrand::NextPassiveKey();
    EXPECT_EQ(uint16_t(Second), uint16_t(uint16_t(First) + 1));
    for (int Index = 0; Index < 65535; ++Index) ZorvDuskbrand::NextPassiveKey();
    EXPECT_EQ(ZorvDuskbrand::NextPassiveKey(), Second) << "a whole turn later";
}

} // namespace
