#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;

// The weapon code's projectiles. What the pawn needs: whether an item is a
// grappling hook.
class ZorvWeaponProjectiles
{
public:
    // Projectiles in flight; none are simulated yet.
    static void Tick(UWorld&) {}
    // Item names of grappling hooks contain "Grappler" (any case).
    static bool IsGrappler(std::string_view ItemName);
    // Whether the shot is flown as server projectiles (or a seat weapon's hit
    // deferred) instead of being applied now. No projectile is simulated yet
    // and no vehicle carries a seat weapon, so never.
    static bool Intercept(AActor&, const std::optional<int32_t>&, const FGameplayAbilityTargetDataHandle*)
    {
        return false;
    }
    // Grapplers pay their charge when the hook arrives.
    static bool SpendsAmmoOnArrival(const AZorvWeapon& Weapon);
};

} // namespace vorel
