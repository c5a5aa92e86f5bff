#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Replication/FastArraySerializer.h"

#include <string>
#include <vector>

namespace vorel
{

// One attribute an effect modifies.
struct FGameplayEffectModifiedAttribute
{
    std::string AttributeName;
    UObject* First = nullptr;
    UObject* Second = nullptr;
    float Magnitude = 0.0f;
};

// The spec an active effect carries. A stand-in with the fields the effect
// fast array sends, in declaration order.
struct FGameplayEffectSpecForActiveEffect
{
    UObject* Def = nullptr;
    std::vector<FGameplayEffectModifiedAttribute> ModifiedAttributes;
    std::vector<float> Magnitudes;
    float Duration = -1.0f;
    float SecondFloat = 0.0f;
    float ThirdFloat = 1.0f;
    int32_t IntField = 1;
    float LastFloat = 1.0f;
};

// An effect active on an ability system.
struct FActiveGameplayEffect : IFastArrayItem
{
    FGameplayEffectSpecForActiveEffect Spec;
    FPredictionKey PredictionKey;
    float StartWorldTime = 0.0f;
};

} // namespace vorel
