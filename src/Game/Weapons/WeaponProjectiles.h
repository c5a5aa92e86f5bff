#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include <string_view>

namespace vorel
{

class UWorld;

// The weapon code's projectiles. What the pawn needs: whether an item is a
// grappling hook.
class ZorvWeaponProjectiles
{
public:
    // Projectiles in flight; none are simulated yet.
    static void Tick(UWorld&) {}
    // Item names of grappling hooks contain "Grappler" (any case).
    static bool IsGrappler(std::string_view ItemName);
};

} // namespace vorel
