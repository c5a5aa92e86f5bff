// A thrown item lying in the world (a lit stick) is picked up on the
// interact key.

#include "Game/Loot/Interaction.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "World/GameplayRecord.h"

namespace vorel
{

namespace
{

bool PickUpProjectile(FInteraction& Act, AActor& Target)
{
    ZorvProjectileSystem::TryPickUp(Act.Pawn, static_cast<AZorvProjectileBase&>(Target));
    return true;
}

const FGameplayRecordRegistrar ProjectileRecord(
    GameplayRecordDecl<AZorvProjectileBase, AActor>({.Interact = {300, &PickUpProjectile}}));

} // namespace

} // namespace vorel
