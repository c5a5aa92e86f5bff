#pragma once

#include "Core/Setting.h"

#include <optional>
#include <string>

// The keys of the weapons: the reload, the weak spots and the flown shots.
// Each is read from the world's options at every use, so a changed value
// applies at once.
namespace vorel::WeaponSettings
{

// Present with any value, it replaces every weapon's reload time: parsed
// invariantly, whatever its sign, and 0 (load at once) when it does not parse.
inline const TSetting<std::optional<float>> ReloadSeconds{
    "RELOAD_SECONDS", "float", std::nullopt, "unset",
    [](const TSetting<std::optional<float>>&, const std::string* Text) -> std::optional<float> {
        if (Text == nullptr) return std::nullopt;
        return ParseSettingFloat(*Text).value_or(0.0f);
    },
    "reload time of every weapon in seconds (unset: the weapon's own)"};
inline const FSwitchSetting WeaponProjectiles{"WEAPON_PROJECTILES", ESettingSwitch::OnUnlessZero,
                                             "fly the shots of projectile weapons (0: every shot is hit-scan)"};
// How far back a hit report may see its victim: the shooter saw the victim
// where the server had it about a round trip ago, so this covers a slow
// connection and then some.
inline const FFloatSetting HitRewindSeconds{"HIT_REWIND_SECONDS", 0.5f,
                                            "seconds of a victim's path a reported hit may have struck"};
inline const FFloatSetting WeakSpotTimeout{"WEAKSPOT_TIMEOUT", 5.0f, ESettingNumber::GroupedDigits,
                                           "seconds a placed weak spot stays before a plain hit may move it"};
inline const FSwitchSetting WeakSpotNative{"WEAKSPOT_NATIVE", ESettingSwitch::OnUnlessZero,
                                           "search the struck object for the weak spot (0: place it at the hit)"};
inline const FFloatSetting WeakSpotFallbackReach{"WEAKSPOT_FALLBACK_REACH", 350.0f, ESettingNumber::GroupedDigits,
                                                 "how far from the hit the world trace may find the weak spot"};

} // namespace vorel::WeaponSettings
