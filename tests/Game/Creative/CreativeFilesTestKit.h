#pragma once

// Files for the island list and save tests: a fresh folder of their own and
// a file's whole text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace vorel::test
{

inline std::string FileText(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

inline std::filesystem::path NewTestFolder(std::string_view Stem)
{
    std::string Template = (std::filesystem::temp_directory_path() / (std::string(Stem) + "-XXXXXX")).string();
    EXPECT_NE(mkdtemp(Template.data()), nullptr);
    return Template;
}

} // namespace vorel::test
