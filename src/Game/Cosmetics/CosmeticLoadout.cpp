#include "Game/Cosmetics/CosmeticLoadout.h"

#include "Core/ValueRecord.h"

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

} // namespace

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
