#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class APawn;
class APlayerState;
class RErederIzuravi;
class UWorld;

// Icy feet after a chiller grenade or trap, and the one recompute of every
// movement speed (ApplySpeeds) that each speed modifier of the match calls
// after it changes: icy feet, the foraged speed item and the creative speed
// pads. Everything runs on the world's tick thread.
class ZorvChill
{
public:
    struct FKind
    {
        std::string_view Cue;
        float Seconds = 0.0f;
        float Walk = 1.0f;
        float Run = 1.0f;
        float Sprint = 1.0f;
    };
    static const FKind Trap;
    static const FKind Grenade;

    // One player's icy feet: the cue shown (one of the kinds' tags, which
    // live as long as the process) and each kind's end (0: never set).
    struct FEntry
    {
        std::optional<std::string_view> Cue;
        float TrapUntil = 0.0f;
        float GrenadeUntil = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APlayerState>, FEntry> Entries;
        // The tick's copy of the entries, which its walk may remove; kept so
        // that a steady tick reuses its room.
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, FEntry>> TickSnapshot;
    };

    struct FMultipliers
    {
        float Walk = 1.0f;
        float Run = 1.0f;
        float Sprint = 1.0f;
    };

    // The five speeds ApplySpeeds writes.
    struct FSpeeds
    {
        float Walk = 0.0f;
        float Run = 0.0f;
        float Sprint = 0.0f;
        float CrouchedRun = 0.0f;
        float CrouchedSprint = 0.0f;

        bool operator==(const FSpeeds&) const = default;
    };

    static void Apply(UWorld& World, APawn& Pawn, bool bFromGrenade);
    static void Tick(UWorld& World);
    // The grenade kind while it runs, else the trap kind while it runs.
    static const FKind* Active(const FEntry& Entry, float Now);
    static FMultipliers SpeedMultipliers(UWorld& World, const APlayerState& PlayerState);
    static void ApplySpeeds(UWorld& World, APlayerState& PlayerState);
    // The speeds from the options' base speeds and the modifiers: icy feet
    // on walking, running and sprinting, the item boost on sprinting alone,
    // a pad's multiplier on all but walking.
    static FSpeeds Speeds(const RErederIzuravi& Options, const FMultipliers& Icy, float ItemBoost, float Pad);
    static void Refresh(UWorld& World, APlayerState& PlayerState);
};

} // namespace vorel
