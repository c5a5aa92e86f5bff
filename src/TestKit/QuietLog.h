#pragma once

// Silence for a test's log lines.

#include "Core/Log.h"

namespace vorel::test
{

// Silences the log while it lives, then puts back what was there before.
class FQuietLog
{
public:
    FQuietLog()
        : bWasSilenced(Log::IsSilenced())
    {
        Log::SetSilenced(true);
    }
    ~FQuietLog() { Log::SetSilenced(bWasSilenced); }

    FQuietLog(const FQuietLog&) = delete;
    FQuietLog& operator=(const FQuietLog&) = delete;

private:
    bool bWasSilenced;
};

} // namespace vorel::test
