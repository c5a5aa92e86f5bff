#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

class UObject;

// Which montage onlookers see when a player activates an ability: ability
// class names (without "Default__" and "_C", ignoring case) to ordered lists
// of montage paths, and the picks from such a list. Built once, on first
// use, and only read afterwards.
class ZorvAbilityMontages
{
public:
    using FMontages = std::span<const std::string_view>;

    // The stored list of the ability (never copied); empty for a null or
    // unnamed ability, a name without a row, and any name containing
    // "Emote" or "Reload" in any letter case.
    static FMontages For(const UObject* Ability);
    // The same for a name as an object carries it.
    static FMontages ForName(std::string_view Name);
    // Contains "IntroAnLoop" or "_Cook_Intro", ignoring case.
    static bool IsWindup(std::string_view Montage);
    // The first wind-up, else the first montage; none for an empty list.
    static std::optional<std::string_view> OnActivate(FMontages Montages);
    // Only for a list with a wind-up: its first montage that is no wind-up
    // and contains "Outro" or "Throw" (ignoring case); else none.
    static std::optional<std::string_view> OnRelease(FMontages Montages);
    // Number of rows.
    static size_t Num();
};

} // namespace vorel
