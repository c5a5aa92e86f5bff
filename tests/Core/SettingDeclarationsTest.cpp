// The server's setting keys against what names them: each key is declared
// once, in its area's settings header; the presets and the documents name only
// declared keys; and no code under src/ reads a key by its text, so a key that
// code reads cannot be a typo falling back to a default in silence.

#include "Core/GameModePresets.h"
#include "Core/Setting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

// Keys the presets set for subsystems that are not built yet: the issue that
// builds one declares its keys and takes them off this list.
const std::set<std::string> KeysOfSubsystemsNotBuiltYet = {};

// The source tree this binary was built from: the first folder above the
// executable that holds src/Core/Setting.h (builds live in build/<tree>).
std::optional<std::filesystem::path> DeclarationsSourceTree()
{
    std::error_code Error;
    std::filesystem::path Folder = std::filesystem::read_symlink("/proc/self/exe", Error).parent_path();
    if (Error) return std::nullopt;
    for (; !Folder.empty() && Folder != Folder.root_path(); Folder = Folder.parent_path())
        if (std::filesystem::exists(Folder / "src" / "Core" / "Setting.h", Error)) return Folder;
    return std::nullopt;
}

std::vector<std::string> DeclarationsLinesOf(const std::filesystem::path& File)
{
    std::ifstream Stream(File);
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
    return Lines;
}

bool DeclarationsIsComment(const std::string& Line)
{
    const size_t First = Line.find_first_not_of(" \t");
    return First != std::string::npos && Line.compare(First, 2, "//") == 0;
}

TEST(SettingDeclarations, EveryKeyIsDeclaredOnceWithATypeADefaultAndAMeaning)
{
    const std::vector<const FSettingKey*> Keys = FSettingRegistry::All();
    ASSERT_GT(Keys.size(), 100u);
    const std::regex KeyShape("[A-Z][A-Z0-9]*(_[A-Z0-9]+)*");
    std::map<std::string, int> Seen;
    for (const FSettingKey* Key : Keys)
    {
        EXPECT_TRUE(std::regex_match(Key->Key(), KeyShape)) << Key->ToString();
        EXPECT_FALSE(Key->Type().empty()) << Key->Key();
        EXPECT_FALSE(Key->Default().empty()) << Key->Key();
        EXPECT_FALSE(Key->Meaning().empty()) << Key->Key();
        EXPECT_EQ(++Seen[Key->Key()], 1) << Key->Key() << " is declared more than once";
    }
}

TEST(SettingDeclarations, PresetsNameOnlyDeclaredKeys)
{
    std::set<std::string> Named;
    for (const char* Mode : {"lategame", "creative"})
    {
        const FGameModePreset* Preset = FGameModePresets::For(Mode);
        ASSERT_NE(Preset, nullptr) << Mode;
        for (const FSettingView& Setting : Preset->Values) Named.emplace(Setting.Key);
        for (const FSettingView& Setting : FGameModePresets::Forced(Mode)) Named.emplace(Setting.Key);
    }
    for (const std::string& Key : Named)
    {
        if (KeysOfSubsystemsNotBuiltYet.contains(Key)) continue;
        EXPECT_NE(FSettingRegistry::Find(Key), nullptr) << Key << " is set by a preset but declared nowhere";
    }
    for (const std::string& Key : KeysOfSubsystemsNotBuiltYet)
    {
        EXPECT_TRUE(Named.contains(Key)) << Key << " is no preset's any more: take it off the list";
        EXPECT_EQ(FSettingRegistry::Find(Key), nullptr) << Key << " is declared now: take it off the list";
    }
}

TEST(SettingDeclarations, DocumentsNameOnlyDeclaredKeys)
{
    const std::optional<std::filesystem::path> Tree = DeclarationsSourceTree();
    if (!Tree) GTEST_SKIP() << "the binary is not inside its source tree";
    // Backquoted names with an underscore; VOREL_ names are the benchmark's
    // own environment variables and build options, not server settings.
    const std::regex Name("`([A-Z][A-Z0-9]*(_[A-Z0-9]+)+)`");
    for (auto It = std::filesystem::recursive_directory_iterator(*Tree);
         It != std::filesystem::recursive_directory_iterator(); ++It)
    {
        const std::string Folder = It->path().filename().string();
        if (It->is_directory() && (Folder == "build" || Folder.starts_with(".")))
        {
            It.disable_recursion_pending();
            continue;
        }
        if (!It->is_regular_file() || It->path().extension() != ".md") continue;
        const std::string Relative = std::filesystem::relative(It->path(), *Tree).string();
        for (const std::string& Line : DeclarationsLinesOf(It->path()))
            for (std::sregex_iterator Match(Line.begin(), Line.end(), Name), End; Match != End; ++Match)
            {
                const std::string Key = (*Match)[1];
                if (Key.starts_with("VOREL_")) continue;
                EXPECT_NE(FSettingRegistry::Find(Key), nullptr) << Relative << " names " << Key;
            }
    }
}

// A declared key's text appears only in its declaration (and in the preset
// table, which sets keys); a string getter is never called with a literal
// key, declared or not. Comment lines are not code.
TEST(SettingDeclarations, NoCodeReadsAKeyByItsText)
{
    const std::optional<std::filesystem::path> Tree = DeclarationsSourceTree();
    if (!Tree) GTEST_SKIP() << "the binary is not inside its source tree";
    const std::regex Literal("\"([A-Z][A-Z0-9_]*)\"");
    const std::regex GetterWithLiteral(
        R"(\.(Get|Find|Int|Float|Flag|IsOnUnlessZero|IsOnOnlyIfOne|Contains)\(\s*"[A-Z][A-Z0-9_]*")");
    // A key held in a constant of its own escapes the literal test; the
    // settings' string getters are for the file, the presets and the
    // environment, so code calls none of them on a world's or the process's
    // settings.
    const std::regex StringGetter(
        R"((Options\(\)|Options|Settings)(\.|->)(Find|Int|Float|Flag|Contains|IsOnUnlessZero|IsOnOnlyIfOne)\()");
    // Texts that are a key and also, at these places, the name of something
    // else: the death cause and the charge's property layout are both "C4".
    const std::set<std::pair<std::string, std::string>> OtherNames{
        {"src/Abilities/DamageSystem.cpp", "C4"},
        {"src/Replication/NativeRepBuildingDecls.cpp", "C4"},
    };
    std::vector<std::string> Found;
    int Files = 0;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(*Tree / "src"))
    {
        const std::filesystem::path& Path = Entry.path();
        if (!Entry.is_regular_file() || (Path.extension() != ".h" && Path.extension() != ".cpp")) continue;
        ++Files;
        const std::string Relative = std::filesystem::relative(Path, *Tree).string();
        const bool bDeclares = Path.filename().string().ends_with("Settings.h") ||
                               Relative == "src/Core/GameModePresets.cpp";
        const std::vector<std::string> Lines = DeclarationsLinesOf(Path);
        for (size_t Index = 0; Index < Lines.size(); ++Index)
        {
            const std::string& Line = Lines[Index];
            if (DeclarationsIsComment(Line)) continue;
            // Every pattern needs a quote or a settings word, and the regular
            // expressions are slow: lines without either are passed over.
            const bool bQuoted = Line.find('"') != std::string::npos;
            const bool bNamesSettings =
                Line.find("Options") != std::string::npos || Line.find("Settings") != std::string::npos;
            if (!bQuoted && !bNamesSettings) continue;
            const std::string Where = Relative + ":" + std::to_string(Index + 1) + ": ";
            if ((bQuoted && std::regex_search(Line, GetterWithLiteral)) ||
                (bNamesSettings && !Relative.starts_with("src/Core/ErederIzuravi.") &&
                 std::regex_search(Line, StringGetter)))
                Found.push_back(Where + Line);
            if (bDeclares || !bQuoted) continue;
            for (std::sregex_iterator It(Line.begin(), Line.end(), Literal), End; It != End; ++It)
                if (FSettingRegistry::Find((*It)[1].str()) != nullptr && !OtherNames.contains({Relative, (*It)[1].str()}))
                    Found.push_back(Where + (*It)[1].str());
        }
    }
    EXPECT_GT(Files, 100);
    std::ostringstream Report;
    for (const std::string& Line : Found) Report << "\n  " << Line;
    EXPECT_TRUE(Found.empty()) << "read through the declaration instead:" << Report.str();
}

} // namespace
} // namespace vorel
