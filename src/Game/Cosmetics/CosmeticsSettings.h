#pragma once

#include "Core/InvariantNumber.h"
#include "Core/Setting.h"

namespace vorel
{

// The settings the cosmetics, sprays and emotes read. World keys are read
// from the world's settings at every use, process keys from the process's
// settings. Numbers parse without regard to locale.
namespace CosmeticsSettings
{
// ---- Locker resolution at login (world) --------------------------------------------------

inline const FSwitchSetting LockerFromDb{"LOCKER_FROM_DB", ESettingSwitch::OnUnlessZero,
                                         "ask the world's locker provider for each logging-in player's locker"};
inline const FSwitchSetting LockerStyles{"LOCKER_STYLES", ESettingSwitch::OnUnlessZero,
                                         "apply the locker's chosen styles (part swaps and variant channels)"};
inline const FSwitchSetting LockerVariantChannels{"LOCKER_VARIANT_CHANNELS", ESettingSwitch::OnUnlessZero,
                                                  "collect matched styles as variant channels for the pawn"};

// ---- Extra cosmetics files (the world's for outfits, the process's for emotes) -----------

inline const FOptionalTextSetting ExtraCosmetics{
    "VOREL_EXTRA_COSMETICS",
    "extra-cosmetics JSON files separated by \";\"; present, even empty, it replaces the default folder"};
// The files are a few thousand rows at most; a file far beyond that is not
// one, and reading it whole under the cache's lock would hold up every login
// and emote of the process (process settings).
inline const FIntSetting ExtraCosmeticsMaxBytes{"EXTRA_COSMETICS_MAX_BYTES", 4 * 1024 * 1024, FSettingAtLeast{1},
                                                "largest extra-cosmetics file read, in bytes"};

// ---- Sprays (world) ------------------------------------------------------------------------

inline const FSwitchSetting SprayDecals{"SPRAY_DECALS", ESettingSwitch::OnUnlessZero,
                                        "a spray emote paints a decal on the surface aimed at"};
inline const FIntSetting SprayDecalLimit{"SPRAY_DECAL_LIMIT", 3, FSettingAtLeast{1},
                                         "decals a player keeps; a newer one destroys the oldest"};
inline const FFloatSetting SprayBuildInset{
    "SPRAY_BUILD_INSET", 0.0f, "units a decal snapped to a player build without hull record is pushed into it"};

// ---- Emotes --------------------------------------------------------------------------------

// The delay is used as given: zero and negative delays send the cue on the
// next emote tick, and NaN counts as due at once. The text is read as the
// typed float getter reads it, with "," digit groups accepted as well
// ("1,000" is 1000).
inline const TSetting<float> EmojiCueDelay{
    "EMOJI_CUE_DELAY", "float, digits may be grouped with \",\"", 0.65f, "0.65",
    [](const TSetting<float>& Setting, const std::string* Text) {
        if (Text == nullptr) return Setting.DefaultValue();
        return FInvariantNumber::ParseFloat(*Text, true).value_or(Setting.DefaultValue());
    },
    "seconds between an emoji throw and its gameplay cue"};
inline const FSwitchSetting MechEmoteOnMech{"MECH_EMOTE_ON_MECH", ESettingSwitch::OnUnlessZero,
                                            "a mech emote also runs the emote ability on the mech's ability system"};
// Process settings.
inline const FSwitchSetting EmotePortedMontage{
    "EMOTE_PORTED_MONTAGE", ESettingSwitch::OnUnlessZero,
    "a dance missing from the emote table plays the montage its id names under the ported montage folder"};
// Every distinct emote path the asset registry takes is kept for the life of
// the process, and a client names the path. The paths the emote table and
// the extra cosmetics know are bounded by them; the others go to one pool of
// the process, and each path new to it counts against the player who named
// it first (a path already in the pool is free to everyone). A real client
// names only the emotes its player owns, a few dozen in a match, so one
// player's budget is far above that; it ends with the player's connection.
// The same number bounds the players of one network address together, for
// the life of the process: a client that leaves and joins again, as often as
// it likes, brings no more than one budget's worth into the pool, however
// many players it has been. Honest players behind one address (a household,
// a carrier's shared address) name the same catalogue's emotes, and what one
// of them brought is free to the others, so they share the budget without
// missing it (process settings).
inline const FIntSetting EmoteUnknownPathLimit{"EMOTE_UNKNOWN_PATH_LIMIT", 1024, FSettingAtLeast{0},
                                               "distinct emote paths no table knows that one player, or the players "
                                               "of one network address together, may bring in"};
// The pool's own bound, which a player leaving and joining again cannot
// reset. Honest players of every match draw from the same catalogue of the
// real game's emotes, dances, emoji and sprays - a few thousand paths, 4,096
// at the very most - and a path one player brought is free to the others, so
// however many matches of 100 players the process runs they fill only that
// catalogue's worth; 16,384 holds it beside the whole budgets of a dozen
// addresses sending junk (12 x 1,024), and one address reconnecting cannot
// take more than its one budget of it. What a path leaves behind for good
// (the pool's copy, the registry's object, its package and their names)
// measured some 2 KiB for a short path and 3.3 KiB for one of the longest
// length, so a pool filled with junk holds about 54 MiB at most and grows no
// further. Once it is full, the paths it holds still play and only new ones
// are refused, for everyone, until the process restarts (process settings).
inline const FIntSetting EmoteUnknownPathPool{"EMOTE_UNKNOWN_PATH_POOL", 16384, FSettingAtLeast{0},
                                              "distinct emote paths no table knows that the process keeps"};
} // namespace CosmeticsSettings

} // namespace vorel
