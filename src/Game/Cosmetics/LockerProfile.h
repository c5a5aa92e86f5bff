#pragma once

#include "Game/Cosmetics/CosmeticLoadout.h"
#include "World/LockerLoadout.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerState;
class UWorld;

// Turns an account's locker (what the world's locker provider answers) into
// the loadout a player is dressed in. Its cosmetic tables are a small table
// of this project's own cosmetics until the cosmetic loadout table lands
// (LockerProfile.cpp).
class ZorvLockerProfile
{
public:
    // One applied style (the pawn carries the record, so it lives beside
    // the loadout in World/).
    using FLockerVariant = vorel::FLockerVariant;

    // The cosmetic id of a locker entry: the text after a "type:" prefix;
    // none for a missing, blank or empty id.
    static std::optional<std::string> ItemName(const std::optional<std::string>& Id);
    // None without a provider or an account id, when the provider fails or
    // has no locker for the account (both logged).
    static std::optional<FLockerLoadout> For(const UWorld& World, std::string_view AccountId);
    // The loadout's hero type and filled part slots onto the player state.
    static void Apply(APlayerState& PlayerState, const FLockerLoadout& Loadout);

    // One chosen style of an item: the channel by the channel rule, the
    // option in it by the option rule; when both match, every present part
    // of the option replaces its slot in Slots and the applied style is
    // returned (an option that replaces no slot still yields it). None, and
    // Slots unchanged, when either rule finds nothing.
    static std::optional<FLockerVariant> ApplyStyle(std::span<const ZorvCosmeticLoadout::FStyleChannel> Channels,
                                                    std::string_view Channel, std::string_view Variant,
                                                    const std::optional<std::string>& ItemPath,
                                                    ZorvCosmeticLoadout::FParts& Slots);
};

} // namespace vorel
