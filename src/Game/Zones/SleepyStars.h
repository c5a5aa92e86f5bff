#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <limits>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class AZorvSleepyStar;
class UWorld;

// Loot stars for the ruined town: every 15 s, while a player is within 40000
// units of the town, a star falls from high in the sky to a point around it,
// lies there 75 s and opens once into a small ring of loot.
//
// Tick thread only; stars are kept weakly.
class ZorvSleepyStars
{
public:
    struct FStar
    {
        TWeakObjectPtr<AZorvSleepyStar> Actor;
        float LandsAt = 0.0f;
        float ExpiresAt = 0.0f;
        // NaN while the star is live.
        float RemoveAt = std::numeric_limits<float>::quiet_NaN();
        bool Opened = false;
        FVector Landing;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FStar> Stars;
        // The stars' draws and their loot rolls.
        FSubtractiveRandom Random{20200701};
        float NextSpawnAt = std::numeric_limits<float>::quiet_NaN();
    };

    // The town: the centre of the "Ruined town" rift zone.
    static constexpr FVector Town{119296.0f, -87040.0f, 1536.0f};
    static constexpr std::string_view StarClass = "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/SleepyTime/"
                                                  "ZOV_DivoVerazoz_SleepyTime_Drop.ZOV_DivoVerazoz_SleepyTime_Drop_C";
    static constexpr std::string_view LootGroup = "Loot_OrvaneSleepy";
    static constexpr float SpawnPeriod = 15.0f;
    static constexpr float NearRadius = 40000.0f;
    static constexpr float StartDistance = 10000.0f;
    static constexpr float MaxTiltDegrees = 40.0f;
    static constexpr float FallSpeed = 2300.0f;
    static constexpr float LyingSeconds = 75.0f;
    static constexpr float ExpiredRemoveDelay = 0.2f;
    static constexpr float OpenedRemoveDelay = 1.0f;
    static constexpr float DropRing = 60.0f;

    static void Tick(UWorld& World);
    // The interaction handler's call; the caller's reach is the handler's check.
    static void Open(APlayerController& Controller, AActor& Star);
    static void Spawn(UWorld& World, FState& State, float Now);
};

} // namespace vorel
