#pragma once

// stand-in: subsystem 17 (special items and powers)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A box a junk rift leaves behind; hidden once it has been opened.
class AZorvJunkRiftBox : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftBox)

    bool HiddenInGame = false;
};

class AZorvJunkRiftAmmoBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftAmmoBox)
};

// A box of building resources: which, how many and how it looks.
class AZorvJunkRiftResourceBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftResourceBox)

    // The item definition (process-wide) of the resource.
    UObject* ItemDefToSpawn = nullptr;
    int32_t ItemCountToSpawn = 0;
    int32_t MeshIndex = 0;
    // 0 wood; the client knows five resource types.
    uint8_t ResourceType = 0;
};

// A box that releases a drone; the client sees it as a rift spawner.
class AZorvJunkRiftDroneBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftDroneBox)
};

} // namespace vorel
