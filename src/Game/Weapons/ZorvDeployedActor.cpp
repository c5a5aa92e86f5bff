#include "Game/Weapons/ZorvDeployedActor.h"

#include "Core/Log.h"


namespace vorel
{

void AZorvDeployedActor::Destroyed()
{
    ABuildingActor::Destroyed();
    for (const TWeakObjectPtr<AActor>& Weak : AttachedPieces)
    {
        AActor* Piece = Weak.Get();
        if (Piece == nullptr || Piece->bActorIsBeingDestroyed) continue;
        Log::Format("AZorvDeployedActor: '{}' is gone, so '{}' goes with it.", Name.ToString(),
                    Piece->Name.ToString());
        Piece->Destroy();
    }
    AttachedPieces.clear();
}

} // namespace vorel
