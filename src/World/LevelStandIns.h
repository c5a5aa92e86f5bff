#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;
class UNetDriver;
class UWorld;

// Map actors that exist on the client only inside streamed sub-levels get
// proxies on the server. A proxy replicates only to clients that have its
// level loaded, and names the client's object by the path that client knows,
// both answered from what each client reported of its streamed levels.
class LevelStandIns
{
public:
    // True when Viewer is exactly a player controller whose connection
    // reported the package of LevelPath (up to its first ".") visible.
    static bool ClientHasLevel(const UWorld& World, const AActor* Viewer, std::optional<std::string_view> LevelPath);

    // The path of ObjectName inside the level as the first client that knows
    // the level loaded it (its instance name, or the level's own path), or
    // none when no client has it.
    static std::optional<std::string> LoadedPath(const UNetDriver& Driver, std::string_view LevelPath,
                                                 std::string_view ObjectName);
};

} // namespace vorel
