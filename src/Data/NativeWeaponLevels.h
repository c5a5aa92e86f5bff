#pragma once

#include <span>
#include <string_view>

namespace vorel
{

// One native weapon class level: its super level (empty for ZorvWeapon, the
// root, which sits on the actor level) and its own field names, already in
// chain order (weapon levels are used as stored, never sorted).
struct FNativeWeaponLevelRow
{
    std::string_view Name;
    std::string_view Super;
    std::span<const char* const> Fields;
};

// The native weapon class tree under ZorvWeapon: every weapon chain starts
// with the path from ZorvWeapon down to the weapon's native class.
class NativeWeaponLevels
{
public:
    // Every native weapon level, each after its super level.
    static std::span<const FNativeWeaponLevelRow> Rows();
};

} // namespace vorel
