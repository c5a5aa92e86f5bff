#pragma once

#include <filesystem>

namespace vorel
{

// The folder of the running executable, where its data files sit beside it;
// the working directory when the executable's path cannot be read.
std::filesystem::path ProgramFolder();

} // namespace vorel
