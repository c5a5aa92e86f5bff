#pragma once

#include "Game/Gadgets/ZorvJunkRiftSpawner.h"

#include <cstdint>

namespace vorel
{

// A supply box a junk rift drops; hidden once it has landed and opened.
class AZorvJunkRiftBox : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftBox)

    bool HasNativeAbilitySubobjects() const override { return true; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override { return JunkRiftAttributeSetNames; }

    bool HiddenInGame = false;
};

class AZorvJunkRiftAmmoBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftAmmoBox)
};

// A box of 30 building resources: which, how many and how it looks.
class AZorvJunkRiftResourceBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftResourceBox)

    // The item definition (process-wide) of the resource.
    UObject* ItemDefToSpawn = nullptr;
    int32_t ItemCountToSpawn = 0;
    // Which of two box meshes clients show.
    int32_t MeshIndex = 0;
    // 0 wood, 1 stone, 2 metal.
    uint8_t ResourceType = 0;
};

// A box that releases a drone; the client sees it as a rift spawner.
class AZorvJunkRiftDroneBox : public AZorvJunkRiftBox
{
    VOREL_CLASS(AZorvJunkRiftDroneBox)
};

} // namespace vorel
