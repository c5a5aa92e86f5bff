#pragma once

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class UWorld;

// The map's dynamic foundations: a compiled-in table of the places whose
// content is switched per match. Their actors replicate once per world as
// soon as it listens; floor loot and vehicle spawns ask whether a point lies
// inside a disabled one.
struct ZorvDynamicFoundations
{
    struct FFoundation
    {
        std::string_view Name;
        float X = 0.0f, Y = 0.0f, Z = 0.0f;
        float Pitch = 0.0f, Yaw = 0.0f, Roll = 0.0f;
        bool Enabled = false;
        std::optional<std::string_view> Level;

        bool operator==(const FFoundation&) const = default;
        std::string ToString() const;
    };

    // The world's setup flag.
    struct FState : FWorldSubsystem
    {
        bool bSetUp = false;
    };

    static std::span<const FFoundation> Rows();
    // The object path of the foundations level's persistent level, up to and
    // including ":PersistentLevel.".
    static std::string_view LevelPrefix();

    static void Tick(UWorld& World);
    static bool InDisabledFoundation(UWorld& World, float X, float Y, float Z);
    // The places InDisabledFoundation tests a point against in this world
    // now (none while disabled foundations stream), for a caller that asks
    // of many points at once and tests each with InAny.
    static std::span<const FVector> DisabledPlaces(const UWorld& World);
    static bool InAny(std::span<const FVector> Places, float X, float Y, float Z);
    // The engine's rotator-to-quaternion conversion: (x, y, z, w).
    static std::array<float, 4> Quat(float Pitch, float Yaw, float Roll);
    // At least 5 characters beginning "SLAB_".
    static bool IsSlab(std::string_view Name) { return Name.size() >= 5 && Name.starts_with("SLAB_"); }
};

} // namespace vorel
