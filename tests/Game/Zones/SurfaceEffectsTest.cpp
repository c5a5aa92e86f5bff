// Lava: a bounce reported by the surface-change ability costs one point, at
// most twice a second per player; and the playlists' built-in mutators.

#include "ZoneWorld.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Ai/ZorvGameplayMutator.h"
#include "Game/Zones/SurfaceEffects.h"
#include "Game/Zones/ZoneSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

using A = UZorvHealthSet::EAttribute;
using FTags = std::vector<std::optional<std::string_view>>;

FGameplayAbilitySpec SpecOf(std::string_view AbilityPath)
{
    FGameplayAbilitySpec Spec;
    Spec.Handle = 7;
    Spec.Ability = UAssetRegistry::GetOrCreate(AbilityPath);
    return Spec;
}

// Made on first use: the asset registry is not there while statics start.
const FGameplayAbilitySpec& SurfaceChangeSpec()
{
    static const FGameplayAbilitySpec Spec =
        SpecOf("/Game/Abilities/Player/Generic/GAB_SurfaceChange_Bounce.Default__GAB_SurfaceChange_Bounce_C");
    return Spec;
}
const FTags LavaTags{"Zorv.SurfaceType.Water", "Zorv.SurfaceType.Lava"};

class Lava : public FZoneWorldTest
{
protected:
    void SetUp() override
    {
        Start();
        Pawn = AddPlayer(FVector{0.0f, 0.0f, 0.0f});
        ASSERT_NE(Pawn, nullptr);
        UZorvHealthSet& Set = *UZorvHealthSet::Of(Pawn->PlayerState.Get());
        UZorvHealthSet::Set(Set, A::Shield, 0.0f);
        UZorvHealthSet::Set(Set, A::Health, 100.0f);
    }
    float Health() { return UZorvHealthSet::Of(Pawn->PlayerState.Get())->Health; }
    void Report(float Now, const FGameplayAbilitySpec& Spec, const FTags* Tags)
    {
        At(Now);
        ZorvSurfaceEffects::OnSurfaceChange(*Pawn->PlayerState, Spec, Tags);
    }
    APawn* Pawn = nullptr;
};

TEST_F(Lava, TwoBouncesHalfASecondApartHurtTwiceAndFourTenthsApartOnce)
{
    FLogCapture Log;
    Report(10.0f, SurfaceChangeSpec(), &LavaTags);
    EXPECT_EQ(Health(), 99.0f);
    EXPECT_TRUE(Log.Contains("ZorvSurfaceEffects: " + Pawn->PlayerState->Name.ToString() + " bounced on lava - 1 damage."));
    Report(10.4f, SurfaceChangeSpec(), &LavaTags);
    EXPECT_EQ(Health(), 99.0f) << "0.4 s later: still cooling down";
    Report(10.5f, SurfaceChangeSpec(), &LavaTags);
    EXPECT_EQ(Health(), 98.0f) << "0.5 s after the first";
}

TEST_F(Lava, OnlyTheSurfaceChangeAbilityReportingLavaHurts)
{
    const FTags OtherCase{"zorv.surfacetype.lava"};
    const FTags Water{"Zorv.SurfaceType.Water"};
    const FGameplayAbilitySpec Other = SpecOf("/Game/Abilities/Player/Generic/GA_Jump.Default__GA_Jump_C");
    FGameplayAbilitySpec NoAbility;
    struct FCase
    {
        const char* Label;
        const FGameplayAbilitySpec* Spec;
        const FTags* Tags;
    };
    const FCase Cases[] = {
        {"no tags", &SurfaceChangeSpec(), nullptr},
        {"water", &SurfaceChangeSpec(), &Water},
        {"the tag in other letter case", &SurfaceChangeSpec(), &OtherCase},
        {"another ability", &Other, &LavaTags},
        {"no ability", &NoAbility, &LavaTags},
    };
    float Now = 10.0f;
    for (const FCase& Case : Cases)
    {
        Report(Now += 1.0f, *Case.Spec, Case.Tags);
        EXPECT_EQ(Health(), 100.0f) << Case.Label;
    }
    World->Options = RErederIzuravi({{NetSettings::RepTick.Key(), "0"}, {ZoneSettings::LavaDamage.Key(), "0"}});
    Report(Now += 1.0f, SurfaceChangeSpec(), &LavaTags);
    EXPECT_EQ(Health(), 100.0f) << "LAVA_DAMAGE=0";
}

TEST(PlaylistMutators, TheBuiltInListIsKeyedByThePlaylistsShortNameWithItsLetterCase)
{
    const std::vector<std::string> Solo{
        "/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C",
        "/Game/Orvane/Playlists/ContextTutorial/Mutator/ContextTutorial_Mutator.ContextTutorial_Mutator_C"};
    struct FCase
    {
        std::vector<FSettingPair> Settings;
        std::string_view Playlist;
        std::vector<std::string> Expected;
    };
    const FCase Cases[] = {
        {{}, "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultSolo", Solo},
        {{}, "/Game/Elsewhere/Whatever.Playlist_DefaultSolo", Solo},
        {{}, "Playlist_DefaultSolo", Solo},
        {{}, "/Game/Orvane/Playlists/Playlist_DefaultSolo.playlist_defaultsolo", {}},
        {{}, "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultDuos", {}},
        {{}, "", {}},
        // The setting replaces the table: trimmed, empty entries dropped, in order.
        {{{"PLAYLIST_MUTATORS", " /Game/M/B.B_C ,, /Game/M/A.A_C ,"}},
         "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultSolo",
         {"/Game/M/B.B_C", "/Game/M/A.A_C"}},
        {{{"PLAYLIST_MUTATORS", ""}}, "/Game/Orvane/Playlists/Playlist_DefaultSolo.Playlist_DefaultSolo", {}},
    };
    for (const FCase& Case : Cases)
    {
        RErederIzuravi::FMap Map;
        for (const FSettingPair& Pair : Case.Settings) Map[Pair.first] = Pair.second;
        EXPECT_EQ(AZorvGameplayMutator::ForPlaylist(RErederIzuravi(std::move(Map)), Case.Playlist), Case.Expected)
            << Case.Playlist;
    }
}

} // namespace
