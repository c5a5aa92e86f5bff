#pragma once

#include <span>
#include <string_view>

namespace vorel
{

// One row of the emote table's data: the emote id, then the seven fields of
// the emote asset in their order. Kind is the kind's member name, the speed a
// decimal number, and an empty speed, ability or montage stands for none.
struct FEmoteAssetRowText
{
    std::string_view Id;
    std::string_view Kind;
    std::string_view DisplayName;
    bool bMovingEmote = false;
    bool bMoveForwardOnly = false;
    std::string_view WalkForwardSpeed;
    std::string_view CustomAbility;
    std::string_view Montage;
};

// The compiled-in rows (tools/emote-table/generate_emote_table.py writes
// EmoteAssetRows.cpp), in data order.
namespace EmoteAssetRowData
{
std::span<const FEmoteAssetRowText> Rows();
} // namespace EmoteAssetRowData

} // namespace vorel
