#include "Game/Vehicles/VehicleFlip.h"

#include "Core/Class.h"
#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/NumberText.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace vorel
{

namespace
{
// A payload size is at most five bytes of seven value bits each.
constexpr int32_t MaxSizeBytes = 5;
// The rotation arrives offset and scaled per component.
constexpr float RotationOffsetA = 2.5f;
constexpr float RotationScaleB = 0.3f;
constexpr float RotationOffsetC = 2.0f;
constexpr float RotationScaleD = -1.2f;
// A rotation whose length is this far from 1 is not a unit quaternion. The
// bound is meant as 0.05 with a length of 1.05 outside it; in the client's
// floats such a length arrives as 1.04999995, so the bound sits just below.
constexpr float UnitTolerance = 0.0499f;
// The first states of a vehicle are logged, then one in this many.
constexpr int32_t LoggedFirstStates = 5;
constexpr int32_t LoggedStateEvery = 300;
// A reported position this far (squared, horizontally) from the pawn that
// flips the vehicle is stale: the rider's own is used.
constexpr float StalePositionSquared = 4000000.0f;
constexpr float FlipLift = 100.0f;
constexpr float TooShortSquared = 0.01f;

// The field-handle bound that last found a state, per vehicle class name
// ("?" for a vehicle without a class): one per vehicle Blueprint the server
// spawns, for the life of the process, read by every world's tick thread.
class FBoundCache
{
public:
    FBoundCache() { Bounds.reserve(31); }

    std::optional<uint32_t> Find(FName Key) const
    {
        std::shared_lock Guard(Lock);
        const auto Found = Bounds.find(Key);
        return Found != Bounds.end() ? std::optional<uint32_t>(Found->second) : std::nullopt;
    }

    // Two worlds learning one class at once both store a working bound; the
    // last write wins.
    void Store(FName Key, uint32_t Bound)
    {
        std::unique_lock Guard(Lock);
        Bounds[Key] = Bound;
    }

private:
    mutable std::shared_mutex Lock;
    std::unordered_map<FName, uint32_t> Bounds;
};

FBoundCache& BoundCache()
{
    static FBoundCache Instance;
    return Instance;
}

FName CacheKeyOf(const AZorvOrvaneVehicle& Vehicle)
{
    static const FName NoClass("?");
    return Vehicle.Class != nullptr ? Vehicle.Class->Name : NoClass;
}

float FloatOf(uint64_t Raw) { return std::bit_cast<float>(uint32_t(Raw)); }

// (0, 0, 1) and (1, 0, 0) turned by the unit quaternion (x, y, z, w).
FVector UpOf(const ZorvZiplineSystem::FQuat& Q)
{
    const auto [X, Y, Z, W] = Q;
    return FVector{2.0f * (X * Z + W * Y), 2.0f * (Y * Z - W * X), 1.0f - 2.0f * (X * X + Y * Y)};
}

FVector ForwardOf(const ZorvZiplineSystem::FQuat& Q)
{
    const auto [X, Y, Z, W] = Q;
    return FVector{1.0f - 2.0f * (Y * Y + Z * Z), 2.0f * (X * Y + W * Z), 2.0f * (X * Z - W * Y)};
}

// The bounded integer of the wire: bits least significant first while the
// value so far plus the next bit's weight stays below Bound. False when a bit
// lies at or beyond End.
bool ReadHandle(std::span<const uint8_t> Bits, int64_t& Position, int64_t End, uint32_t Bound, uint32_t& Handle)
{
    Handle = 0;
    for (uint32_t Mask = 1; Mask != 0 && Handle + Mask < Bound; Mask <<= 1)
    {
        if (Position >= End) return false;
        if (ZorvVehicleFlip::ReadBits(Bits, Position, 1) != 0) Handle |= Mask;
    }
    return true;
}

// The packed size: bytes whose bit 0 says another follows, seven value bits
// above it, least significant group first. False past End or past five bytes.
bool ReadSize(std::span<const uint8_t> Bits, int64_t& Position, int64_t End, uint64_t& Size)
{
    Size = 0;
    for (int32_t Byte = 0; Byte < MaxSizeBytes; ++Byte)
    {
        if (End - Position < 8) return false;
        const uint64_t Value = ZorvVehicleFlip::ReadBits(Bits, Position, 8);
        Size |= (Value >> 1) << (7 * Byte);
        if ((Value & 1) == 0) return true;
    }
    return false;
}
} // namespace

uint64_t ZorvVehicleFlip::ReadBits(std::span<const uint8_t> Bits, int64_t& Position, int32_t Count)
{
    if (Count <= 0) return 0;
    if (Count > 64 || Position < 0 || Position + Count > int64_t(Bits.size()) * 8)
        throw std::out_of_range("ZorvVehicleFlip::ReadBits beyond the block's buffer");
    uint64_t Value = 0;
    int32_t Got = 0;
    while (Got < Count)
    {
        const int32_t Shift = int32_t(Position & 7);
        const int32_t Take = std::min(8 - Shift, Count - Got);
        Value |= uint64_t((Bits[size_t(Position >> 3)] >> Shift) & ((1u << Take) - 1)) << Got;
        Got += Take;
        Position += Take;
    }
    return Value;
}

int32_t ZorvVehicleFlip::TryParse(std::span<const uint8_t> Bits, int64_t Start, int64_t End, uint32_t Bound,
                                  AZorvOrvaneVehicle& Vehicle)
{
    int64_t Position = Start;
    std::optional<int64_t> StateAt;
    while (Position < End)
    {
        uint32_t Handle = 0;
        uint64_t Size = 0;
        if (!ReadHandle(Bits, Position, End, Bound, Handle) || !ReadSize(Bits, Position, End, Size)) return -1;
        if (Size > uint64_t(End - Position)) return -1;
        if (Handle == PhysicsHandle && Size == uint64_t(PhysicsBits)) StateAt = Position;
        Position += int64_t(Size);
    }
    if (!StateAt) return 0;
    Apply(Vehicle, Bits, *StateAt);
    return 1;
}

void ZorvVehicleFlip::ReadBlock(AZorvOrvaneVehicle& Vehicle, std::span<const uint8_t> Bits, int64_t Start,
                                int64_t End)
{
    try
    {
        const int64_t Last = std::min(End, int64_t(Bits.size()) * 8);
        const FName Key = CacheKeyOf(Vehicle);
        const std::optional<uint32_t> Cached = BoundCache().Find(Key);
        if (Cached && TryParse(Bits, Start, Last, *Cached, Vehicle) >= 0) return;
        for (uint32_t Bound = FirstBound; Bound <= LastBound; ++Bound)
        {
            if (Cached && Bound == *Cached) continue;
            if (TryParse(Bits, Start, Last, Bound, Vehicle) == 1)
            {
                BoundCache().Store(Key, Bound);
                return;
            }
        }
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("ZorvVehicleFlip: gave up reading a block on {} - {}", Vehicle.Name.ToString(),
                            ExceptionFullText(Error));
    }
}

void ZorvVehicleFlip::Apply(AZorvOrvaneVehicle& Vehicle, std::span<const uint8_t> Bits, int64_t Position)
{
    if (ReadBits(Bits, Position, 1) == 0) return;
    float Read[13];
    for (float& Value : Read) Value = FloatOf(ReadBits(Bits, Position, 32));
    const uint64_t Key = ReadBits(Bits, Position, 16);
    const FVector Location{Read[0], Read[1], Read[2]};
    const ZorvZiplineSystem::FQuat Q{Read[3] - RotationOffsetA, Read[4] / RotationScaleB, Read[5] + RotationOffsetC,
                                     Read[6] / RotationScaleD};
    const FVector Linear{Read[7], Read[8], Read[9]};
    const FVector Angular{Read[10], Read[11], Read[12]};

    ++Vehicle.StateCount;
    const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
    // A place the vehicle cannot have reached from where the server has it
    // is refused like a NaN one, and its driver corrected.
    if (VectorMath::IsFinite(Location))
    {
        if (ZorvVehicleMoveBound::Admit(Vehicle, Location))
            Vehicle.ReportedLocation = Location;
        else
            ZorvVehicleMoveBound::Refuse(Vehicle, Location);
    }
    const bool bUnit = std::isfinite(Length) && std::fabs(Length - 1.0f) < UnitTolerance;
    if (bUnit)
    {
        Vehicle.ReportedRotation = {Q[0] / Length, Q[1] / Length, Q[2] / Length, Q[3] / Length};
        Vehicle.HasReportedRotation = true;
    }
    // A velocity that is no number would reach the replicated movement,
    // whose quantization of it is undefined: the previous one stays.
    // Nor may one be faster than the vehicle can go: the coast after its
    // driver leaves, and a leaving rider's move bound, follow it.
    if (VectorMath::IsFinite(Linear))
        Vehicle.ReportedLinearVelocity = ZorvVehicleMoveBound::BoundVelocity(Vehicle, Linear);
    if (VectorMath::IsFinite(Angular)) Vehicle.ReportedAngularVelocity = Angular;
    Vehicle.StateTime = Vehicle.WorldTimeSeconds();

    if (Vehicle.StateCount > LoggedFirstStates && Vehicle.StateCount % LoggedStateEvery != 0) return;
    Log::FormatFromPeer("ZorvVehicleFlip: {} physics state #{} at {} rot=({}, {}, {}, {}) |q|={}{} vel={} angular={} "
                        "key={}",
                        Vehicle.Name.ToString(), Vehicle.StateCount, Location.ToString(), FormatFixed(Q[0], 3),
                        FormatFixed(Q[1], 3), FormatFixed(Q[2], 3), FormatFixed(Q[3], 3), FormatFixed(Length, 3),
                        bUnit ? " upZ=" + FormatFixed(UpOf(Vehicle.ReportedRotation).Z, 2)
                              : std::string(" - NOT a unit quaternion, rotation ignored"),
                        Linear.ToString(), Angular.ToString(), Key);
}

bool ZorvVehicleFlip::TryFlip(AZorvOrvaneVehicle& Vehicle, APawn& Pawn)
{
    UWorld* World = Vehicle.GetWorld();
    if (World == nullptr || !World->Options[VehicleSettings::Flip]) return false;
    const std::string Name = Vehicle.Name.ToString();
    if (!Vehicle.HasReportedRotation)
    {
        Log::FormatFromPeer("ZorvVehicleFlip: {} - no usable orientation (never driven, or its reported rotation was "
                            "not a unit quaternion), boarding.",
                            Name);
        return false;
    }
    const FVector Up = UpOf(Vehicle.ReportedRotation);
    if (Up.Z >= World->Options[VehicleSettings::FlipUpZ])
    {
        Log::FormatFromPeer("ZorvVehicleFlip: {} is upright (upZ={}), boarding.", Name, FormatFixed(Up.Z, 2));
        return false;
    }
    const float Now = World->TimeSeconds;
    if (Now - Vehicle.LastFlipTime < RepeatSeconds)
    {
        Log::FormatFromPeer("ZorvVehicleFlip: {} was flipped {}s ago - ignoring.", Name,
                            FormatFixed(Now - Vehicle.LastFlipTime, 1));
        return true;
    }

    const FVector Forward = ForwardOf(Vehicle.ReportedRotation);
    float HX = Forward.X, HY = Forward.Y;
    if (HX * HX + HY * HY < TooShortSquared)
    {
        HX = -Up.X;
        HY = -Up.Y;
    }
    if (HX * HX + HY * HY < TooShortSquared)
    {
        HX = 1.0f;
        HY = 0.0f;
    }
    else
    {
        const float Length = std::sqrt(HX * HX + HY * HY);
        HX /= Length;
        HY /= Length;
    }

    FVector Position = Vehicle.ReportedLocation.value_or(Vehicle.bHasLocation ? Vehicle.Location : FVector{});
    if (Pawn.bHasLocation)
    {
        const float DX = Position.X - Pawn.Location.X;
        const float DY = Position.Y - Pawn.Location.Y;
        const float Squared = DX * DX + DY * DY;
        if (Squared > StalePositionSquared)
        {
            Log::FormatFromPeer("ZorvVehicleFlip: {}'s last reported position {} is {} from {} - using the rider's.",
                                Name, Position.ToString(), FormatFixed(std::sqrt(Squared), 0), Pawn.Name.ToString());
            Position = Pawn.Location;
        }
    }
    FVector Target{Position.X, Position.Y, Position.Z + FlipLift};
    // The replicated target must change, or clients would not flip again.
    if (Target == Vehicle.CorrectTargetOrientation.Location) Target.Z += 1.0f;

    Vehicle.CorrectTargetOrientation = {FVector{0.0f, 0.0f, 1.0f}, FVector{HX, HY, 0.0f}, Target};
    if (!Vehicle.CorrectingOrientation)
    {
        Vehicle.CorrectingOrientation = true;
        Vehicle.MarkReplicatedPropertySetChanged();
    }
    Vehicle.LastFlipTime = Now;
    const float Heading = std::atan2(HY, HX);
    Vehicle.ReportedRotation = {0.0f, 0.0f, std::sin(Heading / 2.0f), std::cos(Heading / 2.0f)};
    Vehicle.HasReportedRotation = true;
    Vehicle.ReportedLocation = Target;
    ZorvVehiclePhysics::Flipped(Vehicle, Target, FVector{HX, HY, 0.0f});
    Vehicle.FlushNetDormancy();
    auto& Flipped = World->GetSubsystem<FState>().Flipped;
    if (std::find(Flipped.begin(), Flipped.end(), TWeakObjectPtr<AZorvOrvaneVehicle>(&Vehicle)) == Flipped.end())
        Flipped.emplace_back(&Vehicle);
    Log::FormatFromPeer("ZorvVehicleFlip: {} FLIPPED {} (upZ was {}) - target {} facing ({}, {}).",
                        Pawn.Name.ToString(), Name, FormatFixed(Up.Z, 2), Target.ToString(), FormatFixed(HX, 2),
                        FormatFixed(HY, 2));
    return true;
}

void ZorvVehicleFlip::Tick(UWorld& World, float Now)
{
    auto& Flipped = World.GetSubsystem<FState>().Flipped;
    for (size_t Index = Flipped.size(); Index-- > 0;)
    {
        AZorvOrvaneVehicle* Vehicle = Flipped[Index].Get();
        if (Vehicle != nullptr && !Vehicle->bActorIsBeingDestroyed && Now - Vehicle->LastFlipTime < CorrectionSeconds)
            continue;
        Flipped.erase(Flipped.begin() + std::ptrdiff_t(Index));
        if (Vehicle != nullptr && Vehicle->CorrectingOrientation)
        {
            Vehicle->CorrectingOrientation = false;
            Vehicle->MarkReplicatedPropertySetChanged();
        }
    }
}

} // namespace vorel
