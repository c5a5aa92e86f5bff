#pragma once

#include "Core/Vector.h"
#include "Physics/SweepHit.h"
#include "World/WorldSubsystem.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vorel
{

class UWorld;

// The map's own doors as the collision queries see them.
class ZorvMapDoors
{
public:
    // A map door by its baked placement location, each coordinate rounded to
    // the nearest integer (ties to even).
    struct FDoorKey
    {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Z = 0;

        static FDoorKey Of(const FVector& Location);

        bool operator==(const FDoorKey&) const = default;
        std::string ToString() const;
    };

    // The world's open map doors, which the sweeps against door leaves pass
    // through. Door walls change it on the tick thread; collision queries of
    // other threads may read it, hence the lock.
    struct FOpenDoors : FWorldSubsystem
    {
        // Entering a key that is present, or removing one that is absent, changes nothing.
        void Add(const FDoorKey& Key);
        void Remove(const FDoorKey& Key);
        bool Contains(const FDoorKey& Key) const;
        size_t Num() const;

    private:
        struct FKeyHash
        {
            size_t operator()(const FDoorKey& Key) const noexcept;
        };
        mutable std::mutex Lock;
        std::unordered_set<FDoorKey, FKeyHash> Open;
    };

    // Improves the hit with the shut door leaves of the map's walls (open
    // doors and destroyed walls left out), naming it "a shut map door". The
    // map bakes no door leaves yet, so nothing is met: false.
    static bool SweepSphere(UWorld& World, const FOpenDoors& Open, FSweepHit& Hit, float StartX, float StartY,
                            float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);
};

} // namespace vorel
