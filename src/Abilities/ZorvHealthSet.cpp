#include "Abilities/ZorvHealthSet.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "World/PlayerState.h"

namespace vorel
{

UZorvHealthSet* UZorvHealthSet::Of(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return nullptr;
    for (UObject* Set : PlayerState->AbilitySystemComponent->SpawnedAttributes)
        if (auto* Health = dynamic_cast<UZorvHealthSet*>(Set)) return Health;
    return nullptr;
}

} // namespace vorel
