#include "GameModes/ZorvTeamPrivateInfo.h"

#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <typeinfo>

namespace vorel
{

bool AZorvTeamPrivateInfo::IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const
{
    if (Viewer != nullptr && typeid(*Viewer) == typeid(APlayerController))
    {
        if (const APlayerState* PlayerState = static_cast<const APlayerController*>(Viewer)->PlayerState.Get())
            return PlayerState->TeamIndex == TeamIndex;
    }
    return AActor::IsNetRelevantFor(Viewer, ViewLocation);
}

} // namespace vorel
