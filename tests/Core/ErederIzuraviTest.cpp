#include "Core/CachedSetting.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/PublishedOnce.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

namespace vorel
{
namespace
{

// A fresh folder under the system's temporary folder, removed with its content.
class FTempFolder
{
public:
    FTempFolder()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "vorel-settings-XXXXXX").string();
        if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
        Path = Pattern;
    }
    ~FTempFolder()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    std::string Write(const std::string& Relative, std::string_view Text) const
    {
        const std::filesystem::path File = std::filesystem::path(Path) / Relative;
        std::filesystem::create_directories(File.parent_path());
        std::ofstream(File, std::ios::binary) << Text;
        return File.string();
    }
    std::string Folder(const std::string& Relative) const
    {
        const std::filesystem::path Sub = std::filesystem::path(Path) / Relative;
        std::filesystem::create_directories(Sub);
        return Sub.string();
    }
    std::string Path;
};

TEST(RErederIzuravi, TypedGettersParseOrFallBack)
{
    const RErederIzuravi Settings{
        {"INT", "42"},        {"INT_BLANKS", " \t-17 \n"}, {"INT_PLUS", "+8"},  {"INT_FRACTION", "1.5"},
        {"INT_HUGE", "2147483648"}, {"INT_MIN", "-2147483648"}, {"INT_TWO_SIGNS", "+-3"}, {"INT_HEX", "0x10"},
        {"FLOAT", "2.5"},     {"FLOAT_COMMA", "2,5"},      {"FLOAT_EXP", " -1.5e2 "}, {"FLOAT_KEPT", "1.50"},
        {"FLOAT_INF", "inf"}, {"FLOAT_INFINITY", "-Infinity"}, {"FLOAT_EMPTY", ""}, {"FLOAT_DOT", ".5"},
        {"FLOAT_BIG", "1e40"}, {"FLOAT_BEYOND_DOUBLE", "-1e400"}, {"INT_BEYOND_DOUBLE", "1e400"},
    };
    struct FIntCase
    {
        const char* Key;
        int32_t Expected;
    };
    for (const FIntCase& Case : {FIntCase{"INT", 42}, {"INT_BLANKS", -17}, {"INT_PLUS", 8}, {"INT_FRACTION", 7},
                                 {"INT_HUGE", 7}, {"INT_MIN", INT32_MIN}, {"INT_TWO_SIGNS", 7}, {"INT_HEX", 7},
                                 {"INT_BEYOND_DOUBLE", 7}, {"ABSENT", 7}})
        EXPECT_EQ(Settings.Int(Case.Key, 7), Case.Expected) << Case.Key;

    struct FFloatCase
    {
        const char* Key;
        float Expected;
    };
    for (const FFloatCase& Case :
         {FFloatCase{"FLOAT", 2.5f}, {"FLOAT_COMMA", 1.0f}, {"FLOAT_EXP", -150.0f}, {"FLOAT_KEPT", 1.5f},
          {"FLOAT_INF", 1.0f}, {"FLOAT_EMPTY", 1.0f}, {"FLOAT_DOT", 0.5f}, {"FLOAT_BIG", 1.0f},
          {"FLOAT_BEYOND_DOUBLE", 1.0f}, {"ABSENT", 1.0f}})
        EXPECT_EQ(Settings.Float(Case.Key, 1.0f), Case.Expected) << Case.Key;
    EXPECT_TRUE(std::isinf(Settings.Float("FLOAT_INFINITY", 1.0f)) && Settings.Float("FLOAT_INFINITY", 1.0f) < 0);
}

TEST(RErederIzuravi, SwitchConventions)
{
    // Value (nullptr: absent), Flag(default false), Flag(default true), tested against "0", tested against "1".
    struct FCase
    {
        const char* Value;
        bool bFlagDefaultFalse, bFlagDefaultTrue, bOnUnlessZero, bOnOnlyIfOne;
    };
    const FCase Cases[] = {
        {nullptr, false, true, true, false}, {"0", false, false, false, false}, {"1", true, true, true, true},
        {"true", false, true, true, false},  {" 1", false, true, true, false},  {"01", false, true, true, false},
        {"false", false, true, true, false}, {"", false, true, true, false},    {"0 ", false, true, true, false},
    };
    for (const FCase& Case : Cases)
    {
        const RErederIzuravi Settings = Case.Value ? RErederIzuravi{{"S", Case.Value}} : RErederIzuravi{};
        const std::string Label = Case.Value ? std::string("'") + Case.Value + "'" : "absent";
        EXPECT_EQ(Settings.Flag("S", false), Case.bFlagDefaultFalse) << Label;
        EXPECT_EQ(Settings.Flag("S", true), Case.bFlagDefaultTrue) << Label;
        EXPECT_EQ(Settings.IsOnUnlessZero("S"), Case.bOnUnlessZero) << Label;
        EXPECT_EQ(Settings.IsOnOnlyIfOne("S"), Case.bOnOnlyIfOne) << Label;
    }
}

TEST(RErederIzuravi, KeysCompareExactly)
{
    const RErederIzuravi Settings{{"NET_CULL", "0"}};
    EXPECT_EQ(Settings.Get("NET_CULL"), "0");
    EXPECT_EQ(Settings.Get("net_cull"), std::nullopt);
    EXPECT_EQ(Settings.Get("NET_CULL "), std::nullopt);
    EXPECT_TRUE(Settings.Flag("Net_Cull", true));
}

TEST(RErederIzuravi, WithCopiesAndLeavesTheOriginal)
{
    const RErederIzuravi Original{{"A", "1"}, {"B", "2"}};
    const RErederIzuravi Copy = Original.With({{"A", std::nullopt}, {"C", "3"}, {"B", "20"}});
    EXPECT_EQ(Copy.Get("A"), std::nullopt);
    EXPECT_EQ(Copy.Get("B"), "20");
    EXPECT_EQ(Copy.Get("C"), "3");
    EXPECT_EQ(Original.Get("A"), "1");
    EXPECT_EQ(Original.Get("B"), "2");
    EXPECT_EQ(Original.Get("C"), std::nullopt);
    EXPECT_EQ(Copy, (RErederIzuravi{{"B", "20"}, {"C", "3"}}));
    EXPECT_NE(Copy, Original);
    // Removing an absent key is no error; later overrides of one key win.
    EXPECT_EQ(Original.With({{"Z", std::nullopt}, {"A", "x"}, {"A", "y"}}).Get("A"), "y");
    EXPECT_EQ(Original.ToString(), "RErederIzuravi { Count = 2 }");
}

struct FMergeCase
{
    const char* Name;
    std::optional<std::string> FileText; // nullopt: no settings file
    std::optional<std::string> Mode;     // the FromEnvironment argument
    FEnvironment Environment;
    std::vector<std::pair<std::string, std::optional<std::string>>> Expected;
    std::vector<std::string> LogLines; // each must appear exactly once
    std::vector<std::string> Absent;   // texts that must not be logged

    friend void PrintTo(const FMergeCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class RErederIzuraviMerge : public testing::TestWithParam<FMergeCase>
{
};

TEST_P(RErederIzuraviMerge, MergesFilePresetEnvironmentAndForcedKeys)
{
    const FMergeCase& Case = GetParam();
    const FTempFolder Temp;
    const std::string Path =
        Case.FileText ? Temp.Write("beacon.jsonc", *Case.FileText) : Temp.Path + "/missing/beacon.jsonc";

    FLogCapture Capture;
    const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(Case.Mode, Case.Environment, Path);

    for (const auto& [Key, Value] : Case.Expected) EXPECT_EQ(Settings.Get(Key), Value) << Key;
    for (std::string Line : Case.LogLines)
    {
        size_t At;
        while ((At = Line.find("{path}")) != std::string::npos) Line.replace(At, 6, Path);
        EXPECT_EQ(Capture.CountOf(Line + "\n"), 1u) << Line << "\nlog:\n" << Capture.Text();
    }
    for (const std::string& Text : Case.Absent) EXPECT_FALSE(Capture.Contains(Text)) << Capture.Text();
}

const char* const LateGameFile = R"({
  "WARMUP_SECONDS": 45,
  "MODE": "lategame", // the mode may come from the file
  /* a block comment */
  "KEEP": "file",
})";

INSTANTIATE_TEST_SUITE_P(
    Cases, RErederIzuraviMerge,
    testing::Values(
        FMergeCase{"NothingSet", std::nullopt, std::nullopt, {}, {{"NET_CULL", std::nullopt}, {"MODE", std::nullopt}},
                   {}, {"RErederIzuravi"}},
        FMergeCase{"FileModePresetOverFile",
                   LateGameFile,
                   std::nullopt,
                   {},
                   {{"WARMUP_SECONDS", "30"}, {"MODE", "lategame"}, {"KEEP", "file"}, {"PLAYLIST_ID", "290"}},
                   {"RErederIzuravi: 3 setting(s) from {path}"},
                   {"fixes", "no preset"}},
        FMergeCase{"EnvironmentOverPreset",
                   LateGameFile,
                   std::nullopt,
                   {{"WARMUP_SECONDS", "50"}, {"KEEP", "env"}},
                   {{"WARMUP_SECONDS", "50"}, {"KEEP", "env"}, {"AIRCRAFT_ENABLED", "1"}},
                   {},
                   {"fixes"}},
        FMergeCase{"NumbersBeyondADoubleKeptAsWritten",
                   std::string("{\"A\": 1e400, // 1e999 in a comment\n \"B\": \"1e999 in a string\", \"C\": -1.5e+309,\n"
                               " \"D\": " + std::string(400, '9') + ", \"E\": [1e999], \"F\": 2.50}"),
                   std::nullopt,
                   {},
                   {{"A", "1e400"}, {"B", "1e999 in a string"}, {"C", "-1.5e+309"}, {"D", std::string(400, '9')},
                    {"E", std::nullopt}, {"F", "2.50"}},
                   {"RErederIzuravi: 5 setting(s) from {path}"},
                   {"could not be read"}},
        FMergeCase{"NumbersKeptAsWritten",
                   std::string(R"({"A": 1.50, "B": 1e3, "C": -0, "D": 7.10E+02, "E": 12345678901234567890123})"),
                   std::nullopt,
                   {},
                   {{"A", "1.50"}, {"B", "1e3"}, {"C", "-0"}, {"D", "7.10E+02"}, {"E", "12345678901234567890123"}},
                   {},
                   {"could not be read"}},
        FMergeCase{"ScalarsBecomeTextOthersSkipped",
                   std::string(R"({"T": true, "F": false, "N": null, "O": {"X": 1}, "L": [1, 2], "S": "text", })"),
                   std::nullopt,
                   {},
                   {{"T", "true"}, {"F", "false"}, {"N", std::nullopt}, {"O", std::nullopt}, {"X", std::nullopt},
                    {"L", std::nullopt}, {"S", "text"}},
                   {"RErederIzuravi: 3 setting(s) from {path}"},
                   {}},
        FMergeCase{"LaterFilePropertyWins", std::string(R"({"A": "1", "A": "2"})"), std::nullopt, {}, {{"A", "2"}},
                   {"RErederIzuravi: 2 setting(s) from {path}"}, {}},
        FMergeCase{"CreativeForcesOverEnvironment",
                   std::nullopt,
                   std::nullopt,
                   {{"MODE", "creative"}, {"WARMUP_SECONDS", "60"}, {"ADDITIONAL_LEVELS", "/Game/Mine"},
                    {"LLAMAS_ENABLED", "1"}},
                   {{"WARMUP_SECONDS", "86400"}, {"ADDITIONAL_LEVELS", "/Game/Mine"}, {"LLAMAS_ENABLED", "1"},
                    {"AIRCRAFT_ENABLED", "0"}, {"RADURI", "0"}, {"PLAYLIST_MUTATORS", ""}, {"MODE", "creative"}},
                   {"RErederIzuravi: MODE 'creative' fixes WARMUP_SECONDS=86400 (the environment said 60)."},
                   {"fixes AIRCRAFT_ENABLED"}},
        FMergeCase{"PresetOverFile",
                   std::string(R"({"MECH_DROPS": "1", "LLAMAS_ENABLED": "1"})"),
                   std::nullopt,
                   {{"MODE", "creative"}},
                   {{"MECH_DROPS", "0"}, {"LLAMAS_ENABLED", "0"}},
                   {},
                   {"fixes"}},
        FMergeCase{"ModeIgnoresCaseAndBlanks",
                   std::nullopt,
                   std::nullopt,
                   {{"MODE", "  Creative\t"}},
                   {{"MODE", "  Creative\t"}, {"WARMUP_SECONDS", "86400"}, {"SPAWN_LOCATION", "286719.5,-99713.6,4180"}},
                   {},
                   {"no preset"}},
        FMergeCase{"UnknownModeIsStored",
                   std::nullopt,
                   std::nullopt,
                   {{"MODE", "solo"}},
                   {{"MODE", "solo"}, {"WARMUP_SECONDS", std::nullopt}},
                   {"RErederIzuravi: MODE 'solo' has no preset - only its rules (if any) change"},
                   {}},
        FMergeCase{"ArgumentWinsOverVariable",
                   std::nullopt,
                   std::string("lategame"),
                   {{"MODE", "creative"}, {"WARMUP_SECONDS", "60"}},
                   {{"MODE", "lategame"}, {"WARMUP_SECONDS", "60"}, {"AIRCRAFT_ENABLED", "1"}},
                   {},
                   {"fixes", "no preset"}},
        FMergeCase{"VariableWinsOverFileMode", LateGameFile, std::nullopt, {{"MODE", "creative"}},
                   {{"MODE", "creative"}, {"WARMUP_SECONDS", "86400"}, {"KEEP", "file"}},
                   {}, {"fixes", "no preset"}},
        FMergeCase{"BlankModeChoosesNothing", std::nullopt, std::string("  "), {{"X", "1"}},
                   {{"MODE", std::nullopt}, {"X", "1"}, {"WARMUP_SECONDS", std::nullopt}}, {}, {"RErederIzuravi"}},
        FMergeCase{"EveryVariableBecomesASetting", std::nullopt, std::nullopt, {{"lower_case", "a"}, {"PATH", "/bin"}},
                   {{"lower_case", "a"}, {"PATH", "/bin"}, {"LOWER_CASE", std::nullopt}}, {}, {}}),
    [](const testing::TestParamInfo<FMergeCase>& Info) { return std::string(Info.param.Name); });

struct FBadFileCase
{
    const char* Name;
    const char* Text;
    const char* Reason; // the text after "ignored: "

    friend void PrintTo(const FBadFileCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class RErederIzuraviBadFile : public testing::TestWithParam<FBadFileCase>
{
};

TEST_P(RErederIzuraviBadFile, OneLineNamingFileAndPositionAndTheOtherSourcesStillApply)
{
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", GetParam().Text);
    FLogCapture Capture;
    const RErederIzuravi Settings =
        RErederIzuravi::FromEnvironment(std::nullopt, {{"MODE", "lategame"}, {"FROM_ENV", "yes"}}, Path);

    const std::string Line =
        "RErederIzuravi: " + Path + " could not be read and was ignored: " + GetParam().Reason + "\n";
    EXPECT_EQ(Capture.Text(), Line);
    // Nothing of the file is taken, not even what preceded the fault.
    EXPECT_EQ(Settings.Get("BEFORE"), std::nullopt);
    EXPECT_EQ(Settings.Get("FROM_ENV"), "yes");
    EXPECT_EQ(Settings.Get("WARMUP_SECONDS"), "30");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RErederIzuraviBadFile,
    testing::Values(
        FBadFileCase{"MissingComma", "{\n  \"BEFORE\": \"1\"\n  \"AFTER\": \"2\"\n}",
                     "Missing a comma or '}' after an object member. (line 3, column 3)"},
        FBadFileCase{"Unterminated", "{\"BEFORE\": \"1\",\n\"X\": \"abc",
                     "Missing a closing quotation mark in string. (line 2, column 10)"},
        FBadFileCase{"Empty", "", "The document is empty. (line 1, column 1)"},
        FBadFileCase{"TrailingGarbage", "{\"BEFORE\": 1} {}",
                     "The document root must not be followed by other values. (line 1, column 15)"},
        // A fault beside a number too large for a double is still found, where it is.
        FBadFileCase{"FaultAfterAHugeNumber", "{\"BEFORE\": 1e400,\n\"X\": 1.}",
                     "Miss fraction part in number. (line 2, column 8)"},
        FBadFileCase{"MissingCommaAfterAHugeNumber", "{\"BEFORE\": 1e400\n\"X\": 2}",
                     "Missing a comma or '}' after an object member. (line 2, column 1)"}),
    [](const testing::TestParamInfo<FBadFileCase>& Info) { return std::string(Info.param.Name); });

TEST(RErederIzuravi, NulInsideTheFileIsNotTheEnd)
{
    // The reader stops at a NUL byte; what follows it must still count.
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", std::string_view("{\"BEFORE\": 1}\0{\"X\":2}", 22));
    FLogCapture Capture;
    const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(std::nullopt, {}, Path);
    EXPECT_EQ(Settings.Get("BEFORE"), std::nullopt);
    EXPECT_TRUE(Capture.Contains(
        " could not be read and was ignored: The document root must not be followed by other values. (line 1, "
        "column 14)"))
        << Capture.Text();
}

TEST(RErederIzuravi, DeepNestingIsRefusedNotWalked)
{
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", "{\"A\":" + std::string(100000, '[') + "1" +
                                                           std::string(100000, ']') + "}");
    FLogCapture Capture;
    const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(std::nullopt, {}, Path);
    EXPECT_EQ(Settings.Count(), 0u);
    EXPECT_TRUE(Capture.Contains("could not be read and was ignored: it nests deeper than 64 levels (line 1, column "))
        << Capture.Text();
}

TEST(RErederIzuravi, NonObjectFileIsIgnored)
{
    for (const char* Text : {"[1, 2]", "\"text\"", "42", "null"})
    {
        const FTempFolder Temp;
        const std::string Path = Temp.Write("beacon.json", Text);
        FLogCapture Capture;
        const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(std::nullopt, {{"E", "1"}}, Path);
        EXPECT_EQ(Capture.Text(), "RErederIzuravi: " + Path + " must be a JSON object of NAME: value - ignored\n")
            << Text;
        EXPECT_EQ(Settings, (RErederIzuravi{{"E", "1"}})) << Text;
    }
}

TEST(RErederIzuravi, UnreadableFileIsLoggedAndIgnored)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", R"({"A": "1"})");
    ASSERT_EQ(chmod(Path.c_str(), 0), 0);
    FLogCapture Capture;
    EXPECT_TRUE(RErederIzuravi::ReadFile(Path).empty());
    EXPECT_EQ(Capture.Text(), "RErederIzuravi: " + Path + " could not be read and was ignored: Permission denied\n");
}

TEST(RErederIzuravi, InputOutputErrorIsLoggedAndIgnored)
{
    // The process's own memory file exists and opens, but reading its first
    // page fails: a read error in the middle of a load, whoever runs the test.
    const std::string Path = "/proc/self/mem";
    if (!std::filesystem::exists(Path)) GTEST_SKIP() << "no " << Path;
    FLogCapture Capture;
    EXPECT_TRUE(RErederIzuravi::ReadFile(Path).empty());
    EXPECT_EQ(Capture.Text(), "RErederIzuravi: " + Path + " could not be read and was ignored: Input/output error\n");
}

TEST(RErederIzuravi, OnlyARegularFileOfBoundedSizeIsReadAndTheOtherSourcesStillApply)
{
    const FTempFolder Temp;
    const std::string Fifo = Temp.Path + "/beacon.fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    constexpr size_t Limit = 1024 * 1024;
    std::string Largest = "{\"A\": \"1\"}";
    Largest.resize(Limit, ' ');
    struct FCase
    {
        const char* What;
        std::string Path;
        const char* Reason; // null: read
    };
    const FCase Cases[] = {
        {"a FIFO nobody writes", Fifo, "it is a FIFO, not a regular file"},
        {"an endless device", "/dev/zero", "it is a character device, not a regular file"},
        {"one byte past the limit", Temp.Write("large.json", Largest + " "), "it is larger than 1048576 bytes"},
        {"the largest file read", Temp.Write("largest.json", Largest), nullptr},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        const RErederIzuravi Settings = RErederIzuravi::FromEnvironment(std::nullopt, {{"E", "1"}}, Case.Path);
        EXPECT_EQ(Settings.Get("E"), "1") << Case.What;
        if (Case.Reason)
        {
            EXPECT_EQ(Capture.Text(),
                      "RErederIzuravi: " + Case.Path + " could not be read and was ignored: " + Case.Reason + "\n")
                << Case.What;
            EXPECT_EQ(Settings.Get("A"), std::nullopt) << Case.What;
        }
        else
        {
            EXPECT_EQ(Settings.Get("A"), "1") << Case.What;
        }
    }
}

TEST(RErederIzuravi, ByteOrderMarkIsSkipped)
{
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", "\xEF\xBB\xBF{\"A\": \"1\"}");
    FLogCapture Capture;
    EXPECT_EQ(RErederIzuravi::ReadFile(Path), (FSettingPairs{{"A", "1"}}));
}

TEST(RErederIzuravi, FileLocation)
{
    const FTempFolder Temp;
    const std::string Data = Temp.Folder("data");
    const std::string Home = Temp.Folder("home");
    const std::string HomeData = Temp.Folder("home/.local/share");
    const std::string Both = Temp.Folder("both");
    Temp.Write("both/Vorel.Server/beacon.jsonc", "{}");
    Temp.Write("both/Vorel.Server/beacon.json", "{}");
    const std::string OnlyJson = Temp.Folder("onlyjson");
    Temp.Write("onlyjson/Vorel.Server/beacon.json", "{}");

    struct FCase
    {
        const char* Name;
        FEnvironment Environment;
        std::string Expected;
    };
    const FCase Cases[] = {
        {"ExplicitFileAsItIs", {{"VEDIZO_DIZ_EVOZ", "rel/my settings.txt"}, {"XDG_DATA_HOME", Both}},
         "rel/my settings.txt"},
        {"EmptyExplicitIgnored", {{"VEDIZO_DIZ_EVOZ", ""}, {"XDG_DATA_HOME", Data}},
         Data + "/Vorel.Server/beacon.jsonc"},
        {"NeitherExistsTakesJsonc", {{"XDG_DATA_HOME", Data}}, Data + "/Vorel.Server/beacon.jsonc"},
        {"TrailingSlashNotDoubled", {{"XDG_DATA_HOME", Data + "/"}}, Data + "/Vorel.Server/beacon.jsonc"},
        {"BothExistTakesJsonc", {{"XDG_DATA_HOME", Both}}, Both + "/Vorel.Server/beacon.jsonc"},
        {"OnlyJson", {{"XDG_DATA_HOME", OnlyJson}}, OnlyJson + "/Vorel.Server/beacon.json"},
        {"RelativeDataHomeFallsBackToHome", {{"XDG_DATA_HOME", "data"}, {"HOME", Home}},
         HomeData + "/Vorel.Server/beacon.jsonc"},
        {"HomeDataFolder", {{"HOME", Home}}, HomeData + "/Vorel.Server/beacon.jsonc"},
        {"MissingDataFolderMeansWorkingDirectory", {{"XDG_DATA_HOME", Temp.Path + "/nothing"}},
         "Vorel.Server/beacon.jsonc"},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RErederIzuravi::FileLocation(Case.Environment), Case.Expected) << Case.Name;
}

TEST(RErederIzuravi, MissingFileIsSilent)
{
    FLogCapture Capture;
    EXPECT_TRUE(RErederIzuravi::ReadFile("/nonexistent/vorel/beacon.jsonc").empty());
    EXPECT_EQ(Capture.Text(), "");
}

TEST(RErederIzuravi, ProcessEnvironmentHoldsEveryVariable)
{
    ASSERT_EQ(setenv("VOREL_SETTINGS_TEST_PROBE", "a=b", 1), 0);
    const FEnvironment Environment = RErederIzuravi::ProcessEnvironment();
    unsetenv("VOREL_SETTINGS_TEST_PROBE");
    EXPECT_NE(std::find(Environment.begin(), Environment.end(), FSettingPair{"VOREL_SETTINGS_TEST_PROBE", "a=b"}),
              Environment.end());
}

TEST(RErederIzuravi, SettingsFileIsReadOncePerProcess)
{
    // Whichever call of this process loaded the file first, an edit made
    // afterwards is never seen.
    const FTempFolder Temp;
    const std::string Path = Temp.Write("beacon.json", R"({"VOREL_ONCE_PROBE": "first"})");
    ASSERT_EQ(setenv("VEDIZO_DIZ_EVOZ", Path.c_str(), 1), 0);
    FLogCapture Capture;
    const std::optional<std::string> First = RErederIzuravi::FromEnvironment(std::nullopt).Get("VOREL_ONCE_PROBE");
    Temp.Write("beacon.json", R"({"VOREL_ONCE_PROBE": "second"})");
    const std::optional<std::string> Second = RErederIzuravi::FromEnvironment(std::nullopt).Get("VOREL_ONCE_PROBE");
    unsetenv("VEDIZO_DIZ_EVOZ");
    EXPECT_EQ(First, Second);
    EXPECT_NE(Second, "second");
    EXPECT_LE(Capture.CountOf("setting(s) from"), 1u);
}

TEST(ZIvorevIzozuzo, OptionsIsOneInstanceUnderConcurrentFirstUse)
{
    constexpr int Threads = 8;
    std::latch Start(Threads);
    std::vector<const RErederIzuravi*> Seen(Threads);
    {
        std::vector<std::jthread> Workers;
        for (int I = 0; I < Threads; ++I)
            Workers.emplace_back([&, I] {
                Start.arrive_and_wait();
                Seen[I] = &ZIvorevIzozuzo::Options();
            });
    }
    for (const RErederIzuravi* Instance : Seen) EXPECT_EQ(Instance, Seen[0]);
}

TEST(TPublishedOnce, BuildsOnceUnderConcurrentFirstUse)
{
    constexpr int Threads = 16;
    TPublishedOnce<int> Once;
    std::atomic<int> Builds{0};
    std::latch Start(Threads);
    std::vector<const int*> Seen(Threads);
    {
        std::vector<std::jthread> Workers;
        for (int I = 0; I < Threads; ++I)
            Workers.emplace_back([&, I] {
                Start.arrive_and_wait();
                Seen[I] = &Once.Get([&] {
                    Builds.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return 42;
                });
            });
    }
    EXPECT_EQ(Builds.load(), 1);
    for (const int* Value : Seen)
    {
        EXPECT_EQ(Value, Seen[0]);
        EXPECT_EQ(*Value, 42);
    }
}

TEST(TPublishedOnce, FailedBuildPublishesNothing)
{
    TPublishedOnce<int> Once;
    EXPECT_THROW(Once.Get([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_FALSE(Once.IsPublished());
    EXPECT_EQ(Once.Get([] { return 3; }), 3);
}

TEST(TCachedSetting, ReadsOnFirstUseOnly)
{
    RErederIzuravi Settings{{"REP_TICK", "0"}};
    TCachedSetting<bool> RepTick;
    int Reads = 0;
    auto Read = [&] {
        ++Reads;
        return Settings.Flag("REP_TICK", true);
    };
    EXPECT_FALSE(RepTick.IsRead());
    EXPECT_FALSE(RepTick.Get(Read));
    Settings = Settings.With({{"REP_TICK", "1"}});
    EXPECT_FALSE(RepTick.Get(Read));
    EXPECT_EQ(Reads, 1);
    EXPECT_TRUE(RepTick.IsRead());
}

} // namespace
} // namespace vorel
