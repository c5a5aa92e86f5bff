#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// The shape a path must have for the registry that will resolve it.
enum class EObjectPathKind
{
    // An asset or a class: "package.object", split at the last ".".
    PackageObject,
    // A placed map actor: a "." after the last "/" ends the package name.
    MapActor,
};

// Settings that name a class, an asset or a map actor by path. A value that
// the registry would refuse (empty, or without the "." it splits at) must not
// stop a world from starting: it is reported in one line that names the
// setting, and the built-in path is used.
class FObjectPathSetting
{
public:
    // Whether the registry for Kind accepts Path.
    static bool IsUsable(std::string_view Path, EObjectPathKind Kind);

    // Value when it is absent (the default, silently) or usable; otherwise
    // one line "<Owner>: <Key>='<value>' is not a usable <kind> path (...) -
    // using the default '<Default>'" and the default.
    static std::string Resolve(std::string_view Owner, std::string_view Key, std::optional<std::string_view> Value,
                               std::string_view Default, EObjectPathKind Kind);
};

} // namespace vorel
