#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vorel
{

// The map's own building walls: the placed map actors (wall sections,
// archways, door and window walls, fences, girders) that the server treats
// as player-style building walls, so that a door of theirs opens and shuts
// and a baked wall becomes a live wall. A wall is named by its key, the short
// name of its level's package, ".", and its actor name; every streamed copy
// of a level shares its keys.
//
// The key set is filled once per process, on the first lookup that gets as
// far as asking it, and only read afterwards (no lock then).
class ZorvMapWalls
{
public:
    // Whether the object path of a placed map actor names one of the map's
    // building walls, ignoring letter case. Both forms a path reaches the
    // server in give the same answer: a baked prop's ("<level path>.<level
    // short name>:PersistentLevel.<actor>") and a client's (the outer chain
    // joined by "."). A path without ".PersistentLevel." (or with it at its
    // start) is no wall and leaves the set unbuilt; a sub-object path (more
    // after the actor's name) is no wall. Changes nothing else, logs nothing.
    static bool IsBuildingWall(std::string_view Path);

    // The keys the set is filled from, one run of keys per level (written by
    // the map generator from the map's description).
    static std::span<const std::string_view> KeyList();

    // Whether the set has been built yet.
    static bool IsBuilt();
};

// The case-insensitive set of wall keys: looked up by a level short name and
// an actor name without joining them.
class FMapWallKeys
{
public:
    // Keys added in order, an equal one (ignoring case) only once. Keys must
    // outlive the set (the compiled-in list has static storage).
    explicit FMapWallKeys(std::span<const std::string_view> Keys);
    ~FMapWallKeys();
    FMapWallKeys(const FMapWallKeys&) = delete;
    FMapWallKeys& operator=(const FMapWallKeys&) = delete;

    // Whether Level + "." + Actor is a key, ignoring case.
    bool Contains(std::string_view Level, std::string_view Actor) const;
    size_t Num() const;

private:
    struct FTable;
    FTable* Table;
};

} // namespace vorel
