#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

// The per-tick entry points of the creative speed pads, props and score
// managers, empty until their code lands, in the places the world tick
// and the phase tick keep for them.

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class UWorld;

struct ZorvCreativeSpeedPads
{
    static void Tick(UWorld&) {}
    // minimal until the speed pads land: a pad's speed-adjust effect on a pawn.
    static void Apply(UWorld&, AActor&, APawn&) {}
    // minimal until the speed pads land: no pad modifier runs, so a player's
    // speeds are multiplied by 1.
    static float Multiplier(UWorld&, const APlayerState&) { return 1.0f; }
};
struct ZorvCreativeProps { static void Tick(UWorld&, float) {} };
struct ZorvCreativeScoreManagers { static void Tick(UWorld&, float) {} };

} // namespace vorel
