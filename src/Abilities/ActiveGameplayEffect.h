#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Replication/FastArraySerializer.h"

#include <string>
#include <vector>

namespace vorel
{

// One attribute an applied effect modifies: its name, the attribute's property
// object, the attribute's owning class and the magnitude. Active effects
// carry none; the damage cues' effects carry one.
struct FGameplayEffectModifiedAttribute
{
    std::string AttributeName;
    UObject* Attribute = nullptr;
    UObject* AttributeOwner = nullptr;
    float Magnitude = 0.0f;

    bool operator==(const FGameplayEffectModifiedAttribute&) const = default;
};

// What an active effect is; every field travels to clients, in this order.
struct FGameplayEffectSpecForActiveEffect
{
    // The effect definition's default object.
    UObject* Def = nullptr;
    std::vector<FGameplayEffectModifiedAttribute> ModifiedAttributes;
    std::vector<float> Magnitudes;
    // Seconds; -1 means no end. Only informs clients: the system that added
    // an effect removes it.
    float Duration = -1.0f;
    float SpareFloat = 0.0f;
    float FixedScale = 1.0f;
    int32_t FixedCount = 1;
    float FixedFactor = 1.0f;

    bool operator==(const FGameplayEffectSpecForActiveEffect&) const = default;
};

// An effect active on an ability-system component. Code that keeps an effect
// across ticks names it by its ReplicationId (given when it is added), never
// by a reference into the array, which moves as it grows.
struct FActiveGameplayEffect : IFastArrayItem
{
    FGameplayEffectSpecForActiveEffect Spec;
    FPredictionKey PredictionKey;
    // World seconds at which the effect was applied.
    float StartTime = 0.0f;
};

} // namespace vorel
