#pragma once

// A driving client's vehicle content block as the client writes it: fields of
// a handle below the class's bound, a packed size and the payload, one of
// them the physics state (handle 17, 433 bits). Tests, benchmarks and fuzz
// seeds write the same bits.

#include "TestKit/ClientRpcEncoder.h"

#include "Core/Vector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vorel::test
{

struct FVehicleState
{
    FVector Location;
    // The rotation as a unit quaternion (x, y, z, w).
    std::array<float, 4> Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    FVector Linear;
    FVector Angular;
    uint16_t Key = 0;
    bool bValid = true;
};

// The four rotation components the wire carries for a quaternion: offset
// and scaled per component.
inline std::array<float, 4> WireRotation(const std::array<float, 4>& Q)
{
    return {Q[0] + 2.5f, Q[1] * 0.3f, Q[2] - 2.0f, Q[3] * -1.2f};
}

// The 433 bits of the physics state field, the rotation given as the four
// wire components.
inline FClientBits VehicleStateBits(const FVehicleState& State, const std::array<float, 4>& Components)
{
    FClientBits Bits;
    Bits.Bit(State.bValid);
    Bits.Vector(State.Location.X, State.Location.Y, State.Location.Z);
    for (const float Component : Components) Bits.F32(Component);
    Bits.Vector(State.Linear.X, State.Linear.Y, State.Linear.Z);
    Bits.Vector(State.Angular.X, State.Angular.Y, State.Angular.Z);
    Bits.U16(State.Key);
    return Bits;
}

inline FClientBits VehicleStateBits(const FVehicleState& State)
{
    return VehicleStateBits(State, WireRotation(State.Rotation));
}

// One field of a vehicle block.
struct FVehicleBlockField
{
    uint32_t Handle = 0;
    FClientBits Payload;
};

// A block's payload: its fields written with the handle bound Bound.
inline FClientBits VehicleBlockPayload(const std::vector<FVehicleBlockField>& Fields, uint32_t Bound)
{
    FClientBits Out;
    for (const FVehicleBlockField& Field : Fields)
    {
        Out.Int(Field.Handle, Bound);
        Out.Packed(uint32_t(Field.Payload.Num()));
        Out.Append(Field.Payload);
    }
    return Out;
}

// The whole content block on the vehicle's channel: the layout bit, the
// actor bit, the payload size, the payload.
inline FClientBits VehicleContentBlock(const FClientBits& Payload)
{
    FClientBits Out;
    Out.Bit(false).Bit(true).Packed(uint32_t(Payload.Num()));
    Out.Append(Payload);
    return Out;
}

} // namespace vorel::test
