#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

#include "Game/Cosmetics/LockerSelection.h"
#include "World/LockerLoadout.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerState;
class UWorld;

// Turns an account's locker (what the world's locker provider answers) into
// the loadout a player is dressed in. The cosmetic tables come with the
// cosmetics subsystem; until then a small table of this project's own
// cosmetics answers.
class ZorvLockerProfile
{
public:
    // The cosmetic id of a locker entry: the text after a "type:" prefix;
    // none for a missing, blank or empty id.
    static std::optional<std::string> ItemName(const std::optional<std::string>& Id);
    // None without a provider or an account id, when the provider fails or
    // has no locker for the account (both logged).
    static std::optional<FLockerLoadout> For(const UWorld& World, std::string_view AccountId);
    // The loadout's hero type and filled part slots onto the player state.
    static void Apply(APlayerState& PlayerState, const FLockerLoadout& Loadout);
};

} // namespace vorel
