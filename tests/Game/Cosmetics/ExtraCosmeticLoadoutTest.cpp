// The extra cosmetics files over small files in a temporary folder: which
// elements become outfits and moving emotes, which files are skipped and
// why (an oversized file, a FIFO, a folder, an unreadable file, bad JSON), the
// file list from the setting and from the default folder under
// XDG_DATA_HOME, and, in fresh processes, the two caches built once from the
// world's and the process's settings and a login wearing an extra outfit.

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Cosmetics/ExtraCosmeticLoadout.h"
#include "Game/Cosmetics/LockerProfile.h"
#include "Physics/CollisionTestKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace ExtraCosmeticTests
{

using X = ExtraCosmeticLoadout;

// Sets an environment variable for the scope, then puts back what was there.
class FScopedEnv
{
public:
    FScopedEnv(const char* InName, const std::optional<std::string>& Value) : Name(InName)
    {
        if (const char* Was = std::getenv(Name)) Before = Was;
        if (Value) ::setenv(Name, Value->c_str(), 1);
        else ::unsetenv(Name);
    }
    ~FScopedEnv()
    {
        if (Before) ::setenv(Name, Before->c_str(), 1);
        else ::unsetenv(Name);
    }
    FScopedEnv(const FScopedEnv&) = delete;
    FScopedEnv& operator=(const FScopedEnv&) = delete;

private:
    const char* Name;
    std::optional<std::string> Before;
};

std::string Outfit(std::string_view Id, std::string_view Extra = "")
{
    return fmt::format(R"({{"BackendType": "OrvaneCharacter", "Id": "{}", "ItemPath": "/Game/X/{}.{}", "Parts": ["/Game/P/H.H"]{}}})",
                       Id, Id, Id, Extra);
}

TEST(ExtraCosmetics, OutfitElementsBecomeEntriesByTheirKeysRules)
{
    const FCollisionTempFolder Temp;
    struct FCase
    {
        const char* What;
        std::string Element;
        // Whether "A" is loaded, and its part slots 0 and 1 and its hero when it is.
        bool bLoaded;
        std::optional<std::string> Slot0 = std::nullopt;
        std::optional<std::string> Slot1 = std::nullopt;
        std::optional<std::string> Hero = std::nullopt;
    };
    const FCase Cases[] = {
        {"a plain outfit", Outfit("A", R"(, "HeroTypePath": "/Game/H/Hero.Hero")"), true, "/Game/P/H.H", std::nullopt,
         "/Game/H/Hero.Hero"},
        {"string keys in lower case",
         R"({"backendtype": "OrvaneCharacter", "id": "A", "itempath": "/Game/X/A.A", "Parts": []})", true},
        {"the Parts key in lower case", R"({"BackendType": "OrvaneCharacter", "Id": "A", "ItemPath": "/Game/X/A.A", "parts": []})",
         false},
        {"a BackendType differing in case", R"({"BackendType": "orvanecharacter", "Id": "A", "ItemPath": "/Game/X/A.A", "Parts": []})",
         false},
        {"the first BackendType counts", R"({"BackendType": 3, "backendType": "OrvaneCharacter", "Id": "A", "ItemPath": "/Game/X/A.A", "Parts": []})",
         false},
        {"the last Parts counts", Outfit("A", R"(, "Parts": [null, "/Game/P/B.B"])"), true, std::nullopt, "/Game/P/B.B"},
        {"eight parts fill six slots",
         R"({"BackendType": "OrvaneCharacter", "Id": "A", "ItemPath": "/Game/X/A.A", "Parts": ["/a.0", "/a.1", "/a.2", "/a.3", "/a.4", "/a.5", "/a.6", "/a.7"]})",
         true, "/a.0", "/a.1"},
        {"no Id", R"({"BackendType": "OrvaneCharacter", "ItemPath": "/Game/X/A.A", "Parts": []})", false},
        {"an item path without a dot", R"({"BackendType": "OrvaneCharacter", "Id": "A", "ItemPath": "NoDot", "Parts": []})",
         false},
        {"a part without a dot", Outfit("A", R"(, "Parts": ["NoDot"])"), false},
        {"a hero type without a dot", Outfit("A", R"(, "HeroTypePath": "NoDot")"), false},
        {"a moving emote", R"({"BackendType": "OrvaneDance", "Id": "A", "Moving": true})", false},
    };
    for (const FCase& Case : Cases)
    {
        const std::string File = Temp.WriteText("case.json", "// one element\n[" + Case.Element + ",]");
        FLogCapture Log;
        const X::FOutfits Outfits = X::ReadOutfits({File});
        const auto Found = Outfits.find("a");
        ASSERT_EQ(Found != Outfits.end(), Case.bLoaded) << Case.What;
        EXPECT_EQ(Log.Contains("ExtraCosmeticLoadout: 1 outfit(s) from " + File), Case.bLoaded) << Case.What;
        EXPECT_FALSE(Log.Contains("SKIPPED")) << Case.What << ": a bad element is skipped silently";
        if (!Case.bLoaded) continue;
        const ZorvCosmeticLoadout::FCharacter& Row = Found->second;
        EXPECT_EQ(Row.ItemPath, "/Game/X/A.A") << Case.What;
        EXPECT_EQ(Row.HeroTypePath, Case.Hero) << Case.What;
        ASSERT_NE(Row.Parts, nullptr);
        EXPECT_EQ((*Row.Parts)[0], Case.Slot0) << Case.What;
        EXPECT_EQ((*Row.Parts)[1], Case.Slot1) << Case.What;
    }
}

TEST(ExtraCosmetics, MovingEmoteElementsNeedMovingTrue)
{
    const FCollisionTempFolder Temp;
    const std::string File = Temp.WriteText("emotes.json", R"([
        {"BackendType": "OrvaneDance", "Id": "EID_Walker", "Moving": true, "ForwardOnly": true, "WalkSpeed": 180.5, "Name": "Walker"},
        {"BackendType": "OrvaneDance", "Id": "EID_Still", "Moving": false},
        {"BackendType": "OrvaneDance", "Id": "EID_NoMove"},
        {"BackendType": "OrvaneDance", "Id": "EID_NoSpeed", "Moving": "true", "Moving": true, "ForwardOnly": 1},
        /* a trailing comma and a comment */
    ])");
    FLogCapture Log;
    const X::FEmotes Emotes = X::ReadEmotes({File});
    ASSERT_EQ(Emotes.size(), 2u);
    const ZorvEmoteAssets::FEmoteAsset& Walker = Emotes.at("eid_walker");
    EXPECT_TRUE(Walker.bMovingEmote && Walker.bMoveForwardOnly);
    EXPECT_EQ(Walker.WalkForwardSpeed, 180.5f);
    EXPECT_EQ(Walker.DisplayName, "Walker");
    EXPECT_FALSE(Walker.Montage || Walker.CustomAbility);
    const ZorvEmoteAssets::FEmoteAsset& NoSpeed = Emotes.at("EID_NoSpeed");
    EXPECT_TRUE(std::isnan(NoSpeed.WalkForwardSpeed));
    EXPECT_FALSE(NoSpeed.bMoveForwardOnly);
    EXPECT_EQ(NoSpeed.DisplayName, "EID_NoSpeed");
    EXPECT_TRUE(Log.Contains("ExtraCosmeticLoadout: 2 moving emote(s) from " + File));
    // Read for outfits, the same file logs nothing.
    FLogCapture Quiet;
    EXPECT_TRUE(X::ReadOutfits({File}).empty());
    EXPECT_TRUE(Quiet.Text().empty());
}

TEST(ExtraCosmetics, FilesThatFailAreSkippedWithWhyAndKeepWhatCameBefore)
{
    const FCollisionTempFolder Temp;
    const std::string Fifo = Temp.In("pipe.json");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    // A folder named like a file: making a path inside it makes it.
    Temp.In("folder.json/inside");
    std::string Huge = "[" + Outfit("Big") + "," + std::string(4 * 1024 * 1024, ' ') + "]";
    struct FCase
    {
        const char* What;
        std::string File;
        // The SKIPPED line's text after the path; empty: not skipped.
        std::string Why;
        // Outfits the file still gives.
        size_t Kept;
    };
    const FCase Cases[] = {
        {"a good file", Temp.WriteText("good.json", "[" + Outfit("A") + "]"), "", 1},
        {"a root object", Temp.WriteText("object.json", Outfit("A")), ": FormatError: the root is not an array", 0},
        {"a number third", Temp.WriteText("third.json", "[" + Outfit("A") + "," + Outfit("B") + ", 7, " + Outfit("C") + "]"),
         ": FormatError: element 3 is not an object", 2},
        {"broken JSON", Temp.WriteText("broken.json", "[" + Outfit("A") + ", {"), ": JsonError: ", 0},
        {"a FIFO", Fifo, ": ReadError: it is a FIFO, not a regular file", 0},
        {"a folder", Temp.Path + "/folder.json", ": ReadError: it is a folder, not a regular file", 0},
        {"a missing file", Temp.Path + "/missing.json", ": ReadError: No such file or directory", 0},
        {"an oversized file", Temp.WriteText("huge.json", Huge), ": ReadError: it is larger than 4194304 bytes", 0},
        {"a read error", "/proc/self/mem", ": ReadError: Input/output error", 0},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Log;
        EXPECT_EQ(X::ReadOutfits({Case.File}).size(), Case.Kept) << Case.What;
        if (Case.Why.empty())
            EXPECT_FALSE(Log.Contains("SKIPPED")) << Case.What;
        else
            EXPECT_TRUE(Log.Contains("ExtraCosmeticLoadout: SKIPPED " + Case.File + Case.Why)) << Case.What << "\n"
                                                                                                << Log.Text();
    }
    if (geteuid() != 0)
    {
        const std::string Locked = Temp.WriteText("locked.json", "[" + Outfit("A") + "]");
        ASSERT_EQ(::chmod(Locked.c_str(), 0), 0);
        FLogCapture Log;
        EXPECT_TRUE(X::ReadOutfits({Locked}).empty());
        EXPECT_TRUE(Log.Contains("ExtraCosmeticLoadout: SKIPPED " + Locked + ": ReadError: Permission denied"));
    }

    // A walk speed no float holds fails the emote file, what came before stays.
    const std::string Fast = Temp.WriteText("fast.json", R"([
        {"BackendType": "OrvaneDance", "Id": "EID_A", "Moving": true},
        {"BackendType": "OrvaneDance", "Id": "EID_B", "Moving": true, "WalkSpeed": 1e300},
        {"BackendType": "OrvaneDance", "Id": "EID_C", "Moving": true}])");
    FLogCapture Log;
    EXPECT_EQ(X::ReadEmotes({Fast}).size(), 1u);
    EXPECT_TRUE(Log.Contains("ExtraCosmeticLoadout: SKIPPED " + Fast + ": RangeError: element 2 has a WalkSpeed"));
}

TEST(ExtraCosmetics, ALaterFileWinsAnIdInAnyCase)
{
    const FCollisionTempFolder Temp;
    const std::string First = Temp.WriteText("a.json", "[" + Outfit("CID_Twice") + "]");
    const std::string Second = Temp.WriteText(
        "b.json", R"([{"BackendType": "OrvaneCharacter", "Id": "cid_TWICE", "ItemPath": "/Game/Y/B.B", "Parts": []}])");
    const X::FOutfits Outfits = X::ReadOutfits({First, Second});
    ASSERT_EQ(Outfits.size(), 1u);
    EXPECT_EQ(Outfits.at("CID_TWICE").ItemPath, "/Game/Y/B.B");
}

TEST(ExtraCosmetics, TheFileListComesFromTheSettingElseTheDefaultFolder)
{
    struct FCase
    {
        std::optional<std::string> Setting;
        std::vector<std::string> Files;
    };
    const FCase Cases[] = {
        {" /a.json ;;\t/b.json; ", {"/a.json", "/b.json"}},
        {"/z.json;/a.json", {"/z.json", "/a.json"}},
        {"", {}},
        {" ; ;", {}},
    };
    const FCollisionTempFolder Data;
    const std::string Folder = Data.Path + "/Vorel.Server/ExtraCosmetics";
    Data.WriteText("Vorel.Server/ExtraCosmetics/b.json", "[]");
    Data.WriteText("Vorel.Server/ExtraCosmetics/A.json", "[]");
    Data.WriteText("Vorel.Server/ExtraCosmetics/notes.txt", "");
    Data.In("Vorel.Server/ExtraCosmetics/sub.json/x.json");
    const FScopedEnv DataHome("XDG_DATA_HOME", Data.Path);
    for (const FCase& Case : Cases)
        EXPECT_EQ(X::Files(Case.Setting), Case.Files) << Case.Setting.value_or("(none)") << ": the setting, even empty";
    EXPECT_EQ(X::Files(std::nullopt), (std::vector<std::string>{Folder + "/A.json", Folder + "/b.json"}));
    const FCollisionTempFolder Bare;
    const FScopedEnv NoFolder("XDG_DATA_HOME", Bare.Path);
    EXPECT_TRUE(X::Files(std::nullopt).empty());
}

// The caches are the process's: each check runs in a re-executed copy of
// the test binary, so they are none when it starts.
class ExtraCosmeticsFreshProcess : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExtraCosmeticsFreshProcess, TheOutfitCacheIsTheFirstWorldsAndALoginWearsIt)
{
    const FCollisionTempFolder Temp;
    const std::string File = Temp.WriteText(
        "outfits.json", R"([{"BackendType": "OrvaneCharacter", "Id": "CID_ExtraOnly", "ItemPath": "/Game/E/CID_ExtraOnly.CID_ExtraOnly",
                           "HeroTypePath": "/Game/E/HID_Extra.HID_Extra", "Parts": ["/Game/E/Head.Head", null, "/Game/E/Hat.Hat"]}])");
    const auto Child = [&] {
            auto World = MakeWorldForTest({{"VOREL_EXTRA_COSMETICS", File}});
            auto Other = MakeWorldForTest({{"VOREL_EXTRA_COSMETICS", ""}});
            FLockerSelection Locker;
            Locker.CharacterId = "cid_extraonly";
            Locker.GliderId = "Glider_Orvane_Kite";
            Locker.CharacterStyles = {{"Parts", "Hood"}};
            World->LockerProvider = [&](std::string_view) { return std::optional<FLockerSelection>(Locker); };
            FLogCapture Log;
            const X::FOutfits& First = X::Load(*World);
            const bool bSame = &X::Load(*Other) == &First && First.size() == 1;
            const std::optional<FLockerLoadout> Loadout = ZorvLockerProfile::For(*World, "acc");
            const bool bWorn = Loadout && Loadout->HeroTypePath == "/Game/E/HID_Extra.HID_Extra" &&
                               Loadout->Parts[0] == "/Game/E/Head.Head" && !Loadout->Parts[1] &&
                               Loadout->Parts[2] == "/Game/E/Hat.Hat" &&
                               Loadout->CharacterItemPath == "/Game/E/CID_ExtraOnly.CID_ExtraOnly" &&
                               Loadout->GliderItemPath.has_value() && Loadout->Variants.empty() &&
                               !Log.Contains("has no") && Log.CountOf("1 outfit(s) from") == 1;
            std::_Exit(bSame && bWorn ? 0 : 1);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ExtraCosmeticsFreshProcess, TheEmoteCacheIsTheProcessSettingsAndBuiltOnce)
{
    const FCollisionTempFolder Temp;
    const std::string File = Temp.WriteText(
        "emotes.json", R"([{"BackendType": "OrvaneDance", "Id": "EID_ExtraWalk", "Moving": true, "WalkSpeed": 90}])");
    const FScopedEnv Setting("VOREL_EXTRA_COSMETICS", File);
    const auto Child = [&] {
            FLogCapture Log;
            const X::FEmoteLookup Found = X::EmoteFor("eid_extrawalk");
            const X::FEmoteLookup Missing = X::EmoteFor("EID_Nowhere");
            const bool bOk = Found.bFound && Found.Emote.WalkForwardSpeed == 90.0f && !Missing.bFound &&
                             Missing.Emote == ZorvEmoteAssets::FEmoteAsset{} &&
                             Log.CountOf("ExtraCosmeticLoadout: 1 moving emote(s) from") == 1;
            std::_Exit(bOk ? 0 : 1);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
}

} // namespace ExtraCosmeticTests
