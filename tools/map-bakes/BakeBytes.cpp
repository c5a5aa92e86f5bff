#include "BakeBytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vorel::mapgen
{

void FBakeBytes::WriteTo(const std::string& Path) const
{
    const std::string Partial = Path + ".partial";
    {
        std::ofstream File(Partial, std::ios::binary | std::ios::trunc);
        if (!File) throw std::runtime_error("map bakes: cannot write " + Partial);
        File.write(Bytes.data(), std::streamsize(Bytes.size()));
        if (!File) throw std::runtime_error("map bakes: cannot write " + Partial);
    }
    std::filesystem::rename(Partial, Path);
}

} // namespace vorel::mapgen
