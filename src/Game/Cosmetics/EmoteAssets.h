#pragma once

#include "Core/CaseFoldFlatMap.h"
#include "Data/EmoteAssetRows.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// The server's table of emote items: for every dance, spray, toy and emoji
// its kind, display name, whether and how fast the player walks while it
// plays, the ability it needs when the generic one does not serve, and its
// montage. One process-wide table, built by the first lookup and only read
// afterwards, from any world's thread.
class ZorvEmoteAssets
{
public:
    enum class EEmoteKind : int32_t
    {
        // A dance or gesture: the generic emote ability unless the row names one.
        Dance = 0,
        // The generic spray ability; the emote goes on to the sprays.
        Spray = 1,
        // Plays only through its custom ability.
        Toy = 2,
        // The generic emote ability, and an emoji cue after a delay.
        Emoji = 3,
    };

    // One row. Absent texts are none, which is not the same as empty.
    struct FEmoteAsset
    {
        EEmoteKind Kind = EEmoteKind::Dance;
        std::optional<std::string> DisplayName;
        bool bMovingEmote = false;
        // Set only together with bMovingEmote in the table.
        bool bMoveForwardOnly = false;
        // NaN: the row gives no speed.
        float WalkForwardSpeed = 0.0f;
        // The ability class's object path ("....GA_Name_C").
        std::optional<std::string> CustomAbility;
        // The montage's object path; none for sprays.
        std::optional<std::string> Montage;

        // Field by field; the speeds as numbers, NaN equal to NaN.
        bool operator==(const FEmoteAsset& Other) const;
        size_t GetHashCode() const;
        // "FEmoteAsset { Kind = Dance, DisplayName = ..., ... }"; an absent
        // text writes nothing.
        std::string ToString() const;
    };

    struct FLookup
    {
        bool bFound = false;
        // The table's own row, or the default row: both immutable for the
        // life of the process.
        const FEmoteAsset& Asset;
    };

    // Emote id to row, letter case ignored; the keys are the rows' own ids.
    using FTable = TCaseFoldFlatMap<FEmoteAsset>;
    // The table of rows in data order, a later row of an id replacing an
    // earlier one; empty speed, ability and montage fields are none. Throws
    // std::logic_error for a kind or speed the data cannot mean.
    static FTable BuildTable(std::span<const FEmoteAssetRowText> Rows);

    // One probe with the id as given (the caller cuts it from the asset
    // path), letter case ignored. A miss gives the default row: a dance
    // with no texts, no movement and speed 0. Never logs.
    static FLookup For(std::string_view EmoteId);

    // "Dance", "Spray", "Toy", "Emoji"; another value as its number.
    static std::string KindName(EEmoteKind Kind);
    // The kind of a member name as the table data writes it.
    static std::optional<EEmoteKind> KindOf(std::string_view Name);
};

} // namespace vorel
