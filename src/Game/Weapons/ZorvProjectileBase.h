#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Physics/HitResult.h"
#include "World/Actor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

// A flying projectile (shells, arrows, dynamite, the towing hook): how fast
// and how heavily it flies, what stopped it, and the state of the kinds that
// carry more.
class AZorvProjectileBase : public AActor
{
    VOREL_CLASS(AZorvProjectileBase)

    std::optional<FHitResult> SimulationStoppingHit;
    // The towing hook's vehicle; a projectile with one replicates as the hook.
    TWeakObjectPtr<AActor> OwningVehicle;
    // The exploding arrow's hit.
    std::optional<FVector> HitLocation;
    FRotator HitRotation;
    float ReplicatedMaxSpeed = 0.0f;
    float GravityScale = 0.0f;
    // Dynamite only.
    float DetonationTime = 0.0f;
    int32_t ResumeSimulationCount = 0;
    bool bHasExploded = false;
    bool bIsBeingKilled = false;
    bool HitPlayer = false;
    bool IsExplodingArrow = false;
    bool IsTnt = false;
    // minimal until the thrown items land: what a trap writes on the visual
    // darts it spawns.
    std::string ItemName;
    FVector LaunchLocation;
};

} // namespace vorel
