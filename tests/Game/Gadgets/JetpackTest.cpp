// The jetpack's fuel: its storage on the item, the first tick, burning while
// hovering, the refill after its delay, what is published into the set, and
// the correction that drops a player who runs dry mid-boost.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/ZorvAttributeSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr float Frame = 1.0f / 60.0f;
constexpr uint8_t Boosting = 22;

// A player with the item applied at t = 1 and, unless told otherwise, its
// first jetpack tick run in the same instant (the client reporting nothing).
struct FJetpack : FGadgetTestWorld
{
    explicit FJetpack(std::string_view Item = JetpackItem, int32_t StoredFuel = 0, bool bFirstTick = true)
    {
        Give(Item).LoadedAmmo = StoredFuel;
        At(1.0f);
        EXPECT_NE(Applied(), nullptr);
        if (bFirstTick) At(1.0f);
    }
    ZorvGadgetSystem::FApplied& Jet() const { return *Applied(); }
    UZorvJumpBoostSet& Set() const { return *Jet().AttributeSet.Get(); }
    float Published(std::string_view Name) const { return UZorvJumpBoostSet::Get(Set(), Name); }
    // Ticks at 60 Hz from From for Seconds, the client reporting Mode.
    float Run(float From, float Seconds, std::optional<uint8_t> Mode)
    {
        Pawn().LastClientMovementMode = Mode;
        const int Frames = int(std::lround(Seconds / Frame));
        float Now = From;
        for (int Index = 1; Index <= Frames; ++Index)
        {
            Now = From + float(Index) * Frame;
            At(Now);
        }
        return Now;
    }
};

TEST(JetpackFuel, PackAndUnpackKeepOneDecimalAndAWholeReserve)
{
    const struct
    {
        float Fuel, Reserve;
        int32_t Packed;
        float FuelBack, ReserveBack;
    } Cases[] = {
        {100.0f, 500.0f, 5001001, 100.0f, 500.0f},
        // rounded(372.5) is 372 (ties to even) and the reserve's ceiling 1.
        {37.25f, 0.2f, 10373, 37.2f, 1.0f},
        {2000.0f, 9999999.0f, 2000010000, 999.9f, 200000.0f},
        {-5.0f, -3.0f, 1, 0.0f, 0.0f},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZorvGadgetSystem::PackFuel(Case.Fuel, Case.Reserve), Case.Packed) << Case.Fuel;
        const auto [Fuel, Reserve] = ZorvGadgetSystem::UnpackFuel(Case.Packed);
        EXPECT_FLOAT_EQ(Fuel, Case.FuelBack) << Case.Packed;
        EXPECT_EQ(Reserve, Case.ReserveBack) << Case.Packed;
    }
}

TEST(JetpackFuel, TheFirstTickLoadsTheStoredFuelAndBurnsNothing)
{
    FJetpack Jetpack(JetpackItem, ZorvGadgetSystem::PackFuel(37.2f, 120.0f), false);
    EXPECT_FLOAT_EQ(Jetpack.Published("Fuel"), 37.2f) << "restored when the set was made";
    EXPECT_EQ(Jetpack.Published("ReserveFuel"), 120.0f);
    ZorvGadgetSystem::FApplied& Jet = Jetpack.Jet();
    EXPECT_TRUE(std::isnan(Jet.Fuel)) << "the apply tick does not tick the jetpack";
    Jetpack.Pawn().LastClientMovementMode = Boosting;
    Jetpack.At(30.0f);
    EXPECT_TRUE(Jet.Hovering);
    EXPECT_FLOAT_EQ(Jet.Fuel, 37.2f) << "dt is 0 in the first jetpack tick, however late";
    EXPECT_EQ(Jet.LastJetpackTick, 30.0f);
    Jetpack.At(30.0f + Frame);
    EXPECT_NEAR(Jet.Fuel, 37.2f - 10.0f * Frame, 1e-4f);
}

TEST(JetpackFuel, HoveringBurnsAtTheRateAndTheInfinitePackNever)
{
    const struct
    {
        std::string_view Item;
        float FuelAfterTwoSeconds;
    } Cases[] = {{JetpackItem, 80.0f}, {InfiniteJetpackItem, 100.0f}};
    for (const auto& Case : Cases)
    {
        FJetpack Jetpack(Case.Item);
        Jetpack.Run(1.0f, 2.0f, Boosting);
        EXPECT_NEAR(Jetpack.Jet().Fuel, Case.FuelAfterTwoSeconds, 1e-3f) << Case.Item;
        const float Published = Jetpack.Published("Fuel");
        EXPECT_EQ(Published, std::nearbyint(Published)) << "published as a whole number";
        EXPECT_NEAR(Published, Case.FuelAfterTwoSeconds, 1.0f) << "at most a fifth of a second behind";
    }
}

TEST(JetpackFuel, TheTankRefillsFromTheReserveAfterTheDelay)
{
    FJetpack Jetpack;
    float Now = Jetpack.Run(1.0f, 1.0f, Boosting);
    ASSERT_NEAR(Jetpack.Jet().Fuel, 90.0f, 1e-3f);
    const float Landed = Now + Frame;
    Now = Jetpack.Run(Now, 1.2f, APawn::MoveWalking);
    EXPECT_NEAR(Jetpack.Jet().Fuel, 90.0f, 1e-3f) << "nothing for 1.25 s after the last boost";
    EXPECT_FALSE(Jetpack.Jet().RegenEffect);
    Now = Jetpack.Run(Now, 0.1f, APawn::MoveWalking);
    EXPECT_TRUE(Jetpack.Jet().RegenEffect) << "the refill shows while it runs";
    Now = Jetpack.Run(Now, 0.2f, APawn::MoveWalking);
    const float Refilled = Jetpack.Jet().Fuel - 90.0f;
    EXPECT_NEAR(Refilled, 20.0f * (Now - (Landed + 1.25f)), 0.4f) << "20 a second";
    EXPECT_NEAR(Jetpack.Jet().ReserveFuel, 500.0f - Refilled, 1e-3f) << "the reserve pays for it";
    Jetpack.Run(Now, 2.0f, APawn::MoveWalking);
    EXPECT_EQ(Jetpack.Jet().Fuel, 100.0f) << "never above the maximum";
    EXPECT_NEAR(Jetpack.Jet().ReserveFuel, 490.0f, 1e-3f);
    EXPECT_EQ(Jetpack.Published("Fuel"), 100.0f);
    EXPECT_FALSE(Jetpack.Jet().RegenEffect) << "a full tank refills no more";
}

TEST(JetpackFuel, AHugeReserveComesBackCappedAfterOneStore)
{
    FJetpack Jetpack(MiloJetpackItem);
    EXPECT_EQ(Jetpack.Published("ReserveFuel"), 9999999.0f);
    Jetpack.At(1.1f);
    const FZorvItemEntry* Stored = Jetpack.Find(MiloJetpackItem);
    ASSERT_NE(Stored, nullptr);
    EXPECT_EQ(Stored->LoadedAmmo, ZorvGadgetSystem::PackFuel(20.0f, 200000.0f));
    FZorvItemEntry Keep = *Stored;
    Jetpack.Take(MiloJetpackItem);
    Jetpack.At(1.2f);
    ASSERT_EQ(Jetpack.Applied(), nullptr);
    Jetpack.Inventory().Inventory.Add(Keep);
    Jetpack.At(1.3f);
    ASSERT_NE(Jetpack.Applied(), nullptr);
    EXPECT_EQ(Jetpack.Published("ReserveFuel"), 200000.0f);
}

TEST(JetpackFuel, TheSetIsRewrittenWhenItsWholeNumberChangesOrTheTankIsEmptyOrFull)
{
    FJetpack Jetpack;
    ZorvGadgetSystem::FApplied& Jet = Jetpack.Jet();
    Jetpack.Pawn().LastClientMovementMode = APawn::MoveFalling;
    const struct
    {
        float ServerFuel, Published, Expected;
    } Cases[] = {
        {57.4f, 57.0f, 57.0f},
        {57.6f, 57.0f, 58.0f},
        // Empty and full are written at once and exactly.
        {0.0f, 3.0f, 0.0f},
        {100.0f, 99.6f, 100.0f},
    };
    float Now = 10.0f;
    for (const auto& Case : Cases)
    {
        Jet.Fuel = Case.ServerFuel;
        Jet.ReserveFuel = 0.0f;
        UZorvJumpBoostSet::Set(Jetpack.Set(), "Fuel", Case.Published);
        Now += 1.0f;
        Jetpack.At(Now);
        EXPECT_EQ(Jetpack.Published("Fuel"), Case.Expected) << Case.ServerFuel << " over " << Case.Published;
    }
    // A change of the whole number waits 0.2 s after the last write.
    Jet.Fuel = 41.0f;
    UZorvJumpBoostSet::Set(Jetpack.Set(), "Fuel", 40.0f);
    Jetpack.At(Now + 0.1f);
    EXPECT_EQ(Jetpack.Published("Fuel"), 40.0f);
    Jetpack.At(Now + 0.25f);
    EXPECT_EQ(Jetpack.Published("Fuel"), 41.0f);
}

TEST(JetpackFuel, RunningDryMidBoostCorrectsAtMostEveryThreeTenths)
{
    FJetpack Jetpack;
    Jetpack.Jet().Fuel = 0.5f;
    Jetpack.Pawn().EstimatedVelocity = FVector{300.0f, -200.0f, 450.0f};
    Jetpack.Pawn().LastClientMovementMode = Boosting;
    std::vector<float> Corrections;
    float Now = 2.0f;
    for (int Index = 0; Index < 90; ++Index)
    {
        Now += Frame;
        Jetpack.At(Now);
        if (!Jetpack.Pawn().bMovementModeCorrectionPending) continue;
        Corrections.push_back(Now);
        EXPECT_EQ(Jetpack.Pawn().CorrectionMovementMode, APawn::MoveFalling);
        ASSERT_TRUE(Jetpack.Pawn().CorrectionVelocity);
        EXPECT_EQ(*Jetpack.Pawn().CorrectionVelocity, (FVector{300.0f, -200.0f, 0.0f})) << "no upward push";
        Jetpack.Pawn().bMovementModeCorrectionPending = false;
    }
    ASSERT_GE(Corrections.size(), 2u);
    for (size_t Index = 1; Index < Corrections.size(); ++Index)
        EXPECT_GE(Corrections[Index] - Corrections[Index - 1], 0.3f - 1e-4f);
    EXPECT_EQ(Jetpack.Jet().Fuel, 0.0f);
}

} // namespace
