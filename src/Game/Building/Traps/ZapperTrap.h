#pragma once

// The thrown zapper: where it lands becomes the nearest floor, wall or
// ceiling slot of the building grid, and the zapper's context item is placed
// there as a thrown trap.

#include "Core/Vector.h"

namespace vorel
{

class AActor;
class APawn;
class UWorld;

class ZorvZapperTrap
{
public:
    // Normal: the surface normal at the landing point (up when unknown).
    static void Place(UWorld& World, const FVector& Point, const FVector& Normal, APawn* Instigator);
    static FVector FloorPivot(float X, float Y, float Z, float Yaw);
    static float CardinalYaw(const AActor& Actor);
};

} // namespace vorel
