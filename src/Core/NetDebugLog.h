#pragma once

#include <string>
#include <string_view>

namespace vorel
{

// The verbose network log: lines about received packets, buffered per thread while a
// packet is handled and printed only when the packet turns out bad, and the switch
// that lets the replication code log what it sends.
class NetDebugLog
{
public:
    // NET_VERBOSE exactly "1", read once from the process settings.
    static bool VerboseEnabled();
    // REP_LOG "0" off, "1" on, anything else RepDefault; cached at first read.
    static bool RepEnabled();
    // The value of RepEnabled when REP_LOG is neither "0" nor "1" (before its first read).
    static void SetRepDefault(bool bDefault);

    // Nothing unless verbose; appended to the thread's pending lines when it has a
    // list, else printed at once.
    static void Write(std::string_view Line);
    // Gives the calling thread a fresh, empty list of pending lines.
    static void BeginPending();
    // Prints the thread's pending lines in order and leaves it without a list.
    static void Flush();
    // Drops the thread's pending lines unprinted and leaves it without a list.
    static void Discard();
};

} // namespace vorel
