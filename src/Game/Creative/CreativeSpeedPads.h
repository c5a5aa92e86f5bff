#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class UWorld;

// The creative speed pads: a pad (trap kind 4) that fires on a pawn makes its
// player run faster or slower for the pad's duration, with the speed cue on
// the pawn for every client that sees it. The trap tick grants the boost
// (Apply), the chill system's speed recompute asks for the factor
// (Multiplier) and the world tick, right after the chill tick, ends the
// boosts that ran out (Tick). Everything runs on the world's tick thread.
class ZorvCreativeSpeedPads
{
public:
    struct FBoost
    {
        float Multiplier = 0.0f;
        // The boost runs while the world time is strictly below it.
        float Until = 0.0f;
        // Whether the speed cue is on the player's ability-system component.
        bool CueShown = false;

        bool operator==(const FBoost&) const = default;
        std::string ToString() const;
    };

    struct FState : FWorldSubsystem
    {
        ~FState() override;

        // One boost a player; a weak key, since a player state's memory goes
        // at the end of the tick that destroys it and a gone key counts as
        // destroyed.
        std::unordered_map<TWeakObjectPtr<APlayerState>, FBoost> Boosts;
        // The tick's copy of the boosts, which its refreshes change; kept so
        // that a steady tick reuses its room.
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, FBoost>> TickSnapshot;
    };

    // By the "SpeedPresetIndex" choice, "Super Slow" to "Super Fast".
    static constexpr std::array<float, 7> SpeedPresetMultipliers = {0.5f, 0.7f, 0.8f, 1.0f, 1.5f, 2.0f, 3.0f};
    static constexpr const char* SpeedCue = "GameplayCue.Creative.Toys.SpeedModifierPawn";

    // Grants the pad's boost to the pawn's player; Pad is the trap that fired.
    static void Apply(UWorld& World, AActor& Pad, APawn& Pawn);
    // The factor on the player's movement speeds now: 1 without a running
    // boost or for an eliminated player.
    static float Multiplier(UWorld& World, const APlayerState& Player);
    // Ends the boosts that ran out or whose player was eliminated or is gone.
    static void Tick(UWorld& World);
    // Brings the player's speeds, cue and entry into line with the stored
    // boost.
    static void Refresh(UWorld& World, APlayerState& Player);

private:
    // Stores or drops a player's boost, keeping the count of the process's
    // boosts.
    static void Store(FState& State, const TWeakObjectPtr<APlayerState>& Player, const FBoost& Boost);
    static void Forget(FState& State, const TWeakObjectPtr<APlayerState>& Player);

    // Boosts running in every world of the process: with none (nearly every
    // match), the factor that every speed recompute asks for is 1 at the
    // cost of one load.
    static std::atomic<int64_t> BoostsInProcess;
};

} // namespace vorel
