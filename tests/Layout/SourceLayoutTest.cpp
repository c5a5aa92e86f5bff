// What each layer of the source tree may include, read from the files
// themselves: the net layer builds on the core alone (its one start-up
// integration point excepted), so that a world, the channels or the
// replication pass never leak into it through a header; the physics knows a
// match only through its scene; the world names no game feature; the
// channels reach the RPC layer only through the hook it installs, and the
// RPC layer names no gameplay feature; a client command is registered beside
// its handler, in its feature's folder; the benchmarks and the fuzz targets
// take what they share with the tests from the test kit, never from tests/;
// no stand-in is left; and the gameplay switchboards ask a
// class's gameplay record instead of naming the class.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A tag that marks code standing in for a subsystem, or doing less than it
// will, in any of the forms the tree has carried: a comment opening with the
// word ("// stand-in:", "// minimal (until ...)", "# stub - ..."), the word
// followed by "until", "for now", "version" or "implementation", a stand-in
// "for subsystem" or a numbered subsystem named at all (the code names its
// areas, never their numbers), and "until its code lands". Letter case is
// ignored. Ordinary English about standing, level stand-ins, the minimal
// replication tags or placeholder properties is not a tag.
bool IsStandInTag(const std::string& Line)
{
    std::string Lower = Line;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    // Most lines name none of the words: the patterns run only on the rest.
    static const char* const Words[] = {"stand", "minimal", "stub", "placeholder", "subsystem", "until"};
    if (std::none_of(std::begin(Words), std::end(Words),
                     [&](const char* Word) { return Lower.find(Word) != std::string::npos; }))
        return false;
    static const std::string Word = R"((stand-?ins?|minimal|stub(bed|s)?|placeholders?))";
    static const std::regex Patterns[] = {
        // A comment that opens with the tag.
        std::regex(R"((//+|/\*+|^\s*\*|^\s*#)\s*)" + Word + R"((\s*[:(]|\s+-\s|\s+(until|till|for now)\b))"),
        std::regex(R"(\b)" + Word + R"(\s+(until|till|for now|version|implementation)\b)"),
        std::regex(R"(\b)" + Word + R"(\s+(for|of)\s+(the\s+)?subsystems?\b)"),
        std::regex(R"(\bsubsystems?\s+\d+)"),
        std::regex(R"(\buntil\s+(its|their|the)\s+(own\s+)?(code|work)\s+lands?\b)"),
    };
    return std::any_of(std::begin(Patterns), std::end(Patterns),
                       [&](const std::regex& Pattern) { return std::regex_search(Lower, Pattern); });
}

TEST(StandIns, TheTagPatternCatchesEveryFormAndNoOrdinaryEnglish)
{
    const struct
    {
        const char* Line;
        bool bTag;
    } Cases[] = {
        {"// stand-in: abilities, health and damage", true},
        {"// minimal: inventory, items and pickups - the trap-placing tool", true},
        {"    // minimal: nothing rides a zipline yet.", true},
        {"// Minimal until the vehicle subsystem declares its own.", true},
        {"    // minimal until the zone, checkpoint and item devices land: their ticks,", true},
        {"// sends. A stand-in until the inventory lands; field order and defaults are", true},
        {"// STAND-IN (creative islands)", true},
        {"// Standin - the real one comes later", true},
        {"/* stub: returns nothing */", true},
        {" * placeholder: the table arrives later", true},
        {"# stand-in: the generator's rows", true},
        {"// A minimal version of the trap tool.", true},
        {"// the stand-in implementation keeps the wire form", true},
        {"// This is a stand-in for the subsystem of weapons.", true},
        {"// Stand-ins for the subsystem's own tables.", true},
        {"// minimal for now", true},
        {"// empty until their code lands, in the places the world tick keeps for them.", true},
        // Ordinary English of the tree.
        {"// stand-in of the map piece (made on the edit start, found afterwards).", false},
        {"// stand-in), ending an edit, repairing and the material choice. Pieces are", false},
        {R"(        Log::Format("ZorvCreative: no stand-in for plot {} - {}", Chosen + 1, Error.what());)", false},
        {R"(#include "World/LevelStandIns.h")", false},
        {"    ABuildingActor* Actor = ZorvHydrants::StandInFor(World, *Path);", false},
        {"// native stand-in, which builds the same table inside its shared block.", false},
        {"    std::vector<std::string> MinimalReplicationTags;", false},
        {"// minimal tags while it replicates them).", false},
        {R"(    {37, "CarriedActor", K::ObjectRef, 0, R::Placeholder},)", false},
        {"// The world subsystem of the match, created on first request.", false},
        {"// A player standing on two pads they built to overlap changes pad", false},
        {"// stays on the pad until the player lands.", false},
    };
    for (const auto& Case : Cases) EXPECT_EQ(IsStandInTag(Case.Line), Case.bTag) << Case.Line;
    // An area called by a number at all, of one digit or several, with or
    // without a tag word beside it; the number is put in here, so that this
    // file itself numbers no area.
    for (const int Number : {7, 12, 314})
        for (const char* Form : {"// what subsystem # hands over", "// stand-in for subsystems  # and more",
                                 "    // SUBSYSTEM # keeps it"})
        {
            std::string Line = Form;
            Line.replace(Line.find('#'), 1, std::to_string(Number));
            EXPECT_TRUE(IsStandInTag(Line)) << Line;
        }
}

// Every subsystem is built, so nothing stands in for one any more: a tag
// left behind marks code that still does less than its subsystem says.
// The server, its tools, the native stand-in library's sources, the fuzz
// targets and the benchmarks are read; the tests may talk about tags.
TEST(StandIns, NoneIsLeftNowThatEverySubsystemIsBuilt)
{
    std::vector<std::string> Tagged;
    size_t Files = 0;
    for (const char* Folder : {"src", "tools", "native", "fuzz", "bench"})
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(SourceRoot / Folder))
        {
            const std::string Extension = Entry.path().extension().string();
            if (!Entry.is_regular_file() ||
                (Extension != ".h" && Extension != ".cpp" && Extension != ".c" && Extension != ".py"))
                continue;
            ++Files;
            std::ifstream In(Entry.path());
            std::string Text;
            int Line = 0;
            while (std::getline(In, Text))
            {
                ++Line;
                if (!IsStandInTag(Text)) continue;
                Tagged.push_back(fs::relative(Entry.path(), SourceRoot).generic_string() + ":" + std::to_string(Line) +
                                 ": " + Text);
            }
        }
    EXPECT_GT(Files, 500u);
    EXPECT_TRUE(Tagged.empty()) << ::testing::PrintToString(Tagged);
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
