#pragma once

#include <string_view>

namespace vorel
{

class UWorld;

// The match's gameplay frame: every feature's tick, in the one order a match
// runs them. The world tick runs the first list between its clocks and its
// network work (the world reaches it through its game hooks,
// GameModes/WorldGameHooks.cpp, so the world itself names no feature); the
// game mode's phase tick runs the second between the late spectators and the
// end of the warmup. A feature that needs a tick is one entry in one of the
// lists.
//
// The lists are fixed at compile time: no lookup and no allocation per tick.
// Each entry is handed the world time (never a step), read just before it is
// called.
class FMatchTick
{
public:
    // One system of a list.
    struct FEntry
    {
        // The feature, as its code is named.
        std::string_view System;
        void (*Tick)(UWorld& World, float Now) = nullptr;
        // The watchdog mark that closes the group this entry ends, so that a
        // slow tick names the group that made it slow; empty inside a group.
        std::string_view Mark = {};
    };

    // The world tick's features, each group closed by its watchdog mark;
    // the last entry runs the game mode's phase tick.
    static void TickWorldFeatures(UWorld& World);

    // The phase tick's features, with the time the phase tick was given.
    static void TickPhaseFeatures(UWorld& World, float Now);
};

} // namespace vorel
