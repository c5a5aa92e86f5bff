#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilityTargetDataHandle;

// The weapon shots the server flies as projectiles. The profile table (how
// each projectile class flies) and the grappler rule are final; the launch,
// the flight and the tick come with the projectiles.
class ZorvWeaponProjectiles
{
public:
    // How a shot flies.
    enum class EKind : uint8_t
    {
        // To the reported hit point; the hit is applied on arrival.
        Bullet = 0,
        // To the hit point, exploding there; the hit itself is not applied.
        Rocket = 1,
        // A thrown-item projectile with bounces and a fuse.
        Grenade = 2,
        // A thrown-item projectile that senses pawns around it.
        ProxGrenade = 3,
        // Sticks where it lands and explodes a moment later.
        StickyArrow = 4,
        // A grappling hook.
        Hook = 5,
    };
    static std::string_view KindName(EKind Kind);

    // How one projectile class flies.
    struct FProfile
    {
        EKind Kind = EKind::Bullet;
        // Units per second.
        float Speed = 0.0f;
        // Of the world's gravity; 0 flies straight.
        float GravityScale = 0.0f;
        // Hooks only: the longest shot and how long a biting hook stays.
        float HookRange = 0.0f;
        float HookLifespan = 0.0f;

        bool operator==(const FProfile&) const = default;
        std::string ToString() const;
    };

    // The profile of a projectile class by its short name (after the last
    // "."), ignoring case; null for a class that is not flown.
    static const FProfile* ProfileFor(std::string_view ShortClassName);
    static size_t ProfileCount();

    // Projectiles in flight; none are simulated yet.
    static void Tick(UWorld&) {}
    // Grappling hooks: a weapon definition name that starts with
    // "WID_Hook_Gun" or "WID_Badger_Grape", in any case; none is no hook.
    static bool IsGrappler(std::optional<std::string_view> ItemName);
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
