// Which loaded copy of a level a client hit near a prop, as LearnInstance
// records it from the client's hit path, and the prop margin's setting forms.
// On the generated small map, whose camp level is placed twice.

#include "Physics/TestMap.h"

#include "Core/ErederIzuravi.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Net/IpConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace vorel
{
namespace
{
using FMapProp = ZorvMapProps::FMapProp;

constexpr std::string_view CampLevel = "/Game/Vorel/Maps/Camps/Camp";
constexpr std::string_view CampInstance = "/Temp/Game/Vorel/Maps/Camps/Camp_00000001";
constexpr std::string_view OtherInstance = "/Temp/Game/Vorel/Maps/Camps/Camp_00000002";

const FMapProp* ACampProp()
{
    for (const FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Package == CampLevel) return &Prop;
    return nullptr;
}

TEST(MapPropLearning, OnlyALoadedCopyNearThePropIsRecorded)
{
    const FMapProp* Prop = ACampProp();
    ASSERT_NE(Prop, nullptr) << "the small map places its camp level twice";
    const std::string Actor = ":PersistentLevel." + Prop->Name;
    const std::string InCamp = std::string(CampInstance) + ".Camp" + Actor;
    const FVector At = Prop->Location;
    const struct
    {
        const char* Label;
        std::string Path;
        FVector Location;
        bool bLoaded;
        bool bLearned;
    } Cases[] = {
        {"a loaded copy at the prop", InCamp, At, true, true},
        {"the prefix in another letter case", "/tEMp/" + InCamp.substr(6), At, true, true},
        {"exactly 2000 away in X and Y", InCamp, {At.X + 1200.0f, At.Y + 1600.0f, At.Z}, true, true},
        {"just over 2000 away", InCamp, {At.X + 2000.5f, At.Y, At.Z}, true, false},
        {"a copy the client has not loaded", InCamp, At, false, false},
        {"an invented copy", "/Temp/Game/Vorel/Maps/Camps/Camp_99999999.Camp" + Actor, At, true, false},
        {"no /Temp/ prefix", std::string(CampLevel) + ".Camp" + Actor, At, true, false},
        {"the sixth character not a slash", "/TempX" + InCamp.substr(5), At, true, false},
        {"no package separator", std::string(CampInstance), At, true, false},
        {"a name the bake lacks", std::string(CampInstance) + ".Camp:PersistentLevel.NoSuchActor_1", At, true, false},
        {"too short", "/Temp", At, true, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        UIpConnection Connection;
        if (Case.bLoaded)
            Connection.LevelInstancesByFile[std::string(CampLevel)] = {std::string(CampInstance),
                                                                      std::string(OtherInstance)};
        else
            Connection.LevelInstancesByFile[std::string(CampLevel)] = {std::string(OtherInstance)};
        ZorvMapProps::LearnInstance(&Connection, Case.Path, Case.Location);
        ASSERT_EQ(Connection.LearnedLevelInstances.size(), Case.bLearned ? 1u : 0u);
        if (!Case.bLearned) continue;
        // The copy, as the client spelt it, now names the prop for this
        // client, though it holds two.
        FMapProp Other = *Prop;
        Other.Instance.reset();
        const std::optional<std::string> Path = Other.PathFor(&Connection);
        ASSERT_TRUE(Path);
        EXPECT_EQ(*Path, Other.Build(Case.Path.substr(0, Case.Path.find('.'))));
        EXPECT_TRUE(FCaseFoldEqual{}(*Path, Other.Build(CampInstance))) << *Path;
    }
    ZorvMapProps::LearnInstance(nullptr, InCamp, At);
}

TEST(MapPropLearning, ASecondHitOnTheSameCopyReplacesItsEntry)
{
    const FMapProp* Prop = ACampProp();
    ASSERT_NE(Prop, nullptr);
    const std::string InCamp = std::string(CampInstance) + ".Camp:PersistentLevel." + Prop->Name;
    UIpConnection Connection;
    Connection.LevelInstancesByFile[std::string(CampLevel)] = {std::string(CampInstance), std::string(OtherInstance)};
    for (int Hit = 0; Hit < 50; ++Hit) ZorvMapProps::LearnInstance(&Connection, InCamp, Prop->Location);
    EXPECT_EQ(Connection.LearnedLevelInstances.size(), 1u) << "repeated hits cannot grow the list";
}

TEST(MapPropMargin, TheSettingsForms)
{
    const struct
    {
        std::optional<std::string> Text;
        float Margin;
    } Cases[] = {
        {std::nullopt, 80.0f}, {"", 80.0f},       {"wide", 80.0f},     {"-12.5", -12.5f},
        {"0", 0.0f},           {"1,000", 1000.0f}, {"1.5e2", 150.0f}, {"+40", 40.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const RErederIzuravi Settings = Case.Text ? RErederIzuravi({{"SHOCKWAVE_PROP_MARGIN", *Case.Text}})
                                                  : RErederIzuravi({});
        EXPECT_EQ(Settings[BuildingSettings::ShockwavePropMargin], Case.Margin);
    }
    EXPECT_EQ(ZorvMapProps::PropMargin(), ZIvorevIzozuzo::Options()[BuildingSettings::ShockwavePropMargin]);
}

} // namespace
} // namespace vorel
