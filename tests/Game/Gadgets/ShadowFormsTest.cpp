// The shadow forms: the movement and parts they change and give back, the
// stone's ghost mode, its deadline and the client's two exits, the stone
// the foraged mist gives, and the items that vanish when dropped.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Items/ZorvWeapon.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using S = ZorvShadowForms;

constexpr std::string_view Mist = "/Game/Orvane/Items/ForagedItems/SpookyMist/";

std::string MistAbility(std::string_view Name)
{
    return std::string(Mist) + std::string(Name) + ".Default__" + std::string(Name) + "_C";
}

TEST(ShadowForms, EachFormSetsItsSpeedsAndPartsAndRemovalPutsThemBack)
{
    const struct
    {
        std::string_view Item;
        float Walk, Run, Sprint, Backward, Gravity;
        std::string_view Body;
    } Cases[] = {
        {S::ShadowBombPath, 515.0f, 515.0f, 685.0f, 1.0f, 1.0f,
         "/Game/Characters/CharacterParts/Male/Medium/Bodies/CP_Body_Shadow_Bomb.CP_Body_Shadow_Bomb"},
        {S::ShadowStonePath, 200.0f, 410.0f, 825.0f, 0.65f, 0.3f,
         "/Game/Characters/CharacterParts/Male/Medium/Bodies/CP_Body_SpookyMist.CP_Body_SpookyMist"},
    };
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        APlayerState& Player = Match.State();
        const std::array<UObject*, 6> Parts = Player.CharacterData.Parts;
        const uint8_t Flags = Player.CharacterData.WasPartReplicatedFlags;
        const float Friction = Player.AdvancedMovementSet->GroundFriction;
        Match.Give(Case.Item);
        FLogCapture Log;
        Match.At(1.0f);
        ASSERT_NE(Match.Applied(), nullptr);
        const S::FState& Form = *Match.Applied()->FormState;
        const UZorvMovementSet& Movement = *Player.MovementSet;
        EXPECT_EQ(Movement.WalkSpeed, Case.Walk) << Case.Item;
        EXPECT_EQ(Movement.RunSpeed, Case.Run) << Case.Item;
        EXPECT_EQ(Movement.SprintSpeed, Case.Sprint) << Case.Item;
        EXPECT_EQ(Movement.BackwardSpeedMultiplier, Case.Backward) << Case.Item;
        EXPECT_EQ(Movement.GravityZScale, Case.Gravity) << Case.Item;
        EXPECT_EQ(Player.CharacterData.Parts[1], UAssetRegistry::GetOrCreate(Case.Body));
        EXPECT_EQ(Player.CharacterData.WasPartReplicatedFlags, 0x3F);
        EXPECT_TRUE(Match.Pawn().bFallDamageImmune);
        EXPECT_NE(Match.Pawn().FootstepBankOverride, nullptr);
        EXPECT_EQ(Player.AdvancedMovementSet->GroundFriction, Form.Spooky ? 0.1f : Friction);
        EXPECT_TRUE(Log.Contains(fmt::format("ZorvShadowForms: {} took the {} form", Player.Name.ToString(),
                                             Form.Spooky ? "Shadow Stone" : "Shadow Bomb")));
        const std::vector<int32_t> Effects = Form.Effects;
        EXPECT_EQ(Effects.size(), Form.Spooky ? 3u : 1u);
        const std::vector<int32_t> Granted = Form.GrantedAbilities;
        EXPECT_EQ(Granted.size(), Form.Spooky ? 5u : 3u);

        // A speed modifier meanwhile does not outlast the form.
        ZorvChill::ApplySpeeds(*Match.World, Player);
        Match.Take(Case.Item);
        Match.At(2.0f);
        EXPECT_EQ(Match.Applied(), nullptr);
        EXPECT_EQ(Movement.WalkSpeed, 200.0f);
        EXPECT_EQ(Movement.SprintSpeed, 550.0f);
        EXPECT_EQ(Movement.BackwardSpeedMultiplier, 0.65f);
        EXPECT_EQ(Movement.GravityZScale, 1.0f);
        EXPECT_EQ(Player.CharacterData.Parts, Parts);
        EXPECT_EQ(Player.CharacterData.WasPartReplicatedFlags, Flags);
        EXPECT_EQ(Player.AdvancedMovementSet->GroundFriction, Friction);
        EXPECT_FALSE(Match.Pawn().bFallDamageImmune);
        EXPECT_EQ(Match.Pawn().FootstepBankOverride, nullptr);
        for (const int32_t Effect : Effects) EXPECT_EQ(Match.Effect(Effect), nullptr);
        for (const int32_t Handle : Granted) EXPECT_EQ(Match.Abilities().FindSpec(Handle), nullptr);
        EXPECT_FALSE(Match.Controller().GhostModeRepData.bInGhostMode);
    }
}

TEST(ShadowForms, TheItemPathPicksTheFormIgnoringCase)
{
    FGadgetTestWorld Match;
    std::string Upper(S::ShadowStonePath);
    for (char& C : Upper) C = char(std::toupper(static_cast<unsigned char>(C)));
    std::unique_ptr<S::FState> Stone = S::Apply(*Match.World, Match.Controller(), Match.State(), Upper, 1.0f);
    ASSERT_NE(Stone, nullptr);
    EXPECT_TRUE(Stone->Spooky);
    S::Remove(&Match.Controller(), Match.State(), *Stone);
    std::unique_ptr<S::FState> Bomb = S::Apply(*Match.World, Match.Controller(), Match.State(), "/Game/Other.Other", 1.0f);
    ASSERT_NE(Bomb, nullptr);
    EXPECT_FALSE(Bomb->Spooky);
    S::Remove(&Match.Controller(), Match.State(), *Bomb);

    Match.Controller().Pawn = nullptr;
    EXPECT_EQ(S::Apply(*Match.World, Match.Controller(), Match.State(), S::ShadowStonePath, 1.0f), nullptr)
        << "no pawn, no form";
}

TEST(ShadowForms, AStoneWithoutAnExitTurnsGhostThenEndsAtItsDeadline)
{
    FGadgetTestWorld Match;
    Match.Give(S::ShadowStonePath);
    FLogCapture Log;
    Match.At(10.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    const std::string Name = Match.State().Name.ToString();
    Match.At(10.4f);
    EXPECT_FALSE(Match.Controller().GhostModeRepData.bInGhostMode);
    Match.At(10.5f);
    EXPECT_TRUE(Match.Controller().GhostModeRepData.bInGhostMode);
    EXPECT_EQ(Match.Controller().GhostModeRepData.GhostModeItemDef, UAssetRegistry::GetOrCreate(S::ShadowStonePath));
    EXPECT_TRUE(Log.Contains("ZorvShadowForms: " + Name + " is in ghost mode"));
    ASSERT_NE(Match.Pawn().CurrentWeapon.Get(), nullptr) << "the stone is in hand";
    EXPECT_EQ(Match.Pawn().CurrentWeapon->ItemEntryGuid, Match.Find(S::ShadowStonePath)->ItemGuid);
    Match.At(57.9f);
    EXPECT_NE(Match.Find(S::ShadowStonePath), nullptr);
    Match.At(58.0f);
    EXPECT_TRUE(Log.Contains("ZorvShadowForms: " + Name + "'s Shadow Stone - no exit event from the client, ending anyway"));
    EXPECT_TRUE(Log.Contains("ZorvShadowForms: " + Name + "'s Shadow Stone ran out"));
    EXPECT_EQ(Match.Find(S::ShadowStonePath), nullptr) << "removed in the same tick";
    EXPECT_EQ(Match.Pawn().CurrentWeapon.Get(), nullptr);
    Match.At(58.1f);
    EXPECT_EQ(Match.Applied(), nullptr) << "the framework takes the form off once the item is gone";
    EXPECT_TRUE(Log.Contains("ZorvShadowForms: " + Name + " left the Shadow Stone form"));
}

TEST(ShadowForms, ThePassiveRearmsTheDeadlineAndLoopsOnce)
{
    FGadgetTestWorld Match;
    Match.Give(S::ShadowStonePath);
    Match.At(10.0f);
    S::FState& Form = *Match.Applied()->FormState;
    const FGameplayAbilitySpec Passive = *Match.Grant(MistAbility("GA_SpookyMist_PassiveSetup"));
    EXPECT_EQ(Form.PassiveSetupHandle, Passive.Handle);
    const FPredictionKey Key = FGadgetTestWorld::ClientKey(21);
    Match.World->TimeSeconds = 20.0f;
    ZorvGadgetSystem::OnAbilityActivated(Match.State(), Passive, Key);
    EXPECT_EQ(Form.EndsAt, 68.0f);
    ASSERT_TRUE(Form.LoopingEffect);
    const FActiveGameplayEffect* Looping = Match.Effect(*Form.LoopingEffect);
    ASSERT_NE(Looping, nullptr);
    EXPECT_EQ(Looping->Spec.Duration, 48.0f);
    EXPECT_EQ(Looping->PredictionKey.Current, 21);
    EXPECT_TRUE(Match.Confirmed(21)) << "the framework confirms the key";
    Match.World->TimeSeconds = 30.0f;
    ZorvGadgetSystem::OnAbilityActivated(Match.State(), Passive, FGadgetTestWorld::ClientKey(22));
    EXPECT_EQ(Form.EndsAt, 78.0f);
    const size_t Loops = std::count_if(
        Match.Abilities().ActiveGameplayEffects.Items.begin(), Match.Abilities().ActiveGameplayEffects.Items.end(),
        [&](const FActiveGameplayEffect& Effect) { return Effect.Spec.Def == Looping->Spec.Def; });
    EXPECT_EQ(Loops, 1u);
}

TEST(ShadowForms, TheTwoExitsTakeTheStoneAfterTheirDelays)
{
    const struct
    {
        std::string_view Ability;
        float Delay;
        std::string_view Reason;
    } Cases[] = {{"GA_Exit_SpookyMist", 0.8f, "timed out"}, {"GA_SpookyMist_ForcedExit", 0.2f, "by choice"}};
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        Match.Give(S::ShadowStonePath);
        Match.At(10.0f);
        const FGameplayAbilitySpec Exit = *Match.Grant(MistAbility(Case.Ability));
        FLogCapture Log;
        Match.World->TimeSeconds = 12.0f;
        ZorvGadgetSystem::OnAbilityActivated(Match.State(), Exit, FGadgetTestWorld::ClientKey(5));
        ZorvGadgetSystem::OnAbilityActivated(Match.State(), Exit, FGadgetTestWorld::ClientKey(6));
        EXPECT_EQ(Log.CountOf(fmt::format("is leaving the Shadow Stone form ({})", Case.Reason)), 1u)
            << "a second exit while leaving is ignored";
        Match.At(12.0f + Case.Delay - 0.05f);
        EXPECT_NE(Match.Find(S::ShadowStonePath), nullptr) << Case.Ability;
        Match.At(12.0f + Case.Delay);
        EXPECT_EQ(Match.Find(S::ShadowStonePath), nullptr) << Case.Ability;
        Match.At(70.0f);
        EXPECT_FALSE(Log.Contains("no exit event")) << "the deadline was called off";
    }
}

TEST(ShadowForms, OneStoneAtATimeAndTheFormItemsVanishWhenDropped)
{
    FGadgetTestWorld Match;
    S::GiveStone(Match.State());
    S::GiveStone(Match.State());
    size_t Stones = 0;
    for (const FZorvItemEntry& Entry : Match.Inventory().Inventory.Items)
        Stones += Entry.ItemDefinition == UAssetRegistry::GetOrCreate(S::ShadowStonePath);
    EXPECT_EQ(Stones, 1u);
    EXPECT_TRUE(S::HasStone(Match.Controller()));

    std::string Lower(S::ShadowBombPath);
    for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
    const struct
    {
        const UObject* Item;
        bool bVanishes;
    } Cases[] = {
        {nullptr, false},
        {&Match.Controller(), false},
        {UAssetRegistry::GetOrCreate(SwordItem), false},
        {UAssetRegistry::GetOrCreate(S::ShadowStonePath), true},
        {UAssetRegistry::GetOrCreate(Lower), true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(S::DestroysOnDrop(Case.Item), Case.bVanishes)
            << (Case.Item != nullptr ? Case.Item->Name.ToString() : "null");
}

} // namespace
