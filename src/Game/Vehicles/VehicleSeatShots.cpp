// The seat weapons' reported shots: which weapons fly a visible projectile,
// at what speed and under how much gravity, and which hold their hit back
// until the projectile arrives.

#include "Game/Vehicles/VehicleShots.h"

#include "Abilities/GameplayAbilityTargetData.h"
#include "Core/ExactClass.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <algorithm>
#include <array>

namespace vorel
{

namespace
{
constexpr std::string_view TowHookWeapon = "WID_Octopus_Weapon";

struct FShotProjectileRow
{
    std::string_view Weapon;
    ZorvVehicleShots::FShotProjectile Projectile;
};
constexpr std::array<FShotProjectileRow, 4> ShotProjectiles = {{
    {"Ferret_Weapon",
     {"/Game/Weapons/ZORV_RocketLaunchers/Blueprints/B_Prj_Ranged_Ferret_Orvane.B_Prj_Ranged_Ferret_Orvane_C", 50000.0f,
      0.0f}},
    {TowHookWeapon,
     {"/Game/Orvane/Items/Weapons/Vehicles/B_Prj_OctopusTowhook_Orvane.B_Prj_OctopusTowhook_Orvane_C", 20000.0f, 0.0f}},
    {"ShipCannon_Weapon",
     {"/Game/Orvane/Items/Weapons/Vehicles/B_Prj_Orvane_ShipCannon.B_Prj_Orvane_ShipCannon_C", 7600.0f, 0.8f}},
    {"ShipCannon_Weapon_InCannon",
     {"/Game/Orvane/Items/Weapons/Vehicles/B_Prj_Orvane_ShipCannon.B_Prj_Orvane_ShipCannon_C", 7600.0f, 0.8f}},
}};

APlayerState* PlayerStateOf(const APawn& Pawn)
{
    if (APlayerState* State = Pawn.PlayerState.Get()) return State;
    const AController* Controller = Pawn.Controller.Get();
    return Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
}
} // namespace

const ZorvVehicleShots::FShotProjectile* ZorvVehicleShots::ProjectileFor(std::string_view WeaponName)
{
    const FCaseFoldEqual Equal;
    const auto Found = std::find_if(ShotProjectiles.begin(), ShotProjectiles.end(),
                                    [&](const FShotProjectileRow& Row) { return Equal(Row.Weapon, WeaponName); });
    return Found != ShotProjectiles.end() ? &Found->Projectile : nullptr;
}

bool ZorvVehicleShots::DefersHit(std::string_view WeaponName)
{
    return ProjectileFor(WeaponName) != nullptr && !FCaseFoldEqual{}(WeaponName, TowHookWeapon);
}

void ZorvVehicleShots::OnShot(APawn& Shooter, AZorvWeapon& Weapon, const FGameplayAbilityTargetDataHandle* TargetData)
{
    auto* Vehicle = ExactClass::AsExactly<AZorvOrvaneVehicle>(Weapon.MountedWeaponInfoRepped.HostVehicleCachedActor.Get());
    UWorld* World = Shooter.GetWorld();
    if (Vehicle == nullptr || World == nullptr || TargetData == nullptr) return;
    if (!World->Options[VehicleSettings::ShotProjectiles]) return;
    const std::string Name = Weapon.WeaponData != nullptr ? Weapon.WeaponData->Name.ToString() : std::string();
    const FShotProjectile* Row = ProjectileFor(Name);
    if (Row == nullptr) return;
    AActor* TowingVehicle = AZorvOrvaneVehicle::IsOctopus(*Vehicle) ? Vehicle : nullptr;
    APlayerState* Deferred = DefersHit(Name) ? PlayerStateOf(Shooter) : nullptr;
    for (const FGameplayAbilityTargetData& Entry : TargetData->Data)
    {
        if (!Entry.HitResult) continue;
        const FHitResult& Hit = *Entry.HitResult;
        Spawn(*World, Shooter, Row->ClassPath, Hit.TraceStart, Hit.bBlockingHit ? Hit.Location : Hit.TraceEnd,
              TowingVehicle, Hit, std::nullopt, Row->Speed, Row->GravityScale, Deferred, nullptr, nullptr);
    }
}

} // namespace vorel
