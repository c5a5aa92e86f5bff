#pragma once

#include "Core/ClassArray.h"
#include "Core/Object.h"
#include "Core/ObjectArena.h"
#include "Core/ServerClass.h"
#include "Core/TransparentStringHash.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

// The actors placed in a world's map, one per path, made on first request.
// Each world has its own registry with its own lock; the registry owns the
// actors and the outer objects it makes for them, and frees them with the
// world. Paths are compared after every ":" is replaced with ".", so
// "Arena.Arena:PersistentLevel.Wall_3" and "Arena.Arena.PersistentLevel.Wall_3"
// are one actor.
class UMapActorRegistry
{
public:
    UMapActorRegistry() = default;
    UMapActorRegistry(const UMapActorRegistry&) = delete;
    UMapActorRegistry& operator=(const UMapActorRegistry&) = delete;

    // The registered actor, or null.
    UObject* Find(std::string_view Path) const;

    // The registered actor as T (null when it was registered as another
    // class), or a new one: the package is the path up to the first "." after
    // the last "/"; the rest is split at every "." and ":" (empty pieces
    // kept), each piece an object whose outer is the one before (the package
    // for the first), the last a new T of class T, the others plain objects.
    // Names have their suffix detected, flags 0x80001; a piece
    // "PersistentLevel" marks the package as containing a map. A path with no
    // "." after its last "/" throws std::invalid_argument
    // "UMapActorRegistry: '<path>' has no package/object separator" and
    // registers nothing.
    template <CServerClass T>
    T* GetOrCreate(std::string_view Path)
    {
        return Cast<T>(GetOrCreateObject(Path, ServerClassOf<T>(), GUClassArray::StaticClass<T>()));
    }

    size_t Num() const;

private:
    UObject* GetOrCreateObject(std::string_view Path, const FServerClass& ServerClass, UClass* Class);

    mutable std::mutex Lock;
    std::unordered_map<std::string, UObject*, FTransparentStringHash, std::equal_to<>> Actors;
    FObjectArena Arena;
};

} // namespace vorel
