#include "Abilities/ZorvMovementSet.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "World/PlayerState.h"

namespace vorel
{

UZorvMovementSet* UZorvMovementSet::Of(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return nullptr;
    for (UObject* Set : PlayerState->AbilitySystemComponent->SpawnedAttributes)
        if (auto* Movement = dynamic_cast<UZorvMovementSet*>(Set)) return Movement;
    return nullptr;
}

} // namespace vorel
