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

// minimal: props under building slots, until the map structures land.
bool ZorvMapStructures::SlotBlocked(const FVector&, uint8_t, const ZorvMapProps::FMapProp*& Blocker, float) const
{
    Blocker = nullptr;
    return false;
}

} // namespace vorel
