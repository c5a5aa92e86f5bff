#include "Game/Building/Map/MapStructures.h"

namespace vorel
{

std::optional<std::string> ZorvMapStructures::AnchoringStructure(const ABuildingActor&,
                                                                 const std::optional<std::vector<FVector>>&,
                                                                 const FVector&, const FVector&) const
{
    return std::nullopt;
}

bool ZorvMapStructures::DestroyedSurfaceUnder(float, float, float) const { return false; }

std::vector<int32_t> ZorvMapStructures::DestroyedShapesNear(const FVector&) const { return {}; }

} // namespace vorel
