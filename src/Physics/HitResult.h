#pragma once

// stand-in: subsystem 8 (collision and terrain)

#include "Core/Name.h"
#include "Core/Vector.h"

#include <string>

namespace vorel
{

class FBitWriter;

// What a trace hit: the parts the server replicates and prints. A stand-in
// until the collision world lands; its wire form and text stay as here.
struct FHitResult
{
    bool bBlockingHit = false;
    bool bStartPenetrating = false;
    float Time = 1.0f;
    FVector Location;
    FVector ImpactPoint;
    FVector Normal;
    FVector ImpactNormal;
    FName BoneName;

    // Flags (2 bits), time (32 bits), then the four vectors as three float32 each.
    void NetSerializeWrite(FBitWriter& Writer) const;

    bool operator==(const FHitResult&) const = default;
    // The diagnostic text: blocking and penetration, time, where, and the bone.
    std::string ToString() const;
};

} // namespace vorel
