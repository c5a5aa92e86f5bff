#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/MapProps.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class AZorvOrvaneVehicle;
class UNetConnection;
class UWorld;

// A driven vehicle that moves fast enough breaks what it drives into: each
// match tick the path from where it was on the last tick to a little ahead
// of it is swept, and weak player builds and breakable map props on it are
// destroyed, within limits per vehicle class.
struct ZorvVehicleDestruction
{
    struct FConfig
    {
        bool CanDestroy = true;
        // Units per second.
        float HitMinSpeed = 636.0f;
        // The strongest piece (by current health) the class breaks.
        float MaxHealth = 100.0f;
        // From this speed on the swept path reaches AheadSeconds of travel
        // further ahead.
        float AheadMinSpeed = 0.0f;
        float AheadSeconds = 0.05f;
        // The swept capsule's radius and the prop search's margin.
        float HalfWidth = 80.0f;

        bool operator==(const FConfig&) const = default;
        std::string ToString() const;
    };

    struct FState : FWorldSubsystem
    {
        struct FSeen
        {
            FVector Location;
            float Time = 0.0f;
        };
        // Where each driven vehicle was on the previous tick.
        std::unordered_map<TWeakObjectPtr<AZorvOrvaneVehicle>, FSeen> LastSeen;
        // No debug line before this world time.
        float NextDebugTime = 0.0f;
    };

    // By class name, case counting; a name starting "Jackal" is the
    // hoverboard; anything else (or no class) the default.
    static FConfig ConfigFor(std::optional<std::string_view> ClassName);
    static void Tick(UWorld& World);
    // Destroys the building actors of health up to the config's maximum that
    // a capsule swept from From to To touches; how many.
    static int32_t SmashBuilds(UWorld& World, const FVector& From, const FVector& To, const FConfig& Config);
    // Breaks the breakable map props within the config's half width of the
    // segment; how many.
    static int32_t SmashProps(UWorld& World, const UNetConnection& Connection, APawn* Driver, const FVector& From,
                              const FVector& To, const FConfig& Config);
    // Breaks the props the vehicle stands in, whatever its speed.
    static void SmashPassedThrough(UWorld& World, const UNetConnection& Connection, APawn* Driver,
                                   const AZorvOrvaneVehicle& Vehicle, const FVector& Location);
    // Breaks one prop as the driver's client knows it: true when it was
    // destroyed. A positive limit below the prop's health spares it. Never
    // throws.
    static bool Break(UWorld& World, const UNetConnection& Connection, APawn* Instigator,
                      const ZorvMapProps::FMapProp& Prop, std::optional<float> HealthLimit);
};

} // namespace vorel
