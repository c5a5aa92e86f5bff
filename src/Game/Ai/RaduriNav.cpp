#include "Game/Ai/RaduriNav.h"

#include "Core/MathUtil.h"
#include "Core/NumberText.h"
#include "Physics/PhysicsWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vorel
{

namespace
{

constexpr float NavCell = 100.0f;
constexpr float NavStepUp = 60.0f;
constexpr float NavStepDown = 150.0f;
constexpr float NavGoalHeight = 200.0f;
constexpr float NavBucketHeight = 200.0f;
constexpr float NavProbeRadius = 34.0f;
// The probe sphere's centre rides this far above the floor (45 + 34 + 5),
// so its bottom clears steps lower than 50.
constexpr float NavProbeLift = 84.0f;
constexpr float NavDiagonalStep = 141.42f;
constexpr float NavStraightStep = 100.0f;
// A popped entry dearer than its cell's best known cost by more than this
// was pushed before a cheaper way was found.
constexpr float NavStaleSlack = 0.01f;

std::atomic<int32_t> GInFlight{0};

// ---- The floor caches ------------------------------------------------------------------------

struct FFloorKey
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Bucket = 0;

    bool operator==(const FFloorKey&) const = default;
};

struct FFloorKeyHash
{
    size_t operator()(const FFloorKey& Key) const noexcept
    {
        uint64_t Hash = uint64_t(uint32_t(Key.X)) * 0x9E3779B97F4A7C15ull;
        Hash ^= uint64_t(uint32_t(Key.Y)) + 0x7F4A7C15ull + (Hash << 6) + (Hash >> 2);
        Hash = (Hash ^ uint64_t(uint32_t(Key.Bucket))) * 0xBF58476D1CE4E5B9ull;
        return size_t(Hash ^ (Hash >> 31));
    }
};

// The two process-wide caches (floors found, and keys with no floor), shared
// by every world and thread: 64 shards of their own lock each, so that four
// searches rarely touch one lock at once (a shared lock would still write
// its line on every read). They only grow; a lost race probes the
// same floor twice and the first answer stays.
class FFloorCaches
{
public:
    static FFloorCaches& Get()
    {
        static FFloorCaches Caches;
        return Caches;
    }

    // Found: the floor; not found: NaN; absent: none.
    std::optional<float> Find(const FFloorKey& Key)
    {
        FShard& Shard = ShardOf(Key);
        std::lock_guard Guard(Shard.Lock);
        if (const auto Found = Shard.FloorCache.find(Key); Found != Shard.FloorCache.end()) return Found->second;
        if (Shard.NoFloorCache.contains(Key)) return std::numeric_limits<float>::quiet_NaN();
        return std::nullopt;
    }
    // The first writer wins; what the cache holds afterwards.
    std::optional<float> AddFloor(const FFloorKey& Key, float Floor)
    {
        FShard& Shard = ShardOf(Key);
        std::lock_guard Guard(Shard.Lock);
        if (Shard.NoFloorCache.contains(Key)) return std::nullopt;
        return Shard.FloorCache.try_emplace(Key, Floor).first->second;
    }
    std::optional<float> AddNoFloor(const FFloorKey& Key)
    {
        FShard& Shard = ShardOf(Key);
        std::lock_guard Guard(Shard.Lock);
        if (const auto Found = Shard.FloorCache.find(Key); Found != Shard.FloorCache.end()) return Found->second;
        Shard.NoFloorCache.insert(Key);
        return std::nullopt;
    }
    void Clear()
    {
        for (FShard& Shard : Shards)
        {
            std::lock_guard Guard(Shard.Lock);
            Shard.FloorCache.clear();
            Shard.NoFloorCache.clear();
        }
    }

private:
    struct FShard
    {
        std::mutex Lock;
        std::unordered_map<FFloorKey, float, FFloorKeyHash> FloorCache;
        std::unordered_set<FFloorKey, FFloorKeyHash> NoFloorCache;
    };
    FShard& ShardOf(const FFloorKey& Key) { return Shards[FFloorKeyHash{}(Key) % Shards.size()]; }

    std::array<FShard, 64> Shards;
};

// Released when the search's task lets go of its work: once it ran, threw or
// was skipped.
class FInFlightRelease
{
public:
    FInFlightRelease() = default;
    FInFlightRelease(FInFlightRelease&& Other) noexcept : bArmed(std::exchange(Other.bArmed, false)) {}
    FInFlightRelease(const FInFlightRelease&) = delete;
    FInFlightRelease& operator=(const FInFlightRelease&) = delete;
    FInFlightRelease& operator=(FInFlightRelease&&) = delete;
    ~FInFlightRelease()
    {
        if (bArmed) GInFlight.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    bool bArmed = true;
};

struct FOpenEntry
{
    float Priority = 0.0f;
    float Cost = 0.0f;
    int32_t X = 0;
    int32_t Y = 0;
    float Z = 0.0f;
};

struct FOpenLater
{
    bool operator()(const FOpenEntry& A, const FOpenEntry& B) const { return A.Priority > B.Priority; }
};

uint64_t CellKey(int32_t X, int32_t Y) { return (uint64_t(uint32_t(X)) << 32) | uint32_t(Y); }

float CellCentre(int32_t Cell) { return (float(Cell) + 0.5f) * NavCell; }

bool Blocked(const FSweepHit& Hit) { return Hit.Time <= 1.0f && !Hit.bStartPenetrating; }

} // namespace

bool ZorvRaduriNav::FNode::operator==(const FNode& Other) const
{
    return X == Other.X && Y == Other.Y && SameFloat(Z, Other.Z);
}

std::string ZorvRaduriNav::FNode::ToString() const
{
    return fmt::format("FNode {{ X = {}, Y = {}, Z = {} }}", X, Y, FormatShortest(Z));
}

int32_t ZorvRaduriNav::CellOf(float V) { return int32_t(std::floor(V / NavCell)); }

float ZorvRaduriNav::Heuristic(int32_t AX, int32_t AY, int32_t BX, int32_t BY)
{
    const int64_t DX = int64_t(AX) - BX;
    const int64_t DY = int64_t(AY) - BY;
    return float(std::sqrt(double(DX * DX + DY * DY))) * NavCell;
}

int32_t ZorvRaduriNav::InFlight() { return GInFlight.load(std::memory_order_acquire); }

void ZorvRaduriNav::ForgetFloors() { FFloorCaches::Get().Clear(); }

std::optional<float> ZorvRaduriNav::FloorNear(int32_t X, int32_t Y, float Z)
{
    if (!std::isfinite(Z)) return std::nullopt;
    const FFloorKey Key{X, Y, int32_t(std::floor(Z / NavBucketHeight))};
    FFloorCaches& Caches = FFloorCaches::Get();
    if (const std::optional<float> Cached = Caches.Find(Key))
        return std::isnan(*Cached) ? std::nullopt : Cached;

    const float CX = CellCentre(X);
    const float CY = CellCentre(Y);
    const FSweepHit Sphere =
        FPhysicsWorld::SweepSphere(nullptr, nullptr, false, CX, CY, Z + 120.0f, 0.0f, 0.0f, -290.0f, 30.0f);
    if (Blocked(Sphere)) return Caches.AddFloor(Key, Z + 90.0f - Sphere.Time * 290.0f);
    const FSweepHit Line =
        FPhysicsWorld::SweepSphere(nullptr, nullptr, false, CX, CY, Z + 90.0f, 0.0f, 0.0f, -290.0f, 0.0f);
    if (Blocked(Line)) return Caches.AddFloor(Key, Z + 90.0f - Line.Time * 290.0f);
    return Caches.AddNoFloor(Key);
}

std::shared_ptr<ZorvRaduriNav::FPathTask> ZorvRaduriNav::FindPathAsync(
    const FVector& Start, const FVector& Goal, FWalkable Walkable, std::shared_ptr<const ZorvMapDoors::FOpenDoors> Doors)
{
    if (GInFlight.fetch_add(1, std::memory_order_acq_rel) + 1 > MaxInFlight)
    {
        GInFlight.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    FInFlightRelease Release;
    return FTaskPool::Shared().Start(
        [Release = std::move(Release), Start, Goal, Walkable, Doors = std::move(Doors)](std::stop_token Stop) {
            return FindPath(Start, Goal, Walkable, Doors.get(), true, Stop);
        });
}

std::optional<ZorvRaduriNav::FPath> ZorvRaduriNav::FindPath(const FVector& Start, const FVector& Goal,
                                                             TFunctionRef<bool(float X, float Y)> Walkable,
                                                             const ZorvMapDoors::FOpenDoors* Doors, bool bCheckDoors,
                                                             std::stop_token Stop)
{
    if (!std::isfinite(Start.X + Start.Y + Start.Z + Goal.X + Goal.Y + Goal.Z)) return std::nullopt;
    const int32_t SX = CellOf(Start.X);
    const int32_t SY = CellOf(Start.Y);
    const int32_t GX = CellOf(Goal.X);
    const int32_t GY = CellOf(Goal.Y);

    std::unordered_map<uint64_t, float> Cost;
    std::unordered_map<uint64_t, FNode> Predecessor;
    Cost.reserve(2048);
    Predecessor.reserve(2048);
    std::priority_queue<FOpenEntry, std::vector<FOpenEntry>, FOpenLater> Open;

    Cost[CellKey(SX, SY)] = 0.0f;
    Open.push({Heuristic(SX, SY, GX, GY), 0.0f, SX, SY, Start.Z});
    FNode Best{SX, SY, Start.Z};
    float BestH = Heuristic(SX, SY, GX, GY);
    FNode End = Best;
    int32_t Expansions = 0;

    for (;;)
    {
        if (Open.empty())
        {
            End = Best;
            break;
        }
        const FOpenEntry Entry = Open.top();
        Open.pop();
        if (const auto Known = Cost.find(CellKey(Entry.X, Entry.Y));
            Known != Cost.end() && Known->second < Entry.Cost - NavStaleSlack)
            continue;
        if (std::abs(Entry.X - GX) <= 1 && std::abs(Entry.Y - GY) <= 1 && std::fabs(Entry.Z - Goal.Z) < NavGoalHeight)
        {
            End = FNode{Entry.X, Entry.Y, Entry.Z};
            break;
        }
        if (Stop.stop_requested()) return std::nullopt;
        if (++Expansions > MaxExpansions)
        {
            End = Best;
            break;
        }
        if (const float H = Heuristic(Entry.X, Entry.Y, GX, GY); H < BestH)
        {
            Best = FNode{Entry.X, Entry.Y, Entry.Z};
            BestH = H;
        }

        const float FromX = CellCentre(Entry.X);
        const float FromY = CellCentre(Entry.Y);
        for (int32_t DI = -1; DI <= 1; ++DI)
            for (int32_t DJ = -1; DJ <= 1; ++DJ)
            {
                if (DI == 0 && DJ == 0) continue;
                const int32_t NX = Entry.X + DI;
                const int32_t NY = Entry.Y + DJ;
                const float PX = CellCentre(NX);
                const float PY = CellCentre(NY);
                if (!Walkable(PX, PY)) continue;
                const std::optional<float> Floor = FloorNear(NX, NY, Entry.Z);
                if (!Floor || *Floor - Entry.Z > NavStepUp || *Floor - Entry.Z < -NavStepDown) continue;
                const float Height = std::max(Entry.Z, *Floor) + NavProbeLift;
                const float DX = PX - FromX;
                const float DY = PY - FromY;
                // A sweep that starts inside geometry counts as clear: a
                // fiend pressed against a wall can still step away from it.
                if (Blocked(FPhysicsWorld::SweepSphere(nullptr, nullptr, false, FromX, FromY, Height, DX, DY, 0.0f,
                                                       NavProbeRadius)))
                    continue;
                if (bCheckDoors && Doors != nullptr)
                {
                    FSweepHit DoorHit;
                    if (ZorvMapDoors::SweepSphere(nullptr, Doors, DoorHit, FromX, FromY, Height, DX, DY, 0.0f,
                                                  NavProbeRadius) &&
                        (DoorHit.bStartPenetrating || DoorHit.Time <= 1.0f))
                        continue;
                }
                const float Tentative = Entry.Cost + (DI != 0 && DJ != 0 ? NavDiagonalStep : NavStraightStep);
                const auto [Known, bNew] = Cost.try_emplace(CellKey(NX, NY), Tentative);
                if (!bNew)
                {
                    if (!(Tentative < Known->second)) continue;
                    Known->second = Tentative;
                }
                Predecessor.insert_or_assign(CellKey(NX, NY), FNode{Entry.X, Entry.Y, Entry.Z});
                Open.push({Tentative + Heuristic(NX, NY, GX, GY), Tentative, NX, NY, *Floor});
            }
    }

    if (End.X == SX && End.Y == SY) return std::nullopt;
    FPath Path;
    FNode At = End;
    // Every predecessor is cheaper than its successor by a step, so the
    // chain ends; the bound only keeps a fault from looping.
    for (size_t Left = Predecessor.size() + 1; !(At.X == SX && At.Y == SY) && Left > 0; --Left)
    {
        Path.push_back(FVector{CellCentre(At.X), CellCentre(At.Y), At.Z});
        const auto Previous = Predecessor.find(CellKey(At.X, At.Y));
        if (Previous == Predecessor.end()) break;
        At = Previous->second;
    }
    std::reverse(Path.begin(), Path.end());
    return Path;
}

} // namespace vorel
