#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorel
{

class UObject;

// One object per exact "package.object" path, process-wide, with its own
// lock: the items, abilities, effects, playlists and classes that the server
// names by path. A new object's outer is the package before the last ".", its
// name the part after (suffix detected; empty gives "None"), its flags 0x80001
// and its class null. Objects live until the process ends.
class UAssetRegistry
{
public:
    // A path without "." throws std::invalid_argument
    // "UAssetRegistry: '<path>' is not a package.object path"; nothing is
    // registered for it.
    static UObject* GetOrCreate(std::string_view Path);

    // The path Object was made from, or none for any object this registry did
    // not make. The text lives as long as the process.
    static std::optional<std::string_view> PathOf(const UObject* Object);

    static size_t Num();
};

} // namespace vorel
