#pragma once

#include "Core/Guid.h"
#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vorel
{

// The actor of a held weapon or tool: which inventory row it is, its
// magazine and the abilities it was granted with. The equip logic fills it,
// the unequip logic clears its grants and destroys it; the fields are read
// and written directly by the shots, the reload and the vehicle seats.
class AZorvWeapon : public AActor
{
    VOREL_CLASS(AZorvWeapon)

    // Every client hears of every held weapon, whatever its distance or
    // owner: onlookers draw it in the holder's hands.
    AZorvWeapon() { bAlwaysRelevant = true; }

    int32_t WeaponLevel = 0;
    // The item definition, or the gadget's weapon definition (process-wide);
    // its object name keys the weapon stats and the item catalogue.
    UObject* WeaponData = nullptr;
    // Grants made for the weapon beyond the three below.
    std::vector<int32_t> ExtraAbilityHandles;
    // Building tools only.
    UObject* DefaultMetadata = nullptr;
    // The edit tool only: the building actor being edited.
    TWeakObjectPtr<AActor> EditTarget;
    // A weapon mounted on a vehicle: the vehicle and the seat it is fired from.
    struct FMountedWeaponInfo
    {
        TWeakObjectPtr<AActor> HostVehicleCachedActor;
        int32_t HostVehicleSeatIndexCached = 0;
    } MountedWeaponInfoRepped;
    int32_t AmmoCount = 0;
    // -1: nothing granted.
    int32_t PrimaryAbilitySpecHandle = -1;
    int32_t SecondaryAbilitySpecHandle = -1;
    int32_t ReloadAbilitySpecHandle = -1;
    bool bIsReloadingWeapon = false;
    // The vehicle weapons' rocket cooldown.
    bool bRocketsOnCooldown = false;
    // The equipped inventory entry's ItemGuid: finds the weapon's own row.
    FGuid ItemEntryGuid;
    // How many more shot reports the weapon's fire rate allows at once, and
    // the world time that was counted (the shot checks keep both).
    float ShotReportCredit = 0.0f;
    float ShotReportCreditTime = -std::numeric_limits<float>::infinity();
};

} // namespace vorel
