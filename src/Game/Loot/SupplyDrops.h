#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/MapProps.h"
#include "Replication/SpecialActorRepData.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AZorvOrvaneSupplyDrop;
class AZorvOrvaneSupplyDropBalloon;
class UNetConnection;
class UWorld;

// Supply drops: crates that come down from the sky under balloons in waves
// during a match, land on the first thing under them, fall again when it goes
// and are opened once. The waves and landing spots, the crates and their
// balloons, and the surface test of a falling or resting crate.
//
// Everything runs on the tick thread of the crate's world; the state is one
// per world. The one process-wide piece is the once-per-prop line of the
// surface test (FelledMissLogged), which several worlds may touch at once.
class ZorvSupplyDrops
{
public:
    // A crate in the air.
    struct FFallingCrate
    {
        TWeakObjectPtr<AZorvOrvaneSupplyDrop> Crate;
        // The connections that got the gravity event in the current stage;
        // compared, never followed.
        std::unordered_set<const UNetConnection*> GravitySentTo;
        float LastUpdate = 0.0f;
        float Speed = 0.0f;
        // When a client-moved fall ends.
        float LandAt = 0.0f;
        float SendGravityAt = 0.0f;
        // The balloon is gone: gravity pulls the crate.
        bool Accelerating = false;
        // The server moves the crate itself.
        bool ServerFall = true;
    };

    // Where the crates of a wave come down: a disc (the safe zone's next circle).
    struct FDropCentre
    {
        FVector Centre;
        float Radius = 0.0f;

        bool operator==(const FDropCentre&) const = default;
    };

    struct FSupplyDropState : FWorldSubsystem
    {
        std::vector<FFallingCrate> Falling;
        // Every crate dropped and not yet retired, oldest first.
        std::vector<TWeakObjectPtr<AZorvOrvaneSupplyDrop>> LiveCrates;
        std::vector<TWeakObjectPtr<AZorvOrvaneSupplyDropBalloon>> Balloons;
        // The crate's entry in the special-actor list, as put there (its
        // location a copy of the crate's LandingTarget, which is only ever
        // replaced whole after the entry is made).
        std::unordered_map<TWeakObjectPtr<AZorvOrvaneSupplyDrop>, FSpecialActorRepData> MapEntries;
        // Every draw of the supply drops and of TryPickLandingSpot, in order.
        FSubtractiveRandom Random{20191002};
        float NextWaveAt = -1.0f;
        int32_t WavePhase = -1;
        int32_t WaveRemaining = 0;
        float NextCrateAt = -1.0f;
        int32_t MapIdCounter = 0;
        float NextSupportCheckAt = 0.0f;
        bool ScheduleStarted = false;
        bool WaitingLogged = false;

        void Initialize() override;

        // The settings, read at every use.
        bool Enabled() const;
        float Interval() const;
        float Deviation() const;
        int32_t PerWave() const;
        bool AtWarmupIsland() const;
        bool IntervalSchedule() const;
        // The next draw of Random, in [0, 1).
        float Draw();
    };

    // Least and most crates of a wave by safe-zone phase; 0 past either end.
    static int32_t SupplyDropMinCount(int32_t Phase);
    static int32_t SupplyDropMaxCount(int32_t Phase);

    // ---- Waves and landing spots -------------------------------------------------------

    static void Tick(UWorld& World, float Now);
    static float NextGap(FSupplyDropState& State);
    static void TickSafeZoneSchedule(UWorld& World, float Now);
    static void RetireOldest(UWorld& World);
    // False when no spot was found; Location is then no usable point.
    static bool TryPickLandingSpot(UWorld& World, const std::optional<FDropCentre>& Centre, FVector& Location);
    static bool TryGroundAt(UWorld& World, FVector& Location, float X, float Y);
    // The highest of the landscape, the collision hulls and the terrain walls
    // up to 5000 above the ground height, and where it came from.
    static std::pair<std::string_view, float> SurfaceFromSky(float X, float Y, float GroundZ);

    // ---- Crates and balloons --------------------------------------------------------------

    static void Drop(UWorld& World, const std::optional<FDropCentre>& Centre, float Now);
    static void TickBalloons(UWorld& World);
    static void TickLandings(UWorld& World, float Now);
    static void TickSupport(UWorld& World, float Now);
    // Brings a crate down fast; false when its balloon was down or it had landed.
    static bool PopBalloon(UWorld& World, AZorvOrvaneSupplyDrop& Crate);
    static void SendApplyGravity(UWorld& World, FFallingCrate& Record);
    static void RaiseBalloon(UWorld& World, AZorvOrvaneSupplyDrop& Crate);
    static float BalloonMaxHealth(UWorld& World);
    static void PutOnMap(UWorld& World, AZorvOrvaneSupplyDrop& Crate);
    static void TakeOffMap(UWorld& World, AZorvOrvaneSupplyDrop& Crate, std::string_view Reason);
    // After a successful opening: off the map, the balloon gone.
    static void OnOpened(UWorld& World, AZorvOrvaneSupplyDrop& Crate);

    // ---- Resting surfaces -----------------------------------------------------------------

    struct FStop
    {
        bool bHit = false;
        float Z = 0.0f;

        bool operator==(const FStop&) const = default;
    };
    using FMapProp = ZorvMapProps::FMapProp;

    // Whether something stops a crate whose origin goes from ZFrom down to
    // ZTo at Location's x and y, and the height its origin rests at.
    static FStop FirstStop(UWorld& World, const FVector& Location, float ZFrom, float ZTo);
    // The same answer, walking every registered piece (the registry's cell
    // lookup is what FirstStop uses).
    static FStop FirstStopWalkingEveryPiece(UWorld& World, const FVector& Location, float ZFrom, float ZTo);
    // The static surface between two heights, felled props seen through.
    static FStop StaticSurface(UWorld& World, float X, float Y, float Top, float Bottom);
    // The baked props within 56 of the segment that some connected client
    // knows as a destroyed building actor, in the prop bake's order.
    static std::vector<const FMapProp*> FelledAlong(UWorld& World, const FVector& From, const FVector& To);
    // The first prop of the list whose bounds hold the point.
    static const FMapProp* FelledAt(const std::vector<const FMapProp*>& Props, float X, float Y, float Z);
    // The hull-instance filter of StaticSurface: true (leave the instance
    // out) for an instance placed at a felled prop's origin, which joins Matched.
    static bool IsFelledShape(const std::vector<const FMapProp*>& Felled, std::unordered_set<const FMapProp*>& Matched,
                              const FVector& Translation);
    // Adds a prop name to the process-wide set of props whose miss line was
    // printed; true for the call that added it.
    static bool FelledMissLogged(std::string_view Name);
};

} // namespace vorel
