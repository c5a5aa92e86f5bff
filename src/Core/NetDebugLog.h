#pragma once

#include <string_view>

namespace vorel
{

class RErederIzuravi;

// The verbose network log. Lines about a received packet are buffered on the
// thread that handles it and printed only when the packet turns out bad, so a
// healthy connection costs no output; the net driver opens a buffer at the
// start of each datagram and drops it when the datagram was handled cleanly.
// Also holds the switch that lets the replication code log what it sends.
class NetDebugLog
{
public:
    // NET_VERBOSE exactly "1", read once from the process settings. Hot paths
    // test this before they format a line.
    static bool VerboseEnabled();

    // Nothing unless verbose; appended to this thread's buffer when it has
    // one, else printed at once.
    static void Write(std::string_view Line);
    // Detaches this thread's buffer and prints its lines in order; afterwards
    // the thread has no buffer. Nothing when there is none.
    static void Flush();

    // Gives this thread a fresh, empty buffer (the start of one datagram).
    static void BeginBuffer();
    // Forgets this thread's buffer unprinted (the datagram was fine).
    static void DropBuffer();
    static bool HasBuffer();

    // REP_LOG exactly "0" is off, exactly "1" on, anything else the replication
    // default; computed on first read and kept for the rest of the process.
    static bool RepEnabled();
    // The value RepEnabled takes when REP_LOG is neither "0" nor "1"; true at
    // start. The match benchmark turns it off before it builds its first world.
    static void SetRepDefault(bool bEnabled);

    // The two switches as they follow from a given set of settings.
    static bool VerboseEnabledFrom(const RErederIzuravi& Settings);
    static bool RepEnabledFrom(const RErederIzuravi& Settings, bool bRepDefault);

    // Fixes the verbose switch as if NET_VERBOSE had been read (tests and tools).
    static void SetVerboseEnabled(bool bEnabled);
};

} // namespace vorel
