#include "ThrownItemTestWorld.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Physics/VectorMath.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FSettings = std::vector<FSettingPair>;

// Player 0 throws a lit stick to its feet; player 1 stands beside it.
struct FRethrowWorld : FThrownItemTestWorld
{
    explicit FRethrowWorld(FSettings Settings = {}) : FThrownItemTestWorld(std::move(Settings))
    {
        Pawn(0).SetActorLocation(FVector{0.0f, 0.0f, 100.0f});
        Pawn(1).SetActorLocation(FVector{3000.0f, 0.0f, 100.0f});
        Hold(0, "Orvane_TNT");
        Stick = ZorvProjectileSystem::SpawnFor(&Pawn(0), Pawn(0).Location, FRotator{-90.0f, 0.0f, 0.0f}, false);
    }
    const FGameplayAbilitySpec* RethrowSpec(size_t Index) const
    {
        for (const FGameplayAbilitySpec& Spec : State(Index).AbilitySystemComponent->ActivatableAbilities.Items)
            if (Spec.Ability != nullptr && Spec.Ability->Name.ToString().find("GA_Orvane_Grenade_Rethrow") !=
                                               std::string::npos)
                return &Spec;
        return nullptr;
    }
    AZorvProjectileBase* Stick = nullptr;
};

} // namespace

TEST(TntRethrow, APickedUpStickRidesAboveThePawnAndIsThrownBackAtFourThousand)
{
    FRethrowWorld World;
    ASSERT_NE(World.Stick, nullptr);
    ASSERT_NE(World.RethrowSpec(1), nullptr);
    ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
    EXPECT_EQ(World.Stick->HeldBy.Get(), &World.Pawn(1));
    ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 1u);
    World.Tick(0.1f);
    EXPECT_EQ(World.Stick->FlightPosition, VectorMath::Add(World.Pawn(1).Location, FVector{0.0f, 0.0f, 40.0f}));
    // A second pick-up of the same pawn, or by another, changes nothing.
    ZorvProjectileSystem::TryPickUp(&World.Pawn(0), *World.Stick);
    EXPECT_EQ(World.Stick->HeldBy.Get(), &World.Pawn(1));

    const FVector From = VectorMath::Add(World.Pawn(1).Location, FVector{20.0f, 0.0f, 40.0f});
    EXPECT_TRUE(ZorvProjectileSystem::TryRethrow(&World.Pawn(1), From, FRotator{0.0f, 180.0f, 0.0f}));
    EXPECT_FALSE(World.Stick->HeldBy.IsValid());
    EXPECT_EQ(World.Stick->Instigator.Get(), &World.Pawn(1));
    EXPECT_NEAR(World.Stick->Velocity.X, -4000.0f, 0.5f);
    EXPECT_EQ(World.Stick->FlightPosition, From);
    EXPECT_TRUE(World.Stick->AlwaysPublishMovement);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    // Nothing held: an ordinary spawn follows.
    EXPECT_FALSE(ZorvProjectileSystem::TryRethrow(&World.Pawn(1), From, FRotator{}));
}

TEST(TntRethrow, ARethrowFromFarAwayStartsAtThePawn)
{
    FRethrowWorld World;
    ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
    EXPECT_TRUE(ZorvProjectileSystem::TryRethrow(&World.Pawn(1), FVector{-50000.0f, 0.0f, 0.0f}, FRotator{}));
    EXPECT_EQ(World.Stick->FlightPosition, World.Pawn(1).Location);
}

TEST(TntRethrow, ARethrowFromNoNumberStartsAtThePawn)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    for (const FVector& From : {FVector{NaN, 0.0f, 100.0f}, FVector{3000.0f, NaN, 100.0f},
                                FVector{3000.0f, 0.0f, std::numeric_limits<float>::infinity()}})
    {
        FRethrowWorld World;
        ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
        EXPECT_TRUE(ZorvProjectileSystem::TryRethrow(&World.Pawn(1), From, FRotator{}));
        EXPECT_EQ(World.Stick->FlightPosition, World.Pawn(1).Location) << From.ToString();
        EXPECT_EQ(World.Stick->ReplicatedMovement.Location, World.Pawn(1).Location) << From.ToString();
    }
}

TEST(TntRethrow, TheServerActivatesAfterAThirdOfASecondAndDropsAfterThree)
{
    FRethrowWorld World;
    ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
    World.Run(0.2f);
    ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 1u);
    EXPECT_FALSE(World.Projectiles().HeldProjectiles[0].second.ServerActivated);
    World.Run(0.2f);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles[0].second.ServerActivated);
    EXPECT_EQ(World.Projectiles().HeldProjectiles[0].second.ActivationKey.Current, 8192);
    World.Run(2.5f);
    EXPECT_EQ(World.Projectiles().HeldProjectiles.size(), 1u);
    World.Run(0.2f);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    EXPECT_FALSE(World.Stick->HeldBy.IsValid());
}

TEST(TntRethrow, AClientActivationBeforeOrAfterThePickUpIsUsed)
{
    for (const bool bBefore : {true, false})
    {
        FRethrowWorld World;
        const FGameplayAbilitySpec* Spec = World.RethrowSpec(1);
        ASSERT_NE(Spec, nullptr);
        FPredictionKey Key;
        Key.Current = 77;
        Key.IsValid = true;
        if (bBefore) ZorvProjectileSystem::OnClientActivatedWithEventData(World.State(1), *Spec, &Key);
        ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
        if (!bBefore) ZorvProjectileSystem::OnClientActivatedWithEventData(World.State(1), *Spec, &Key);
        World.Run(0.5f);
        ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 1u);
        const ZorvProjectileSystem::FHeldProjectile& Held = World.Projectiles().HeldProjectiles[0].second;
        EXPECT_TRUE(Held.ClientActivated);
        EXPECT_FALSE(Held.ServerActivated);
        EXPECT_EQ(Held.ActivationKey.Current, 77);
    }
}

TEST(TntRethrow, OnlyALitStickCanBePickedUpAndTheSettingTurnsItOff)
{
    {
        FRethrowWorld World(FSettings{{"TNT_RETHROW", "0"}});
        ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
        EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    }
    {
        FRethrowWorld World;
        World.Stick->bHasExploded = true;
        ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
        EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    }
    {
        FRethrowWorld World;
        World.Hold(0, "Orvane_Grenade");
        AZorvProjectileBase* Frag =
            ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false);
        ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *Frag);
        EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    }
}

TEST(TntRethrow, AHeldStickStillExplodesOnItsFuse)
{
    FRethrowWorld World;
    ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
    World.Run(5.1f);
    EXPECT_TRUE(World.Stick->bHasExploded);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
}

// Two sticks held at once, picked up half a second apart: the first is
// dropped on its tick and the second still rides with its pawn on that very
// tick, then goes three seconds after its own pick-up.
TEST(TntRethrow, TwoHeldSticksAreDroppedEachOnItsOwnTime)
{
    FRethrowWorld World;
    World.Hold(1, "Orvane_TNT");
    AZorvProjectileBase* Second =
        ZorvProjectileSystem::SpawnFor(&World.Pawn(1), World.Pawn(1).Location, FRotator{-90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(Second, nullptr);
    ZorvProjectileSystem::TryPickUp(&World.Pawn(1), *World.Stick);
    World.Run(0.5f);
    ZorvProjectileSystem::TryPickUp(&World.Pawn(0), *Second);
    ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 2u);
    World.Run(2.4f);
    ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 2u);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles[1].second.ServerActivated);

    World.Pawn(0).SetActorLocation(FVector{500.0f, 700.0f, 100.0f});
    World.Run(0.2f);
    ASSERT_EQ(World.Projectiles().HeldProjectiles.size(), 1u);
    EXPECT_FALSE(World.Stick->HeldBy.IsValid());
    EXPECT_EQ(World.Projectiles().HeldProjectiles[0].first.Get(), &World.Pawn(0));
    EXPECT_EQ(Second->FlightPosition, (FVector{500.0f, 700.0f, 140.0f}));
    EXPECT_EQ(World.Projectiles().PendingAbilityEnds.size(), 1u);

    World.Run(0.5f);
    EXPECT_TRUE(World.Projectiles().HeldProjectiles.empty());
    EXPECT_FALSE(Second->HeldBy.IsValid());
}
