#pragma once

#include "Core/FunctionRef.h"
#include "Core/TaskPool.h"
#include "Core/Vector.h"
#include "Game/Building/MapDoors.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorel
{

// The path search of a stuck fiend: A* over a grid of 100-unit cells laid
// over the map, each step needing a floor within a height band (60 up, 150
// down) and a clear sweep of the fiend's probe sphere through the static
// collision and, when asked, past the shut map doors. Searches run on the
// process's task pool, at most four at once in the whole process; floor
// probes are cached process-wide by cell and 200-unit height bucket.
//
// A search owns everything it reads but the static collision and the floor
// caches: its start, goal and walkable test, and a copy of the world's open
// doors taken when it was asked for.
class ZorvRaduriNav
{
public:
    // A cell and the floor height a search reached it at.
    struct FNode
    {
        int32_t X = 0;
        int32_t Y = 0;
        float Z = 0.0f;

        // Z with NaN equal to NaN.
        bool operator==(const FNode& Other) const;
        std::string ToString() const;
    };

    using FPath = std::vector<FVector>;
    using FPathTask = FTaskPool::TTask<std::optional<FPath>>;
    // Whether a point (a cell's centre) may be walked: a pure function of x and y.
    using FWalkable = bool (*)(float X, float Y);

    static constexpr int32_t MaxInFlight = 4;
    static constexpr int32_t MaxExpansions = 900;

    // Starts a search on the task pool; null at once, with no task, when four
    // are already running. Doors null: the doors are not tested.
    static std::shared_ptr<FPathTask> FindPathAsync(const FVector& Start, const FVector& Goal, FWalkable Walkable,
                                                    std::shared_ptr<const ZorvMapDoors::FOpenDoors> Doors);
    // The search: the waypoints from the first cell after the start's to the
    // goal's (or the explored cell nearest the goal), at cell centres and
    // floor heights; none when no step can be made. Stop ends it with none.
    static std::optional<FPath> FindPath(const FVector& Start, const FVector& Goal,
                                         TFunctionRef<bool(float X, float Y)> Walkable,
                                         const ZorvMapDoors::FOpenDoors* Doors, bool bCheckDoors,
                                         std::stop_token Stop = {});
    // The cells' distance in cell units, times 100.
    static float Heuristic(int32_t AX, int32_t AY, int32_t BX, int32_t BY);
    // The floor at the centre of cell (X, Y) probed from Z, cached by cell and
    // height bucket floor(Z / 200): the first probe of a bucket answers for it.
    static std::optional<float> FloorNear(int32_t X, int32_t Y, float Z);

    // Searches running now, in the whole process.
    static int32_t InFlight();
    // Forgets every cached floor: for a process whose static collision
    // changed under the caches (tests that add hull sets).
    static void ForgetFloors();

    static int32_t CellOf(float V);
};

} // namespace vorel
