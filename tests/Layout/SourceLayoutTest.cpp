// What each layer of the source tree may include, read from the files
// themselves: the net layer builds on the core alone (its one start-up
// integration point excepted), so that a world, the channels or the
// replication pass never leak into it through a header; the physics knows a
// match only through its scene; the world names no game feature; the
// channels reach the RPC layer only through the hook it installs, and the
// RPC layer names no gameplay feature; a client command is registered beside
// its handler, in its feature's folder; the benchmarks and the fuzz targets
// take what they share with the tests from the test kit, never from tests/;
// the stand-ins say whose they are; and the gameplay switchboards ask a
// class's gameplay record instead of naming the class.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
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

// The actor channel's reception calls the RPC dispatch through the hook the
// RPC layer installs (Channels/Actor/ServerRpcDispatch.h), and the RPC layer
// is the reader, the tables, the gates and the dumps that every feature's
// commands build on, so it names none of them.
TEST(IncludeLayers, TheChannelsIncludeNoRpcAndTheRpcLayerNoGameplayFeature)
{
    struct FRule
    {
        const char* Folder;
        const char* Forbidden;
    };
    for (const FRule& Rule : {FRule{"src/Channels", "Rpc/"}, FRule{"src/Rpc", "Game/"}})
    {
        const std::vector<FInclude> Includes = QuotedIncludesUnder(Rule.Folder);
        ASSERT_FALSE(Includes.empty()) << Rule.Folder;
        for (const FInclude& Include : Includes)
            EXPECT_FALSE(StartsWith(Include.Target, Rule.Forbidden))
                << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
    }
}

std::string FileText(const fs::path& Path)
{
    std::ifstream In(Path);
    std::ostringstream Text;
    Text << In.rdbuf();
    return std::move(Text).str();
}

// A client command is a row beside its handler, in a file of commands of the
// folder of the feature it serves (a player-controller or pawn command that
// belongs to no feature, in the world's or the game mode's folder): never in
// the layers below the features, and every handler a row names is defined in
// that folder, so that adding a command is one file of its feature.
TEST(ServerRpcRows, EachIsRegisteredBesideItsHandlerInItsFeaturesFolder)
{
    static const std::regex Registrar(R"(\bFServerRpcRegistrar\s+\w+\s*[{(])");
    static const std::regex TypedRow(R"(\bServerRpcRow<\s*\w+\s*,\s*&([A-Za-z_][\w:]*)\s*>)");
    static const std::regex OtherRow(R"(\b(?:NoParamsRow|RawServerRpcRow)\(([^;]*?)\)\s*,)");
    static const std::regex HandlerRef(R"(&([A-Za-z_][\w:]*))");
    const std::vector<std::string> FeatureFolders = {"src/Game/", "src/Abilities/", "src/World/", "src/GameModes/"};
    size_t Files = 0;
    size_t Handlers = 0;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / "src"))
    {
        const std::string Extension = Entry.path().extension().string();
        if (!Entry.is_regular_file() || (Extension != ".h" && Extension != ".cpp")) continue;
        const std::string Name = fs::relative(Entry.path(), SourceRoot).generic_string();
        const std::string Text = FileText(Entry.path());
        if (Text.find("FServerRpcRegistrar") == std::string::npos || !std::regex_search(Text, Registrar)) continue;
        ++Files;
        EXPECT_TRUE(std::any_of(FeatureFolders.begin(), FeatureFolders.end(),
                                [&](const std::string& Folder) { return StartsWith(Name, Folder); }))
            << Name << " registers server RPC rows outside the feature folders";
        EXPECT_TRUE(Name.ends_with("Commands.cpp")) << Name << " registers rows but is no file of commands";

        std::vector<std::string> Named;
        for (std::sregex_iterator It(Text.begin(), Text.end(), TypedRow), End; It != End; ++It)
            Named.push_back((*It)[1].str());
        for (std::sregex_iterator It(Text.begin(), Text.end(), OtherRow), End; It != End; ++It)
        {
            const std::string Arguments = (*It)[1].str();
            for (std::sregex_iterator Ref(Arguments.begin(), Arguments.end(), HandlerRef); Ref != End; ++Ref)
                Named.push_back((*Ref)[1].str());
        }
        // Defined in the row's folder: a line that names it before "(" with
        // no "&" before it (which would take its address).
        std::vector<std::string> FolderLines;
        for (const fs::directory_entry& Neighbour : fs::directory_iterator(Entry.path().parent_path()))
        {
            if (Neighbour.path().extension() != ".cpp") continue;
            std::istringstream Lines(FileText(Neighbour.path()));
            for (std::string Line; std::getline(Lines, Line);) FolderLines.push_back(Line);
        }
        const auto Defines = [](const std::string& Line, const std::string& Handler) {
            for (size_t At = Line.find(Handler); At != std::string::npos; At = Line.find(Handler, At + 1))
            {
                const bool bWordStart = At == 0 || !(std::isalnum(uint8_t(Line[At - 1])) || Line[At - 1] == '_' ||
                                                     Line[At - 1] == ':');
                const size_t After = Line.find_first_not_of(' ', At + Handler.size());
                if (bWordStart && After != std::string::npos && Line[After] == '(' &&
                    Line.find('&') > At)
                    return true;
            }
            return false;
        };
        for (const std::string& Handler : Named)
        {
            ++Handlers;
            EXPECT_TRUE(std::any_of(FolderLines.begin(), FolderLines.end(),
                                    [&](const std::string& Line) { return Defines(Line, Handler); }))
                << Name << " names the handler " << Handler << ", which its folder does not define";
        }
    }
    EXPECT_GT(Files, 10u);
    EXPECT_GT(Handlers, 80u);
}

// A stand-in for a subsystem not built yet says which subsystem it stands in
// for, in one tag, so that the issue building the subsystem finds everything
// it replaces with a grep; and it lives in that subsystem's folder.
TEST(StandIns, EachTagNamesItsSubsystemOnceAndTheFileLivesInThatSubsystemsFolder)
{
    const std::map<int, std::vector<std::string>> FoldersOf{
        {7, {"src/Rpc/"}},           {8, {"src/Physics/"}},        {9, {"src/Game/Building/"}},
        {10, {"src/Abilities/"}},    {11, {"src/Game/Items/"}},    {12, {"src/Game/Weapons/"}},
        {13, {"src/Game/Loot/"}},    {14, {"src/Game/Vehicles/"}}, {15, {"src/Game/Creative/"}},
        {16, {"src/Game/Creative/"}}, {17, {"src/Game/Gadgets/"}}, {18, {"src/Game/Ai/", "src/Game/Zones/"}},
        {19, {"src/Game/Cosmetics/"}}, {20, {"src/Game/Harvesting/"}}};
    static const std::regex Tag(R"(^// stand-in: subsystem (\d+) \([^)]+\)$)");
    size_t Tagged = 0;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / "src"))
    {
        const std::string Extension = Entry.path().extension().string();
        if (!Entry.is_regular_file() || (Extension != ".h" && Extension != ".cpp")) continue;
        const std::string Name = fs::relative(Entry.path(), SourceRoot).generic_string();
        std::ifstream In(Entry.path());
        std::string Text;
        std::vector<int> Subsystems;
        while (std::getline(In, Text))
        {
            if (Text.rfind("// stand-in:", 0) != 0) continue;
            std::smatch Match;
            if (!std::regex_match(Text, Match, Tag))
            {
                ADD_FAILURE() << Name << ": a stand-in tag is \"// stand-in: subsystem N (name)\", not \"" << Text
                              << "\"";
                continue;
            }
            Subsystems.push_back(std::stoi(Match[1].str()));
        }
        if (Subsystems.empty()) continue;
        ++Tagged;
        EXPECT_EQ(Subsystems.size(), 1u) << Name << " carries " << Subsystems.size() << " stand-in tags";
        const auto Folders = FoldersOf.find(Subsystems[0]);
        ASSERT_NE(Folders, FoldersOf.end()) << Name << " stands in for subsystem " << Subsystems[0]
                                            << ", which has no folder here";
        EXPECT_TRUE(std::any_of(Folders->second.begin(), Folders->second.end(),
                                [&](const std::string& Folder) { return StartsWith(Name, Folder); }))
            << Name << " stands in for subsystem " << Subsystems[0] << " outside its folder";
    }
    EXPECT_GT(Tagged, 0u);
}

// The world holds the match's clocks, levels, actors and per-world state and
// reaches the game features only through the one match tick list above it,
// so that a feature never needs an edit of the world to join the match.
TEST(IncludeLayers, TheWorldIncludesNothingOfTheGameFeatures)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("src/World");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
        EXPECT_FALSE(StartsWith(Include.Target, "Game/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
}

// The fuzz targets take their harnesses from the test kit (src/TestKit) or
// their own folder, never from tests/, which they are not built with.
TEST(IncludeLayers, TheFuzzTargetsIncludeNothingFromTheTests)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("fuzz");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
    {
        const bool bFound =
            fs::exists(SourceRoot / "fuzz" / Include.Target) || fs::exists(SourceRoot / "src" / Include.Target);
        EXPECT_TRUE(bFound && !StartsWith(Include.Target, "../") && !StartsWith(Include.Target, "tests/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target
            << "\", which is neither in fuzz/ nor in src/";
    }
}

TEST(IncludeLayers, TheBenchmarksIncludeNothingFromTheTests)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("bench");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
        EXPECT_TRUE(!StartsWith(Include.Target, "../") && !StartsWith(Include.Target, "tests/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
}

// The physics sweeps what a match's scene (Physics/PhysicsScene.h) hands it:
// a class's body comes from its gameplay record, a build or a door from its
// area's row, so nothing here reaches up into a world or a gameplay area.
TEST(IncludeLayers, ThePhysicsIncludesNeitherTheGameplayAreasNorTheWorld)
{
    const std::vector<FInclude> Includes = QuotedIncludesUnder("src/Physics");
    ASSERT_FALSE(Includes.empty());
    for (const FInclude& Include : Includes)
        EXPECT_TRUE(!StartsWith(Include.Target, "Game/") && !StartsWith(Include.Target, "World/"))
            << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
}

// What a gameplay area does when a player is damaged or eliminated is a hook
// the area registers (Abilities/DamageHooks.h), and what a vehicle does when
// its rider goes is the vehicle's gameplay record; the reception of a
// driver's input or a vehicle's blocks asks the record too.
TEST(IncludeLayers, TheDamageSystemAndTheChannelsIncludeNoAreaTheyUsedToBranchOn)
{
    const struct
    {
        const char* Folder;
        const char* OnlyFile;
        std::vector<std::string> Refused;
    } Rules[] = {
        {"src/Abilities", "src/Abilities/DamageSystem.cpp",
         {"Game/Vehicles/", "Game/Creative/", "Game/Gadgets/", "Game/Zones/", "Game/Cosmetics/"}},
        {"src/Channels", nullptr, {"Game/Vehicles/"}},
    };
    for (const auto& Rule : Rules)
    {
        const std::vector<FInclude> Includes = QuotedIncludesUnder(Rule.Folder);
        ASSERT_FALSE(Includes.empty()) << Rule.Folder;
        for (const FInclude& Include : Includes)
        {
            if (Rule.OnlyFile != nullptr && Include.File != Rule.OnlyFile) continue;
            for (const std::string& Refused : Rule.Refused)
                EXPECT_FALSE(StartsWith(Include.Target, Refused))
                    << Include.File << ":" << Include.Line << " includes \"" << Include.Target << "\"";
        }
    }
}

// The classes the gameplay areas declare (src/Game), by name.
std::vector<std::string> GameplayClassNames()
{
    static const std::regex Declaration(R"(^\s*(?:class|struct)\s+([AU][A-Z]\w*)\b[^;]*$)");
    std::vector<std::string> Names;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / "src/Game"))
    {
        if (!Entry.is_regular_file() || Entry.path().extension() != ".h") continue;
        std::ifstream In(Entry.path());
        std::string Text;
        while (std::getline(In, Text))
        {
            std::smatch Match;
            if (std::regex_search(Text, Match, Declaration)) Names.push_back(Match[1].str());
        }
    }
    return Names;
}

// Interaction, shot damage, blasts, the moving bodies and the damage system
// find what a class does in its gameplay record: none of them tests a
// gameplay area's class by exact type or casts to it. The building actor is
// left out: it is what struck map scenery becomes, and the level-actor damage
// works on it as such.
TEST(GameplayRecords, TheSwitchboardsTestNoGameplayClassByTypeOrCast)
{
    std::vector<std::string> Names = GameplayClassNames();
    ASSERT_NE(std::find(Names.begin(), Names.end(), "AZorvOrvaneVehicle"), Names.end());
    std::erase(Names, std::string("ABuildingActor"));
    std::string Alternatives;
    for (const std::string& Name : Names) Alternatives += (Alternatives.empty() ? "" : "|") + Name;
    const std::regex Test("(?:IsExactly|AsExactly|dynamic_cast|TZorvClassCast|Cast)\\s*<\\s*(?:const\\s+)?(" +
                          Alternatives + ")\\b|typeid\\s*\\(\\s*(" + Alternatives + ")\\s*\\)");
    std::vector<fs::path> Files{SourceRoot / "src/Game/Loot/InteractionCommands.cpp",
                                SourceRoot / "src/Game/Weapons/ShotDamage.cpp",
                                SourceRoot / "src/Game/Weapons/ShotReports.cpp",
                                SourceRoot / "src/Game/Weapons/Explosions.cpp",
                                SourceRoot / "src/Abilities/DamageSystem.cpp"};
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / "src/Physics"))
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
    for (const fs::path& File : Files)
    {
        std::ifstream In(File);
        ASSERT_TRUE(In) << File;
        std::string Text;
        int Line = 0;
        while (std::getline(In, Text))
        {
            ++Line;
            std::smatch Match;
            if (std::regex_search(Text, Match, Test))
                ADD_FAILURE() << fs::relative(File, SourceRoot).generic_string() << ":" << Line << " tests "
                              << Match[0].str() << " - ask the class's gameplay record";
        }
    }
}

} // namespace
