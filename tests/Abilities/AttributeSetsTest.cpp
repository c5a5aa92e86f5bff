#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthBarComponent.h"
#include "Abilities/ZorvHealthSet.h"

#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/ObjectGlobals.h"
#include "Game/Building/BuildingWall.h"
#include "TestKit/WorldTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorel::test
{

class ADerivedPlayerStateForSets : public APlayerState
{
    VOREL_CLASS(ADerivedPlayerStateForSets)
};

namespace
{

template <typename TSet>
TSet* NewSet(UObject* Outer)
{
    return UObjectGlobals::NewObject<TSet>(Outer, GUClassArray::StaticClass<TSet>());
}

TEST(AttributeSets, ConstructorsGiveTheirDefaults)
{
    auto World = MakeWorldForTest();
    auto* State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    const auto* Movement = NewSet<UZorvMovementSet>(State);
    const float MovementValues[] = {Movement->WalkSpeed,          Movement->RunSpeed,   Movement->SprintSpeed,
                                    Movement->FlySpeed,           Movement->CrouchedRunSpeed,
                                    Movement->CrouchedSprintSpeed, Movement->BackwardSpeedMultiplier,
                                    Movement->JumpHeight,         Movement->SpeedMultiplier, Movement->GravityZScale};
    const float MovementDefaults[] = {200, 410, 550, 1400, 290, 420, 0.65f, 1, 1, 1};
    for (size_t Index = 0; Index < std::size(MovementDefaults); ++Index)
        EXPECT_EQ(MovementValues[Index], MovementDefaults[Index]) << "movement attribute " << Index;
    EXPECT_FALSE(Movement->bGravityZScaleChanged);

    const auto* Stamina = NewSet<UZorvPlayerAttrSet>(State);
    EXPECT_EQ(Stamina->Stamina, 100.0f);
    EXPECT_EQ(Stamina->StaminaRegenRate, 10.0f);
    EXPECT_EQ(Stamina->StaminaRegenDelay, 1.0f);
    EXPECT_EQ(Stamina->MaxStamina, 100.0f);

    const auto* Health = NewSet<UZorvHealthSet>(State);
    EXPECT_EQ(Health->Health, 0.0f);
    EXPECT_EQ(Health->MaxHealth, 0.0f);
    EXPECT_EQ(Health->Shield, 0.0f);
    EXPECT_EQ(Health->MaxShield, 0.0f);

    const auto* Advanced = NewSet<UZorvAdvancedMovementSet>(State);
    EXPECT_FALSE(Advanced->bInUse) << "not sent until a system uses it";
    const auto* Boost = NewSet<UZorvJumpBoostSet>(State);
    EXPECT_EQ(Boost->Values, std::vector<float>(13, 0.0f));
    EXPECT_FALSE(NewSet<UZorvHealthBarComponent>(State)->bIsHealthBarVisible);
}

TEST(AttributeSets, ApplyOptionsParsesInvariantNumbersWithoutAClamp)
{
    struct FCase
    {
        const char* Text;
        float WalkSpeed;
    };
    const FCase Cases[] = {{"250.5", 250.5f}, {" 1e2 ", 100.0f}, {"fast", 200.0f},
                           {"1,000", 200.0f}, {"-5", -5.0f},     {"0", 0.0f}};
    for (const FCase& Case : Cases)
    {
        const RErederIzuravi Options{{"WALK_SPEED", Case.Text}};
        UZorvMovementSet Set;
        Set.WalkSpeed = 1.0f;
        UZorvMovementSet::ApplyOptions(Set, Options);
        EXPECT_EQ(Set.WalkSpeed, Case.WalkSpeed) << Case.Text;
    }

    // Every key of both sets, and what is left alone.
    const RErederIzuravi Options{{"RUN_SPEED", "1"},          {"SPRINT_SPEED", "2"},     {"CROUCHED_RUN_SPEED", "3"},
                                 {"CROUCHED_SPRINT_SPEED", "4"}, {"BACKWARD_SPEED_MULTIPLIER", "5"},
                                 {"JUMP_HEIGHT", "6"},         {"SPEED_MULTIPLIER", "7"}, {"STAMINA", "8"},
                                 {"STAMINA_REGEN_RATE", "9"},  {"STAMINA_REGEN_DELAY", "10"}, {"MAX_STAMINA", "11"},
                                 {"walk_speed", "12"}};
    UZorvMovementSet Movement;
    Movement.FlySpeed = 5.0f;
    Movement.GravityZScale = 0.2f;
    Movement.bGravityZScaleChanged = true;
    UZorvMovementSet::ApplyOptions(Movement, Options);
    EXPECT_EQ(Movement.WalkSpeed, 200.0f) << "keys are exact";
    const float Values[] = {Movement.RunSpeed, Movement.SprintSpeed, Movement.CrouchedRunSpeed,
                            Movement.CrouchedSprintSpeed, Movement.BackwardSpeedMultiplier, Movement.JumpHeight,
                            Movement.SpeedMultiplier};
    for (size_t Index = 0; Index < std::size(Values); ++Index) EXPECT_EQ(Values[Index], float(Index + 1));
    EXPECT_EQ(Movement.FlySpeed, 5.0f);
    EXPECT_EQ(Movement.GravityZScale, 0.2f);
    EXPECT_TRUE(Movement.bGravityZScaleChanged);
    UZorvPlayerAttrSet Stamina;
    UZorvPlayerAttrSet::ApplyOptions(Stamina, Options);
    EXPECT_EQ(Stamina.Stamina, 8.0f);
    EXPECT_EQ(Stamina.StaminaRegenRate, 9.0f);
    EXPECT_EQ(Stamina.StaminaRegenDelay, 10.0f);
    EXPECT_EQ(Stamina.MaxStamina, 11.0f);
}

TEST(AttributeSets, HealthChangesForceAnUpdateOfExactlyAPlayerState)
{
    auto World = MakeWorldForTest();
    auto* State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    auto* Derived = World->SpawnActor<ADerivedPlayerStateForSets>(GUClassArray::StaticClass<ADerivedPlayerStateForSets>());
    auto* Wall = World->SpawnActor<ABuildingWall>(GUClassArray::StaticClass<ABuildingWall>());
    using E = UZorvHealthSet::EAttribute;
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        const char* What;
        AActor* Owner;
        E Attribute;
        float Before;
        float Value;
        int32_t Updates;
    };
    const FCase Cases[] = {
        {"a player's new value", State, E::Health, 100, 75, 1},
        {"a player's same value", State, E::Shield, 50, 50, 0},
        {"a player's NaN is never equal", State, E::MaxShield, NaN, NaN, 1},
        {"a building piece's new value", Wall, E::Health, 100, 75, 0},
        {"a derived player state's new value", Derived, E::MaxHealth, 100, 75, 0},
    };
    for (const FCase& Case : Cases)
    {
        auto* Set = NewSet<UZorvHealthSet>(Case.Owner);
        const float* Fields[] = {&Set->Health, &Set->MaxHealth, &Set->Shield, &Set->MaxShield};
        float* Field = const_cast<float*>(Fields[int(Case.Attribute)]);
        *Field = Case.Before;
        const auto Before = Case.Owner->NetUpdateCounter;
        UZorvHealthSet::Set(*Set, Case.Attribute, Case.Value);
        EXPECT_EQ(Case.Owner->NetUpdateCounter - Before, Case.Updates) << Case.What;
        if (!std::isnan(Case.Value))
        {
            EXPECT_EQ(*Field, Case.Value) << Case.What;
        }
    }
}

TEST(AttributeSets, RestoreAndJumpBoostNames)
{
    UZorvAdvancedMovementSet Advanced;
    Advanced.GroundFriction = 0.1f;
    Advanced.BrakingDecelerationWalking = 10.0f;
    Advanced.BrakingDecelerationFalling = 5.0f;
    Advanced.MaxAcceleration = 200.0f;
    Advanced.BrakingFrictionFactor = 0.0f;
    Advanced.bInUse = true;
    UZorvAdvancedMovementSet::Restore(Advanced);
    EXPECT_EQ(Advanced.GroundFriction, 8.0f);
    EXPECT_EQ(Advanced.BrakingDecelerationWalking, 1000.0f);
    EXPECT_EQ(Advanced.BrakingDecelerationFalling, 0.0f);
    EXPECT_EQ(Advanced.MaxAcceleration, 1000.0f);
    EXPECT_EQ(Advanced.BrakingFrictionFactor, 2.0f);
    EXPECT_TRUE(Advanced.bInUse);

    UZorvJumpBoostSet Boost;
    UZorvJumpBoostSet::Set(Boost, "Fuel", 42.0f);
    UZorvJumpBoostSet::Set(Boost, "fuel", 7.0f);
    UZorvJumpBoostSet::Set(Boost, "NoSuchValue", 7.0f);
    std::vector<float> Expected(13, 0.0f);
    Expected[2] = 42.0f;
    EXPECT_EQ(Boost.Values, Expected);
    UZorvJumpBoostSet::Set(Boost, "LateralAcceleration", 1.5f);
    EXPECT_EQ(Boost.Values.back(), 1.5f);
}

} // namespace
} // namespace vorel::test
