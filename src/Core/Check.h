#pragma once

#include <string_view>

// Checks of what only a bug can break. A build with checks (every tree that
// builds the tests) stops at a failed one with its message, so that a test
// finds the bug where it happens; a build without them (the release build the
// benchmark runs from) skips the check, and the code around it handles the
// failure as it says. The message is only made when the check fails.
#if defined(VOREL_CHECKS)
#define VOREL_CHECK(Condition, Message)                                       \
    do                                                                        \
    {                                                                         \
        if (!(Condition)) ::vorel::CheckFailed(__FILE__, __LINE__, (Message)); \
    } while (false)
#else
#define VOREL_CHECK(Condition, Message) \
    do                                  \
    {                                   \
    } while (false)
#endif

namespace vorel
{

// Prints where and what to the error stream and aborts.
[[noreturn]] void CheckFailed(const char* File, int Line, std::string_view Message);

} // namespace vorel
