// The records the cosmetic tables and the locker resolution share: the
// channel and option rules (letter case ignored, the first match wins), an
// applied style's variant and parts, the order of the extra-cosmetics files,
// and the records' equality (arrays by identity), hash and text form; and a
// variant without an item on the pawn.

#include "TestKit/MatchTestKit.h"

#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/ExtraCosmeticLoadout.h"
#include "Game/Cosmetics/LockerProfile.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "GameModes/GameModeBase.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace CosmeticRecordsTests
{

using L = ZorvCosmeticLoadout;
using FVariant = ZorvLockerProfile::FLockerVariant;

L::FPartsRef Parts(std::initializer_list<std::pair<size_t, const char*>> Slots)
{
    auto Out = std::make_shared<L::FParts>();
    for (const auto& [Slot, Path] : Slots) (*Out)[Slot] = Path;
    return Out;
}

L::FOptionsRef Options(std::vector<L::FStyleOption> Items)
{
    return std::make_shared<const std::vector<L::FStyleOption>>(std::move(Items));
}

// Two channels named alike apart from case, the first with two options
// named alike: a hat swap, a plain recolour, and the shadowed duplicates.
std::vector<L::FStyleChannel> Channels()
{
    return {
        {"Material", "Cosmetics.Variant.Channel.Material",
         Options({{"Mat1", "Cosmetics.Variant.Property.Mat1", Parts({{2, "/Game/Parts/Hat_A.Hat_A"}})},
                  {"Plain", "Cosmetics.Variant.Property.Plain", Parts({})},
                  {"MAT1", "Cosmetics.Variant.Property.Shadowed", Parts({{0, "/Game/Parts/Head_X.Head_X"}})}})},
        {"MATERIAL", "Cosmetics.Variant.Channel.Shadowed", Options({{"Other", "Cosmetics.Variant.Property.Other", nullptr}})},
        {"Emissive", "Cosmetics.Variant.Channel.Emissive", Options({})},
    };
}

TEST(CosmeticRecords, AChosenStyleFindsTheFirstChannelAndOptionOfItsNameIgnoringCase)
{
    const std::vector<L::FStyleChannel> Table = Channels();
    struct FCase
    {
        const char* Channel;
        const char* Variant;
        // Where the rules land: the channel's and the option's place, -1 for none.
        int ChannelAt;
        int OptionAt;
    };
    const FCase Cases[] = {
        {"material", "mat1", 0, 0},
        {"MATERIAL", "Mat1", 0, 0},
        {"Material", "plain", 0, 1},
        // The shadowed channel and option are never reached.
        {"Material", "Other", 0, -1},
        {"Emissive", "Mat1", 2, -1},
        {"Materia", "Mat1", -1, -1},
    };
    for (const FCase& Case : Cases)
    {
        const L::FStyleChannel* Channel = L::MatchChannel(Table, Case.Channel);
        EXPECT_EQ(Channel, Case.ChannelAt < 0 ? nullptr : &Table[size_t(Case.ChannelAt)])
            << Case.Channel << "=" << Case.Variant;
        if (Channel == nullptr) continue;
        const L::FStyleOption* Option = L::MatchOption(*Channel, Case.Variant);
        EXPECT_EQ(Option, Case.OptionAt < 0 ? nullptr : &(*Channel->Options)[size_t(Case.OptionAt)])
            << Case.Channel << "=" << Case.Variant;
    }
    EXPECT_EQ(L::MatchOption(L::FStyleChannel{"Bare", "Tag", nullptr}, "Mat1"), nullptr);
}

TEST(CosmeticRecords, ListedExtraCosmeticsFilesAreReadInCaseBlindPathOrder)
{
    struct FCase
    {
        std::vector<std::string> Listed;
        std::vector<std::string> Read;
    };
    const FCase Cases[] = {
        {{"/x/b.json", "/x/A.json", "/x/C.json"}, {"/x/A.json", "/x/b.json", "/x/C.json"}},
        // Upper-cased, '_' sorts after the letters.
        {{"/x/a_.json", "/x/ab.json"}, {"/x/ab.json", "/x/a_.json"}},
        // Equal ignoring case: the listing's order holds.
        {{"/x/Z.json", "/x/z.json", "/x/Y.json"}, {"/x/Y.json", "/x/Z.json", "/x/z.json"}},
        {{"/x/z.json", "/x/Z.json"}, {"/x/z.json", "/x/Z.json"}},
    };
    for (FCase Case : Cases)
    {
        ExtraCosmeticLoadout::OrderListedFiles(Case.Listed);
        EXPECT_EQ(Case.Listed, Case.Read);
    }
}

TEST(CosmeticRecords, RecordsCompareArraysByIdentityAndTextsWithCase)
{
    const L::FPartsRef Shared = Parts({{0, "/Game/Parts/Head.Head"}});
    const L::FCharacter A{"/Game/CID_A.CID_A", "/Game/HID_A.HID_A", Shared};
    struct FCase
    {
        const char* What;
        L::FCharacter Other;
        bool bEqual;
    };
    const FCase Cases[] = {
        {"the same array", {"/Game/CID_A.CID_A", "/Game/HID_A.HID_A", Shared}, true},
        {"an equal array of its own", {"/Game/CID_A.CID_A", "/Game/HID_A.HID_A", Parts({{0, "/Game/Parts/Head.Head"}})}, false},
        {"another case", {"/game/CID_A.CID_A", "/Game/HID_A.HID_A", Shared}, false},
        {"an empty hero", {"/Game/CID_A.CID_A", "", Shared}, false},
        {"no array", {"/Game/CID_A.CID_A", "/Game/HID_A.HID_A", nullptr}, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(A == Case.Other, Case.bEqual) << Case.What;
        if (Case.bEqual)
        {
            EXPECT_EQ(A.GetHashCode(), Case.Other.GetHashCode()) << Case.What;
        }
    }
    const L::FOptionsRef List = Options({});
    EXPECT_EQ((L::FStyleChannel{"C", "T", List}), (L::FStyleChannel{"C", "T", List}));
    EXPECT_NE((L::FStyleChannel{"C", "T", List}), (L::FStyleChannel{"C", "T", Options({})}));
    EXPECT_EQ((L::FStyleOption{"O", "P", Shared}).GetHashCode(), (L::FStyleOption{"O", "P", Shared}).GetHashCode());

    EXPECT_EQ(A.ToString(), "FCharacter { ItemPath = /Game/CID_A.CID_A, HeroTypePath = /Game/HID_A.HID_A, Parts = FParts }");
    EXPECT_EQ((L::FStyleChannel{"C", std::nullopt, List}).ToString(),
              "FStyleChannel { Channel = C, ChannelTag = , Options = std::vector<FStyleOption> }");
    EXPECT_EQ((L::FStyleOption{"O", "P", nullptr}).ToString(), "FStyleOption { Tag = O, PropertyTag = P, Parts =  }");
    EXPECT_EQ((FVariant{"Cosmetics.Variant.Channel.Look", std::nullopt, "/Game/CID_A.CID_A"}).ToString(),
              "FLockerVariant { ChannelTag = Cosmetics.Variant.Channel.Look, ActiveTag = , ItemPath = /Game/CID_A.CID_A }");
    EXPECT_NE((FVariant{"T", "", std::nullopt}), (FVariant{"T", std::nullopt, std::nullopt}));
    EXPECT_EQ((FVariant{"T", "A", "I"}).GetHashCode(), (FVariant{"T", "A", "I"}).GetHashCode());
}

TEST(CosmeticRecords, AVariantWithoutAnItemBecomesAChannelWithNoItemOnThePawn)
{
    auto World = MakeMatchTestWorld();
    APlayerController* Player = AddMatchPlayer(*World, 0);
    FLockerLoadout Loadout;
    Loadout.CharacterItemPath = "/Game/Orvane/Cosmetics/Outfits/CID_Orvane_Scout.CID_Orvane_Scout";
    Loadout.Variants = {FVariant{"Cosmetics.Variant.Channel.Look", "Cosmetics.Variant.Property.Dusk", std::nullopt},
                        FVariant{"Cosmetics.Variant.Channel.Hat", "Cosmetics.Variant.Property.Hood",
                                 "/Game/Orvane/Cosmetics/Outfits/CID_Orvane_Scout.CID_Orvane_Scout"}};
    Player->LockerLoadout = Loadout;
    APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Player, FVector{0, 0, 0});
    ASSERT_NE(Pawn, nullptr);
    const auto& Channels = Pawn->CosmeticLoadout.CharacterVariantChannels;
    ASSERT_EQ(Channels.size(), 2u);
    EXPECT_EQ(Channels[0].ChannelTag.ToString(), "Cosmetics.Variant.Channel.Look");
    EXPECT_EQ(Channels[0].ActiveTag.ToString(), "Cosmetics.Variant.Property.Dusk");
    EXPECT_EQ(Channels[0].UsedFor, nullptr);
    ASSERT_NE(Channels[1].UsedFor, nullptr);
    EXPECT_EQ(Channels[1].UsedFor->Name.ToString(), "CID_Orvane_Scout");
}

} // namespace CosmeticRecordsTests
