// What each layer of the source tree may include, read from the files
// themselves: the net layer builds on the core alone (its one start-up
// integration point excepted), so that a world, the channels or the
// replication pass never leak into it through a header.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path SourceRoot = VOREL_SOURCE_DIR;

struct FInclude
{
    std::string File;
    int Line = 0;
    std::string Target;
};

// Every quoted include of the C++ files under a folder of the source tree.
std::vector<FInclude> QuotedIncludesUnder(const fs::path& Folder)
{
    static const std::regex Directive(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<FInclude> Found;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / Folder))
    {
        const std::string Extension = Entry.path().extension().string();
        if (!Entry.is_regular_file() || (Extension != ".h" && Extension != ".cpp")) continue;
        std::ifstream In(Entry.path());
        std::string Text;
        int Line = 0;
        while (std::getline(In, Text))
        {
            ++Line;
            std::smatch Match;
            if (std::regex_search(Text, Match, Directive))
                Found.push_back({fs::relative(Entry.path(), SourceRoot).generic_string(), Line, Match[1].str()});
        }
    }
    return Found;
}

bool StartsWith(const std::string& Text, const std::string& Prefix)
{
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

TEST(IncludeLayers, TheNetLayerIncludesOnlyTheCoreAndItselfButAtItsStartUpChecks)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("src/Net");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
    {
        if (Include.File == "src/Net/NetDriverStartupChecks.cpp") continue;
        EXPECT_TRUE(StartsWith(Include.Target, "Core/") || StartsWith(Include.Target, "Net/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
    }
}

} // namespace
