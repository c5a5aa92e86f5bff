#include "Game/Cosmetics/CosmeticLoadout.h"

#include "Core/ValueRecord.h"
#include "Data/CosmeticLoadoutRows.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{

// The text form of an array field: a label naming its collection type, not
// its elements; nothing for an absent array.
constexpr std::string_view CosmeticPartsLabel = "FParts";
constexpr std::string_view CosmeticOptionsLabel = "std::vector<FStyleOption>";

template <typename T>
std::string_view CosmeticArrayText(const std::shared_ptr<const T>& Array, std::string_view Label)
{
    return Array != nullptr ? Label : std::string_view();
}

char CosmeticUpper(char C) { return C >= 'a' && C <= 'z' ? char(C - ('a' - 'A')) : C; }

std::optional<std::string> CosmeticText(std::string_view Text)
{
    return Text.empty() ? std::nullopt : std::optional<std::string>(Text);
}

// Each outfit row and each option gets a six-slot array of its own.
ZorvCosmeticLoadout::FPartsRef CosmeticParts(const std::array<std::string_view, 6>& Texts)
{
    auto Parts = std::make_shared<ZorvCosmeticLoadout::FParts>();
    for (size_t Slot = 0; Slot < Texts.size(); ++Slot) (*Parts)[Slot] = CosmeticText(Texts[Slot]);
    return Parts;
}

struct FCosmeticTables
{
    TCaseFoldFlatMap<ZorvCosmeticLoadout::FCharacter> Characters;
    TCaseFoldFlatMap<ZorvCosmeticLoadout::FBackpack> Backpacks;
    TCaseFoldFlatMap<ZorvCosmeticLoadout::FPickaxe> Pickaxes;
    TCaseFoldFlatMap<std::string> Gliders;
    TCaseFoldFlatMap<ZorvCosmeticLoadout::FStyles> Styles;
};

// Filled table by table from the generated rows; a later row of a key would
// replace an earlier one (the data holds none).
FCosmeticTables BuildCosmeticTables()
{
    using L = ZorvCosmeticLoadout;
    FCosmeticTables Out;
    const auto Outfits = CosmeticLoadoutRowData::Outfits();
    Out.Characters.Reserve(Outfits.size());
    for (const FCosmeticOutfitRowText& Row : Outfits)
        Out.Characters.InsertOrAssign(
            Row.Id, L::FCharacter{CosmeticText(Row.ItemPath), CosmeticText(Row.HeroTypePath), CosmeticParts(Row.Parts)});
    Out.Backpacks.Reserve(CosmeticLoadoutRowData::Backpacks().size());
    for (const FCosmeticItemRowText& Row : CosmeticLoadoutRowData::Backpacks())
        Out.Backpacks.InsertOrAssign(Row.Id, L::FBackpack{CosmeticText(Row.ItemPath), CosmeticText(Row.Second)});
    Out.Pickaxes.Reserve(CosmeticLoadoutRowData::Pickaxes().size());
    for (const FCosmeticItemRowText& Row : CosmeticLoadoutRowData::Pickaxes())
        Out.Pickaxes.InsertOrAssign(Row.Id, L::FPickaxe{CosmeticText(Row.ItemPath), CosmeticText(Row.Second)});
    Out.Gliders.Reserve(CosmeticLoadoutRowData::Gliders().size());
    for (const FCosmeticItemRowText& Row : CosmeticLoadoutRowData::Gliders())
        Out.Gliders.InsertOrAssign(Row.Id, std::string(Row.ItemPath));

    const auto Options = CosmeticLoadoutRowData::StyleOptions();
    const auto Channels = CosmeticLoadoutRowData::StyleChannels();
    Out.Styles.Reserve(Channels.size());
    for (size_t At = 0; At < Channels.size();)
    {
        const std::string_view Item = Channels[At].ItemId;
        L::FStyles Styles;
        for (; At < Channels.size() && Channels[At].ItemId == Item; ++At)
        {
            const FCosmeticStyleChannelRowText& Row = Channels[At];
            auto List = std::make_shared<std::vector<L::FStyleOption>>();
            List->reserve(Row.OptionCount);
            for (const FCosmeticStyleOptionRowText& Option : Options.subspan(Row.FirstOption, Row.OptionCount))
                List->push_back(L::FStyleOption{CosmeticText(Option.Tag), CosmeticText(Option.PropertyTag),
                                                CosmeticParts(Option.Parts)});
            Styles.push_back(L::FStyleChannel{CosmeticText(Row.Channel), CosmeticText(Row.ChannelTag), std::move(List)});
        }
        Out.Styles.InsertOrAssign(Item, std::move(Styles));
    }
    return Out;
}

const FCosmeticTables& CosmeticTables()
{
    static const FCosmeticTables Built = BuildCosmeticTables();
    return Built;
}

} // namespace

const TCaseFoldFlatMap<ZorvCosmeticLoadout::FCharacter>& ZorvCosmeticLoadout::Characters()
{
    return CosmeticTables().Characters;
}

const TCaseFoldFlatMap<ZorvCosmeticLoadout::FBackpack>& ZorvCosmeticLoadout::Backpacks()
{
    return CosmeticTables().Backpacks;
}

const TCaseFoldFlatMap<ZorvCosmeticLoadout::FPickaxe>& ZorvCosmeticLoadout::Pickaxes()
{
    return CosmeticTables().Pickaxes;
}

const TCaseFoldFlatMap<std::string>& ZorvCosmeticLoadout::Gliders() { return CosmeticTables().Gliders; }

const TCaseFoldFlatMap<ZorvCosmeticLoadout::FStyles>& ZorvCosmeticLoadout::Styles() { return CosmeticTables().Styles; }

bool ZorvCosmeticLoadout::FStyleOption::operator==(const FStyleOption& Other) const
{
    return Tag == Other.Tag && PropertyTag == Other.PropertyTag && Parts == Other.Parts;
}

size_t ZorvCosmeticLoadout::FStyleOption::GetHashCode() const
{
    return FRecordHash().Text(Tag).Text(PropertyTag).Object(Parts.get()).Get();
}

std::string ZorvCosmeticLoadout::FStyleOption::ToString() const
{
    return fmt::format("FStyleOption {{ Tag = {}, PropertyTag = {}, Parts = {} }}", Tag.value_or(""),
                       PropertyTag.value_or(""), CosmeticArrayText(Parts, CosmeticPartsLabel));
}

bool ZorvCosmeticLoadout::FStyleChannel::operator==(const FStyleChannel& Other) const
{
    return Channel == Other.Channel && ChannelTag == Other.ChannelTag && Options == Other.Options;
}

size_t ZorvCosmeticLoadout::FStyleChannel::GetHashCode() const
{
    return FRecordHash().Text(Channel).Text(ChannelTag).Object(Options.get()).Get();
}

std::string ZorvCosmeticLoadout::FStyleChannel::ToString() const
{
    return fmt::format("FStyleChannel {{ Channel = {}, ChannelTag = {}, Options = {} }}", Channel.value_or(""),
                       ChannelTag.value_or(""), CosmeticArrayText(Options, CosmeticOptionsLabel));
}

bool ZorvCosmeticLoadout::FCharacter::operator==(const FCharacter& Other) const
{
    return ItemPath == Other.ItemPath && HeroTypePath == Other.HeroTypePath && Parts == Other.Parts;
}

size_t ZorvCosmeticLoadout::FCharacter::GetHashCode() const
{
    return FRecordHash().Text(ItemPath).Text(HeroTypePath).Object(Parts.get()).Get();
}

std::string ZorvCosmeticLoadout::FCharacter::ToString() const
{
    return fmt::format("FCharacter {{ ItemPath = {}, HeroTypePath = {}, Parts = {} }}", ItemPath.value_or(""),
                       HeroTypePath.value_or(""), CosmeticArrayText(Parts, CosmeticPartsLabel));
}

const ZorvCosmeticLoadout::FStyleChannel* ZorvCosmeticLoadout::MatchChannel(std::span<const FStyleChannel> Channels,
                                                                            std::string_view Name)
{
    for (const FStyleChannel& Channel : Channels)
        if (Channel.Channel && SameName(*Channel.Channel, Name)) return &Channel;
    return nullptr;
}

const ZorvCosmeticLoadout::FStyleOption* ZorvCosmeticLoadout::MatchOption(const FStyleChannel& Channel,
                                                                          std::string_view Variant)
{
    if (Channel.Options == nullptr) return nullptr;
    for (const FStyleOption& Option : *Channel.Options)
        if (Option.Tag && SameName(*Option.Tag, Variant)) return &Option;
    return nullptr;
}

bool ZorvCosmeticLoadout::SameName(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t Index = 0; Index < A.size(); ++Index)
        if (CosmeticUpper(A[Index]) != CosmeticUpper(B[Index])) return false;
    return true;
}

bool ZorvCosmeticLoadout::NameBefore(std::string_view A, std::string_view B)
{
    const size_t Common = std::min(A.size(), B.size());
    for (size_t Index = 0; Index < Common; ++Index)
    {
        const auto Left = static_cast<unsigned char>(CosmeticUpper(A[Index]));
        const auto Right = static_cast<unsigned char>(CosmeticUpper(B[Index]));
        if (Left != Right) return Left < Right;
    }
    return A.size() < B.size();
}

} // namespace vorel
