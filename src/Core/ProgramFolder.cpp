#include "Core/ProgramFolder.h"

#include <system_error>

namespace vorel
{

std::filesystem::path ProgramFolder()
{
    std::error_code Error;
    const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error) return std::filesystem::current_path();
    return Executable.parent_path();
}

} // namespace vorel
