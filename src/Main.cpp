#include "Benchmark/Program.h"

int main(int Argc, char** Argv) { return vorel::Program::Main(Argc, Argv); }
