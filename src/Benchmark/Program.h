#pragma once

namespace vorel
{

// Entry point of the benchmark; returns the process exit code.
class Program
{
public:
    static int Main(int Argc, char** Argv);
};

} // namespace vorel
