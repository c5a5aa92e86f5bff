#pragma once

// A folder of its own for a class-handle table file, and writes that change
// its stamp for sure.

#include "Game/Building/BuildingClassHandles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace vorel
{

class FBuildingClassHandleFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Folder = std::filesystem::temp_directory_path() /
                 ("vorel-class-handles-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        First = Folder / "first.txt";
        Second = Folder / "second.txt";
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // The text, with a write time of its own so that even a rewrite of the
    // same length within the clock's resolution reads as a change.
    void Write(const std::filesystem::path& Path, std::string_view Text)
    {
        {
            std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
            Out << Text;
        }
        Touch(Path, ++Writes);
    }
    void Touch(const std::filesystem::path& Path, int Seconds)
    {
        std::filesystem::last_write_time(Path, Base + std::chrono::seconds(Seconds + 100 * Touches++));
    }

    std::filesystem::path Folder;
    std::filesystem::path First;
    std::filesystem::path Second;
    std::filesystem::file_time_type Base = std::filesystem::file_time_type::clock::now();
    int Writes = 0;
    int Touches = 0;
};

} // namespace vorel
