#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vorel
{

class APawn;
class AZorvOrvaneVehicle;
class UWorld;

// The driving client's physics state, which it sends inside the content
// blocks of its vehicle's channel, and flipping a tipped-over vehicle back
// onto its wheels.
//
// The server does not know the field numbering of every vehicle Blueprint,
// so a block is read by trying field-handle bounds until it parses: each
// field is a handle (a bounded integer, its bits least significant first), a
// packed payload size and the payload, and the physics state is the field of
// handle 17 with exactly 433 bits. The bound that found a state is kept per
// vehicle class for the life of the process and tried first.
struct ZorvVehicleFlip
{
    static constexpr uint32_t PhysicsHandle = 17;
    static constexpr int64_t PhysicsBits = 433;
    static constexpr uint32_t FirstBound = 18;
    static constexpr uint32_t LastBound = 256;
    // A flip holds its orientation correction this long, and a vehicle
    // cannot be flipped again sooner than RepeatSeconds after one.
    static constexpr float CorrectionSeconds = 3.0f;
    static constexpr float RepeatSeconds = 1.5f;

    struct FState : FWorldSubsystem
    {
        // Vehicles flipped in the last CorrectionSeconds.
        std::vector<TWeakObjectPtr<AZorvOrvaneVehicle>> Flipped;
    };

    // The block from bit Start up to bit End of Bits, from the driver's
    // client. Never throws: a failure inside is logged and the block dropped.
    static void ReadBlock(AZorvOrvaneVehicle& Vehicle, std::span<const uint8_t> Bits, int64_t Start, int64_t End);
    // -1: the block does not parse with this bound; 0: it parses without a
    // physics state; 1: it parses and the state was applied.
    static int32_t TryParse(std::span<const uint8_t> Bits, int64_t Start, int64_t End, uint32_t Bound,
                            AZorvOrvaneVehicle& Vehicle);
    // The physics state whose payload starts at Position.
    static void Apply(AZorvOrvaneVehicle& Vehicle, std::span<const uint8_t> Bits, int64_t Position);
    // Count bits (at most 64) from Position on, least significant first;
    // Position advances. Bits beyond the buffer are a misuse
    // (std::out_of_range).
    static uint64_t ReadBits(std::span<const uint8_t> Bits, int64_t& Position, int32_t Count);

    // An interaction with a driverless vehicle: true when it was used by a
    // flip (done now, or refused as a repeat) and the pawn must not board.
    static bool TryFlip(AZorvOrvaneVehicle& Vehicle, APawn& Pawn);
    // Ends the orientation correction of flips CorrectionSeconds old.
    static void Tick(UWorld& World, float Now);
};

} // namespace vorel
