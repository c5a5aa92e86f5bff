#include "Benchmark/Program.h"

#include <cstdio>

namespace vorel
{

int Program::Main(int, char**)
{
    std::puts("Vorel.Benchmark [command] [options]");
    return 0;
}

} // namespace vorel
