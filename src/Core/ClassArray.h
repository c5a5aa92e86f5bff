#pragma once

#include "Core/ServerClass.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class UClass;
class UObject;

// One row of the class-path table: a server class and the path under which the
// client knows it (a package path, ".", the class name).
struct FClassPathRow
{
    std::string_view ServerClass;
    std::string_view ClassPath;

    bool operator==(const FClassPathRow&) const = default;
    std::string ToString() const;
};

// The class registry: one class object per server class, and one per server
// class and client class path where one server class stands for many client
// classes (every building piece is the building actor class with a path of
// its own). Process-wide, one lock; class objects live until the process ends.
//
// A class with a path is named by it as soon as it is made: its outer is the
// package before the last "." and its name the part after (suffix detected),
// which is also what making its default object would give it. A class without
// a path has no outer and the server class's name.
class GUClassArray
{
public:
    // The class of a server class, with the path of the class-path table, or
    // none when the table has no row for it.
    static UClass* StaticClass(const FServerClass& ServerClass);

    template <CServerClass T>
    static UClass* StaticClass()
    {
        return ClassOf<T>();
    }

    // Computed once per T, then read without the lock.
    template <CServerClass T>
    static UClass* ClassOf()
    {
        static UClass* const Class = StaticClass(ServerClassOf<T>());
        return Class;
    }

    // The class for a server class and a client class path. The pair of a
    // server class and its table path gives the same class as StaticClass. A
    // path without "." throws std::invalid_argument.
    static UClass* StaticClassForPath(const FServerClass& ServerClass, std::string_view ClassPath);

    template <CServerClass T>
    static UClass* StaticClassForPath(std::string_view ClassPath)
    {
        return StaticClassForPath(ServerClassOf<T>(), ClassPath);
    }

    // The table's path for a server class name ("APlayerState"), if it has one.
    static std::optional<std::string_view> ClassPathFor(std::string_view ServerClassName);

    // The 40 rows of the class-path table, built once on first use.
    static std::span<const FClassPathRow> ClassPathTable();

    // The path of the time-of-day manager class from the value of the
    // TODM_CLASS setting: the value when set, not empty and a package.class
    // path; the built-in path otherwise. A value that is not a path (no ".")
    // is logged once, naming the setting.
    static std::string TimeOfDayManagerClassPath(std::optional<std::string_view> Setting);

private:
    friend class UClass;
    // Default objects belong to the class registry.
    static UObject* AdoptDefaultObject(std::unique_ptr<UObject> Object);
};

} // namespace vorel
