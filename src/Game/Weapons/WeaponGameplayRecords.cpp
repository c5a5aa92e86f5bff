// A thrown item lying in the world (a lit stick) is picked up on the
// interact key.

#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Rpc/Interaction.h"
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
