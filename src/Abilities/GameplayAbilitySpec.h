#pragma once

#include "Core/Object.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// A granted ability. A stand-in with the fields the ability fast array sends.
struct FGameplayAbilitySpec : IFastArrayItem
{
    int32_t Handle = 0;
    UObject* Ability = nullptr;
    int32_t FirstField = 1;
    int32_t SecondField = -1;
    UObject* SourceObject = nullptr;
    std::vector<UObject*> ReplicatedInstances;
};

} // namespace vorel
