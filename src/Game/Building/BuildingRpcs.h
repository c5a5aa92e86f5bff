#pragma once

// The building system's client RPCs on the harvesting player's controller.

#include "Core/Vector.h"

#include <cstdint>

namespace vorel
{

class AActor;
class UActorChannel;

bool SendClientReportDamagedResourceBuilding(UActorChannel& Channel, AActor* Building, uint8_t ResourceType,
                                             int32_t Amount, bool bFlag1, bool bFlag2);
// First is a unit direction, Second a location (packed at scale 10).
bool SendClientSpawnWeakSpotOnBuildingActor(UActorChannel& Channel, AActor* Building, const FVector& First,
                                            const FVector& Second);

} // namespace vorel
