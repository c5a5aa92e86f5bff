#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// One ability granted to a component. Clients are sent Handle, Ability,
// Level, InputId, SourceObject and Instances, in that order.
struct FGameplayAbilitySpec : IFastArrayItem
{
    // Unique in the process, first 1, never reused.
    int32_t Handle = 0;
    // The ability's default object ("Default__" and the class name; an asset
    // object, never freed).
    UObject* Ability = nullptr;
    int32_t Level = 1;
    int32_t InputId = -1;
    TWeakObjectPtr<UObject> SourceObject;
    // The granted ability's replicated instance, if it has one.
    std::vector<UObject*> Instances;
    // The key of the latest activation, stored by the RPC handler.
    std::optional<FPredictionKey> ActivationPredictionKey;

    bool operator==(const FGameplayAbilitySpec&) const = default;
    std::string ToString() const;
};

} // namespace vorel
