// The built-in cosmetic tables as compiled: their counts and invariants,
// lookups that ignore case and take no type prefix, the random outfit, the
// style tags, and one set built once under threads that ask at the same time.

#include "Data/CosmeticLoadoutRows.h"
#include "Core/AssetRegistry.h"
#include "Core/Object.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Weapons/WeaponStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vorel;

namespace CosmeticLoadoutTests
{

using L = ZorvCosmeticLoadout;

std::string Folded(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

// Every item path is its folder, the id, "." and the id again.
bool PathNamesItsId(const std::optional<std::string>& Path, std::string_view Id)
{
    const std::string Tail = "/" + std::string(Id) + "." + std::string(Id);
    return Path && Path->size() > Tail.size() && Path->ends_with(Tail);
}

TEST(CosmeticLoadout, TheTablesHoldTheirRowsUnderKeysNoTwoTablesShare)
{
    EXPECT_EQ(L::Characters().Num(), 534u);
    EXPECT_EQ(L::Backpacks().Num(), 354u);
    EXPECT_EQ(L::Pickaxes().Num(), 285u);
    EXPECT_EQ(L::Gliders().Num(), 218u);
    EXPECT_EQ(L::Styles().Num(), 185u);

    std::set<std::string> Keys;
    std::array<int, 6> Fills{};
    int WithoutHero = 0;
    for (const FCosmeticOutfitRowText& Row : CosmeticLoadoutRowData::Outfits())
    {
        EXPECT_TRUE(Keys.insert(Folded(Row.Id)).second) << Row.Id;
        const L::FCharacter* Found = L::Characters().Find(Row.Id);
        ASSERT_NE(Found, nullptr) << Row.Id;
        EXPECT_TRUE(PathNamesItsId(Found->ItemPath, Row.Id)) << Row.Id;
        ASSERT_NE(Found->Parts, nullptr);
        for (size_t Slot = 0; Slot < 6; ++Slot) Fills[Slot] += (*Found->Parts)[Slot].has_value();
        WithoutHero += !Found->HeroTypePath.has_value();
    }
    EXPECT_EQ(Fills, (std::array<int, 6>{533, 533, 220, 0, 7, 155})) << "slot 3 is the back item's";
    EXPECT_EQ(WithoutHero, 1);
    struct FTable
    {
        const char* What;
        std::span<const FCosmeticItemRowText> Rows;
        bool bSecond;
    };
    for (const FTable& Table : {FTable{"back items", CosmeticLoadoutRowData::Backpacks(), true},
                                FTable{"pickaxes", CosmeticLoadoutRowData::Pickaxes(), true},
                                FTable{"gliders", CosmeticLoadoutRowData::Gliders(), false}})
        for (const FCosmeticItemRowText& Row : Table.Rows)
        {
            EXPECT_TRUE(Keys.insert(Folded(Row.Id)).second) << Table.What << " " << Row.Id;
            EXPECT_TRUE(PathNamesItsId(std::string(Row.ItemPath), Row.Id)) << Row.Id;
            EXPECT_EQ(!Row.Second.empty(), Table.bSecond) << Row.Id;
        }
}

TEST(CosmeticLoadout, TheStyleTableHasItsChannelsOptionsAndTags)
{
    std::map<std::string, int> ItemsOfKind;
    std::array<int, 4> ChannelsPerItem{};
    std::map<std::string, int> ChannelNames;
    std::map<std::string, int> FilledIn;
    int Options = 0, WithoutParts = 0, MostOptions = 0, FewestOptions = 1 << 20;
    const auto KindOf = [](std::string_view Id) -> std::string {
        if (L::Characters().Find(Id)) return "outfit";
        if (L::Backpacks().Find(Id)) return "back item";
        if (L::Pickaxes().Find(Id)) return "pickaxe";
        if (L::Gliders().Find(Id)) return "glider";
        return "none";
    };
    std::set<std::string> Items;
    for (const FCosmeticStyleChannelRowText& Row : CosmeticLoadoutRowData::StyleChannels())
        if (Items.insert(Folded(Row.ItemId)).second) ++ItemsOfKind[KindOf(Row.ItemId)];
    EXPECT_EQ(ItemsOfKind, (std::map<std::string, int>{{"back item", 35}, {"glider", 5}, {"outfit", 127}, {"pickaxe", 18}}));

    for (const std::string& Item : Items)
    {
        const L::FStyles* Styles = L::Styles().Find(Item);
        ASSERT_NE(Styles, nullptr) << Item;
        ASSERT_LE(Styles->size(), 3u);
        ++ChannelsPerItem[Styles->size()];
        std::set<std::string> Names;
        for (const L::FStyleChannel& Channel : *Styles)
        {
            ASSERT_TRUE(Channel.Channel && Channel.ChannelTag && Channel.Options);
            EXPECT_TRUE(Names.insert(Folded(*Channel.Channel)).second) << Item << " " << *Channel.Channel;
            ++ChannelNames[*Channel.Channel];
            EXPECT_EQ(*Channel.ChannelTag, "Cosmetics.Variant.Channel." + *Channel.Channel);
            MostOptions = std::max(MostOptions, int(Channel.Options->size()));
            FewestOptions = std::min(FewestOptions, int(Channel.Options->size()));
            std::set<std::string> Tags;
            for (const L::FStyleOption& Option : *Channel.Options)
            {
                ++Options;
                ASSERT_TRUE(Option.Tag && Option.PropertyTag && Option.Parts);
                EXPECT_TRUE(Tags.insert(Folded(*Option.Tag)).second) << Item << " " << *Option.Tag;
                const std::string Under = *Channel.Channel == "JerseyColor" ? "Cosmetics.Variant.Property.Color."
                                                                            : "Cosmetics.Variant.Property.";
                EXPECT_EQ(*Option.PropertyTag, Under + *Option.Tag);
                const auto Filled = std::count_if(Option.Parts->begin(), Option.Parts->end(),
                                                  [](const auto& Part) { return Part.has_value(); });
                EXPECT_LE(Filled, 4);
                if (Filled == 0) ++WithoutParts;
                else ++FilledIn[*Channel.Channel];
            }
        }
    }
    EXPECT_EQ(ChannelsPerItem, (std::array<int, 4>{0, 155, 25, 5}));
    EXPECT_EQ(ChannelNames, (std::map<std::string, int>{{"ClothingColor", 5},
                                                        {"Emissive", 7},
                                                        {"JerseyColor", 16},
                                                        {"Material", 91},
                                                        {"Mesh", 3},
                                                        {"Particle", 22},
                                                        {"Parts", 51},
                                                        {"Pattern", 8},
                                                        {"Progressive", 17}}));
    EXPECT_EQ(Options, 1133);
    EXPECT_EQ(WithoutParts, 999);
    EXPECT_EQ(FilledIn, (std::map<std::string, int>{{"Material", 9}, {"Parts", 73}, {"Progressive", 52}}));
    EXPECT_EQ(FewestOptions, 1);
    EXPECT_EQ(MostOptions, 36);
}

TEST(CosmeticLoadout, LookupsIgnoreCaseAndTakeNoTypePrefix)
{
    struct FCase
    {
        const char* Key;
        bool bFound;
    };
    const FCase Cases[] = {
        {"CID_Orvane_Scout", true},
        {"cid_orvane_scout", true},
        {"CID_ORVANE_SCOUT", true},
        {"AthenaCharacter:CID_Orvane_Scout", false},
        {"CID_Orvane_Scout ", false},
        {"", false},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(L::Characters().Find(Case.Key) != nullptr, Case.bFound) << Case.Key;
    EXPECT_NE(L::Backpacks().Find("bid_orvane_satchel"), nullptr);
    EXPECT_NE(L::Styles().Find("cid_ORVANE_scout"), nullptr);
    const L::FPickaxe* Hatchet = L::Pickaxes().Find("PICKAXE_ORVANE_HATCHET");
    ASSERT_NE(Hatchet, nullptr);
    ASSERT_TRUE(Hatchet->WeaponPath.has_value());
    EXPECT_TRUE(Hatchet->WeaponPath->starts_with("/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_"))
        << *Hatchet->WeaponPath;
    EXPECT_NE(*Hatchet->WeaponPath,
              "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default")
        << "a locker's pickaxe shows: it is not the tool a player without one holds";
    ASSERT_NE(L::Gliders().Find("glider_orvane_kite"), nullptr);
    EXPECT_EQ(*L::Gliders().Find("glider_orvane_kite"), "/Game/Orvane/Cosmetics/Gliders/Glider_Orvane_Kite.Glider_Orvane_Kite");
}

// The weapon of every pickaxe is the harvesting tool a player who picks it
// is given: the pawn finds a weapon class to equip, the shots a stats row,
// the inventory a stack rule, and the server takes it for a harvesting tool.
TEST(CosmeticLoadout, EveryPickaxeHandsOutAHarvestingToolTheWeaponTablesKnow)
{
    std::set<std::string> Tools;
    for (const FCosmeticItemRowText& Row : CosmeticLoadoutRowData::Pickaxes())
    {
        const L::FPickaxe* Pickaxe = L::Pickaxes().Find(Row.Id);
        ASSERT_NE(Pickaxe, nullptr) << Row.Id;
        ASSERT_TRUE(Pickaxe->WeaponPath.has_value()) << Row.Id;
        const UObject* Tool = UAssetRegistry::GetOrCreate(*Pickaxe->WeaponPath);
        EXPECT_NE(ZorvWeaponActorClasses::ClassFor(Tool), nullptr) << Row.Id << " hands out " << *Pickaxe->WeaponPath;
        EXPECT_NE(ZorvWeaponStats::For(Tool->Name.ToString()), nullptr) << Row.Id << " hands out " << *Pickaxe->WeaponPath;
        EXPECT_TRUE(ZorvItemStacks::Rule(*Tool).has_value()) << Row.Id << " hands out " << *Pickaxe->WeaponPath;
        EXPECT_TRUE(ZorvItemStacks::IsPickaxe(*Tool)) << Row.Id << " hands out " << *Pickaxe->WeaponPath;
        Tools.insert(*Pickaxe->WeaponPath);
    }
    EXPECT_GT(Tools.size(), 100u) << "the pickaxes share out the tools rather than all naming one";
}

TEST(CosmeticLoadout, TheRandomOutfitHasOnlyItsItemPath)
{
    const L::FCharacter* Random = L::Characters().Find("CID_Random");
    ASSERT_NE(Random, nullptr);
    EXPECT_EQ(Random->ItemPath, "/Game/Orvane/Cosmetics/Outfits/CID_Random.CID_Random");
    EXPECT_FALSE(Random->HeroTypePath.has_value());
    ASSERT_NE(Random->Parts, nullptr);
    for (const auto& Part : *Random->Parts) EXPECT_FALSE(Part.has_value());
    EXPECT_EQ(L::Styles().Find("CID_Random"), nullptr);
}

TEST(CosmeticLoadout, EveryOutfitRowAndOptionHasPartsOfItsOwn)
{
    const L::FCharacter* A = L::Characters().Find("CID_Orvane_Scout");
    const L::FCharacter* B = L::Characters().Find("CID_Random");
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_NE(A->Parts, B->Parts);
    EXPECT_EQ(*A, *L::Characters().Find("cid_orvane_scout")) << "a lookup gives the stored row, the same arrays";
}

TEST(CosmeticLoadout, ThreadsThatAskFirstAtOnceSeeOneBuild)
{
    std::vector<const L::FCharacter*> Seen(8, nullptr);
    std::vector<std::jthread> Threads;
    for (size_t Index = 0; Index < Seen.size(); ++Index)
        Threads.emplace_back([&Seen, Index] { Seen[Index] = L::Characters().Find("CID_Orvane_Scout"); });
    Threads.clear();
    for (const L::FCharacter* Row : Seen) EXPECT_EQ(Row, Seen[0]);
    ASSERT_NE(Seen[0], nullptr);
}

} // namespace CosmeticLoadoutTests
