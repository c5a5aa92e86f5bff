#include "Abilities/ZorvHealthSet.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "World/PlayerState.h"

#include <typeinfo>

namespace vorel
{

UZorvHealthSet* UZorvHealthSet::Of(const APlayerState* PlayerState)
{
    if (PlayerState == nullptr || PlayerState->AbilitySystemComponent == nullptr) return nullptr;
    for (UObject* Set : PlayerState->AbilitySystemComponent->SpawnedAttributes)
        if (auto* Health = dynamic_cast<UZorvHealthSet*>(Set)) return Health;
    return nullptr;
}

void UZorvHealthSet::Set(UZorvHealthSet& HealthSet, EAttribute Attribute, float Value)
{
    float* Field = nullptr;
    switch (Attribute)
    {
    case EAttribute::Health: Field = &HealthSet.Health; break;
    case EAttribute::MaxHealth: Field = &HealthSet.MaxHealth; break;
    case EAttribute::Shield: Field = &HealthSet.Shield; break;
    case EAttribute::MaxShield: Field = &HealthSet.MaxShield; break;
    }
    if (*Field == Value) return;
    *Field = Value;
    // Exactly a player state: a vehicle's or a building piece's set only stores.
    UObject* Outer = HealthSet.Outer;
    if (Outer != nullptr && typeid(*Outer) == typeid(APlayerState)) static_cast<APlayerState*>(Outer)->ForceNetUpdate();
}

} // namespace vorel
