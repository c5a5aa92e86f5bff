// The gadget framework: its table, the first gadget in inventory order,
// swaps that re-apply, death and respawn, the switches, the log line, the
// questions other systems ask, the routing of ability events and the
// players who leave.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "Game/Gadgets/ShadowForms.h"
#include "TestKit/QuietLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr std::string_view JetpackAbility =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GA_BoostJumpPack.Default__GA_BoostJumpPack_C";
constexpr std::string_view JetpackPart = "/Game/Characters/CharacterParts/Backpacks/BackPack_JetPack.BackPack_JetPack";

const UZorvJumpBoostSet* JumpBoostSetOf(const APlayerState& PlayerState)
{
    for (const UObject* Set : PlayerState.AbilitySystemComponent->SpawnedAttributes)
        if (const auto* JumpBoost = dynamic_cast<const UZorvJumpBoostSet*>(Set)) return JumpBoost;
    return nullptr;
}

TEST(GadgetSpecs, TenKeysInOrderWithTheSharedAndTheEqualSpecs)
{
    const auto& Rows = ZorvGadgetSystem::Specs();
    ASSERT_EQ(Rows.size(), 10u);
    EXPECT_EQ(Rows[0].Path, JetpackItem);
    EXPECT_EQ(Rows[1].Path, ShotgunsJetpackItem);
    EXPECT_EQ(Rows[5].Path, GauntletItem);
    EXPECT_EQ(Rows[9].Path, SwordItem);
    EXPECT_EQ(Rows[0].Spec, Rows[1].Spec) << "keys 1 and 2 share one object";
    EXPECT_NE(Rows[5].Spec, Rows[6].Spec);
    EXPECT_EQ(*Rows[5].Spec, *Rows[6].Spec) << "keys 6 and 7 hold equal specs";
    ASSERT_TRUE(Rows[0].Spec->Attributes);
    const FGadgetSpec::FAttributes& Attributes = *Rows[0].Spec->Attributes;
    ASSERT_EQ(Attributes.size(), UZorvJumpBoostSet::AttributeNames.size());
    for (size_t Index = 0; Index < Attributes.size(); ++Index)
        EXPECT_EQ(Attributes[Index].first, UZorvJumpBoostSet::AttributeNames[Index]) << "the set's own order";
    EXPECT_EQ(Attributes[2].second, 100.0f) << "the tank starts full";
    EXPECT_FALSE(Rows[4].Spec->WeaponDefinitionPath) << "the Milo jetpack equips as itself";
    EXPECT_EQ(ZorvGadgetSystem::FindRow("/game/orvane/items/gameplay/sword/agid_sword.agid_sword"), &Rows[9]);
}

TEST(GadgetSpecs, ItemPathForMatchesTheWholeSuffixIgnoringCase)
{
    const struct
    {
        std::string_view Name;
        std::optional<std::string_view> Path;
    } Cases[] = {
        {"AGID_Sword", SwordItem},
        {"agid_sword", SwordItem},
        {"AGID_VovezoPack", VovezoGauntletItem},
        // The tail of a longer asset name is no name.
        {"Pack", std::nullopt},
        {"VovezoPack_Milo", std::nullopt},
        {"AGID_Nothing", std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        const std::optional<std::string> Path = ZorvGadgetSystem::ItemPathFor(Case.Name);
        EXPECT_EQ(Path.has_value(), Case.Path.has_value()) << Case.Name;
        if (Path && Case.Path)
        {
            EXPECT_EQ(*Path, *Case.Path) << Case.Name;
        }
    }
}

TEST(GadgetSpecs, WeaponDefinitionForIsTheSpecsWeaponOrNull)
{
    UObject* Jetpack = UAssetRegistry::GetOrCreate(JetpackItem);
    const struct
    {
        const UObject* Item;
        std::optional<std::string_view> Weapon;
    } Cases[] = {
        {nullptr, std::nullopt},
        {UAssetRegistry::GetOrCreate(RifleItem), std::nullopt},
        {UAssetRegistry::GetOrCreate(ZorvShadowForms::ShadowBombPath), std::nullopt},
        {Jetpack, "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/D_BoostJumpPack_Test.D_BoostJumpPack_Test"},
        {UAssetRegistry::GetOrCreate(SwordItem), "/Game/Orvane/Items/Gameplay/Sword/D_Sword.D_Sword"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ZorvGadgetSystem::WeaponDefinitionFor(Case.Item),
                  Case.Weapon ? UAssetRegistry::GetOrCreate(*Case.Weapon) : nullptr)
            << (Case.Item != nullptr ? Case.Item->Name.ToString() : "null");
    FGadgetTestWorld Match;
    EXPECT_EQ(ZorvGadgetSystem::WeaponDefinitionFor(Match.World->NetDriver->GetClientConnections()[0]->PlayerController.Get()),
              nullptr)
        << "an object that is no asset";
}

TEST(GadgetSystem, AJetpackGetsItsSetAbilityEffectAndPartUntilItGoes)
{
    FGadgetTestWorld Match;
    APlayerState& Player = Match.State();
    UObject* PartBefore = Player.CharacterData.Parts[3];
    const uint8_t FlagsBefore = Player.CharacterData.WasPartReplicatedFlags & ~uint8_t(8);
    Player.CharacterData.WasPartReplicatedFlags = FlagsBefore;
    Match.Give(JetpackItem);
    FLogCapture Log;
    const uint32_t NextSet = ZorvGadgetSystem::NextSetNumber() + 1;
    Match.At(1.0f);
    ZorvGadgetSystem::FApplied* Applied = Match.Applied();
    ASSERT_NE(Applied, nullptr);
    const UZorvJumpBoostSet* Set = JumpBoostSetOf(Player);
    ASSERT_NE(Set, nullptr) << "the set joins the component's sets, which its channel sends";
    EXPECT_EQ(Set, Applied->AttributeSet.Get());
    EXPECT_EQ(Set->Name.ToString(), "ZorvJumpBoostSet_" + std::to_string(NextSet));
    EXPECT_EQ(Set->Name.Number(), int32_t(NextSet) + 1) << "the digits are the name's number suffix";
    EXPECT_EQ(Set->Outer, &Player);
    EXPECT_EQ(UZorvJumpBoostSet::Get(*Set, "ReserveFuel"), 500.0f);
    const FGameplayAbilitySpec* Grant = Match.Grant(JetpackAbility);
    ASSERT_NE(Grant, nullptr);
    EXPECT_EQ(Applied->AbilityHandle, Grant->Handle);
    ASSERT_EQ(Applied->Effects.size(), 1u);
    const int32_t Equipped = Applied->Effects[0];
    EXPECT_NE(Match.Effect(Equipped), nullptr);
    EXPECT_EQ(Player.CharacterData.Parts[3], UAssetRegistry::GetOrCreate(JetpackPart));
    EXPECT_EQ(Player.CharacterData.WasPartReplicatedFlags, FlagsBefore | 8);
    EXPECT_TRUE(Log.Contains(fmt::format("ZorvGadgetSystem: applied AGID_BoostJumpPack to {} (ability handle {}, set "
                                         "ZorvJumpBoostSet_{}, 1 effect(s))",
                                         Player.Name.ToString(), Grant->Handle, NextSet)))
        << Log.Text();

    Match.At(1.1f);
    EXPECT_EQ(Log.CountOf("applied AGID_BoostJumpPack"), 1u) << "a kept gadget is ticked, not applied again";
    Match.Take(JetpackItem);
    Match.At(1.2f);
    EXPECT_EQ(Match.Applied(), nullptr);
    EXPECT_EQ(JumpBoostSetOf(Player), nullptr);
    EXPECT_EQ(Match.Grant(JetpackAbility), nullptr);
    EXPECT_EQ(Match.Effect(Equipped), nullptr);
    EXPECT_EQ(Player.CharacterData.Parts[3], PartBefore);
    EXPECT_EQ(Player.CharacterData.WasPartReplicatedFlags, FlagsBefore);
    EXPECT_TRUE(Log.Contains("ZorvGadgetSystem: removed AGID_BoostJumpPack from " + Player.Name.ToString()));
}

TEST(GadgetSystem, TheFirstGadgetInInventoryOrderIsTheOneAndSwapsReapply)
{
    FGadgetTestWorld Match;
    Match.Give(JetpackItem);
    Match.Give(SwordItem);
    FLogCapture Log;
    Match.At(1.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    EXPECT_EQ(Match.Applied()->ItemPath, JetpackItem);
    EXPECT_FALSE(Match.Applied()->SwordState);

    // Dropping the first applies the second in the same tick, after the removal.
    Match.Take(JetpackItem);
    Match.At(2.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    EXPECT_TRUE(Match.Applied()->SwordState);
    const std::string Text = Log.Text();
    EXPECT_LT(Text.find("removed AGID_BoostJumpPack"), Text.find("wields the Duskbrand"));

    // Items of one spec object (and of two equal specs) still swap: the paths differ.
    const struct
    {
        std::string_view From, To;
    } Swaps[] = {{JetpackItem, ShotgunsJetpackItem}, {GauntletItem, VovezoGauntletItem}};
    for (const auto& Swap : Swaps)
    {
        FGadgetTestWorld Swapping;
        Swapping.Give(Swap.From);
        Swapping.At(1.0f);
        ASSERT_NE(Swapping.Applied(), nullptr);
        const std::shared_ptr<const FGadgetSpec> Before = Swapping.Applied()->Spec;
        Swapping.Take(Swap.From);
        Swapping.Give(Swap.To);
        FLogCapture SwapLog;
        Swapping.At(2.0f);
        ASSERT_NE(Swapping.Applied(), nullptr) << Swap.To;
        EXPECT_EQ(Swapping.Applied()->ItemPath, Swap.To);
        EXPECT_EQ(*Swapping.Applied()->Spec, *Before);
        EXPECT_TRUE(SwapLog.Contains("removed ") || SwapLog.Contains("no longer wields")) << SwapLog.Text();
    }
}

TEST(GadgetSystem, ADeadPlayerLosesTheGadgetAndARespawnedOneGetsItBack)
{
    FGadgetTestWorld Match;
    Match.Give(JetpackItem);
    Match.At(1.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    Match.State().bEliminated = true;
    Match.At(2.0f);
    EXPECT_EQ(Match.Applied(), nullptr);
    Match.State().bEliminated = false;
    Match.At(3.0f);
    EXPECT_NE(Match.Applied(), nullptr);
}

TEST(GadgetSystem, APowerWaitsForThePawnUnlessItFollowsAnotherGadget)
{
    FGadgetTestWorld Match;
    APawn* Pawn = &Match.Pawn();
    Match.Controller().Pawn = nullptr;
    Match.Give(SwordItem);
    Match.At(1.0f);
    EXPECT_EQ(Match.Applied(), nullptr) << "a power without a pawn is tried again later";
    Match.Controller().Pawn = Pawn;
    Match.At(2.0f);
    EXPECT_NE(Match.Applied(), nullptr);
}

TEST(GadgetSystem, TheSwitchesLeaveOutTheirPart)
{
    {
        FGadgetTestWorld Match({{"GADGET_SET", "0"}});
        Match.Give(JetpackItem);
        Match.At(1.0f);
        ZorvGadgetSystem::FApplied* Applied = Match.Applied();
        ASSERT_NE(Applied, nullptr);
        EXPECT_EQ(JumpBoostSetOf(Match.State()), nullptr);
        Match.At(1.5f);
        EXPECT_TRUE(std::isnan(Applied->Fuel)) << "no set: the jetpack tick never runs";
        FGameplayAbilitySpec Spec = *Match.Grant(JetpackAbility);
        const FPredictionKey Key = FGadgetTestWorld::ClientKey(7);
        ZorvGadgetSystem::OnAbilityEvent(Match.State(), Spec, "Event.JumpPressed.InAir", &Key);
        EXPECT_FALSE(Applied->Hovering) << "and its events are ignored";
        EXPECT_FALSE(Match.Confirmed(7));
    }
    {
        FGadgetTestWorld Match({{"GADGET_PART", "0"}});
        UObject* Before = Match.State().CharacterData.Parts[3];
        Match.Give(JetpackItem);
        Match.At(1.0f);
        EXPECT_EQ(Match.State().CharacterData.Parts[3], Before);
        Match.State().CharacterData.Parts[3] = UAssetRegistry::GetOrCreate(SwordItem);
        Match.Take(JetpackItem);
        Match.At(2.0f);
        EXPECT_EQ(Match.State().CharacterData.Parts[3], UAssetRegistry::GetOrCreate(SwordItem))
            << "removal does not touch a part it did not replace";
    }
    {
        FGadgetTestWorld Match({{"GADGET_ABILITY", "0"}, {"GADGET_EFFECT", "0"}});
        Match.Give(JetpackItem);
        FLogCapture Log;
        Match.At(1.0f);
        EXPECT_TRUE(Log.Contains(fmt::format("applied AGID_BoostJumpPack to {} (ability handle off, set ZorvJumpBoostSet_",
                                             Match.State().Name.ToString())))
            << Log.Text();
        EXPECT_TRUE(Log.Contains(", 0 effect(s))"));
        EXPECT_EQ(Match.Grant(JetpackAbility), nullptr);
    }
    {
        FGadgetTestWorld Match({{"GADGETS", "0"}});
        Match.Give(JetpackItem);
        Match.At(1.0f);
        EXPECT_EQ(Match.Applied(), nullptr);
    }
}

TEST(GadgetSystem, IsWieldingBladeForTheSwordTheGauntletAndAShroud)
{
    const struct
    {
        std::string_view Item;
        bool bBlade;
    } Cases[] = {{SwordItem, true}, {GauntletItem, true}, {JetpackItem, false}};
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        Match.Give(Case.Item);
        Match.At(1.0f);
        ASSERT_NE(Match.Applied(), nullptr) << Case.Item;
        EXPECT_EQ(ZorvGadgetSystem::IsWieldingBlade(&Match.State()), Case.bBlade) << Case.Item;
    }
    FGadgetTestWorld Match;
    EXPECT_FALSE(ZorvGadgetSystem::IsWieldingBlade(nullptr));
    ZorvShadowForms::FShroud Shroud;
    Shroud.PlayerState = &Match.State();
    Shroud.Pawn = &Match.Pawn();
    Shroud.ShroudEndsAt = 6.0f;
    Match.World->GetSubsystem<ZorvShadowForms::FWorldState>().Shrouds.push_back(Shroud);
    EXPECT_TRUE(ZorvGadgetSystem::IsWieldingBlade(&Match.State()));
}

TEST(GadgetSystem, AnEventOnAnotherHandleIsIgnoredButThePowersAlwaysConfirm)
{
    FGadgetTestWorld Match;
    Match.Give(JetpackItem);
    Match.At(1.0f);
    const FGameplayAbilitySpec Jetpack = *Match.Grant(JetpackAbility);
    FGameplayAbilitySpec Other = Jetpack;
    Other.Handle = Jetpack.Handle + 1000;
    const FPredictionKey Ignored = FGadgetTestWorld::ClientKey(3);
    ZorvGadgetSystem::OnAbilityEvent(Match.State(), Other, "Event.JumpPressed.InAir", &Ignored);
    EXPECT_FALSE(Match.Applied()->Hovering);
    EXPECT_FALSE(Match.Confirmed(3));
    const FPredictionKey Press = FGadgetTestWorld::ClientKey(4);
    ZorvGadgetSystem::OnAbilityEvent(Match.State(), Jetpack, "Event.Jump.Pressed", &Press);
    EXPECT_TRUE(Match.Confirmed(4));
    EXPECT_FALSE(Match.Applied()->Hovering) << "a jump press hovers only while the client reports the boost mode";
    Match.Pawn().LastClientMovementMode = 22;
    ZorvGadgetSystem::OnAbilityEvent(Match.State(), Jetpack, "Event.Jump.Pressed", &Press);
    EXPECT_TRUE(Match.Applied()->Hovering);
    EXPECT_TRUE(Match.Applied()->HoverEffect);
    ZorvGadgetSystem::OnAbilityEvent(Match.State(), Jetpack, "Event.DBNOOrvane", &Press);
    EXPECT_FALSE(Match.Applied()->Hovering);
    EXPECT_FALSE(Match.Applied()->HoverEffect);

    FGadgetTestWorld Gauntlet;
    Gauntlet.Give(GauntletItem);
    Gauntlet.At(1.0f);
    const FPredictionKey Key = FGadgetTestWorld::ClientKey(9);
    ZorvGadgetSystem::OnAbilityEvent(Gauntlet.State(), Other, std::nullopt, &Key);
    EXPECT_TRUE(Gauntlet.Confirmed(9)) << "any event of a gauntlet holder";
}

TEST(GadgetSystem, APlayerStateThatGoesIsDroppedWithoutARemoval)
{
    FGadgetTestWorld Match({}, 2);
    Match.Give(JetpackItem, 1, 1);
    Match.At(1.0f);
    ASSERT_EQ(Match.World->GetSubsystem<ZorvGadgetSystem::FState>().Applied.size(), 1u);
    Match.State(1).Destroy();
    FLogCapture Log;
    Match.At(2.0f);
    EXPECT_TRUE(Match.World->GetSubsystem<ZorvGadgetSystem::FState>().Applied.empty());
    EXPECT_FALSE(Log.Contains("removed AGID_BoostJumpPack")) << Log.Text();
}

// A tick keeps what it read of each inventory and reuses it while the
// inventory starts the same way; every change between two ticks must still
// give the first gadget of the inventory as it is now. An empty path is a
// row without a definition; an edit in place changes a row's definition
// without re-adding it.
TEST(GadgetSystem, EveryInventoryChangeBetweenTicksGivesTheFirstGadgetAsItIsNow)
{
    using FRows = std::vector<std::string_view>;
    const struct
    {
        const char* Name;
        FRows Before, After;
        std::optional<size_t> EditInPlace;
    } Cases[] = {
        {"a gadget after rows that had none", {RifleItem, RifleItem}, {RifleItem, RifleItem, JetpackItem}, {}},
        {"the gadget removed", {RifleItem, JetpackItem}, {RifleItem}, {}},
        {"another gadget put in front", {RifleItem, JetpackItem}, {RifleItem, SwordItem, JetpackItem}, {}},
        {"a row in front changed in place", {RifleItem, JetpackItem}, {SwordItem, JetpackItem}, 0},
        {"the gadget's row changed in place", {RifleItem, JetpackItem}, {RifleItem, SwordItem}, 1},
        {"a row without a definition in front", {JetpackItem}, {"", JetpackItem}, {}},
        {"a definition where there was none", {"", RifleItem}, {JetpackItem, RifleItem}, 0},
        {"rows after the gadget changed", {JetpackItem, RifleItem}, {JetpackItem, SwordItem}, 1},
        {"a row after rows with no gadget", {RifleItem}, {RifleItem, SwordItem}, {}},
        {"the last row of no gadget dropped", {RifleItem, RifleItem}, {RifleItem}, {}},
        {"emptied", {SwordItem}, {}, {}},
        {"from empty", {}, {SwordItem}, {}},
        {"the same rows", {RifleItem, SwordItem}, {RifleItem, SwordItem}, {}},
    };
    const auto Put = [](FGadgetTestWorld& Match, const FRows& Rows) {
        Match.Empty();
        for (const std::string_view Path : Rows)
        {
            if (Path.empty())
                Match.Give(RifleItem).ItemDefinition = nullptr;
            else
                Match.Give(Path);
        }
    };
    const auto FirstGadget = [](const FRows& Rows) -> std::optional<std::string_view> {
        for (const std::string_view Path : Rows)
            if (!Path.empty() && ZorvGadgetSystem::FindRow(Path) != nullptr) return Path;
        return std::nullopt;
    };
    FQuietLog Quiet;
    for (const auto& Case : Cases)
    {
        FGadgetTestWorld Match;
        Put(Match, Case.Before);
        Match.At(1.0f);
        Match.At(1.5f);
        if (Case.EditInPlace)
        {
            const std::string_view Path = Case.After[*Case.EditInPlace];
            Match.Inventory().Inventory.Items[*Case.EditInPlace].ItemDefinition =
                Path.empty() ? nullptr : UAssetRegistry::GetOrCreate(Path);
        }
        else
            Put(Match, Case.After);
        Match.At(2.0f);
        const std::optional<std::string_view> Expected = FirstGadget(Case.After);
        if (!Expected)
        {
            EXPECT_EQ(Match.Applied(), nullptr) << Case.Name;
            continue;
        }
        ASSERT_NE(Match.Applied(), nullptr) << Case.Name;
        EXPECT_EQ(Match.Applied()->ItemPath, *Expected) << Case.Name;
    }

    // Two players whose inventories trade places: neither keeps the other's gadget.
    FGadgetTestWorld Pair({}, 2);
    Pair.Give(JetpackItem, 1, 0);
    Pair.Give(SwordItem, 1, 1);
    Pair.At(1.0f);
    std::swap(Pair.Inventory(0).Inventory.Items, Pair.Inventory(1).Inventory.Items);
    Pair.At(2.0f);
    ASSERT_NE(Pair.Applied(0), nullptr);
    ASSERT_NE(Pair.Applied(1), nullptr);
    EXPECT_EQ(Pair.Applied(0)->ItemPath, SwordItem);
    EXPECT_EQ(Pair.Applied(1)->ItemPath, JetpackItem);
}

} // namespace
