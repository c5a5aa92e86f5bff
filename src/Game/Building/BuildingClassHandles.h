#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class UClass;

// The client's class handles of building pieces: a build request names its
// piece by a number that only the client knows, so the operator keeps a small
// text table, "BuildingClassHandles.txt", that maps each handle to a piece.
// One line is "handle = piece", where a piece is a full class path (leading
// "/"), or "shape", "material:shape" or "material:shape:level" (wood and
// level 1 by default; Wall, Floor, Stair and Roof name the shapes Solid,
// Floor, StairW and RoofC). "#" starts a comment; a later line of a handle
// replaces an earlier one. The program ships no table: until one exists,
// every handle reads as uncalibrated.
//
// The table is read again whenever its file's write time or length changes,
// checked on every request with one stat. A read that fails keeps the table
// it had and is tried again on the next request.
//
// Every world's build handler may ask from its own thread: checks and
// reloads run under a lock, and the table is replaced as a whole, so a
// reader sees either the old or the new one.
class FBuildingClassHandleTable
{
public:
    using FHandleMap = std::unordered_map<uint32_t, std::string>;

    // Where the table may lie, in order of preference.
    explicit FBuildingClassHandleTable(std::vector<std::string> InSearchPaths);

    // The class of the handle's piece after a change check, or null for a
    // handle the table does not know.
    UClass* ClassFor(uint32_t Handle);
    // Reloads the table when its file changed, appeared or went away.
    void ReloadIfChanged();
    // The first search path that names an existing file, else the first one.
    std::string TablePath() const;
    // The table as last loaded.
    std::shared_ptr<const FHandleMap> Handles() const;
    const std::vector<std::string>& SearchPaths() const { return Paths; }

    // The lines of a table file; bad lines are skipped with a message.
    static FHandleMap Parse(std::span<const std::string> Lines);
    // The class path a piece names, or none when it names none.
    static std::optional<std::string> ResolvePath(std::string_view Piece);
    // A file's text as lines: UTF-8, or UTF-16 when its byte-order mark says
    // so; lines end with LF, CR LF or CR.
    static std::vector<std::string> SplitLines(std::string_view Bytes);

private:
    struct FStamp
    {
        timespec WriteTime{};
        int64_t Length = -1;
    };
    // A loaded table: the paths, and the class of each, resolved as it loads
    // so that a request costs the stat and a lookup.
    struct FLoaded
    {
        FHandleMap Paths;
        std::unordered_map<uint32_t, UClass*> Classes;
    };
    void Publish(std::shared_ptr<const FLoaded> Table);
    void ReloadIfChangedLocked();
    // The path that TablePath names, and its stamp when it is an existing file.
    std::string FindTable(std::optional<FStamp>& Found) const;
    void ReportReadError(const std::string& Path, const std::string& Error);

    const std::vector<std::string> Paths;
    std::mutex Lock;
    std::atomic<std::shared_ptr<const FLoaded>> Current;
    // The same table for readers that hold the lock, without the reference count.
    const FLoaded* LockedView = nullptr;
    FStamp Loaded;
    bool bMissingReported = false;
    // The last read failure reported, so that a failure that persists is told once.
    std::string LastReadError;
};

// The process's table, found where BUILDING_CLASS_HANDLES of the process-wide
// settings says (read once, an empty value counts as unset), else beside the
// program and then in the working directory.
class BuildingClassHandles
{
public:
    static UClass* ClassFor(uint32_t Handle) { return Table().ClassFor(Handle); }
    static void ReloadIfChanged() { Table().ReloadIfChanged(); }
    static std::string TablePath() { return Table().TablePath(); }

    static FBuildingClassHandleTable& Table();
    // The search list for a value of BUILDING_CLASS_HANDLES and the program's folder.
    static std::vector<std::string> SearchPathsFor(const std::string* Setting, std::string_view ProgramFolder);
};

} // namespace vorel
