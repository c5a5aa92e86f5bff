#pragma once

// Files for the island list and save tests: a fresh folder of their own, a
// creative world saving into one, and a file's whole text.

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/PeerLog.h"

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

// A creative world whose island lists and saves go to a fresh folder of the
// test's own, removed afterwards.
class FCreativeFilesTest : public FCreativeWorldTest
{
protected:
    void SetUp() override { Folder = NewTestFolder("vorel-creative-files"); }
    void TearDown() override
    {
        FCreativeWorldTest::TearDown();
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
    // The owner of plot 1 and a visitor, saving into the folder.
    void StartIn(std::vector<FSettingPair> Settings = {})
    {
        FPeerLog::Reset();
        Settings.push_back({"CREATIVE_SAVE_DIR", Folder.string()});
        StartWithOwner(std::move(Settings));
    }

    std::filesystem::path Folder;
};

} // namespace vorel::test
