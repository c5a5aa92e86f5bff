#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

// The per-tick entry point of the consumables: heals over time, none of which
// run yet, so none are ever cancelled.

#include <cstdint>

namespace vorel
{

class APlayerState;
class UWorld;

struct ZorvConsumableSystem
{
    static void Tick(UWorld&, float) {}
    static int32_t CancelOverTime(APlayerState&) { return 0; }
};

} // namespace vorel
