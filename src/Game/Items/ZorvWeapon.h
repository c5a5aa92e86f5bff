#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include "Core/Guid.h"
#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// The actor of a held weapon or tool: which inventory row it is, its
// ammunition and the abilities it was granted with.
class AZorvWeapon : public AActor
{
    VOREL_CLASS(AZorvWeapon)

    // The item definition, or the gadget's weapon definition (process-wide).
    UObject* WeaponData = nullptr;
    FGuid ItemEntryGuid;
    int32_t WeaponLevel = 0;
    int32_t AmmoCount = 0;
    int32_t PrimaryAbilityHandle = -1;
    int32_t SecondaryAbilityHandle = -1;
    int32_t ReloadAbilityHandle = -1;
    std::vector<int32_t> ExtraAbilityHandles;
    // Building tools only.
    UObject* BuildingMetadata = nullptr;
    // The edit tool only: the building actor being edited.
    TWeakObjectPtr<AActor> EditTarget;
    // A weapon mounted on a vehicle: the vehicle and the seat it is fired from.
    TWeakObjectPtr<AActor> HostVehicleCachedActor;
    int32_t HostVehicleSeatIndexCached = 0;
    bool bIsReloadingWeapon = false;
    // The mech's rocket weapon.
    bool bRocketsOnCooldown = false;
};

} // namespace vorel
