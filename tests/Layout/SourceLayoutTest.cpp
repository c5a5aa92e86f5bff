// What each layer of the source tree may include, read from the files
// themselves: the net layer builds on the core alone (its one start-up
// integration point excepted), so that a world, the channels or the
// replication pass never leak into it through a header; the benchmarks take
// what they share with the tests from the test kit, never from tests/; and
// the stand-ins say whose they are.

#include <gtest/gtest.h>

#include <algorithm>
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

// The folders that hold stand-ins for subsystems not built yet, and the
// subsystems each may stand in for: every file there says which one it is,
// so that the issue building a subsystem finds all it replaces with a grep.
TEST(StandIns, EveryStandInNamesItsSubsystemAndLivesInThatSubsystemsFolder)
{
    struct FFolder
    {
        const char* Path;
        std::vector<int> Subsystems;
    };
    const std::vector<FFolder> Folders{
        {"src/Rpc", {7}},           {"src/Physics", {8}},         {"src/Game/Building", {9}},
        {"src/Abilities", {10}},    {"src/Game/Items", {11}},     {"src/Game/Weapons", {12}},
        {"src/Game/Loot", {13}},    {"src/Game/Vehicles", {14}},  {"src/Game/Creative", {15, 16}},
        {"src/Game/Gadgets", {17}}, {"src/Game/Ai", {18}},        {"src/Game/Zones", {18}},
        {"src/Game/Cosmetics", {19}}};
    static const std::regex Tag(R"(^// stand-in: subsystem (\d+) \([^)]+\)$)");
    size_t Files = 0;
    for (const FFolder& Folder : Folders)
        for (const fs::directory_entry& Entry : fs::directory_iterator(SourceRoot / Folder.Path))
        {
            if (!Entry.is_regular_file()) continue;
            ++Files;
            std::ifstream In(Entry.path());
            std::string Text;
            std::vector<int> Tagged;
            while (std::getline(In, Text))
            {
                std::smatch Match;
                if (std::regex_match(Text, Match, Tag)) Tagged.push_back(std::stoi(Match[1].str()));
            }
            const std::string Name = fs::relative(Entry.path(), SourceRoot).generic_string();
            ASSERT_EQ(Tagged.size(), 1u) << Name << " carries " << Tagged.size() << " stand-in tags";
            EXPECT_NE(std::find(Folder.Subsystems.begin(), Folder.Subsystems.end(), Tagged[0]), Folder.Subsystems.end())
                << Name << " stands in for subsystem " << Tagged[0] << ", which is not this folder's";
        }
    EXPECT_GT(Files, 100u);
}

TEST(IncludeLayers, TheBenchmarksIncludeNothingFromTheTests)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("bench");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
        EXPECT_TRUE(!StartsWith(Include.Target, "../") && !StartsWith(Include.Target, "tests/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
}

} // namespace
