#include "World/PlayerState.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Guid.h"
#include "Core/ObjectArena.h"
#include "World/Controller.h"
#include "World/Pawn.h"

namespace vorel
{

namespace
{
void ReleasePlayerStateSubObject(UObject* Object)
{
    if (Object != nullptr && Object->OwningArena() != nullptr) Object->OwningArena()->MarkForRelease(Object);
}
} // namespace

APlayerState::APlayerState() : HeroId(FGuid::NewGuid().ToString()) { bAlwaysRelevant = true; }

APawn* APlayerState::GetOwningPawn() const
{
    const AController* Controller = dynamic_cast<const AController*>(Owner.Get());
    return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
}

void APlayerState::Destroyed()
{
    if (AbilitySystemComponent == nullptr) return;
    for (UObject* Set : AbilitySystemComponent->SpawnedAttributes) ReleasePlayerStateSubObject(Set);
    for (UObject* Instance : AbilitySystemComponent->AbilityInstances) ReleasePlayerStateSubObject(Instance);
    ReleasePlayerStateSubObject(AbilitySystemComponent);
    AbilitySystemComponent = nullptr;
    MovementSet = nullptr;
    AdvancedMovementSet = nullptr;
    StaminaSet = nullptr;
    HealthSet = nullptr;
}

} // namespace vorel
