#include "Game/Cosmetics/EmoteAssets.h"

#include "Core/InvariantNumber.h"
#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Core/ValueRecord.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vorel
{

namespace
{

using FEmoteAsset = ZorvEmoteAssets::FEmoteAsset;
using FEmoteAssetTable = ZorvEmoteAssets::FTable;

std::optional<std::string> EmoteTextOrNone(std::string_view Text)
{
    return Text.empty() ? std::nullopt : std::optional<std::string>(Text);
}

FEmoteAsset EmoteRowOf(const FEmoteAssetRowText& Row)
{
    const std::optional<ZorvEmoteAssets::EEmoteKind> Kind = ZorvEmoteAssets::KindOf(Row.Kind);
    if (!Kind) throw std::logic_error(fmt::format("ZorvEmoteAssets: row '{}' has no kind '{}'", Row.Id, Row.Kind));
    float Speed = std::numeric_limits<float>::quiet_NaN();
    if (!Row.WalkForwardSpeed.empty())
    {
        const std::optional<float> Parsed = FInvariantNumber::ParseFloat(Row.WalkForwardSpeed);
        if (!Parsed)
            throw std::logic_error(
                fmt::format("ZorvEmoteAssets: row '{}' has no speed '{}'", Row.Id, Row.WalkForwardSpeed));
        Speed = *Parsed;
    }
    return FEmoteAsset{*Kind,           std::string(Row.DisplayName), Row.bMovingEmote,      Row.bMoveForwardOnly,
                       Speed,           EmoteTextOrNone(Row.CustomAbility), EmoteTextOrNone(Row.Montage)};
}

// Built by the first lookup (the initialisation guard makes threads that
// arrive meanwhile wait); a later row of an id replaces an earlier one.
const FEmoteAssetTable& EmoteTable()
{
    static const FEmoteAssetTable Built = ZorvEmoteAssets::BuildTable(EmoteAssetRowData::Rows());
    return Built;
}

const FEmoteAsset DefaultEmoteRow{};

} // namespace

bool ZorvEmoteAssets::FEmoteAsset::operator==(const FEmoteAsset& Other) const
{
    return Kind == Other.Kind && DisplayName == Other.DisplayName && bMovingEmote == Other.bMovingEmote &&
           bMoveForwardOnly == Other.bMoveForwardOnly && SameFloat(WalkForwardSpeed, Other.WalkForwardSpeed) &&
           CustomAbility == Other.CustomAbility && Montage == Other.Montage;
}

size_t ZorvEmoteAssets::FEmoteAsset::GetHashCode() const
{
    return FRecordHash()
        .Int(int32_t(Kind))
        .Text(DisplayName)
        .Int(bMovingEmote)
        .Int(bMoveForwardOnly)
        .Float(WalkForwardSpeed)
        .Text(CustomAbility)
        .Text(Montage)
        .Get();
}

std::string ZorvEmoteAssets::FEmoteAsset::ToString() const
{
    const auto Flag = [](bool Value) { return Value ? "True" : "False"; };
    return fmt::format("FEmoteAsset {{ Kind = {}, DisplayName = {}, bMovingEmote = {}, bMoveForwardOnly = {}, "
                       "WalkForwardSpeed = {}, CustomAbility = {}, Montage = {} }}",
                       KindName(Kind), DisplayName.value_or(""), Flag(bMovingEmote), Flag(bMoveForwardOnly),
                       FormatShortest(WalkForwardSpeed), CustomAbility.value_or(""), Montage.value_or(""));
}

ZorvEmoteAssets::FTable ZorvEmoteAssets::BuildTable(std::span<const FEmoteAssetRowText> Rows)
{
    FTable Out;
    Out.Reserve(Rows.size());
    for (const FEmoteAssetRowText& Row : Rows) Out.InsertOrAssign(Row.Id, EmoteRowOf(Row));
    return Out;
}

ZorvEmoteAssets::FLookup ZorvEmoteAssets::For(std::string_view EmoteId)
{
    const FEmoteAsset* Found = EmoteTable().Find(EmoteId);
    if (Found == nullptr) return FLookup{false, DefaultEmoteRow};
    return FLookup{true, *Found};
}

std::string ZorvEmoteAssets::KindName(EEmoteKind Kind)
{
    switch (Kind)
    {
    case EEmoteKind::Dance: return "Dance";
    case EEmoteKind::Spray: return "Spray";
    case EEmoteKind::Toy: return "Toy";
    case EEmoteKind::Emoji: return "Emoji";
    }
    return std::to_string(int32_t(Kind));
}

std::optional<ZorvEmoteAssets::EEmoteKind> ZorvEmoteAssets::KindOf(std::string_view Name)
{
    for (const EEmoteKind Kind : {EEmoteKind::Dance, EEmoteKind::Spray, EEmoteKind::Toy, EEmoteKind::Emoji})
        if (Name == KindName(Kind)) return Kind;
    return std::nullopt;
}

} // namespace vorel
