#include "ThrownItemTestWorld.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Game/Weapons/ThrowConsumables.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FSettings = std::vector<FSettingPair>;

constexpr std::string_view ThrowAbility =
    "/Game/Orvane/Items/Consumables/Grenade/GA_Orvane_Grenade_WithTrajectory.GA_Orvane_Grenade_WithTrajectory_C";

// The held item's throw ability granted to player 0 and activated with key 7.
AZorvWeapon* HoldWithThrowAbility(FThrownItemTestWorld& World, std::string_view Item)
{
    AZorvWeapon* Weapon = World.Hold(0, Item);
    UZorvAbilitySystemComponent& Abilities = *World.State(0).AbilitySystemComponent;
    const FGameplayAbilitySpec Spec = UZorvAbilitySystemComponent::GrantAbility(
        Abilities, UAssetRegistry::GetOrCreate(ThrowAbility), Weapon, -1, true);
    Weapon->PrimaryAbilitySpecHandle = Spec.Handle;
    for (FGameplayAbilitySpec& Granted : Abilities.ActivatableAbilities.Items)
        if (Granted.Handle == Spec.Handle) Granted.ActivationPredictionKey = FPredictionKey{7, 0, false, true};
    return Weapon;
}

} // namespace

TEST(ProjectileTick, C4IsHandedOnAndItsAbilityEndsAfterHalfASecond)
{
    FThrownItemTestWorld World;
    HoldWithThrowAbility(World, "Orvane_C4");
    const float Now = World.World->TimeSeconds;
    EXPECT_EQ(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    // The charge itself is no projectile: a carrier flies for it.
    ASSERT_EQ(World.Projectiles().Flights.size(), 1u);
    EXPECT_EQ(World.Projectiles().Flights[0]->ItemName, "Orvane_C4");
    ASSERT_EQ(World.Projectiles().PendingAbilityEnds.size(), 1u);
    EXPECT_NEAR(World.Projectiles().PendingAbilityEnds[0].EndsAt - Now, 0.54f, 1e-4f);
}

TEST(ProjectileTick, AThrowQueuesItsAbilityEndWithTheActivationKey)
{
    FThrownItemTestWorld World;
    AZorvWeapon* Weapon = HoldWithThrowAbility(World, "Orvane_Grenade");
    const int32_t Before = Weapon->PrimaryAbilitySpecHandle;
    const float Now = World.World->TimeSeconds;
    ASSERT_NE(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    ASSERT_EQ(World.Projectiles().PendingAbilityEnds.size(), 1u);
    const ZorvProjectileSystem::FPendingAbilityEnd& End = World.Projectiles().PendingAbilityEnds[0];
    EXPECT_NEAR(End.EndsAt - Now, 0.4f, 1e-4f);
    EXPECT_EQ(End.PredictionKey.Current, 7);
    EXPECT_EQ(End.SpecHandle, Before);
    EXPECT_EQ(End.SourceObject.Get(), Weapon);
    World.Run(0.5f);
    EXPECT_TRUE(World.Projectiles().PendingAbilityEnds.empty());
    EXPECT_NE(Weapon->PrimaryAbilitySpecHandle, Before) << "re-granted afresh";
    EXPECT_NE(World.State(0).AbilitySystemComponent->FindSpec(Weapon->PrimaryAbilitySpecHandle), nullptr);
    EXPECT_EQ(World.State(0).AbilitySystemComponent->FindSpec(Before), nullptr);
}

TEST(ProjectileTick, WithoutRegrantTheWeaponKeepsItsGrant)
{
    FThrownItemTestWorld World(FSettings{{"PROJECTILE_REGRANT", "0"}});
    AZorvWeapon* Weapon = HoldWithThrowAbility(World, "Orvane_Grenade");
    const int32_t Before = Weapon->PrimaryAbilitySpecHandle;
    ASSERT_NE(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    World.Run(0.5f);
    EXPECT_TRUE(World.Projectiles().PendingAbilityEnds.empty());
    EXPECT_EQ(Weapon->PrimaryAbilitySpecHandle, Before);
    EXPECT_NE(World.State(0).AbilitySystemComponent->FindSpec(Before), nullptr);
}

TEST(ProjectileTick, EndsDueTogetherGoFromTheLaterQueued)
{
    FThrownItemTestWorld World;
    AZorvWeapon* First = HoldWithThrowAbility(World, "Orvane_Grenade");
    ZorvProjectileSystem::EndThrowAbility(World.Pawn(0), 0.2f);
    AZorvWeapon* Second = HoldWithThrowAbility(World, "Orvane_Grenade");
    ZorvProjectileSystem::EndThrowAbility(World.Pawn(0), 0.2f);
    ASSERT_EQ(World.Projectiles().PendingAbilityEnds.size(), 2u);
    World.Run(0.3f);
    EXPECT_TRUE(World.Projectiles().PendingAbilityEnds.empty());
    // Handles count up: the one re-granted first has the lower one.
    EXPECT_LT(Second->PrimaryAbilitySpecHandle, First->PrimaryAbilitySpecHandle);
}

TEST(ProjectileTick, FiveBouncesSetOffOrdinaryGrenadesOnly)
{
    struct FCase
    {
        const char* Item;
        bool GoesOff;
    };
    for (const FCase& Case : {FCase{"Orvane_Grenade", true}, FCase{"Orvane_SneakySnowman", false},
                              FCase{"Orvane_TNT", false}})
    {
        FThrownItemTestWorld World(FSettings{{"PROJECTILE_EXACT_PHYSICS", "0"}});
        World.Hold(0, Case.Item);
        // The snowman has no thrown class of its own in the catalogue: it
        // flies as the frag's class with its name.
        AZorvProjectileBase* P =
            std::string_view(Case.Item) == "Orvane_SneakySnowman"
                ? ZorvProjectileSystem::LaunchWeaponGrenade(
                      World.Pawn(0), Case.Item,
                      "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C",
                      World.Pawn(0).Location, FVector{100.0f, 0.0f, 0.0f}, nullptr, 100.0f)
                : ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false);
        ASSERT_NE(P, nullptr) << Case.Item;
        P->BounceCount = 4;
        World.Tick(0.01f);
        EXPECT_FALSE(P->bHasExploded) << Case.Item;
        P->BounceCount = 5;
        FLogCapture Log;
        World.Tick(0.01f);
        EXPECT_EQ(P->bHasExploded, Case.GoesOff) << Case.Item;
        EXPECT_EQ(Log.Contains("(5 bounces)"), Case.GoesOff) << Case.Item;
    }
}

TEST(ProjectileTick, GravityGainsPerBounce)
{
    FThrownItemTestWorld World(FSettings{{"PROJECTILE_EXACT_PHYSICS", "0"}});
    World.Hold(0, "Orvane_Grenade");
    AZorvProjectileBase* P = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false);
    ASSERT_NE(P, nullptr);
    P->GravityScaleOverride = 1.0f;
    P->GravityScalePerBounce = 0.2f;
    P->BounceCount = 1;
    World.Tick(0.01f);
    EXPECT_NEAR(*P->GravityScaleOverride, 1.2f, 1e-5f);
    P->BounceCount = 3;
    World.Tick(0.01f);
    EXPECT_NEAR(*P->GravityScaleOverride, 1.6f, 1e-5f);
    EXPECT_EQ(P->BouncesCounted, 3);
}

TEST(ThrowConsumables, TargetDataThrowsFromTheOffsetTwoDegreesAboveTheView)
{
    struct FCase
    {
        const char* Name;
        float Yaw;
        float ViewPitch;
        bool Crouched;
        FVector Offset;
        float Pitch;
    };
    const FCase Cases[] = {
        {"facing +X", 0.0f, 10.0f, false, {12.0f, 20.0f, 70.0f}, 12.0f},
        {"facing +Y", 90.0f, 10.0f, false, {-20.0f, 12.0f, 70.0f}, 12.0f},
        {"crouched", 0.0f, 10.0f, true, {12.0f, 20.0f, 46.0f}, 12.0f},
        {"steep", 0.0f, 85.0f, false, {12.0f, 20.0f, 70.0f}, 80.0f},
        {"below the horizon", 0.0f, 350.0f, false, {12.0f, 20.0f, 70.0f}, -8.0f},
    };
    constexpr std::string_view IceAbility = "/Game/Orvane/Items/Consumables/IceGrenade/"
                                            "GA_Orvane_IceGrenade_WithTrajectory.GA_Orvane_IceGrenade_WithTrajectory_C";
    for (const FCase& Case : Cases)
    {
        FThrownItemTestWorld World;
        AZorvWeapon* Weapon = World.Hold(0, "Orvane_IceGrenade");
        UZorvAbilitySystemComponent& Abilities = *World.State(0).AbilitySystemComponent;
        Weapon->PrimaryAbilitySpecHandle = UZorvAbilitySystemComponent::GrantAbility(
                                           Abilities, UAssetRegistry::GetOrCreate(IceAbility), Weapon, -1, true)
                                           .Handle;
        APawn& Pawn = World.Pawn(0);
        Pawn.Rotation = FRotator{0.0f, Case.Yaw, 0.0f};
        Pawn.ViewRotation = FRotator{Case.ViewPitch, Case.Yaw + 5.0f, 0.0f};
        Pawn.bIsCrouched = Case.Crouched;
        EXPECT_FALSE(ZorvThrowConsumables::TryThrow(World.State(0), Weapon->PrimaryAbilitySpecHandle + 1)) << Case.Name;
        EXPECT_TRUE(World.Projectiles().Flights.empty()) << Case.Name;
        ASSERT_TRUE(ZorvThrowConsumables::TryThrow(World.State(0), Weapon->PrimaryAbilitySpecHandle)) << Case.Name;
        ASSERT_EQ(World.Projectiles().Flights.size(), 1u) << Case.Name;
        const AZorvProjectileBase& P = *World.Projectiles().Flights[0].Get();
        EXPECT_EQ(P.ItemName, std::optional<std::string>("Orvane_IceGrenade")) << Case.Name;
        EXPECT_NEAR(P.FlightPosition.X - Pawn.Location.X, Case.Offset.X, 1e-3f) << Case.Name;
        EXPECT_NEAR(P.FlightPosition.Y - Pawn.Location.Y, Case.Offset.Y, 1e-3f) << Case.Name;
        EXPECT_NEAR(P.FlightPosition.Z - Pawn.Location.Z, Case.Offset.Z, 1e-3f) << Case.Name;
        EXPECT_NEAR(P.Rotation.Pitch, Case.Pitch, 1e-3f) << Case.Name;
        EXPECT_NEAR(P.Rotation.Yaw, Case.Yaw + 5.0f, 1e-3f) << Case.Name;
    }
}
