#include "Abilities/AbilityMontages.h"
#include "Abilities/GameplayEffectCues.h"

#include "Core/AssetRegistry.h"
#include "Core/TransparentStringHash.h"
#include "Data/AbilityMontageRows.h"
#include "Data/GameplayEffectCueRows.h"
#include "Data/GameplayTags.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/WeaponActorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = char(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

std::vector<std::string> CuesOf(const UObject* Definition)
{
    std::vector<std::string> Out;
    for (const std::string_view Tag : ZorvGameplayEffectCues::For(Definition)) Out.emplace_back(Tag);
    return Out;
}

UObject* Asset(std::string_view Name)
{
    return UAssetRegistry::GetOrCreate("/Game/AbilityTablesTest/Pkg." + std::string(Name));
}

// The rows as generated: the counts and shapes the rules rely on.
TEST(AbilityTables, TheEffectCueTableHasItsShape)
{
    ASSERT_EQ(GGameplayEffectCueRowCount, 684u);
    EXPECT_EQ(ZorvGameplayEffectCues::Num(), 684u) << "no two keys equal ignoring case";
    size_t Single = 0;
    size_t Double = 0;
    std::set<std::string> Tags;
    std::set<std::string> LowerTags;
    size_t OtherCase = 0;
    for (size_t Index = 0; Index < GGameplayEffectCueRowCount; ++Index)
    {
        const FGameplayEffectCueRow& Row = GGameplayEffectCueRows[Index];
        EXPECT_TRUE(Row.Effect.starts_with("GE_")) << Row.Effect;
        if (Index > 0)
        {
            EXPECT_LT(Lower(GGameplayEffectCueRows[Index - 1].Effect), Lower(Row.Effect));
        }
        (Row.CueTagCount == 1 ? Single : Double) += 1;
        if (Row.CueTagCount == 2)
        {
            EXPECT_NE(Row.CueTags[0], Row.CueTags[1]);
        }
        for (const std::string_view Tag : Row.Tags())
        {
            EXPECT_TRUE(Tag.starts_with("GameplayCue.")) << Tag;
            const std::optional<int32_t> Index = ZorvGameplayTags::IndexOf(Tag);
            ASSERT_TRUE(Index) << Tag;
            if (Tags.insert(std::string(Tag)).second && ZorvGameplayTags::NameOf(*Index) != Tag) ++OtherCase;
            LowerTags.insert(Lower(Tag));
        }
    }
    EXPECT_EQ(Single, 590u);
    EXPECT_EQ(Double, 94u);
    EXPECT_EQ(Tags.size(), 224u);
    EXPECT_EQ(LowerTags.size(), 224u);
    EXPECT_EQ(OtherCase, 3u);
}

TEST(AbilityTables, TheMontageTableHasItsShape)
{
    ASSERT_EQ(GAbilityMontageRowCount, 382u);
    ASSERT_EQ(GAbilityMontagePathCount, 514u);
    EXPECT_EQ(ZorvAbilityMontages::Num(), 382u);
    std::map<size_t, size_t> Lengths;
    std::set<std::string_view> Distinct;
    size_t WindupLists = 0;
    for (size_t Index = 0; Index < GAbilityMontageRowCount; ++Index)
    {
        const FAbilityMontageRow& Row = GAbilityMontageRows[Index];
        EXPECT_FALSE(ContainsCaseFold(Row.Ability, "Emote") || ContainsCaseFold(Row.Ability, "Reload")) << Row.Ability;
        const ZorvAbilityMontages::FMontages List = ZorvAbilityMontages::ForName(Row.Ability);
        ASSERT_EQ(List.size(), Row.Count) << Row.Ability;
        ++Lengths[List.size()];
        Distinct.insert(List.begin(), List.end());
        for (const std::string_view Path : List) EXPECT_NE(Path.find('.'), std::string_view::npos) << Path;
        const auto Windups = std::count_if(List.begin(), List.end(), &ZorvAbilityMontages::IsWindup);
        ASSERT_LE(Windups, 1) << Row.Ability;
        if (Windups == 0) continue;
        ++WindupLists;
        EXPECT_TRUE(ZorvAbilityMontages::IsWindup(List.front())) << Row.Ability;
        EXPECT_TRUE(ZorvAbilityMontages::OnRelease(List)) << Row.Ability;
    }
    EXPECT_EQ(Lengths, (std::map<size_t, size_t>{{1, 295}, {2, 63}, {3, 14}, {4, 4}, {5, 4}, {6, 1}, {9, 1}}));
    EXPECT_EQ(Distinct.size(), 344u);
    EXPECT_EQ(WindupLists, 38u);
}

TEST(AbilityTables, EffectCuesAreFoundByTheTrimmedNameIgnoringCase)
{
    const FGameplayEffectCueRow* TwoTags = nullptr;
    for (size_t Index = 0; Index < GGameplayEffectCueRowCount && TwoTags == nullptr; ++Index)
        if (GGameplayEffectCueRows[Index].CueTagCount == 2) TwoTags = &GGameplayEffectCueRows[Index];
    ASSERT_NE(TwoTags, nullptr);
    const std::string Key(TwoTags->Effect);
    const std::vector<std::string> Row = {std::string(TwoTags->CueTags[0]), std::string(TwoTags->CueTags[1])};
    struct FCase
    {
        std::string Name;
        std::vector<std::string> Cues;
    };
    const FCase Cases[] = {
        {"Default__" + Key + "_C", Row},
        {Key, Row},
        {Lower(Key), Row},
        {"Default__" + Key + "_C_C", {}},
        {"default__" + Key + "_C", {}},
        {Key + "_c", {}},
        {"Default__", {}},
        {"GE_NoSuchEffectInTheTable", {}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(CuesOf(Asset(Case.Name)), Case.Cues) << Case.Name;
    EXPECT_TRUE(CuesOf(nullptr).empty());

    // A walk yields only tags with a net index, and says nothing of the rest.
    const std::string_view Mixed[] = {"GameplayCue.AbilityTablesTest.NoSuchTag", TwoTags->CueTags[1]};
    std::vector<std::string_view> Walked;
    for (const std::string_view Tag : ZorvGameplayEffectCues::FCueTags(Mixed)) Walked.push_back(Tag);
    EXPECT_EQ(Walked, std::vector<std::string_view>{TwoTags->CueTags[1]});
}

TEST(AbilityTables, MontagesAreFoundAndPicked)
{
    const FAbilityMontageRow& Row = GAbilityMontageRows[0];
    const std::string Key(Row.Ability);
    const ZorvAbilityMontages::FMontages Stored = ZorvAbilityMontages::ForName(Key);
    ASSERT_FALSE(Stored.empty());
    struct FCase
    {
        std::string Name;
        bool bFound;
    };
    const FCase Cases[] = {
        {"Default__" + Key + "_C", true}, {Key + "_C", true},           {Key, true},
        {Lower(Key), true},               {"DEFAULT__" + Key, false},    {Key + "_c", false},
        {"Default__", false},             {"GA_Emote_" + Key, false},
    };
    for (const FCase& Case : Cases)
    {
        const ZorvAbilityMontages::FMontages Found = ZorvAbilityMontages::For(Asset(Case.Name));
        EXPECT_EQ(Found.data(), Case.bFound ? Stored.data() : nullptr) << Case.Name << ": the stored list itself";
        EXPECT_EQ(Found.size(), Case.bFound ? Stored.size() : 0u) << Case.Name;
    }
    EXPECT_TRUE(ZorvAbilityMontages::For(nullptr).empty());
    EXPECT_TRUE(ZorvAbilityMontages::ForName("").empty());
    EXPECT_TRUE(ZorvAbilityMontages::ForName("GA_Player_Reload_Rifle").empty());

    using FList = std::vector<std::string_view>;
    struct FPick
    {
        const char* What;
        FList List;
        std::optional<std::string_view> OnActivate;
        std::optional<std::string_view> OnRelease;
    };
    const FPick Picks[] = {
        {"empty", {}, std::nullopt, std::nullopt},
        {"no wind-up", {"P.AM_Fire", "P.AM_Throw_Outro"}, "P.AM_Fire", std::nullopt},
        {"only a wind-up", {"P.AM_Nade_Cook_Intro"}, "P.AM_Nade_Cook_Intro", std::nullopt},
        {"wind-up first", {"P.AM_Bow_introanloop", "P.AM_Bow_Fire", "P.AM_Bow_OUTRO"}, "P.AM_Bow_introanloop",
         "P.AM_Bow_OUTRO"},
        {"wind-up later", {"P.AM_Start", "P.AM_X_IntroAnLoop", "P.AM_Throw"}, "P.AM_X_IntroAnLoop", "P.AM_Throw"},
        {"a wind-up that throws is no release", {"P.AM_IntroAnLoop_Throw"}, "P.AM_IntroAnLoop_Throw", std::nullopt},
    };
    for (const FPick& Pick : Picks)
    {
        EXPECT_EQ(ZorvAbilityMontages::OnActivate(Pick.List), Pick.OnActivate) << Pick.What;
        EXPECT_EQ(ZorvAbilityMontages::OnRelease(Pick.List), Pick.OnRelease) << Pick.What;
    }
}

// Every ability an item grants when it is equipped, as the equip path makes
// its object (the default object of the class the weapon tables name), has
// montages for onlookers; a name the lookup never asks for is the one
// exception.
TEST(AbilityTables, EveryAbilityAnEquippedItemGrantsHasMontages)
{
    std::set<std::string, std::less<>> Items;
    for (const auto& [Name, Path] : ZorvWeaponActorClasses::FireAbilityClasses()) Items.emplace(Name);
    for (const auto& [Name, Path] : ZorvWeaponActorClasses::SecondaryAbilityClasses()) Items.emplace(Name);
    for (const auto& [Name, Row] : ZorvWeaponActorClasses::VehicleWeapons()) Items.emplace(Name);
    for (const auto& [Name, Row] : ZorvWeaponActorClasses::GadgetItems()) Items.emplace(Name);
    for (const auto& [Name, Path] : ZorvConsumables::FireAbilities()) Items.emplace(Name);
    for (const auto& [Name, Path] : ZorvConsumables::AlternateAbilities()) Items.emplace(Name);
    size_t Granted = 0;
    for (const std::string& Name : Items)
    {
        const UObject* Item = UAssetRegistry::GetOrCreate("/Game/AbilityTablesTest/Items/" + Name + "." + Name);
        for (const UObject* Ability :
             {ZorvWeaponActorClasses::FireAbilityFor(Item), ZorvWeaponActorClasses::SecondaryAbilityFor(Item)})
        {
            if (Ability == nullptr) continue;
            ++Granted;
            const std::string AbilityName = Ability->Name.ToString();
            if (ContainsCaseFold(AbilityName, "Reload") || ContainsCaseFold(AbilityName, "Emote")) continue;
            EXPECT_FALSE(ZorvAbilityMontages::For(Ability).empty()) << Name << " grants " << AbilityName;
        }
    }
    EXPECT_NE(Granted, 0u);
}

// The montages the server's own abilities are given: a melee combo plays the
// montage onlookers stop when the swing ends; a throwable and a drawn weapon
// are wound up and let go; a rifle fires at once.
TEST(AbilityTables, TheServersAbilitiesPlayMontagesOfTheirKind)
{
    struct FCase
    {
        const char* Ability;
        std::optional<std::string_view> ActivateName;
        bool bWindup;
        bool bRelease;
    };
    const FCase Cases[] = {
        {"Default__GA_Orvane_Melee_Combo_A_C", "PlayerMeleeCombo", false, false},
        {"Default__GA_Orvane_Melee_Combo_B_C", "PlayerMeleeCombo", false, false},
        {"Default__GA_Orvane_Ranged_Fire_Auto_C", std::nullopt, false, false},
        {"Default__GA_Orvane_Grenade_WithTrajectory_C", std::nullopt, true, true},
        {"Default__GA_Orvane_TNT_WithTrajectory_C", std::nullopt, true, true},
        {"Default__GA_Orvane_Ranged_Fire_Bow_C", std::nullopt, true, true},
    };
    for (const FCase& Case : Cases)
    {
        const ZorvAbilityMontages::FMontages List = ZorvAbilityMontages::For(Asset(Case.Ability));
        const std::optional<std::string_view> Activate = ZorvAbilityMontages::OnActivate(List);
        ASSERT_TRUE(Activate) << Case.Ability;
        if (Case.ActivateName)
        {
            EXPECT_EQ(UAssetRegistry::GetOrCreate(*Activate)->Name.ToString(), *Case.ActivateName) << Case.Ability;
        }
        EXPECT_EQ(ZorvAbilityMontages::IsWindup(*Activate), Case.bWindup) << Case.Ability;
        EXPECT_EQ(ZorvAbilityMontages::OnRelease(List).has_value(), Case.bRelease) << Case.Ability;
    }
}

// Effects the server applies, by the default-object paths its features give
// them, mirror cues that have net indices.
TEST(AbilityTables, EffectsTheServerAppliesHaveCues)
{
    const std::string_view Effects[] = {
        "/Game/Orvane/SafeZone/GE_OutsideSafeZoneDamage.Default__GE_OutsideSafeZoneDamage_C",
        "/Game/Orvane/Items/Consumables/TNT/GE_Orvane_TNT_Cook.Default__GE_Orvane_TNT_Cook_C",
        "/Game/Abilities/Traps/Generic/GE_TrapArmGeneric.Default__GE_TrapArmGeneric_C",
        "/Game/Abilities/Traps/NoWeaponZone/GE_Device_Floor_NoWeaponZone.Default__GE_Device_Floor_NoWeaponZone_C",
        "/Game/Orvane/DrivableVehicles/GE_OrvaneInVehicle.Default__GE_OrvaneInVehicle_C",
    };
    for (const std::string_view Path : Effects)
    {
        const std::vector<std::string> Cues = CuesOf(UAssetRegistry::GetOrCreate(Path));
        EXPECT_FALSE(Cues.empty()) << Path;
        for (const std::string& Cue : Cues) EXPECT_TRUE(ZorvGameplayTags::IndexOf(Cue)) << Path << ": " << Cue;
    }
}

} // namespace
} // namespace vorel
