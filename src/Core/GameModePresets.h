#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// One setting of a fixed table: key and value, both with static storage.
struct FSettingView
{
    std::string_view Key;
    std::string_view Value;

    bool operator==(const FSettingView&) const = default;
    std::string ToString() const;
};

// The settings a match mode brings: applied above the settings file and below
// the environment by RErederIzuravi::FromEnvironment.
struct FGameModePreset
{
    std::string_view Name;
    std::span<const FSettingView> Values;
};

// The known match modes ("lategame", "creative") and their presets. Mode names
// are matched ignoring case and surrounding white space; keys exactly.
class FGameModePresets
{
public:
    // Null for a null mode and for a mode without a preset.
    static const FGameModePreset* For(std::optional<std::string_view> Mode);

    // The settings a mode fixes above every other source: the six creative
    // keys for "creative", nothing for any other mode.
    static std::span<const FSettingView> Forced(std::optional<std::string_view> Mode);
};

} // namespace vorel
