#pragma once

#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "World/LockerLoadout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class APlayerState;
class UWorld;

// Turns an account's locker (what the world's locker provider answers) into
// the loadout a player is dressed in: asset paths from the built-in cosmetic
// tables (outfits also from the extra cosmetics files), the chosen styles
// applied as part swaps and collected as variant channels, and a one-line
// summary. Runs on the world's tick thread inside login handling; nothing is
// kept here.
class ZorvLockerProfile
{
public:
    // One applied style (the pawn carries the record, so it lives beside
    // the loadout in World/).
    using FLockerVariant = vorel::FLockerVariant;

    // LOCKER_FROM_DB, LOCKER_STYLES and LOCKER_VARIANT_CHANNELS of the world,
    // read at every call.
    static bool Enabled(const UWorld& World);
    static bool StylesEnabled(const UWorld& World);
    static bool VariantChannelsEnabled(const UWorld& World);

    // The cosmetic id of a locker entry: the text after a "type:" prefix;
    // none for a missing, blank or empty id. Nothing is trimmed.
    static std::optional<std::string> ItemName(const std::optional<std::string>& Id);
    // None when switched off, without an account id or a provider, and when
    // the provider has no locker for the account or fails (both logged).
    static std::optional<FLockerLoadout> For(const UWorld& World, std::string_view AccountId);
    // Applies the chosen styles of one item (its id after ItemName) whose
    // style channels the style table holds: each style's channel and option
    // matched ignoring case (the first of each), every matched option
    // appended to Variants (when given) with ItemPath, and its present parts
    // written into Slots by slot. Returns the styles that wrote at least one
    // part. Misses are logged with the names as the locker spells them.
    static int32_t StyleParts(const std::optional<std::string>& ItemId, std::span<const FLockerStyle> Styles,
                              std::span<std::optional<std::string>> Slots, std::vector<FLockerVariant>* Variants,
                              const std::optional<std::string>& ItemPath);
    // The loadout's hero type and filled part slots onto the player state
    // (the back item's part into slot 3), then the mask of every filled slot;
    // a slot the loadout leaves empty keeps what it held. A path the asset
    // registry refuses is skipped, logged once per path.
    static void Apply(APlayerState& PlayerState, const FLockerLoadout& Loadout);
};

} // namespace vorel
