// Locker resolution with a test provider: a selection, none and a throw;
// ids with type prefixes and in any case; styles as part swaps and variant
// channels in their order; the three switches; and what Apply writes on the
// player state, a path the asset registry refuses included.

#include "TestKit/WorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/LockerProfile.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace LockerProfileTests
{

using L = ZorvCosmeticLoadout;
using P = ZorvLockerProfile;

// An item of the style table and one of its options that fills the slots
// asked for (and leaves the others as asked), found in the generated rows so
// that the tests hold whatever ids the generator draws.
struct FStyled
{
    std::string Item;
    std::string Channel;
    std::string Option;
    L::FStyleOption Row;
};

template <typename TTable>
std::optional<FStyled> FindStyled(const TTable& Table, const std::function<bool(const L::FParts&)>& Wanted,
                                  std::string_view ItemPrefix)
{
    for (const FCosmeticStyleChannelRowText& Channel : CosmeticLoadoutRowData::StyleChannels())
    {
        if (!Channel.ItemId.starts_with(ItemPrefix) || Table.Find(Channel.ItemId) == nullptr) continue;
        for (const L::FStyleChannel& Styles : *L::Styles().Find(Channel.ItemId))
        {
            if (*Styles.Channel != Channel.Channel) continue;
            for (const L::FStyleOption& Option : *Styles.Options)
                if (Wanted(*Option.Parts))
                    return FStyled{std::string(Channel.ItemId), *Styles.Channel, *Option.Tag, Option};
        }
    }
    return std::nullopt;
}

class LockerProfile : public ::testing::Test
{
protected:
    std::unique_ptr<UWorld> World;
    std::optional<FLockerSelection> Answer;
    int Asked = 0;

    void Make(std::initializer_list<FSettingPair> Settings = {})
    {
        World = MakeWorldForTest(Settings);
        World->LockerProvider = [this](std::string_view Account) -> std::optional<FLockerSelection> {
            ++Asked;
            if (Account == "boom") throw std::out_of_range("the locker store is down");
            return Answer;
        };
    }
    void SetUp() override { Make(); }
};

TEST_F(LockerProfile, TheProviderAnswersASelectionNoneOrAThrow)
{
    FLogCapture Log;
    EXPECT_FALSE(P::For(*World, "nobody").has_value());
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: no locker for 'nobody' - using the default loadout."));
    EXPECT_FALSE(P::For(*World, "boom").has_value());
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: the locker provider failed for 'boom' (out_of_range: the locker store "
                             "is down) - using the default loadout."));
    // The account id is the client's: it cannot start a line of its own.
    EXPECT_FALSE(P::For(*World, "evil\nZorvLockerProfile: forged").has_value());
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: no locker for 'evil\\x0AZorvLockerProfile: forged' - using the "
                             "default loadout."))
        << Log.Text();
    EXPECT_FALSE(P::For(*World, "").has_value());
    EXPECT_EQ(Asked, 3) << "an empty account asks nobody";

    Answer = FLockerSelection{};
    const std::optional<FLockerLoadout> Empty = P::For(*World, "someone");
    ASSERT_TRUE(Empty.has_value()) << "a locker with no ids is still a loadout";
    EXPECT_EQ(Empty->Summary, "character=- backpack=- pickaxe=- glider=-");
    EXPECT_TRUE(Empty->Variants.empty());

    World->LockerProvider = nullptr;
    EXPECT_FALSE(P::For(*World, "someone").has_value());
}

TEST_F(LockerProfile, SwitchesTurnTheLockerStylesAndVariantChannelsOff)
{
    FLockerSelection Scout;
    Scout.CharacterId = "CID_Orvane_Scout";
    Scout.CharacterStyles = {{"Parts", "Dusk"}, {"Parts", "Hood"}};
    Answer = Scout;
    struct FCase
    {
        const char* What;
        std::initializer_list<FSettingPair> Settings;
        bool bLoadout;
        const char* Summary;
        size_t Variants;
        bool bHat;
    };
    const FCase Cases[] = {
        {"all on", {}, true, "character=CID_Orvane_Scout backpack=- pickaxe=- glider=- styles=1 parts-swapped styles=2 on the wire", 2, true},
        {"no locker", {{"LOCKER_FROM_DB", "0"}}, false, "", 0, false},
        {"not exactly 0", {{"LOCKER_FROM_DB", "false"}}, true, "", 2, true},
        {"no styles", {{"LOCKER_STYLES", "0"}}, true, "character=CID_Orvane_Scout backpack=- pickaxe=- glider=- styles=off", 0, false},
        {"no variant channels", {{"LOCKER_VARIANT_CHANNELS", "0"}}, true, "character=CID_Orvane_Scout backpack=- pickaxe=- glider=- styles=1 parts-swapped", 0, true},
    };
    for (const FCase& Case : Cases)
    {
        Make(Case.Settings);
        Asked = 0;
        FLogCapture Log;
        const std::optional<FLockerLoadout> Loadout = P::For(*World, "acc");
        ASSERT_EQ(Loadout.has_value(), Case.bLoadout) << Case.What;
        EXPECT_EQ(Asked, Case.bLoadout ? 1 : 0) << Case.What;
        if (!Loadout)
        {
            EXPECT_TRUE(Log.Text().empty()) << Case.What;
            continue;
        }
        if (*Case.Summary != '\0')
        {
            EXPECT_EQ(Loadout->Summary, Case.Summary) << Case.What;
        }
        EXPECT_EQ(Loadout->Variants.size(), Case.Variants) << Case.What;
        EXPECT_EQ(Loadout->Parts[2].has_value(), Case.bHat) << Case.What;
        // The line for a matched option without parts is the same with or
        // without variant channels.
        EXPECT_EQ(Log.Contains("ZorvLockerProfile: CID_Orvane_Scout Parts=Dusk - no parts, sent as a variant channel for "
                               "the client to apply (Cosmetics.Variant.Property.Dusk)"),
                  Case.bHat)
            << Case.What;
    }
}

TEST_F(LockerProfile, IdsLoseTheirTypePrefixAndMatchInAnyCase)
{
    struct FCase
    {
        std::optional<std::string> Id;
        std::optional<std::string> Name;
    };
    const FCase Cases[] = {
        {"AthenaCharacter:CID_Orvane_Scout", "CID_Orvane_Scout"},
        {"a:b:c", "b:c"},
        {"CID_X", "CID_X"},
        {" CID_X ", " CID_X "},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"AthenaCharacter:", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(P::ItemName(Case.Id), Case.Name) << Case.Id.value_or("(none)");

    FLockerSelection Locker;
    Locker.CharacterId = "AthenaCharacter:cid_orvane_SCOUT";
    Locker.BackpackId = "AthenaBackpack:";
    Locker.PickaxeId = "  ";
    Locker.GliderId = "GLIDER_ORVANE_KITE";
    Answer = Locker;
    const std::optional<FLockerLoadout> Loadout = P::For(*World, "acc");
    ASSERT_TRUE(Loadout.has_value());
    EXPECT_EQ(Loadout->Summary, "character=cid_orvane_SCOUT backpack=- pickaxe=- glider=GLIDER_ORVANE_KITE");
    EXPECT_EQ(Loadout->CharacterItemPath, "/Game/Orvane/Cosmetics/Outfits/CID_Orvane_Scout.CID_Orvane_Scout");
    EXPECT_EQ(Loadout->HeroTypePath, "/Game/Orvane/Heroes/HID_Scout.HID_Scout");
    EXPECT_EQ(Loadout->GliderItemPath, "/Game/Orvane/Cosmetics/Gliders/Glider_Orvane_Kite.Glider_Orvane_Kite");
    EXPECT_FALSE(Loadout->PickaxeWeaponPath.has_value());

    // An outfit no table holds: logged, and the loadout keeps the defaults.
    Locker.CharacterId = "CID_Nowhere";
    Locker.BackpackId = "BID_Nowhere";
    Answer = Locker;
    FLogCapture Log;
    const std::optional<FLockerLoadout> Unknown = P::For(*World, "acc");
    ASSERT_TRUE(Unknown.has_value());
    EXPECT_FALSE(Unknown->HeroTypePath || Unknown->CharacterItemPath || Unknown->BackpackItemPath);
    EXPECT_EQ(Unknown->Summary, "character=CID_Nowhere backpack=BID_Nowhere pickaxe=- glider=GLIDER_ORVANE_KITE");
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: 'CID_Nowhere' is not in ZorvCosmeticLoadout or the ExtraCosmetics "
                             "files - re-run Tools/CosmeticLoadout if it is a real 10.40 outfit, or redeploy its port."));
    EXPECT_FALSE(Log.Contains("BID_Nowhere")) << "back items no table holds are not logged";
}

// Two options of one outfit channel that both put a part in slot 2.
std::optional<std::pair<FStyled, FStyled>> FindTwoHats()
{
    for (const FCosmeticStyleChannelRowText& Row : CosmeticLoadoutRowData::StyleChannels())
    {
        if (L::Characters().Find(Row.ItemId) == nullptr) continue;
        for (const L::FStyleChannel& Channel : *L::Styles().Find(Row.ItemId))
        {
            std::vector<const L::FStyleOption*> Hats;
            for (const L::FStyleOption& Option : *Channel.Options)
                if ((*Option.Parts)[2]) Hats.push_back(&Option);
            if (Hats.size() >= 2)
                return std::pair{FStyled{std::string(Row.ItemId), *Channel.Channel, *Hats[0]->Tag, *Hats[0]},
                                 FStyled{std::string(Row.ItemId), *Channel.Channel, *Hats[1]->Tag, *Hats[1]}};
        }
    }
    return std::nullopt;
}

TEST_F(LockerProfile, StylesApplyInOrderBackItemStylesLastAndPickaxeStylesOnlyCount)
{
    const std::optional<std::pair<FStyled, FStyled>> Hats = FindTwoHats();
    const std::optional<FStyled> BackPart =
        FindStyled(L::Backpacks(), [](const L::FParts& Parts) { return Parts[3] && Parts[1]; }, "BID_");
    const std::optional<FStyled> PickaxePart = FindStyled(
        L::Pickaxes(),
        [](const L::FParts& Parts) {
            return std::any_of(Parts.begin(), Parts.end(), [](const auto& Part) { return Part.has_value(); });
        },
        "Pickaxe_");
    ASSERT_TRUE(Hats && BackPart && PickaxePart);
    const FStyled& First = Hats->first;
    const FStyled& Later = Hats->second;

    FLockerSelection Locker;
    Locker.CharacterId = First.Item;
    Locker.BackpackId = BackPart->Item;
    Locker.PickaxeId = PickaxePart->Item;
    Locker.CharacterStyles = {{First.Channel, First.Option},
                              {"", "x"},
                              {First.Channel, ""},
                              {"NoSuchChannel", "x"},
                              // A tag that only a jersey channel could have.
                              {First.Channel, "Crimson"},
                              {First.Channel, Later.Option}};
    Locker.BackpackStyles = {{BackPart->Channel, BackPart->Option}};
    Locker.PickaxeStyles = {{PickaxePart->Channel, PickaxePart->Option}};
    Answer = Locker;

    FLogCapture Log;
    const std::optional<FLockerLoadout> Loadout = P::For(*World, "acc");
    ASSERT_TRUE(Loadout.has_value());
    // The later hat wins, unless the back item's style (applied last) fills slot 2 too.
    EXPECT_EQ(Loadout->Parts[2], (*BackPart->Row.Parts)[2] ? (*BackPart->Row.Parts)[2] : (*Later.Row.Parts)[2]);
    EXPECT_EQ(Loadout->Parts[1], (*BackPart->Row.Parts)[1]) << "a back item style overrides the outfit's body";
    EXPECT_EQ(Loadout->BackpackPartPath, (*BackPart->Row.Parts)[3]) << "slot 3 replaces the back item's part";
    EXPECT_FALSE(Loadout->Parts[3].has_value());
    // The outfit's styles, the back item's and the pickaxe's, in that order.
    ASSERT_EQ(Loadout->Variants.size(), 4u);
    EXPECT_EQ(Loadout->Variants[0].ActiveTag, First.Row.PropertyTag);
    EXPECT_EQ(Loadout->Variants[0].ItemPath, L::Characters().Find(First.Item)->ItemPath);
    EXPECT_EQ(Loadout->Variants[1].ActiveTag, Later.Row.PropertyTag);
    EXPECT_EQ(Loadout->Variants[2].ItemPath, L::Backpacks().Find(BackPart->Item)->ItemPath);
    EXPECT_EQ(Loadout->Variants[3].ItemPath, L::Pickaxes().Find(PickaxePart->Item)->ItemPath);
    EXPECT_TRUE(Loadout->Summary.ends_with(" styles=4 parts-swapped styles=4 on the wire")) << Loadout->Summary;
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: '" + First.Item + "' has no 'NoSuchChannel' style channel - ignoring it."));
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: '" + First.Item + "' has no 'Crimson' in its '" + First.Channel +
                             "' styles - ignoring it."));
    EXPECT_TRUE(Log.Contains("ZorvLockerProfile: " + First.Item + " " + First.Channel + "=" + First.Option + " - "));
}

TEST_F(LockerProfile, StylePartsCountsOnlyStylesThatWriteAndNeedsAStyledItem)
{
    std::array<std::optional<std::string>, 6> Slots;
    std::vector<FLockerVariant> Variants;
    const std::vector<FLockerStyle> Styles = {{"parts", "hood"}, {"PARTS", "DUSK"}};
    EXPECT_EQ(P::StyleParts(std::string("CID_Orvane_Scout"), Styles, Slots, &Variants, "/x.y"), 1);
    EXPECT_EQ(Slots[2], "/Game/Orvane/Characters/Parts/Hat_Hood.Hat_Hood");
    ASSERT_EQ(Variants.size(), 2u);
    EXPECT_EQ(Variants[1], (FLockerVariant{"Cosmetics.Variant.Channel.Parts", "Cosmetics.Variant.Property.Dusk", "/x.y"}));
    // No variant list: the styles still apply, nothing is appended.
    std::array<std::optional<std::string>, 6> Again;
    EXPECT_EQ(P::StyleParts(std::string("CID_Orvane_Scout"), Styles, Again, nullptr, std::nullopt), 1);
    EXPECT_EQ(Again[2], Slots[2]);
    // No item, no styles, an item without styles.
    EXPECT_EQ(P::StyleParts(std::nullopt, Styles, Slots, &Variants, std::nullopt), 0);
    EXPECT_EQ(P::StyleParts(std::string("CID_Orvane_Scout"), {}, Slots, &Variants, std::nullopt), 0);
    EXPECT_EQ(P::StyleParts(std::string("CID_Random"), Styles, Slots, &Variants, std::nullopt), 0);
    EXPECT_EQ(Variants.size(), 2u);
}

TEST_F(LockerProfile, ApplyWritesTheFilledSlotsAndTheirMaskAndSkipsARefusedPath)
{
    auto* State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    ASSERT_NE(State, nullptr);
    UObject* Head = UAssetRegistry::GetOrCreate("/Game/Default/Head.Head");
    State->CharacterData.Parts[0] = Head;
    State->CharacterData.Parts[1] = UAssetRegistry::GetOrCreate("/Game/Default/Body.Body");
    State->CharacterData.Parts[3] = UAssetRegistry::GetOrCreate("/Game/Default/NoBackpack.NoBackpack");
    FLockerLoadout Loadout;
    Loadout.HeroTypePath = "NoDotHero";
    Loadout.Parts[1] = "/Game/Parts/Body_B.Body_B";
    Loadout.Parts[2] = "/Game/Parts/Hat_B.Hat_B";
    Loadout.Parts[5] = "NoDotFace";
    Loadout.BackpackPartPath = "/Game/Parts/Back_B.Back_B";
    FLogCapture Log;
    P::Apply(*State, Loadout);
    P::Apply(*State, Loadout);
    EXPECT_EQ(State->HeroType, nullptr) << "a refused hero type leaves the hero as it was";
    EXPECT_EQ(State->CharacterData.Parts[0], Head);
    EXPECT_EQ(State->CharacterData.Parts[1]->Name.ToString(), "Body_B");
    EXPECT_EQ(State->CharacterData.Parts[2]->Name.ToString(), "Hat_B");
    EXPECT_EQ(State->CharacterData.Parts[3]->Name.ToString(), "Back_B");
    EXPECT_EQ(State->CharacterData.Parts[5], nullptr);
    EXPECT_EQ(State->CharacterData.WasPartReplicatedFlags, 11 + 4);
    EXPECT_EQ(Log.CountOf("ZorvLockerProfile: skipping 'NoDotFace'"), 1u) << "once per path";
    EXPECT_EQ(Log.CountOf("ZorvLockerProfile: skipping 'NoDotHero'"), 1u);
}

} // namespace LockerProfileTests
