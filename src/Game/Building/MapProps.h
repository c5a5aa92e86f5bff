#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Physics/LoadOnce.h"
#include "Physics/PhysicsScene.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{

class UNetConnection;
class UWorld;

// The piece kind of a baked map actor; 1 to 5 are the structure pieces.
enum class EMapPieceKind : uint8_t
{
    Other = 0,
    Wall = 1,
    Floor = 2,
    Stairs = 3,
    Roof = 4,
    Pillar = 5,
    Corner = 6,
    PropWall = 7,
    PropCorner = 8,
};
std::string_view ToString(EMapPieceKind Kind);

// The props of one prop bake, read once and then only read: the records in
// file order, the 2048-unit grid of their pivots and the names of the map
// actors that are not building actors. The process has one (ZorvMapProps);
// a test builds its own over its own files.
class FMapPropsState;

// The map's destructible actors (its own buildings' pieces and the props on
// and around them), known to the server only through the offline prop bake.
// Every operation loads the bake first; without one every query answers
// nothing and player builds work as before.
struct ZorvMapProps
{
    // One baked map actor; never changes after the load.
    struct FMapProp
    {
        std::string Package;
        std::string Name;
        FVector Location;
        float RadiusXY = 0.0f;
        float CenterZ = 0.0f;
        float HalfZ = 0.0f;
        float Yaw = 0.0f;
        EMapPieceKind Kind = EMapPieceKind::Other;
        bool DestroyOnPlayerBuildingPlacement = false;
        bool DoNotBlockBuildings = false;
        bool ForceBlockBuildings = false;
        bool UseCentroidForBlockBuildingsCheck = false;
        bool NoHarvest = false;
        std::optional<std::string> Pattern;
        FVector CentroidOffset;
        std::optional<std::string> Instance;
        int32_t Index = 0;

        // The centroid offset turned by the yaw, added to the pivot.
        FVector Centroid() const;
        // Kinds 1 to 5, as an unsigned range.
        bool IsStructural() const { return uint8_t(Kind) - 1u < 5u; }
        // The actor's object path in its un-instanced level.
        std::string CookedPath() const { return Build(Package); }
        // The actor's object path inside Level (a package or an instance
        // package name): Level + "." + short package name +
        // ":PersistentLevel." + Name.
        std::string Build(std::string_view Level) const;
        // The part of Package after its last "/".
        std::string_view ShortPackage() const;
        // The object path under which that client has the prop's level
        // loaded; none when it has not (or holds several copies and has not
        // said which one is near the prop).
        std::optional<std::string> PathFor(const UNetConnection* Connection) const;
        // The same into Out (false and Out untouched for none), so that a
        // caller with a kept buffer allocates nothing.
        bool PathFor(const UNetConnection* Connection, std::string& Out) const;
        void BuildInto(std::string_view Level, std::string& Out) const;

        // Member-wise over the stored members; two NaNs count as equal.
        bool operator==(const FMapProp& Other) const;
        std::string ToString() const;
    };

    // A prop the segment did not cross, with its pivot's distance from it.
    struct FPropHit
    {
        const FMapProp* Prop = nullptr;
        float Distance = 0.0f;

        bool operator==(const FPropHit&) const = default;
    };

    // The collision instances to leave out of a sweep: those of the props
    // destroyed (or falling) in the match. Ascending.
    using FDestroyedShapes = FSkippedShapes;

    // The pivots within a radius of a point in X and Y, computed while it is
    // walked (no list is made): the cells in X then Y order, each cell's
    // props in file order.
    class FPivotsNear
    {
    public:
        class FIterator
        {
        public:
            using value_type = FMapProp;
            using difference_type = std::ptrdiff_t;
            const FMapProp& operator*() const;
            const FMapProp* operator->() const { return &**this; }
            FIterator& operator++();
            bool operator==(std::default_sentinel_t) const { return Range == nullptr; }

        private:
            friend class FPivotsNear;
            void Settle();
            const FPivotsNear* Range = nullptr;
            int32_t CellX = 0;
            int32_t CellY = 0;
            const std::vector<int32_t>* List = nullptr;
            size_t Position = 0;
        };
        FPivotsNear(const FMapPropsState& State, const FVector& Location, float Radius);
        FIterator begin() const;
        std::default_sentinel_t end() const { return {}; }

    private:
        const FMapPropsState* State;
        FVector Location;
        float Radius;
        int32_t X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
    };

    // The process's bake, loaded on first use from the process settings.
    static FMapPropsState& Process();

    static void Load();
    static std::span<const FMapProp> All();
    static int32_t Count();
    static bool HasPieceKinds();

    // The props whose box grown by Margin the segment crosses, nearest pivot
    // first; Near gets the 5 nearest of the others in the searched cells.
    static std::vector<const FMapProp*> Along(const FVector& Start, const FVector& End, std::vector<FPropHit>& Near,
                                              float Margin);
    static bool Touches(const FMapProp& Prop, const FVector& Start, const FVector& End, float Margin);
    static float DistanceToSegment(const FVector& Point, const FVector& Start, const FVector& End);
    static FPivotsNear PivotsNear(const FVector& Location, float Radius);
    // The shapes of the props destroyed in this match along the segment; none
    // when there is nothing to leave out (also in a world without clients).
    static std::optional<FDestroyedShapes> DestroyedShapeFilter(UWorld& World, const FVector& Start,
                                                                const FVector& End, float Margin);
    static bool IsNotBuildingActor(std::string_view Path);
    // SHOCKWAVE_PROP_MARGIN from the process settings: 80 unless it parses.
    static float PropMargin();
    // Remembers which loaded copy of a level a client hit near a prop, so
    // that PathFor names that copy for this client.
    static void LearnInstance(UNetConnection* Connection, std::string_view Path, const FVector& Location);
};

class FMapPropsState
{
public:
    using FMapProp = ZorvMapProps::FMapProp;

    explicit FMapPropsState(std::vector<std::string> Candidates);
    // The candidates from TERRAIN_HEIGHTMAP_PROPS (or the two defaults).
    static std::vector<std::string> CandidatesFor(const std::string* Setting, std::string_view ProgramFolder);

    void Load();
    std::span<const FMapProp> All();
    bool HasPieceKinds();
    int32_t Version();
    const std::vector<std::string>& Candidates() const { return CandidatePaths; }

    // The queries over the loaded tables (each loads first).
    std::vector<const FMapProp*> Along(const FVector& Start, const FVector& End,
                                       std::vector<ZorvMapProps::FPropHit>& Near, float Margin);
    bool IsNotBuildingActor(std::string_view Path);

    // The cell of a coordinate: floor(V / 2048) in single precision.
    static int32_t CellOf(float V);
    static uint64_t CellKey(int32_t X, int32_t Y) { return (uint64_t(uint32_t(X)) << 32) | uint32_t(Y); }

    struct FTables
    {
        std::vector<FMapProp> Props;
        std::unordered_map<uint64_t, std::vector<int32_t>> Grid;
        std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> NotBuildingActors;
        int32_t Version = 0;
        float LargestRadius = 0.0f;
        // Bytes the tables hold, for the load's figures.
        size_t Bytes = 0;
    };
    // The loaded tables, or null (after Load).
    const FTables* Tables();
    // Reads one bake; throws FBakeReadException on a damaged one.
    static FTables Read(std::span<const unsigned char> Bytes, int32_t Version);

    // Calls Visit(prop) for each prop of the cells the grown segment can
    // reach whose grown box it crosses (the cells in X then Y order).
    template <typename FVisit>
    void ForEachTouching(const FVector& Start, const FVector& End, float Margin, FVisit&& Visit);

private:
    void ReadOnce();

    const std::vector<std::string> CandidatePaths;
    FLoadOnce Once;
    std::unique_ptr<const FTables> Loaded;
};

template <typename FVisit>
void FMapPropsState::ForEachTouching(const FVector& Start, const FVector& End, float Margin, FVisit&& Visit)
{
    const FTables* T = Tables();
    if (T == nullptr || T->Props.empty()) return;
    const float W = T->LargestRadius + Margin;
    const int32_t X0 = CellOf(std::min(Start.X, End.X) - W), X1 = CellOf(std::max(Start.X, End.X) + W);
    const int32_t Y0 = CellOf(std::min(Start.Y, End.Y) - W), Y1 = CellOf(std::max(Start.Y, End.Y) + W);
    for (int32_t X = X0; X <= X1; ++X)
        for (int32_t Y = Y0; Y <= Y1; ++Y)
        {
            const auto Cell = T->Grid.find(CellKey(X, Y));
            if (Cell == T->Grid.end()) continue;
            for (const int32_t Index : Cell->second)
            {
                const FMapProp& Prop = T->Props[size_t(Index)];
                if (ZorvMapProps::Touches(Prop, Start, End, Margin)) Visit(Prop);
            }
        }
}

} // namespace vorel
