#pragma once

// The checks every client command passes that the server can make itself,
// whichever feature handles it: how far from where the server has the player
// a command may reach, how fast a player may place, and how many level
// actors client-named map paths may make. (That a client calls server
// functions only on actors it owns is the actor channel's own check,
// UActorChannel::AcceptsClientRpcs.)

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class UWorld;
struct FHitResult;
struct FVector;

namespace RpcGates
{

// How far from where the server has the player (its pawn, or what it rides)
// a piece it builds, edits or repairs, an object it interacts with and a
// pickup it collects may lie. The pawn's position lags the client by its
// latency (the fastest vehicle covers about 1,250 in half a second) and a
// client builds up to two grid cells (1,024) ahead of its camera; the bound
// leaves room for both. Every interaction uses this one.
inline constexpr float InteractReach = 2500.0f;
// Whether Point lies within that reach of the controller's pawn or of the
// actor it rides; false without a pawn.
bool IsWithinInteractReach(const APlayerController& Controller, const FVector& Point);
bool IsWithinInteractReach(const APawn& Pawn, const FVector& Point);

// A rate gate's budget: a burst of requests refilled at a steady rate, kept
// per player (or per thing a player drives) by the gate that uses it.
struct FRateBudget
{
    // Requests still allowed, and when the budget was last refilled (world
    // seconds).
    float Left = 0.0f;
    float RefilledAt = 0.0f;

    // A full budget at Now.
    static FRateBudget Full(float Burst, float Now) { return FRateBudget{Burst, Now}; }
    // Refills for the time since the last refill (at most to Burst), then
    // takes one request; false, taking nothing, when less than one is left.
    bool Take(float Now, float PerSecond, float Burst);
    // Whether the budget would be full again at Now: a gate may forget it.
    bool IsFullAt(float Now, float PerSecond, float Burst) const;

    bool operator==(const FRateBudget&) const = default;
    std::string ToString() const;
};

// Placements one player may make: a burst of PlacementBurst, refilled at
// PlacementsPerSecond. A fast builder places about ten pieces a second; the
// budget leaves twice that, so only a client that builds faster than any
// player is refused.
inline constexpr float PlacementsPerSecond = 20.0f;
inline constexpr float PlacementBurst = 40.0f;
// Takes one placement from the player's budget; false when it is spent.
bool TakePlacementBudget(APlayerController& Controller);

// How far from where the server has the shooter a reported trace may start.
// Moves are taken as the client reports them, so the gap is the camera boom
// behind the pawn (at most about 600) and the travel of the fastest vehicle
// (about 2,500 a second) over half a second of latency.
inline constexpr float ShotOriginReach = 2000.0f;
// Whether a hit's trace starts within that reach of the shooter: a player
// state's pawn, or the actor that pawn rides (none without a pawn); any
// other shooter is measured from where it is itself.
bool IsWithinShotReach(const AActor& Shooter, const FHitResult& Hit);

// Level actors made from client-named map paths. A path the server's content
// knows is always admitted; one that only a name rule recognises counts
// against the world's cap, so that invented paths cannot make the server
// create and replicate actors without end.
inline constexpr size_t InventedLevelActorCap = 512;
bool AdmitLevelActorPath(UWorld& World, std::string_view Path, bool bKnownToContent);

} // namespace RpcGates

} // namespace vorel
