#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class AActor;

// The device classes' option lists: what a stored choice means and each
// class's defaults. minimal until the device options land: no class has an
// option list, so a stored choice is its own value and no class has
// defaults.
struct ZorvCreativeKnobs
{
    static std::string Stored(std::string_view, std::string_view, std::string_view Choice) { return std::string(Choice); }
    static std::optional<std::unordered_map<std::string, std::string>> DefaultsFor(const AActor&) { return std::nullopt; }
};

} // namespace vorel
