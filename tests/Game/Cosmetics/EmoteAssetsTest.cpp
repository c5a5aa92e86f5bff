// The emote table: the lookup (letter case ignored, the id never cut, the
// default row on a miss), the row record's equality, hash and text form,
// the table build's rules (later rows win, empty fields are none), and the
// compiled rows' shape.

#include "../../Net/AllocationCounter.h"
#include "Data/EmoteAssetRows.h"
#include "Game/Cosmetics/EmoteAssets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

using namespace vorel;

namespace EmoteAssetsTests
{

using Z = ZorvEmoteAssets;
using EKind = Z::EEmoteKind;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const FEmoteAssetRowText* FirstRow(EKind Kind)
{
    for (const FEmoteAssetRowText& Row : EmoteAssetRowData::Rows())
        if (Row.Kind == Z::KindName(Kind)) return &Row;
    return nullptr;
}

std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = char(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

size_t CodePoints(std::string_view Utf8)
{
    size_t Count = 0;
    for (const char C : Utf8) Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    return Count;
}

TEST(EmoteAssets, TheLookupIgnoresCaseNeverCutsTheIdAndGivesTheDefaultRowOnAMiss)
{
    const FEmoteAssetRowText* Dance = FirstRow(EKind::Dance);
    ASSERT_NE(Dance, nullptr);
    const std::string Id(Dance->Id);
    const Z::FEmoteAsset& Row = Z::For(Id).Asset;
    ASSERT_TRUE(Z::For(Id).bFound);
    EXPECT_EQ(Row.Kind, EKind::Dance);
    EXPECT_EQ(Row.DisplayName, std::string(Dance->DisplayName));
    struct FCase
    {
        std::string Id;
        bool bFound;
    };
    const FCase Cases[] = {
        {Lower(Id), true},
        {Id, true},
        {"/Game/Orvane/Emotes/Dances/" + Id + "." + Id, false},
        {Id + ".", false},
        {" " + Id, false},
        {"", false},
        {"EID_NoSuchDanceAnywhere", false},
    };
    const Z::FEmoteAsset Default{};
    for (const FCase& Case : Cases)
    {
        const Z::FLookup Found = Z::For(Case.Id);
        EXPECT_EQ(Found.bFound, Case.bFound) << Case.Id;
        EXPECT_EQ(Found.Asset, Case.bFound ? Row : Default) << Case.Id;
    }
    const Z::FEmoteAsset& Missing = Z::For("EID_NoSuchDanceAnywhere").Asset;
    EXPECT_EQ(Missing.Kind, EKind::Dance);
    EXPECT_FALSE(Missing.DisplayName || Missing.CustomAbility || Missing.Montage);
    EXPECT_FALSE(Missing.bMovingEmote || Missing.bMoveForwardOnly);
    EXPECT_EQ(Missing.WalkForwardSpeed, 0.0f);
    EXPECT_FALSE(std::signbit(Missing.WalkForwardSpeed));
}

TEST(EmoteAssets, ALookupAllocatesNothing)
{
    const FEmoteAssetRowText* Toy = FirstRow(EKind::Toy);
    ASSERT_NE(Toy, nullptr);
    (void)Z::For(Toy->Id);
    test::FAllocationScope Scope;
    size_t Found = 0;
    for (const FEmoteAssetRowText& Row : EmoteAssetRowData::Rows()) Found += Z::For(Row.Id).bFound;
    Found += Z::For("EID_NotInTheTable").bFound;
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_EQ(Found, 590u);
}

TEST(EmoteAssets, RowsCompareFieldByFieldWithNaNEqualAndHashAlike)
{
    const Z::FEmoteAsset A{EKind::Dance, "Moon Step", true, true, NaN, std::nullopt, "/Game/M.M"};
    struct FCase
    {
        const char* What;
        Z::FEmoteAsset Other;
        bool bEqual;
    };
    const FCase Cases[] = {
        {"the same fields, both speeds NaN", {EKind::Dance, "Moon Step", true, true, NaN, std::nullopt, "/Game/M.M"}, true},
        {"a speed given", {EKind::Dance, "Moon Step", true, true, 200.0f, std::nullopt, "/Game/M.M"}, false},
        {"an empty ability", {EKind::Dance, "Moon Step", true, true, NaN, "", "/Game/M.M"}, false},
        {"another case", {EKind::Dance, "moon step", true, true, NaN, std::nullopt, "/Game/M.M"}, false},
        {"another kind", {EKind::Emoji, "Moon Step", true, true, NaN, std::nullopt, "/Game/M.M"}, false},
        {"not forward only", {EKind::Dance, "Moon Step", true, false, NaN, std::nullopt, "/Game/M.M"}, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(A == Case.Other, Case.bEqual) << Case.What;
        if (Case.bEqual)
        {
            EXPECT_EQ(A.GetHashCode(), Case.Other.GetHashCode()) << Case.What;
        }
    }
    const Z::FEmoteAsset Zero{EKind::Spray, "S", false, false, 0.0f, std::nullopt, std::nullopt};
    const Z::FEmoteAsset NegativeZero{EKind::Spray, "S", false, false, -0.0f, std::nullopt, std::nullopt};
    EXPECT_EQ(Zero, NegativeZero);
    EXPECT_EQ(Zero.GetHashCode(), NegativeZero.GetHashCode());
}

TEST(EmoteAssets, TheTextFormWritesAbsentTextsAsNothing)
{
    const FEmoteAssetRowText* Spray = FirstRow(EKind::Spray);
    ASSERT_NE(Spray, nullptr);
    const Z::FEmoteAsset& Row = Z::For(Spray->Id).Asset;
    EXPECT_EQ(Row.ToString(), "FEmoteAsset { Kind = Spray, DisplayName = " + std::string(Spray->DisplayName) +
                                  ", bMovingEmote = False, bMoveForwardOnly = False, WalkForwardSpeed = NaN, "
                                  "CustomAbility = , Montage =  }");
    const Z::FEmoteAsset Walker{EKind::Dance, "Walker", true, true, 187.5f, "/Game/A.A_C", "/Game/M.M"};
    EXPECT_EQ(Walker.ToString(), "FEmoteAsset { Kind = Dance, DisplayName = Walker, bMovingEmote = True, "
                                 "bMoveForwardOnly = True, WalkForwardSpeed = 187.5, CustomAbility = /Game/A.A_C, "
                                 "Montage = /Game/M.M }");
    EXPECT_EQ(Z::FEmoteAsset{}.ToString(),
              "FEmoteAsset { Kind = Dance, DisplayName = , bMovingEmote = False, bMoveForwardOnly = False, "
              "WalkForwardSpeed = 0, CustomAbility = , Montage =  }");
    EXPECT_EQ(Z::KindName(EKind(7)), "7");
}

TEST(EmoteAssets, TheBuildKeepsTheLaterRowOfAnIdAndReadsEmptyFieldsAsNone)
{
    const FEmoteAssetRowText Rows[] = {
        {"EID_Twice", "Dance", "First", false, false, "", "", "/Game/First.First"},
        {"TOY_Kite", "Toy", "Kite", false, false, "", "/Game/GA_Kite.GA_Kite_C", "/Game/Kite.Kite"},
        {"eid_twice", "Emoji", "Second", false, false, "85.5", "", ""},
    };
    const Z::FTable Table = Z::BuildTable(Rows);
    ASSERT_EQ(Table.Num(), 2u);
    ASSERT_NE(Table.Find("EID_TWICE"), nullptr);
    const Z::FEmoteAsset& Twice = *Table.Find("EID_TWICE");
    EXPECT_EQ(Twice, (Z::FEmoteAsset{EKind::Emoji, "Second", false, false, 85.5f, std::nullopt, std::nullopt}));
    EXPECT_FALSE(Twice.CustomAbility.has_value()) << "empty is none, not an empty text";
    ASSERT_NE(Table.Find("toy_kite"), nullptr);
    EXPECT_TRUE(std::isnan(Table.Find("toy_kite")->WalkForwardSpeed));
    const FEmoteAssetRowText Broken[] = {{"EID_Bad", "Dancing", "Bad", false, false, "", "", ""}};
    EXPECT_THROW(Z::BuildTable(Broken), std::logic_error);
}

TEST(EmoteAssets, TheCompiledRowsHaveTheTablesShape)
{
    struct FShape
    {
        int Rows = 0, Montages = 0, Abilities = 0, Moving = 0, ForwardOnly = 0, Speeds = 0;
    };
    std::map<EKind, FShape> Shapes;
    std::set<std::string> Ids;
    std::map<std::string, int> Names;
    const std::map<EKind, std::string_view> Prefix = {
        {EKind::Dance, "EID_"}, {EKind::Spray, "SPID_"}, {EKind::Toy, "TOY_"}, {EKind::Emoji, "Emoji_"}};
    size_t Shortest = 100, Longest = 0;
    int NonAscii = 0, StillAt200 = 0;
    for (const FEmoteAssetRowText& Text : EmoteAssetRowData::Rows())
    {
        const Z::FLookup Found = Z::For(Text.Id);
        ASSERT_TRUE(Found.bFound) << Text.Id;
        const Z::FEmoteAsset& Row = Found.Asset;
        FShape& Shape = Shapes[Row.Kind];
        ++Shape.Rows;
        Shape.Montages += Row.Montage.has_value();
        Shape.Abilities += Row.CustomAbility.has_value();
        Shape.Moving += Row.bMovingEmote;
        Shape.ForwardOnly += Row.bMoveForwardOnly;
        Shape.Speeds += !std::isnan(Row.WalkForwardSpeed);
        if (Row.bMoveForwardOnly)
        {
            EXPECT_TRUE(Row.bMovingEmote) << Text.Id;
        }
        if (!Row.bMovingEmote && !std::isnan(Row.WalkForwardSpeed))
        {
            EXPECT_EQ(Row.WalkForwardSpeed, 200.0f) << Text.Id;
            ++StillAt200;
        }
        if (Row.bMoveForwardOnly && !std::isnan(Row.WalkForwardSpeed))
        {
            EXPECT_GE(Row.WalkForwardSpeed, 85.0f) << Text.Id;
            EXPECT_LE(Row.WalkForwardSpeed, 500.0f) << Text.Id;
        }
        if (Row.CustomAbility)
        {
            EXPECT_TRUE(Row.CustomAbility->ends_with("_C")) << Text.Id;
        }
        EXPECT_TRUE(Text.Id.starts_with(Prefix.at(Row.Kind))) << Text.Id;
        EXPECT_EQ(Text.Id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
                  std::string_view::npos)
            << Text.Id;
        EXPECT_TRUE(Ids.insert(Lower(Text.Id)).second) << Text.Id;
        Shortest = std::min(Shortest, Text.Id.size());
        Longest = std::max(Longest, Text.Id.size());
        ASSERT_TRUE(Row.DisplayName.has_value()) << Text.Id;
        EXPECT_LE(CodePoints(*Row.DisplayName), 24u) << *Row.DisplayName;
        NonAscii += CodePoints(*Row.DisplayName) != Row.DisplayName->size();
        ++Names[*Row.DisplayName];
    }
    EXPECT_EQ(Ids.size(), 590u);
    const auto Is = [&](EKind Kind, FShape Expected) {
        const FShape& Got = Shapes[Kind];
        EXPECT_EQ(Got.Rows, Expected.Rows) << Z::KindName(Kind);
        EXPECT_EQ(Got.Montages, Expected.Montages) << Z::KindName(Kind);
        EXPECT_EQ(Got.Abilities, Expected.Abilities) << Z::KindName(Kind);
        EXPECT_EQ(Got.Moving, Expected.Moving) << Z::KindName(Kind);
        EXPECT_EQ(Got.ForwardOnly, Expected.ForwardOnly) << Z::KindName(Kind);
        EXPECT_EQ(Got.Speeds, Expected.Speeds) << Z::KindName(Kind);
    };
    Is(EKind::Dance, {263, 263, 3, 22, 21, 29});
    Is(EKind::Spray, {156, 0, 0, 0, 0, 0});
    Is(EKind::Toy, {18, 18, 18, 0, 0, 0});
    Is(EKind::Emoji, {153, 153, 0, 0, 0, 0});
    EXPECT_EQ(StillAt200, 9);
    EXPECT_EQ(Shortest, 7u);
    EXPECT_EQ(Longest, 31u);
    EXPECT_EQ(NonAscii, 3);
    int Repeated = 0;
    for (const auto& [Name, Count] : Names) Repeated += Count > 1;
    EXPECT_EQ(Repeated, 22);
}

} // namespace EmoteAssetsTests
