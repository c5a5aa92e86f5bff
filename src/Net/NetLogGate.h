#pragma once

// The switches of the verbose network log that the packet header and the
// package map consult before they format a line.
#if __has_include("Core/NetDebugLog.h")
#include "Core/NetDebugLog.h"
#else
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <string_view>

namespace vorel
{

// Minimal form until the buffered per-thread log is available: the switches
// as the settings define them, lines printed at once.
struct NetDebugLog
{
    static bool VerboseEnabled()
    {
        static const bool bEnabled = ZIvorevIzozuzo::Options().IsOnOnlyIfOne("NET_VERBOSE");
        return bEnabled;
    }
    static void Write(std::string_view Line)
    {
        if (VerboseEnabled()) Log::Line(Line);
    }
    static bool RepEnabled()
    {
        static const bool bEnabled = ZIvorevIzozuzo::Options().Flag("REP_LOG", true);
        return bEnabled;
    }
};

} // namespace vorel
#endif
