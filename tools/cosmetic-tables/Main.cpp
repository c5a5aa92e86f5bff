// Writes the compiled-in cosmetic loadout rows (outfits, back items,
// pickaxes, gliders and the style channels of the items that have styles) as
// one C++ source, at build time:
//
//     vorel-cosmetic-tables <output .cpp> <weapon class rows .cpp>
//                           <weapon stats rows .cpp> <item stack rows .cpp>
//
// A pickaxe's weapon is the harvesting tool a player who picks it is given,
// so it must be one the weapon tables know: a weapon class to equip, a stats
// row and a stack row. The tools are read from those three tables, and the
// pickaxes take them in turn.
//
// The rows are synthetic content: ids and paths made by a seeded generator
// from word lists of its own, to the shape the tables must have. The output
// is the same on every machine: every draw comes from the generator's own
// splitmix64 stream (the map generator's, tools/map-bakes/MapRandom.h). Rules the output keeps (checked here before writing,
// and again by tests/Game/Cosmetics/CosmeticLoadoutTest.cpp on the compiled
// tables):
//   - 534 outfits, 354 back items, 285 pickaxes, 218 gliders; no id twice
//     ignoring case, in one table or across them; every item path is the
//     folder, the id, "." and the id again;
//   - of the outfits, 533 fill part slots 0 and 1, 220 slot 2, 7 slot 4, 155
//     slot 5 and none slot 3; one, the random outfit, has only its item path
//     (no hero type, no parts), and it is the only one without a hero type;
//   - 185 items with styles (127 outfits, 35 back items, 18 pickaxes, 5
//     gliders) with 220 channels (155 items one, 25 two, 5 three), named
//     Material 91, Parts 51, Particle 22, Progressive 17, JerseyColor 16,
//     Pattern 8, Emissive 7, ClothingColor 5 and Mesh 3 times, no name twice
//     on one item;
//   - 1,133 options, 1 to 36 per channel, no tag twice in one channel; 134
//     fill one to four part slots (73 in Parts channels, 52 in Progressive,
//     9 in Material), the other 999 none;
//   - channel tags "Cosmetics.Variant.Channel." + name; option property tags
//     "Cosmetics.Variant.Property." + tag, "Cosmetics.Variant.Property.Color."
//     + tag in JerseyColor channels, whose tags are three-digit numbers and
//     team names;
//   - four telling rows that tests name: the outfit CID_Orvane_Scout (head,
//     body and hero of its own, and one Parts channel whose Hood option puts
//     a hat in slot 2 and whose Dusk option has no parts), the back item
//     BID_Orvane_Satchel, the pickaxe Pickaxe_Orvane_Hatchet and the glider
//     Glider_Orvane_Kite;
//   - every pickaxe's weapon is the stack table's path of a harvesting tool
//     that has a weapon class and a stats row; the tools are dealt in the
//     weapon class table's order from its second one on (the first is the
//     tool a player without a locker holds), round again when they run out.

#include "MapRandom.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The map generator's splitmix64 stream, so that both tools draw alike.
using FSplitMix64 = vorel::mapgen::FMapRandom;

constexpr uint64_t Seed = 0xC05E7A11ull;

const std::vector<std::string> Words = {
    "Aurora", "Basalt", "Cinder", "Dune",    "Ember",  "Fjord",  "Glacier", "Harbor", "Iris",   "Jade",
    "Kestrel", "Lagoon", "Meadow", "Nimbus", "Onyx",   "Prairie", "Quartz", "Ridge",  "Sable",  "Tundra",
    "Umber",  "Vale",   "Willow", "Xenon",  "Yarrow", "Zephyr", "Alder",  "Briar",  "Cobalt", "Delta",
    "Fennel", "Garnet", "Hollow", "Indigo", "Juniper", "Kelp",   "Lichen", "Marsh",  "Nectar", "Opal",
    "Pebble", "Quill",  "Rust",   "Saffron", "Thistle", "Upland", "Vesper", "Wren",   "Yonder", "Zinc",
};
const std::vector<std::string> Roles = {"Scout",  "Ranger", "Pilot",  "Medic",  "Mason", "Drifter", "Warden",
                                         "Rogue",  "Tinker", "Sentry", "Nomad",  "Skipper", "Forager", "Keeper"};
const std::vector<std::string> Teams = {"Red", "Blue", "Green", "Gold", "Black", "White", "Orange", "Purple",
                                         "Silver", "Teal", "Crimson", "Navy"};

struct FNameCount
{
    const char* Name;
    int Count;
    // The word an option tag of this channel starts with.
    const char* TagWord;
};
const FNameCount ChannelNames[] = {
    {"Material", 91, "Mat"},       {"Parts", 51, "Part"},    {"Particle", 22, "Particle"},
    {"Progressive", 17, "Stage"},  {"JerseyColor", 16, ""},   {"Pattern", 8, "Pattern"},
    {"Emissive", 7, "Emissive"},   {"ClothingColor", 5, "Color"}, {"Mesh", 3, "Mesh"},
};

using FParts = std::array<std::string, 6>;

struct FOutfit
{
    std::string Id;
    std::string ItemPath;
    std::string HeroTypePath;
    FParts Parts;
};
struct FItem
{
    std::string Id;
    std::string ItemPath;
    // The back item's part, the pickaxe's weapon; empty for a glider.
    std::string Second;
};
struct FOption
{
    std::string Tag;
    std::string PropertyTag;
    FParts Parts;
};
struct FChannel
{
    std::string ItemId;
    // 0 outfit, 1 back item, 2 pickaxe, 3 glider.
    int ItemKind = 0;
    std::string Channel;
    std::string ChannelTag;
    std::vector<FOption> Options;
};

std::string Lower(std::string Text)
{
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

std::string Path(const std::string& Folder, const std::string& Name) { return Folder + "/" + Name + "." + Name; }

void Check(bool bHolds, const std::string& What)
{
    if (!bHolds) throw std::runtime_error("cosmetic tables: " + What);
}

// Unique ids made of a prefix, two words and, past the pairs, a number.
std::vector<std::string> MakeIds(FSplitMix64& Random, const std::string& Prefix, size_t Count,
                                 std::set<std::string>& Taken)
{
    std::vector<std::string> Out;
    while (Out.size() < Count)
    {
        std::string Id = Prefix + Words[Random.Below(uint32_t(Words.size()))];
        if (Random.Below(2) == 0) Id += Roles[Random.Below(uint32_t(Roles.size()))];
        if (Taken.count(Lower(Id)) != 0) Id += std::to_string(Random.Below(90) + 10);
        if (!Taken.insert(Lower(Id)).second) continue;
        Out.push_back(Id);
    }
    return Out;
}

std::string PartPath(const std::string& Kind, const std::string& Name)
{
    return Path("/Game/Orvane/Characters/Parts", Kind + "_" + Name);
}

struct FTables
{
    std::vector<FOutfit> Outfits;
    std::vector<FItem> Backpacks;
    std::vector<FItem> Pickaxes;
    std::vector<FItem> Gliders;
    std::vector<FChannel> Channels;
};

bool ContainsFolded(const std::string& Text, const std::string& Part)
{
    return Lower(Text).find(Lower(Part)) != std::string::npos;
}

std::string ReadFile(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File) throw std::runtime_error("cosmetic tables: cannot read " + Path);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// The rows of the table named Ident in a generated source: the text from its
// opening brace to the brace that closes it.
std::string TableBlock(const std::string& Text, const std::string& Ident, const std::string& Source)
{
    const size_t Start = Text.find(Ident + "[] = {");
    Check(Start != std::string::npos, Source + " holds no table " + Ident);
    const size_t End = Text.find("\n};", Start);
    Check(End != std::string::npos, Source + ": the table " + Ident + " does not end");
    return Text.substr(Start, End - Start);
}

// The first string of every row of a block: rows open with {" and the key.
std::vector<std::string> RowKeys(const std::string& Block)
{
    std::vector<std::string> Keys;
    for (size_t At = Block.find("{\""); At != std::string::npos; At = Block.find("{\"", At + 2))
    {
        const size_t End = Block.find('"', At + 2);
        if (End == std::string::npos) break;
        Keys.push_back(Block.substr(At + 2, End - At - 2));
    }
    return Keys;
}

// The harvesting tools the weapon tables know, in the class table's order:
// each a weapon class row whose name says pickaxe (as the server tells a
// harvesting tool), with a stats row, given as its stack row's path.
std::vector<std::string> HarvestingTools(const std::string& ClassSource, const std::string& StatsSource,
                                         const std::string& StackSource)
{
    const std::vector<std::string> Classes =
        RowKeys(TableBlock(ReadFile(ClassSource), "GWeaponClassRows", ClassSource));
    std::set<std::string> Stats;
    for (const std::string& Name : RowKeys(TableBlock(ReadFile(StatsSource), "GWeaponStatsMainRows", StatsSource)))
        Stats.insert(Lower(Name));
    // A stack row's path by its object name.
    std::map<std::string, std::string> Stacks;
    for (const std::string& Path : RowKeys(TableBlock(ReadFile(StackSource), "GItemStackRows", StackSource)))
    {
        const size_t Dot = Path.rfind('.');
        const size_t Slash = Path.rfind('/');
        if (Dot == std::string::npos || Slash == std::string::npos || Slash > Dot) continue;
        const std::string Object = Path.substr(Dot + 1);
        if (Path.substr(Slash + 1, Dot - Slash - 1) != Object) continue;
        Stacks.emplace(Lower(Object), Path);
    }
    std::vector<std::string> Tools;
    std::set<std::string> Seen;
    for (const std::string& Name : Classes)
    {
        if (!ContainsFolded(Name, "Pickaxe") || !Stats.count(Lower(Name)) || !Seen.insert(Lower(Name)).second) continue;
        const auto Stack = Stacks.find(Lower(Name));
        if (Stack != Stacks.end()) Tools.push_back(Stack->second);
    }
    Check(Tools.size() >= 2, "the weapon tables know fewer than two harvesting tools");
    return Tools;
}

FTables Generate(const std::vector<std::string>& Tools)
{
    FSplitMix64 Random(Seed);
    FTables T;
    std::set<std::string> Taken = {"cid_orvane_scout", "cid_random", "bid_orvane_satchel", "pickaxe_orvane_hatchet",
                                   "glider_orvane_kite"};

    // Outfits: the telling row first, the random outfit last.
    T.Outfits.push_back(FOutfit{"CID_Orvane_Scout", Path("/Game/Orvane/Cosmetics/Outfits", "CID_Orvane_Scout"),
                                Path("/Game/Orvane/Heroes", "HID_Scout"),
                                {Path("/Game/Orvane/Characters/Parts", "Head_Scout"),
                                 Path("/Game/Orvane/Characters/Parts", "Body_Scout"), "", "", "", ""}});
    for (const std::string& Id : MakeIds(Random, "CID_", 532, Taken))
    {
        const std::string Stem = Id.substr(4);
        FOutfit Row{Id, Path("/Game/Orvane/Cosmetics/Outfits", Id), Path("/Game/Orvane/Heroes", "HID_" + Stem), {}};
        Row.Parts[0] = PartPath("Head", Stem);
        Row.Parts[1] = PartPath("Body", Stem);
        T.Outfits.push_back(std::move(Row));
    }
    // Slots 2, 4 and 5 on drawn outfits other than the telling row.
    std::vector<size_t> Order;
    for (size_t I = 1; I < T.Outfits.size(); ++I) Order.push_back(I);
    const std::pair<size_t, size_t> Fills[] = {{2, 220}, {4, 7}, {5, 155}};
    const char* FillKinds[] = {"", "", "Hat", "", "Charm", "Face"};
    for (const auto& [Slot, Count] : Fills)
    {
        vorel::mapgen::Shuffle(Random, Order);
        for (size_t I = 0; I < Count; ++I)
        {
            FOutfit& Row = T.Outfits[Order[I]];
            Row.Parts[Slot] = PartPath(FillKinds[Slot], Row.Id.substr(4));
        }
    }
    T.Outfits.push_back(FOutfit{"CID_Random", Path("/Game/Orvane/Cosmetics/Outfits", "CID_Random"), "", {}});

    T.Backpacks.push_back(FItem{"BID_Orvane_Satchel", Path("/Game/Orvane/Cosmetics/Backpacks", "BID_Orvane_Satchel"),
                                PartPath("Backpack", "Satchel")});
    for (const std::string& Id : MakeIds(Random, "BID_", 353, Taken))
        T.Backpacks.push_back(FItem{Id, Path("/Game/Orvane/Cosmetics/Backpacks", Id), PartPath("Backpack", Id.substr(4))});
    // The tools in turn from the class table's second; no draw, so the rows
    // after them do not move when the weapon tables change.
    const auto ToolOf = [&](size_t Index) { return Tools[(Index + 1) % Tools.size()]; };
    T.Pickaxes.push_back(FItem{"Pickaxe_Orvane_Hatchet",
                               Path("/Game/Orvane/Cosmetics/Pickaxes", "Pickaxe_Orvane_Hatchet"), ToolOf(0)});
    for (const std::string& Id : MakeIds(Random, "Pickaxe_", 284, Taken))
        T.Pickaxes.push_back(FItem{Id, Path("/Game/Orvane/Cosmetics/Pickaxes", Id), ToolOf(T.Pickaxes.size())});
    T.Gliders.push_back(FItem{"Glider_Orvane_Kite", Path("/Game/Orvane/Cosmetics/Gliders", "Glider_Orvane_Kite"), ""});
    for (const std::string& Id : MakeIds(Random, "Glider_", 217, Taken))
        T.Gliders.push_back(FItem{Id, Path("/Game/Orvane/Cosmetics/Gliders", Id), ""});

    // The items with styles: the telling outfit, then drawn ones of each
    // kind (the random outfit has none).
    struct FStyled
    {
        std::string Id;
        int Kind;
        int Channels = 1;
    };
    std::vector<FStyled> Styled = {{"CID_Orvane_Scout", 0}};
    const auto Draw = [&](const std::vector<std::string>& Ids, int Kind, size_t Count) {
        std::vector<std::string> Pool = Ids;
        vorel::mapgen::Shuffle(Random, Pool);
        for (size_t I = 0; I < Count; ++I) Styled.push_back(FStyled{Pool[I], Kind});
    };
    std::vector<std::string> OutfitIds, BackpackIds, PickaxeIds, GliderIds;
    for (size_t I = 1; I + 1 < T.Outfits.size(); ++I) OutfitIds.push_back(T.Outfits[I].Id);
    for (const FItem& Item : T.Backpacks) BackpackIds.push_back(Item.Id);
    for (const FItem& Item : T.Pickaxes) PickaxeIds.push_back(Item.Id);
    for (const FItem& Item : T.Gliders) GliderIds.push_back(Item.Id);
    Draw(OutfitIds, 0, 126);
    Draw(BackpackIds, 1, 35);
    Draw(PickaxeIds, 2, 18);
    Draw(GliderIds, 3, 5);

    // Channel counts: the telling outfit keeps one; 25 others get two, 5 three.
    std::vector<size_t> Others;
    for (size_t I = 1; I < Styled.size(); ++I) Others.push_back(I);
    vorel::mapgen::Shuffle(Random, Others);
    for (size_t I = 0; I < 30; ++I) Styled[Others[I]].Channels = I < 25 ? 2 : 3;

    // Channel names: the telling outfit's is a Parts channel; the rest are
    // dealt from the shuffled multiset, items with most channels first, never
    // one name twice on an item.
    std::vector<std::string> Names;
    for (const FNameCount& Name : ChannelNames)
        for (int I = 0; I < Name.Count; ++I) Names.push_back(Name.Name);
    Names.erase(std::find(Names.begin(), Names.end(), std::string("Parts")));
    vorel::mapgen::Shuffle(Random, Names);
    std::vector<size_t> ByChannels;
    for (size_t I = 1; I < Styled.size(); ++I) ByChannels.push_back(I);
    std::stable_sort(ByChannels.begin(), ByChannels.end(),
                     [&](size_t A, size_t B) { return Styled[A].Channels > Styled[B].Channels; });
    std::map<size_t, std::vector<std::string>> NamesOf;
    NamesOf[0] = {"Parts"};
    for (const size_t Item : ByChannels)
        for (int C = 0; C < Styled[Item].Channels; ++C)
        {
            auto Found = std::find_if(Names.begin(), Names.end(), [&](const std::string& Name) {
                return std::find(NamesOf[Item].begin(), NamesOf[Item].end(), Name) == NamesOf[Item].end();
            });
            Check(Found != Names.end(), "no channel name left that the item lacks");
            NamesOf[Item].push_back(*Found);
            Names.erase(Found);
        }

    // Option counts: 1,133 over 220 channels, 1 to 36 each, one of 36; the
    // telling channel has exactly its two.
    const size_t ChannelCount = 220;
    std::vector<int> Counts(ChannelCount, 1);
    Counts[0] = 2;
    Counts[1] = 36;
    int Left = 1133 - 2 - 36 - int(ChannelCount - 2);
    while (Left > 0)
    {
        const size_t At = 2 + Random.Below(uint32_t(ChannelCount - 2));
        const int Cap = Random.Below(4) == 0 ? 24 : 9;
        if (Counts[At] >= Cap) continue;
        ++Counts[At];
        --Left;
    }

    size_t Next = 0;
    for (size_t Item = 0; Item < Styled.size(); ++Item)
        for (const std::string& Name : NamesOf[Item])
        {
            FChannel Channel{Styled[Item].Id, Styled[Item].Kind, Name, "Cosmetics.Variant.Channel." + Name, {}};
            const int Count = Counts[Next++];
            const FNameCount& Shape = *std::find_if(std::begin(ChannelNames), std::end(ChannelNames),
                                                    [&](const FNameCount& N) { return Name == N.Name; });
            if (Item == 0)
            {
                Channel.Options.push_back(FOption{"Hood", "Cosmetics.Variant.Property.Hood", {}});
                Channel.Options.back().Parts[2] = PartPath("Hat", "Hood");
                Channel.Options.push_back(FOption{"Dusk", "Cosmetics.Variant.Property.Dusk", {}});
            }
            else
            {
                for (int O = 0; O < Count; ++O)
                {
                    std::string Tag;
                    if (Name == "JerseyColor")
                    {
                        // Team names first, then three-digit numbers.
                        Tag = O < 4 ? Teams[(O + Next) % Teams.size()] : std::to_string(100 + O * 7 + int(Next % 7));
                    }
                    else
                    {
                        Tag = std::string(Shape.TagWord) + std::to_string(O + 1);
                    }
                    const std::string Property = Name == "JerseyColor" ? "Cosmetics.Variant.Property.Color." + Tag
                                                                       : "Cosmetics.Variant.Property." + Tag;
                    Channel.Options.push_back(FOption{Tag, Property, {}});
                }
            }
            T.Channels.push_back(std::move(Channel));
        }
    Check(Next == ChannelCount, "channel count");

    // The options with parts: Hood is one of the Parts channels' 73.
    const std::pair<const char*, size_t> Filled[] = {{"Parts", 72}, {"Progressive", 52}, {"Material", 9}};
    for (const auto& [Name, Count] : Filled)
    {
        std::vector<std::pair<size_t, size_t>> Pool;
        for (size_t C = 1; C < T.Channels.size(); ++C)
            if (T.Channels[C].Channel == Name)
                for (size_t O = 0; O < T.Channels[C].Options.size(); ++O) Pool.emplace_back(C, O);
        Check(Pool.size() >= Count, std::string("too few ") + Name + " options to fill");
        vorel::mapgen::Shuffle(Random, Pool);
        for (size_t I = 0; I < Count; ++I)
        {
            FChannel& Channel = T.Channels[Pool[I].first];
            FOption& Option = Channel.Options[Pool[I].second];
            // Outfit styles change worn parts; a back item's style its own
            // part in slot 3; pickaxes and gliders name a part of their own.
            std::vector<size_t> Slots = Channel.ItemKind == 1 ? std::vector<size_t>{3, 2, 5, 1}
                                                              : std::vector<size_t>{0, 1, 2, 4, 5};
            if (Channel.ItemKind != 1) vorel::mapgen::Shuffle(Random, Slots);
            const size_t Fill = 1 + Random.Below(4);
            for (size_t S = 0; S < Fill && S < Slots.size(); ++S)
                Option.Parts[Slots[S]] = PartPath("Style", Channel.ItemId.substr(Channel.ItemId.find('_') + 1) + "_" +
                                                               Option.Tag + "_" + std::to_string(Slots[S]));
        }
    }
    return T;
}

void Validate(const FTables& T, const std::vector<std::string>& Tools)
{
    const std::set<std::string> Known(Tools.begin(), Tools.end());
    for (const FItem& Row : T.Pickaxes) Check(Known.count(Row.Second) != 0, "the weapon of " + Row.Id + " is no tool");
    Check(T.Outfits.size() == 534 && T.Backpacks.size() == 354 && T.Pickaxes.size() == 285 && T.Gliders.size() == 218,
          "row counts");
    std::set<std::string> Keys;
    for (const FOutfit& Row : T.Outfits) Check(Keys.insert(Lower(Row.Id)).second, "id twice: " + Row.Id);
    for (const auto* Table : {&T.Backpacks, &T.Pickaxes, &T.Gliders})
        for (const FItem& Row : *Table) Check(Keys.insert(Lower(Row.Id)).second, "id twice: " + Row.Id);
    std::array<int, 6> SlotFills{};
    int NoHero = 0;
    for (const FOutfit& Row : T.Outfits)
    {
        Check(Row.ItemPath.size() > Row.Id.size() * 2 &&
                  Row.ItemPath.compare(Row.ItemPath.size() - Row.Id.size() * 2 - 2, std::string::npos,
                                       "/" + Row.Id + "." + Row.Id) == 0,
              "item path of " + Row.Id);
        NoHero += Row.HeroTypePath.empty();
        for (size_t S = 0; S < 6; ++S) SlotFills[S] += !Row.Parts[S].empty();
    }
    Check(NoHero == 1, "one outfit without a hero type");
    Check(SlotFills == (std::array<int, 6>{533, 533, 220, 0, 7, 155}), "outfit slot fills");
    std::map<std::string, int> Names;
    std::map<std::string, int> PerItem;
    int Options = 0, Empty = 0;
    std::map<std::string, int> FilledBy;
    for (const FChannel& Channel : T.Channels)
    {
        ++Names[Channel.Channel];
        ++PerItem[Lower(Channel.ItemId)];
        Check(!Channel.Options.empty() && Channel.Options.size() <= 36, "options per channel");
        std::set<std::string> Tags;
        for (const FOption& Option : Channel.Options)
        {
            Check(Tags.insert(Lower(Option.Tag)).second, "tag twice in a channel");
            ++Options;
            const int Fill = int(std::count_if(Option.Parts.begin(), Option.Parts.end(),
                                               [](const std::string& P) { return !P.empty(); }));
            Check(Fill <= 4, "an option fills at most four slots");
            if (Fill == 0) ++Empty;
            else ++FilledBy[Channel.Channel];
        }
    }
    for (const FNameCount& Name : ChannelNames) Check(Names[Name.Name] == Name.Count, std::string("count of ") + Name.Name);
    Check(PerItem.size() == 185, "items with styles");
    std::array<int, 4> Spread{};
    for (const auto& [Item, Count] : PerItem) ++Spread[size_t(Count)];
    Check(Spread[1] == 155 && Spread[2] == 25 && Spread[3] == 5, "channels per item");
    Check(Options == 1133 && Empty == 999, "option counts");
    Check(FilledBy["Parts"] == 73 && FilledBy["Progressive"] == 52 && FilledBy["Material"] == 9 && FilledBy.size() == 3,
          "filled options by channel");
}

std::string Literal(const std::string& Text)
{
    std::string Out = "\"";
    for (const char C : Text)
    {
        if (C == '"' || C == '\\') Out += '\\';
        Out += C;
    }
    return Out + "\"sv";
}

std::string PartsLiteral(const FParts& Parts)
{
    std::string Out = "{";
    for (size_t S = 0; S < 6; ++S) Out += (S ? ", " : "") + Literal(Parts[S]);
    return Out + "}";
}

std::string Write(const FTables& T)
{
    std::ostringstream Out;
    Out << "// Written by the cosmetic table generator (tools/cosmetic-tables) at build\n"
           "// time; not edited by hand.\n\n"
           "#include \"Data/CosmeticLoadoutRows.h\"\n\n"
           "namespace vorel\n{\n\nnamespace\n{\n"
           "// Literals with their lengths, so that no compiler counts the texts'\n"
           "// characters while it evaluates the tables.\n"
           "using namespace std::string_view_literals;\n\n";
    Out << "constexpr FCosmeticOutfitRowText GOutfits[] = {\n";
    for (const FOutfit& Row : T.Outfits)
        Out << "    {" << Literal(Row.Id) << ", " << Literal(Row.ItemPath) << ", " << Literal(Row.HeroTypePath) << ", "
            << PartsLiteral(Row.Parts) << "},\n";
    Out << "};\n\n";
    const auto Items = [&](const char* Name, const std::vector<FItem>& Rows) {
        Out << "constexpr FCosmeticItemRowText " << Name << "[] = {\n";
        for (const FItem& Row : Rows)
            Out << "    {" << Literal(Row.Id) << ", " << Literal(Row.ItemPath) << ", " << Literal(Row.Second) << "},\n";
        Out << "};\n\n";
    };
    Items("GBackpacks", T.Backpacks);
    Items("GPickaxes", T.Pickaxes);
    Items("GGliders", T.Gliders);
    Out << "constexpr FCosmeticStyleOptionRowText GOptions[] = {\n";
    for (const FChannel& Channel : T.Channels)
        for (const FOption& Option : Channel.Options)
            Out << "    {" << Literal(Option.Tag) << ", " << Literal(Option.PropertyTag) << ", "
                << PartsLiteral(Option.Parts) << "},\n";
    Out << "};\n\n";
    Out << "constexpr FCosmeticStyleChannelRowText GChannels[] = {\n";
    size_t First = 0;
    for (const FChannel& Channel : T.Channels)
    {
        Out << "    {" << Literal(Channel.ItemId) << ", " << Literal(Channel.Channel) << ", "
            << Literal(Channel.ChannelTag) << ", " << First << ", " << Channel.Options.size() << "},\n";
        First += Channel.Options.size();
    }
    Out << "};\n\n} // namespace\n\n";
    Out << "std::span<const FCosmeticOutfitRowText> CosmeticLoadoutRowData::Outfits() { return GOutfits; }\n"
           "std::span<const FCosmeticItemRowText> CosmeticLoadoutRowData::Backpacks() { return GBackpacks; }\n"
           "std::span<const FCosmeticItemRowText> CosmeticLoadoutRowData::Pickaxes() { return GPickaxes; }\n"
           "std::span<const FCosmeticItemRowText> CosmeticLoadoutRowData::Gliders() { return GGliders; }\n"
           "std::span<const FCosmeticStyleOptionRowText> CosmeticLoadoutRowData::StyleOptions() { return GOptions; }\n"
           "std::span<const FCosmeticStyleChannelRowText> CosmeticLoadoutRowData::StyleChannels() { return GChannels; "
           "}\n\n} // namespace vorel\n";
    return Out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr,
                     "usage: %s <output .cpp> <weapon class rows .cpp> <weapon stats rows .cpp> <item stack rows .cpp>\n",
                     argv[0]);
        return 2;
    }
    try
    {
        const std::vector<std::string> Tools = HarvestingTools(argv[2], argv[3], argv[4]);
        const FTables Tables = Generate(Tools);
        Validate(Tables, Tools);
        const std::string Text = Write(Tables);
        // Written only when it changed, so a rebuild recompiles nothing.
        std::ifstream Old(argv[1], std::ios::binary);
        std::stringstream Before;
        Before << Old.rdbuf();
        if (Old && Before.str() == Text) return 0;
        Old.close();
        std::ofstream File(argv[1], std::ios::binary | std::ios::trunc);
        File << Text;
        if (!File) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    }
    catch (const std::exception& Error)
    {
        std::fprintf(stderr, "%s\n", Error.what());
        return 1;
    }
    return 0;
}
