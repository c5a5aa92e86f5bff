#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include <string_view>

namespace vorel
{

class AActor;
class APlayerState;
class UWorld;
struct FHitResult;

// The harvesting weak spots: the glowing mark a melee weapon chases over a
// struck tree or wall. Where a hit lands on the weak-spot material is known
// today; placing and advancing the mark comes with the weapons code.
class ZorvWeakSpots
{
public:
    // The object path of the weak-spot physical material: the project's own
    // content, which clients report in a hit's physical-material name.
    static constexpr std::string_view MaterialPath = "/Game/Vorel/Physics/Materials/WeakSpot.WeakSpot";

    static void OnMeleeHit(UWorld&, APlayerState&, AActor&, const FHitResult&, bool, std::string_view) {}
};

} // namespace vorel
