#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/ObjectPathSetting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorel
{
namespace
{

constexpr std::string_view Default = "/Game/Default/Thing.Thing_C";

struct FCase
{
    std::optional<std::string_view> Value;
    EObjectPathKind Kind;
    std::string_view Expected;
    bool bLogged;
};

TEST(ObjectPathSetting, BadPathsFallBackToTheDefaultWithOneLine)
{
    const FCase Cases[] = {
        {std::nullopt, EObjectPathKind::PackageObject, Default, false},
        {"/Game/Items/Rifle.Rifle", EObjectPathKind::PackageObject, "/Game/Items/Rifle.Rifle", false},
        {"Pkg.", EObjectPathKind::PackageObject, "Pkg.", false},
        {"", EObjectPathKind::PackageObject, Default, true},
        {"NoDotHere", EObjectPathKind::PackageObject, Default, true},
        {"/Game/Maps/Arena.Arena:PersistentLevel.Manager", EObjectPathKind::MapActor,
         "/Game/Maps/Arena.Arena:PersistentLevel.Manager", false},
        {"", EObjectPathKind::MapActor, Default, true},
        {"/Game/Maps/Arena:PersistentLevel", EObjectPathKind::MapActor, Default, true},
        {"/Game/Ma.ps/Arena", EObjectPathKind::MapActor, Default, true},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        const std::string Result =
            FObjectPathSetting::Resolve("AGameModeBase", "PLAYLIST_ASSET", Case.Value, Default, Case.Kind);
        EXPECT_EQ(Result, Case.Expected) << Case.Value.value_or("(absent)");
        EXPECT_EQ(Capture.CountOf("\n"), Case.bLogged ? 1u : 0u) << Capture.Text();
        if (Case.bLogged)
        {
            EXPECT_TRUE(Capture.Contains("AGameModeBase: PLAYLIST_ASSET='" + std::string(*Case.Value) + "'"))
                << Capture.Text();
            EXPECT_TRUE(Capture.Contains("using the default '" + std::string(Default) + "'")) << Capture.Text();
        }
    }
}

TEST(ObjectPathSetting, LineWording)
{
    FLogCapture Capture;
    FObjectPathSetting::Resolve("AGameModeBase", "GAME_MODE_CLASS", "NoDot", Default, EObjectPathKind::PackageObject);
    FObjectPathSetting::Resolve("AGameModeBase", "WORLD_MANAGER_ACTOR", "", Default, EObjectPathKind::MapActor);
    EXPECT_EQ(Capture.Text(),
              "AGameModeBase: GAME_MODE_CLASS='NoDot' is not a usable package.object path (it has no '.') - using "
              "the default '/Game/Default/Thing.Thing_C'\n"
              "AGameModeBase: WORLD_MANAGER_ACTOR='' is not a usable map-actor path (it is empty) - using the "
              "default '/Game/Default/Thing.Thing_C'\n");
}

TEST(ObjectPathSetting, TimeOfDayManagerClass)
{
    const std::string Builtin = GUClassArray::TimeOfDayManagerClassPath(std::nullopt);
    EXPECT_NE(Builtin.find('.'), std::string::npos);
    EXPECT_TRUE(Builtin.ends_with("_C"));

    {
        FLogCapture Capture;
        EXPECT_EQ(GUClassArray::TimeOfDayManagerClassPath(""), Builtin) << "set but empty means not set";
        EXPECT_EQ(GUClassArray::TimeOfDayManagerClassPath("/Game/Other/Todm.Todm_C"), "/Game/Other/Todm.Todm_C");
        EXPECT_EQ(Capture.Text(), "");
    }
    {
        FLogCapture Capture;
        EXPECT_EQ(GUClassArray::TimeOfDayManagerClassPath("BP_Todm_C"), Builtin) << "would fail at world start";
        EXPECT_EQ(Capture.CountOf("TODM_CLASS='BP_Todm_C'"), 1u) << Capture.Text();
    }
    // The table carries what the process settings make of TODM_CLASS.
    const std::optional<std::string> Setting = ZIvorevIzozuzo::Options().Get("TODM_CLASS");
    EXPECT_EQ(GUClassArray::ClassPathFor("AZorvTimeOfDayManager"),
              GUClassArray::TimeOfDayManagerClassPath(Setting ? std::optional<std::string_view>(*Setting) : std::nullopt));
}

} // namespace
} // namespace vorel
