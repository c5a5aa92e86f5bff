#pragma once

#include "Core/TransparentStringHash.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AZorvWeapon;

class FClassNetCache;
class UClass;

// The four weapon tables, keys exact (case counts). Class rows name a weapon
// class's levels from ZorvWeapon down to the class itself; level rows give a
// level's own field names in chain order.
struct FWeaponNetFieldTables
{
    using FListMap = std::unordered_map<std::string, std::vector<std::string>, FTransparentStringHash, std::equal_to<>>;

    FListMap ClassLevels;
    FListMap ExtraClassLevels;
    FListMap LevelFields;
    FListMap ExtraLevelFields;

    bool operator==(const FWeaponNetFieldTables&) const = default;
    // The row counts only: the rows themselves are hundreds of names.
    std::string ToString() const;
};

// Net field chains of weapons. On the client every weapon is a Blueprint class
// whose own levels sit below the native weapon levels, and a Blueprint level
// with replicated fields shifts every index after it; the server cannot derive
// those levels, so a generated data file lists them. The native weapon levels
// are built in; a weapon class neither lists is reported once and gets the bare
// ZorvWeapon chain.
//
// A chain is built once per distinct level list and then shared, under one
// lock; the tables are read-only after they are loaded.
class ZorvWeaponNetCaches
{
public:
    // Where the generated rows are read from: Content/NetFields/WeaponNetFields.json
    // beside the executable.
    static std::filesystem::path DataFile();

    // The native rows (one class row per native level, its path from
    // ZorvWeapon) merged with the Blueprint rows of File. An absent file gives
    // the native rows alone; a file that is unreadable or breaks a rule of the
    // tables gives one line and the native rows alone, never part of the file.
    static FWeaponNetFieldTables ReadTables(const std::filesystem::path& File);

    // ReadTables(DataFile()), read once on first use.
    static const FWeaponNetFieldTables& Tables();

    // The weapon class's path after its last "." (the whole path when it has
    // none); none for a class without a path. Points into the class's path.
    static std::optional<std::string_view> ClassNameOf(const UClass* WeaponClass);
    static std::optional<std::string_view> ClassNameOfPath(std::optional<std::string_view> ClassPath);

    // The chain of a weapon of this class on Base (the actor level).
    static const FClassNetCache& For(const UClass* WeaponClass, const FClassNetCache& Base);
    // The same from the class name ClassNameOf gives.
    static const FClassNetCache& ForClassName(std::optional<std::string_view> ClassName, const FClassNetCache& Base);
    // The chain of a level list on Base; equal lists share one chain. The
    // cache key is the list alone: every caller passes the actor level.
    static const FClassNetCache& For(std::span<const std::string> LevelNames, const FClassNetCache& Base);

    // Whether a weapon of this class is ranged (its levels include
    // ZorvWeaponRanged); false for a class the tables do not list.
    static bool IsRanged(const UClass* WeaponClass);
    // Whether a weapon actor is ranged: its class when the tables list it as
    // ranged, else what the item catalogue says of the weapon's item (the
    // synthetic weapon classes have no chains of their own yet).
    static bool IsRanged(const AZorvWeapon& Weapon);
    static bool IsRangedClassName(std::optional<std::string_view> ClassName);

private:
    static const std::vector<std::string>* ClassLevelsOf(std::string_view ClassName);
};

} // namespace vorel
