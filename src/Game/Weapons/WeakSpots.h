#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class ABuildingActor;
class APlayerState;
class UObject;
class UWorld;
struct FHitResult;

// The harvesting weak spots: the mark a melee tool chases over a struck tree
// or wall. The server places it on the struck object's surface near where the
// player looks and tells that player's client; a hit on it, or the first hit
// after it expired, moves it. What a hit on it does to the damage is the hit
// registration's business.
//
// Each match keeps its own placed spots, keyed weakly by the struck object,
// and its own cone generator seeded from the match's random streams, so that
// matches side by side never meet on a lock or move each other's draws, and
// a seeded match places the same spots every run. Tick thread only.
class ZorvWeakSpots
{
public:
    // The object path of the weak-spot physical material: the project's own
    // content, which clients report in a hit's physical-material name.
    static constexpr std::string_view MaterialPath = "/Game/Vorel/Physics/Materials/WeakSpot.WeakSpot";
    static constexpr int32_t Tries = 30;
    // Tries up to this one skip a sample too close to the aim itself.
    static constexpr int32_t LastPickyTry = 15;

    // One player's spot on one object.
    struct FEntry
    {
        // Placement time + timeout + 1 s.
        float ExpiresAt = 0.0f;
        // The aim pitch (degrees) of the first placement on the object.
        float Pitch = 0.0f;
        // Placed by the cone search, not at the hit itself.
        bool Placed = false;
        FVector Location;

        bool operator==(const FEntry&) const = default;
        std::string ToString() const;
    };

    // What one trace found.
    struct FTrace
    {
        bool Hit = false;
        FVector Location;
        FVector Normal;

        bool operator==(const FTrace&) const = default;
        std::string ToString() const;
    };

    // A trace: a function of a start and an end point, against the struck
    // piece's own hulls, a baked map prop's instances, or the whole world
    // near the hit.
    class FTracer
    {
    public:
        FTrace operator()(const FVector& Start, const FVector& End) const;

    private:
        friend class ZorvWeakSpots;
        enum class EKind : uint8_t
        {
            Hulls,
            Instances,
            World,
        };
        EKind Kind = EKind::World;
        const ABuildingActor* Piece = nullptr;
        // Sorted ids of the prop's placed hull instances.
        std::vector<int32_t> Instances;
        UWorld* World = nullptr;
        FVector ImpactPoint;
        float Reach = 0.0f;
    };

    // The cone draws' generator (splitmix64): small and fast, since a search
    // may draw 60 times. Each world has one, seeded from its random streams.
    class FRandom
    {
    public:
        explicit FRandom(uint64_t Seed) : State(Seed) {}
        // A draw in [0, 1).
        double Next();

    private:
        uint64_t State;
    };

    // Place or move the player's weak spot on the struck piece. TargetPath is
    // the struck map actor's path (none for a player-built piece).
    static void OnMeleeHit(UWorld& World, APlayerState& Player, ABuildingActor& Target, const FHitResult& Hit,
                           bool bStruckWeakSpot, std::optional<std::string_view> TargetPath);
    static std::optional<FTracer> TraceFor(const ABuildingActor& Target, std::optional<std::string_view> TargetPath,
                                           const FHitResult& Hit);
    static FTracer NearHitTrace(UWorld& World, const FHitResult& Hit);
    // A random unit direction in the elliptical cone around Dir (half-angles
    // in radians).
    static FVector RandCone(FRandom& Random, const FVector& Dir, float HorizontalHalfAngle, float VerticalHalfAngle);
    // Degrees brought into -180..180.
    static float Normalize(float Degrees);
    static void Send(APlayerState& Player, ABuildingActor& Target, const FVector& Normal, const FVector& Location,
                     std::string_view Reason);

    // The player's entry on the object in the player's world, if any.
    static std::optional<FEntry> EntryFor(const UObject& Target, const APlayerState& Player);
    // Objects the world holds entries for (their dead ones are swept now and
    // then, so this counts some that are gone).
    static size_t TrackedObjects(UWorld& World);
};

} // namespace vorel
