#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// One weapon definition's numbers for hits, shots and reloads. Rows are
// immutable and shared: the tables hand out pointers, never copies.
struct FWeaponStats
{
    std::optional<std::string> ProjectileClass;
    std::array<float, 4> Range{};
    std::array<float, 4> Damage{};
    std::array<float, 4> EnvironmentDamage{};
    float CritMultiplier = 1.0f;
    float WeakSpot = 0.0f;
    float AmmoCost = 0.0f;
    float ShotCount = 0.0f;
    float ReloadTime = 0.0f;
    float MagazineSize = 0.0f;
    float ShellByShell = 0.0f;
    float ShellsPerInsert = 0.0f;
    float ExtraFlag = 0.0f;
    std::array<float, 4> Impact{};

    float DamageAt(float Distance) const { return Interpolate(Distance, Range, Damage); }
    float ImpactAt(float Distance) const { return Interpolate(Distance, Range, Impact); }
    float EnvironmentDamageAt(float Distance) const { return Interpolate(Distance, Range, EnvironmentDamage); }

    // The four-point fall-off: flat when the last distance is not positive,
    // clamped to the end values outside the range, linear between points; a
    // distance equal to an inner point belongs to the segment below it.
    static float Interpolate(float X, const std::array<float, 4>& R, const std::array<float, 4>& V);
    static float Lerp(float X, float A, float B, float Va, float Vb);

    bool operator==(const FWeaponStats&) const = default;
    std::string ToString() const;
};

class ZorvWeaponStats
{
public:
    // The row of a weapon item definition's object name (not its path):
    // the main table first, then the fallback table, ignoring case; null for
    // no name or a name in neither. The row is shared, never copied.
    static const FWeaponStats* For(std::optional<std::string_view> Name);
};

} // namespace vorel
