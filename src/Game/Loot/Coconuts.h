#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class UWorld;

// Coconut palms of the map: each hit that takes a palm's health down to or
// past the next of four thresholds may knock a coconut out of its canopy. The
// coconut is a foraged item from then on.
class ZorvCoconuts
{
public:
    static constexpr size_t PalmCount = 136;
    static constexpr std::string_view PalmsFile = "CoconutPalms.txt";
    // Fractions of the palm's health, passed in this order.
    static constexpr std::array<float, 4> DropCurve{0.75f, 0.5f, 0.25f, 0.0f};
    // A baked palm this close (horizontally) to the hit is the one struck.
    static constexpr float PalmReach = 800.0f;
    // Without a palm, the coconut starts this far above the hit.
    static constexpr float FallbackHeight = 700.0f;

    // A palm class's canopy, relative to its base and turned by its yaw.
    struct FCanopy
    {
        float OffsetX = 0.0f;
        float OffsetY = 0.0f;
        float Height = 0.0f;
        float Radius = 0.0f;
    };
    struct FPalm
    {
        std::string Class;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        float Yaw = 0.0f;

        bool operator==(const FPalm&) const = default;
        std::string ToString() const;
    };

    struct FState : FWorldSubsystem
    {
        // Thresholds not yet passed, per palm actor struck in this world.
        std::unordered_map<TWeakObjectPtr<AActor>, std::vector<float>> RemainingThresholds;
        // Not seeded from a setting: different in every world.
        FSubtractiveRandom Rng{0};

        void Initialize() override;
    };

    // The canopy of a palm class, or null.
    static const FCanopy* CanopyOf(std::string_view PalmClass);
    // The map's palms, read once per process from CoconutPalms.txt; empty
    // (coconuts then start above the hit, one line) when it is missing or
    // damaged.
    static std::span<const FPalm> Palms();
    // Lines of "class<TAB>x<TAB>y<TAB>z<TAB>yaw"; throws std::runtime_error
    // naming the line for one of another shape, and for a table without
    // exactly Rows rows.
    static std::vector<FPalm> ParsePalms(std::string_view Text, size_t Rows = PalmCount);

    // Whether the last segment of the path names a coconut palm.
    static bool IsCoconutPalm(std::string_view Path);
    // After a hit's damage was taken from the actor.
    static void OnTreeDamaged(UWorld& World, ABuildingActor& Actor, std::string_view Path, const FVector& Impact);
    // A coconut falls from the palm nearest Impact, or from above it.
    static void Drop(UWorld& World, FState& State, const FVector& Impact);
    // The palm of Table nearest Impact in the horizontal plane within
    // PalmReach (the earlier row on a tie), or null.
    static const FPalm* NearestPalm(std::span<const FPalm> Table, const FVector& Impact);
    // The point at Angle (radians) on the palm's canopy circle, at the
    // canopy's drop height.
    static FVector CanopyPoint(const FPalm& Palm, const FCanopy& Canopy, float Angle);
};

} // namespace vorel
