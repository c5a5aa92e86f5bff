#include "Core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace vorel
{

void CheckFailed(const char* File, int Line, std::string_view Message)
{
    std::fprintf(stderr, "check failed at %s:%d: %.*s\n", File, Line, static_cast<int>(Message.size()),
                 Message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace vorel
