#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

// One ability granted to a component, with the fields the ability fast array
// sends.
struct FGameplayAbilitySpec : IFastArrayItem
{
    int32_t Handle = -1;
    // The ability's asset object (process-wide; never freed).
    UObject* Ability = nullptr;
    int32_t FirstField = 1;
    int32_t SecondField = -1;
    TWeakObjectPtr<UObject> SourceObject;
    int32_t Level = -1;
    bool bInstantiated = false;
    std::vector<UObject*> ReplicatedInstances;

    bool operator==(const FGameplayAbilitySpec&) const = default;
    std::string ToString() const;
};

} // namespace vorel
