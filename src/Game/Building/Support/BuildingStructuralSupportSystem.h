#pragma once

#include "Core/ObjectArray.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "World/WorldSubsystem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class UNetConnection;
struct FBuildingHullSet;
struct FConnectivityAnswer;
struct FSweepHit;

// A world axis-aligned box, Min <= Max on every axis.
struct FBuildingBox
{
    FVector Min;
    FVector Max;

    // Bounds included.
    bool Contains(const FVector& Point) const;

    bool operator==(const FBuildingBox&) const = default;
    std::string ToString() const;
};

// The first piece a segment meets: where, with which normal (zero for a box
// hit), the piece, the axis of the normal or of the box face entered (0 X,
// 1 Y, 2 Z) and whether a hull set was hit. A miss is all zero.
struct FBuildingFirstHit
{
    bool Hit = false;
    FVector Location;
    FVector Normal;
    ABuildingActor* Piece = nullptr;
    int32_t Axis = 0;
    bool OnHull = false;

    bool operator==(const FBuildingFirstHit&) const = default;
    std::string ToString() const;
};

struct FBuildingSweepHit
{
    bool Hit = false;
    FVector Location;
    int32_t Axis = 0;

    bool operator==(const FBuildingSweepHit&) const = default;
    std::string ToString() const;
};

struct FBuildingSurfaceHit
{
    bool Hit = false;
    FVector Location;
    FVector Normal;
    ABuildingActor* Piece = nullptr;
    bool OnHull = false;
    // The dominant axis of the hull's normal on a hull hit, the axis of the
    // box face the segment entered otherwise (0 X, 1 Y, 2 Z).
    int32_t Axis = 0;

    bool operator==(const FBuildingSurfaceHit&) const = default;
    std::string ToString() const;
};

// A piece with its due time in world seconds.
struct FBuildingPieceTimer
{
    TWeakObjectPtr<ABuildingActor> Piece;
    float DueTime = 0.0f;

    bool operator==(const FBuildingPieceTimer&) const = default;
};

// What structural support keeps of a registered piece between rechecks: the
// pieces it touches and the world's slot answer, which change only when a
// piece comes or goes nearby, the trust links change, or the collision world
// does. A registered piece does not move.
struct FBuildingSupportNode
{
    ABuildingActor* Piece = nullptr;
    FBuildingSupportCellIndex StructuralCell;
    // Valid while not stale, in cell then bucket order: the pieces that touch
    // it by the patterns or by distance, and those the patterns know and keep
    // apart (a trust link may still join them); and how many tests the walk made.
    struct FCandidate
    {
        FBuildingSupportNode* Node = nullptr;
        bool bKnownApart = false;
    };
    std::vector<FCandidate> Candidates;
    int32_t Tests = 0;
    bool bStale = true;
    // Rule 3 of world support (the slot test, then the map structures),
    // kept until the collision world's island sets or the map structures
    // change: it depends on nothing else. bNativeDecides: the rule applies
    // to the piece's type and its reason (none included) is final.
    bool bNativeKnown = false;
    bool bNativeDecides = false;
    std::optional<std::string> NativeReason;
    // The recheck that last reached it.
    uint64_t Reached = 0;
};

// What the support recheck reads of a piece that broke: its actor may be
// freed (an edit or the creative phone destroys it outright) before the
// recheck runs, so the break is kept as it stood.
struct FBuildingBreak
{
    // Which piece it was, for the trust links that name it.
    FObjectHandle Identity;
    std::string ClassShortName;
    uint8_t BuildingType = 12;
    FVector Pivot;
    float Yaw = 0.0f;
    bool bMirrored = false;
    FBuildingSupportCellIndex StructuralCell;

    static FBuildingBreak Of(const ABuildingActor& Piece);

    bool operator==(const FBuildingBreak&) const = default;
    std::string ToString() const;
};

// A piece's trust links taken before an edit destroys it: the pieces it
// links to (none when it had no entry) and the pieces that link to it.
struct FBuildingTrust
{
    std::optional<std::vector<TWeakObjectPtr<ABuildingActor>>> Links;
    std::vector<TWeakObjectPtr<ABuildingActor>> Trusters;

    bool operator==(const FBuildingTrust&) const = default;
};

// The pieces a world has registered, each once, walked in registration order
// (so that everything that visits them, and its logs, come out the same way
// every run). Removal leaves a hole that a later compaction closes.
class FRegisteredPieces
{
public:
    // False when the piece was there already.
    bool Add(ABuildingActor* Piece);
    // False when the piece was not there.
    bool Remove(ABuildingActor* Piece);
    bool Contains(const ABuildingActor* Piece) const { return Index.contains(Piece); }
    size_t Num() const { return Index.size(); }
    bool IsEmpty() const { return Index.empty(); }

    class FIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ABuildingActor*;
        using difference_type = std::ptrdiff_t;
        using pointer = ABuildingActor* const*;
        using reference = ABuildingActor*;

        FIterator() = default;
        FIterator(const std::vector<ABuildingActor*>* InSlots, size_t InAt) : Slots(InSlots), At(InAt) { Skip(); }
        ABuildingActor* operator*() const { return (*Slots)[At]; }
        FIterator& operator++()
        {
            ++At;
            Skip();
            return *this;
        }
        bool operator==(const FIterator& Other) const { return At == Other.At; }

    private:
        void Skip()
        {
            while (At < Slots->size() && (*Slots)[At] == nullptr) ++At;
        }
        const std::vector<ABuildingActor*>* Slots = nullptr;
        size_t At = 0;
    };
    FIterator begin() const { return FIterator(&Slots, 0); }
    FIterator end() const { return FIterator(&Slots, Slots.size()); }

private:
    void Compact();

    std::vector<ABuildingActor*> Slots;
    std::unordered_map<const ABuildingActor*, size_t> Index;
};

// Structural support of one world's player builds: the registry of every
// player-built piece that stands, indexed by the registry cell of its pivot,
// and the bookkeeping the support rules work on. It also answers every
// collision question the server asks about player builds, and lifts (or lets
// through) the pawns a new piece is placed over.
//
// Only the world's tick thread uses it (the RPC handlers run inside the
// tick's dispatch); nothing is locked. The registry must not change while
// Nearby or a bucket is walked: a change during a walk is a bug in the
// caller, and the walk throws std::logic_error at its next step rather than
// read a bucket that moved. Every caller here collects first and changes the
// registry after.
//
// The registry holds plain pointers: a piece leaves it before its memory
// does (ABuildingActor::Destroyed unregisters it). Every list kept across
// ticks holds weak pointers.
struct BuildingStructuralSupportSystem : FWorldSubsystem
{
    // ---- Fields ----------------------------------------------------------------------

    // Each registry cell's pieces, in registration order; a bucket goes when
    // its last piece leaves.
    std::unordered_map<FBuildingSupportCellIndex, std::vector<ABuildingActor*>, FBuildingSupportCellIndexHash> Cells;
    FRegisteredPieces Registered;
    // Per column of registry cells (X, Y), the lowest pivot Z ever registered
    // in it; never raised, never removed.
    struct FColumnHash
    {
        size_t operator()(const std::pair<int32_t, int32_t>& Column) const noexcept
        {
            return FBuildingSupportCellIndexHash{}(FBuildingSupportCellIndex{Column.first, Column.second, 0});
        }
    };
    std::unordered_map<std::pair<int32_t, int32_t>, float, FColumnHash> ColumnFloors;
    // Destroyed pieces whose actors go when the world time reaches the due time.
    std::vector<FBuildingPieceTimer> DestroyTimers;
    // Pieces made see-through for the pawns caught in them, oldest first.
    std::vector<TWeakObjectPtr<ABuildingActor>> SeeThroughPieces;
    // Pieces whose build-in or repair ramp runs.
    std::vector<TWeakObjectPtr<ABuildingActor>> Constructing;
    // Pieces showing the short damage flash.
    std::vector<TWeakObjectPtr<ABuildingActor>> Damaged;
    // Pieces unregistered since the last support recheck, in removal order.
    std::vector<FBuildingBreak> RemovedSinceRecheck;
    // Pieces of a collapse wave waiting for their time, and the same pieces as a set.
    std::vector<FBuildingPieceTimer> PendingCollapses;
    std::unordered_set<TWeakObjectPtr<ABuildingActor>> Collapsing;
    // The pieces a trusted client placement links a piece to.
    std::unordered_map<const ABuildingActor*, std::unordered_set<TWeakObjectPtr<ABuildingActor>>> TrustLinks;
    // Structural cells taken as ground on the client's word.
    std::unordered_set<FBuildingSupportCellIndex, FBuildingSupportCellIndexHash> AttestedCells;
    int64_t NeighbourTests = 0;
    // When the pending recheck runs; 0 while none is scheduled.
    float RecheckAt = 0.0f;
    // The world time of the latest building tick (0 before the first).
    float Now = 0.0f;
    int32_t LastSeeds = 0;
    int32_t LastVisited = 0;
    bool SupportDirty = false;
    bool CollapseSuppressed = false;
    // Changes of Registered and Cells, which every walk of them checks.
    uint64_t RegistryVersion = 0;
    // Set once the attested-ground cap has been reported.
    bool bAttestedCellsFullReported = false;
    // Each registry cell's pieces whose box leaves the cell's neighbourhood
    // (the cell and one beyond it on every side), as a piece turned off the
    // quarter turns can, in registration order: the segment and point
    // searches look for these farther out. A bucket goes with its last piece.
    std::unordered_map<FBuildingSupportCellIndex, std::vector<ABuildingActor*>, FBuildingSupportCellIndexHash>
        FarReaching;

    // ---- Registry ----------------------------------------------------------------------

    // Right after a piece is spawned: files it under its pivot's registry
    // cell, lowers its column's floor, takes the client's placement on trust
    // (unless told to skip it) and starts its build-in ramp when asked.
    // Registering a registered piece does nothing.
    void Register(ABuildingActor& Piece, bool bStartConstruction, bool bSkipTrust);
    // False when the piece was not registered.
    bool Unregister(ABuildingActor& Piece);
    // The live piece of the type whose centroid lies within 2 units, on every
    // axis, of the centroid a piece of that type would have at Location and
    // Yaw (the duplicate test of placements); null when none does.
    ABuildingActor* FindAt(const FVector& Location, uint8_t BuildingType, float Yaw) const;
    static FBuildingSupportCellIndex StructuralCellOf(const ABuildingActor& Piece);

    // The live pieces of the 27 registry cells around a point's cell (cell
    // order, then bucket order), leaving Except out; read lazily from the
    // buckets, nothing copied.
    class FNearby
    {
    public:
        class FIterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = ABuildingActor*;
            using difference_type = std::ptrdiff_t;
            using pointer = ABuildingActor* const*;
            using reference = ABuildingActor*;

            FIterator() = default;
            FIterator(const FNearby* InOwner, bool bAtEnd);
            ABuildingActor* operator*() const;
            FIterator& operator++();
            bool operator==(const FIterator& Other) const
            {
                return CellIndex == Other.CellIndex && At == Other.At;
            }

        private:
            // On to the next piece to yield (or the end).
            void Settle();
            void CheckVersion() const;

            const FNearby* Owner = nullptr;
            int32_t CellIndex = 27;
            const std::vector<ABuildingActor*>* Bucket = nullptr;
            size_t At = 0;
        };

        FNearby(const BuildingStructuralSupportSystem& InSystem, const FBuildingSupportCellIndex& InCentre,
                const AActor* InExcept)
            : System(&InSystem), Centre(InCentre), Except(InExcept), Version(InSystem.RegistryVersion)
        {
        }
        FIterator begin() const { return FIterator(this, false); }
        FIterator end() const { return FIterator(this, true); }

    private:
        friend class FIterator;
        const BuildingStructuralSupportSystem* System;
        FBuildingSupportCellIndex Centre;
        // Compared, never followed: any actor may be left out.
        const AActor* Except;
        uint64_t Version;
    };
    FNearby Nearby(const FVector& Point, const ABuildingActor* Except) const;

    // ---- Sweeps and overlaps against player builds ---------------------------------------

    // A piece's world box at a location and yaw: its hull set's local box
    // turned into the world, or the coarse box of its type without one.
    static FBuildingBox BoxOf(const ABuildingActor& Piece, const FVector& Location, float Yaw);
    // The coarse box of a building type around its centroid, its X and Y
    // extents exchanged at odd quarter turns.
    static FBuildingBox BoxOf(const FVector& Location, uint8_t BuildingType, float Yaw);
    // Whether a point lies inside a piece (its box, bounds included, then its
    // hulls, the door leaves unless its door is open).
    static bool ContainsPoint(const ABuildingActor& Piece, const FVector& Point);
    // Whether the leaves of a piece's door block: not while the door of a
    // door wall is open.
    static bool DoorLeavesBlock(const ABuildingActor& Piece);
    // Whether a point lies inside any piece: those around it, and those
    // reaching past their cell's neighbourhood to it.
    bool IsSolid(const FVector& Point, const ABuildingActor* Ignore) const;
    // Whether the piece's box, grown by Radius in X and Y and by HalfHeight
    // in Z, meets the segment (a segment starting inside touches it).
    static bool SweptCapsuleTouches(const ABuildingActor& Piece, const FVector& Start, const FVector& End, float Radius,
                                    float HalfHeight);
    // Whether a piece of any class, turn or mirroring with its pivot at Pivot
    // could touch the swept capsule: false only where SweptCapsuleTouches is
    // false for every such piece of finite yaw. It reads only the pivot, so a
    // walk over many pieces can pass over the far ones cheaply.
    static bool SweptCapsuleMayTouchAt(const FVector& Pivot, const FVector& Start, const FVector& End, float Radius,
                                       float HalfHeight);
    // One box holding every pivot at which SweptCapsuleMayTouchAt holds (its
    // slack covers the per-pivot slack of any pivot inside it), so that a
    // walk over many pieces tests each pivot with six compares and nothing
    // else. A NaN pivot is outside it; the walk's exact test decides those.
    static FBuildingBox SweptCapsulePivotBox(const FVector& Start, const FVector& End, float Radius,
                                             float HalfHeight);
    // How far the box of a piece of any class, turn or mirroring reaches
    // from its pivot: across (in X and in Y alike; a corner turned any way
    // lies within the length of its unturned X and Y of it), below and above
    // it. Coarse boxes reach 256 to their centroid and 256 beyond; the hull
    // sets as their table says (a floor's far corner 572). A turned piece's
    // box can reach past the cells next to its registry cell. The rounding
    // of a turned box is the caller's to allow for.
    struct FPieceReach
    {
        float Across = 512.0f;
        float Below = 192.0f;
        float Above = 384.0f;
    };
    static const FPieceReach& PieceReach();
    // The live registered pieces whose pivot is within Radius of Point (the
    // boundary included).
    int32_t PiecesWithin(const FVector& Point, float Radius) const;
    // The first piece the segment meets. The pieces around the start are
    // examined first, then those of the cells along the segment, so that a
    // piece farther along a long segment is found too; a later piece wins
    // only when strictly nearer.
    FBuildingFirstHit FirstHit(const FVector& Start, const FVector& End, const ABuildingActor* Ignore) const;
    FBuildingSweepHit SweepToBuild(const FVector& Start, const FVector& End) const;
    FBuildingSurfaceHit SweepToBuildSurface(const FVector& Start, const FVector& End) const;
    // The player builds' part of the combined sphere sweep: every piece
    // around the start, then around the end, then along the way, each once,
    // may improve the caller's hit; a piece that does labels it "a build".
    void SweepSphere(const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                     float Radius) const;

    static constexpr std::string_view BuildHitName = "a build";

    // ---- Pawns caught in new pieces ------------------------------------------------------

    // Whether a pawn at Location is inside the piece: any of its feet, centre
    // and head points (54 below, at and 54 above) inside it.
    static bool Overlaps(const ABuildingActor& Piece, const FVector& Location);

    // The client-controlled pawns inside a piece, in the driver's connection
    // order, lazily; nothing without a net driver.
    class FOverlappingPawns
    {
    public:
        class FIterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = APawn*;
            using difference_type = std::ptrdiff_t;
            using pointer = APawn* const*;
            using reference = APawn*;

            FIterator() = default;
            FIterator(const FOverlappingPawns* InOwner, size_t InAt) : Owner(InOwner), At(InAt) { Settle(); }
            APawn* operator*() const { return Current; }
            FIterator& operator++()
            {
                ++At;
                Settle();
                return *this;
            }
            bool operator==(const FIterator& Other) const { return At == Other.At; }

        private:
            void Settle();
            const FOverlappingPawns* Owner = nullptr;
            size_t At = 0;
            APawn* Current = nullptr;
        };

        FOverlappingPawns(const ABuildingActor& InPiece, const std::vector<UNetConnection*>* InConnections)
            : Piece(&InPiece), Connections(InConnections)
        {
        }
        FIterator begin() const { return FIterator(this, 0); }
        FIterator end() const { return FIterator(this, Connections ? Connections->size() : 0); }

    private:
        friend class FIterator;
        const ABuildingActor* Piece;
        const std::vector<UNetConnection*>* Connections;
    };
    FOverlappingPawns OverlappingPawns(const ABuildingActor& Piece) const;

    // Right after a piece is registered: lifts the pawns inside it onto it
    // where that is a step of at most 200, and makes it see-through for
    // pawns (bCollisionBlockedByPawns) when any of them cannot be lifted.
    void CheckPlacedOverPawns(ABuildingActor& Piece);
    // False when the pawn stays caught; true when it was lifted or needed no lift.
    bool TryLiftOnto(ABuildingActor& Piece, APawn& Pawn);
    // Clears the see-through flag of every piece nobody is inside any more.
    void TickPawnOverlaps();

    // The start-up check that the coarse wall box sits on the cell edge its
    // wall stands on; only logs.
    static void VerifyCollisionGeometry();
    // The check's report on a wall box (the coarse box of a wall at pivot
    // (0, 256, 0) and yaw 0 for the real check).
    static void ReportCollisionGeometry(const FBuildingBox& WallBox);
    static std::vector<std::string_view> CollisionGeometryProblems(const FBuildingBox& WallBox);

    // ---- World support of a piece ------------------------------------------------------

    // The square the height grids are searched over around a pivot.
    static constexpr float GroundHalfSize = 256.0f;

    // Why the world itself holds the piece, or none: the first rule that
    // answers, cheap flag and set tests first.
    std::optional<std::string> WorldSupportOf(const ABuildingActor& Piece);
    // The slot test against the exact landscape and the level's hulls, when
    // it is on and a hull bake says which of its instances are map
    // building actors.
    bool NativeGroundEnabled() const;
    // None for a type without a slot test, an empty text when nothing holds
    // the slot, else the reason.
    static std::optional<std::string> NativeWorldSupportOf(const ABuildingActor& Piece);
    static std::optional<std::string> NativeWorldSupportAt(uint8_t BuildingType, const FVector& Pivot,
                                                           bool bWallAlongY, float Yaw);
    std::optional<std::string> MapStructureAnchorOf(const ABuildingActor& Piece) const;

    // ---- Touch relation, recheck and collapse waves -----------------------------------

    // Appends to Out the pieces that touch a registered piece, in cell then
    // bucket order, stopping once Out holds Limit more; the tests of the
    // walk count in NeighbourTests. Destroyed pieces still registered are
    // tested too. The walk is kept with the piece until a piece comes or
    // goes nearby.
    void NeighborsOf(const ABuildingActor& Piece, std::vector<ABuildingActor*>& Out,
                     size_t Limit = std::numeric_limits<size_t>::max());
    // Pivots at most 512 apart on every axis (the bound included): the touch
    // test without patterns, and "near" for placement trust.
    static bool PivotsClose(const FVector& A, const FVector& B)
    {
        return std::fabs(A.X - B.X) <= 512.0f && std::fabs(A.Y - B.Y) <= 512.0f && std::fabs(A.Z - B.Z) <= 512.0f;
    }
    // The neighbourhood radius in registry cells: 2, or 1 for the own placement.
    int32_t NeighbourRadius() const;
    bool AreTouching(const ABuildingActor& A, const ABuildingActor& B) const;
    // A break against a standing piece.
    bool AreTouching(const FBuildingBreak& Break, const ABuildingActor& Piece) const;
    FConnectivityAnswer ConnectivitySays(const ABuildingActor& A, const ABuildingActor& B) const;
    float PatternYawOffsetFor(const ABuildingActor& Piece) const;
    // Which registered pieces the world still holds through touching
    // pieces; the others go in waves spreading from this recheck's breaks.
    void RecheckSupport();
    void BeginCollapse(ABuildingActor& Piece, float Delay);

    // ---- Placement trust and diagnostics -----------------------------------------------

    // Run on registration: a piece neither the world nor a neighbour holds
    // is taken on the client's word, as attested ground or linked to the
    // pieces near it.
    void TrustPlacement(ABuildingActor& Piece);
    // Nothing is changed.
    FBuildingTrust TakeTrust(const ABuildingActor& Piece) const;
    void GrantTrust(ABuildingActor& NewPiece, const std::optional<std::vector<TWeakObjectPtr<ABuildingActor>>>& Links,
                    const std::vector<TWeakObjectPtr<ABuildingActor>>& Trusters);
    // TotalMs is the building tick's stopwatch reading at its end.
    void ReportIfSlow(double TotalMs, int32_t ConstructingCount, int32_t DamagedCount, int32_t Removed,
                      bool bRecheckRan, double T1, double T2, double T3) const;
    float SlowTickMs() const;
    using FPieceSet = std::unordered_set<const ABuildingActor*>;
    void DumpSupport(const FPieceSet& Supported, const FPieceSet& Seeds);
    bool DebugEnabled() const;
    bool ConnectivityEnabled() const;
    std::string OccupancyOf(const ABuildingActor& Piece) const;
    std::string SharedWith(const ABuildingActor& A, const ABuildingActor& B) const;

    // ---- Building tick, damage and destruction -----------------------------------------

    // The first gameplay tick of a world tick: pawns caught in new pieces,
    // ramps, damage flashes, collapse waves, actor removal and the recheck.
    void Tick(float NowSeconds);
    // The one way damage reaches a building piece.
    void ApplyDamage(ABuildingActor& Piece, int32_t Amount);
    void BeginDestroy(ABuildingActor& Piece, float ExtraDelay);
    // Whether a repair started.
    bool BeginRepair(ABuildingActor& Piece, int32_t TargetHealth);
    float DestroyDelaySeconds() const;

private:
    // The touch test of two pieces as the recheck sees them.
    struct FTouchShape;
    bool Touches(const FTouchShape& A, const FTouchShape& B) const;
    FConnectivityAnswer ConnectivitySays(const FTouchShape& A, const FTouchShape& B) const;
    // From's own links name To.
    bool TrustLinked(const ABuildingActor* From, FObjectHandle To) const;
    float PatternYawOffsetFor(uint8_t BuildingType) const;
    // Reused by every recheck (tick thread only).
    std::vector<FBuildingSupportNode*> RecheckQueue;
    std::unordered_map<const FBuildingSupportNode*, std::vector<FBuildingSupportNode*>> RecheckLinked;
    std::vector<ABuildingActor*> RecheckTouching;
    std::vector<ABuildingActor*> RecheckUnsupported;
    // What the native answers of the records were worked out against.
    // The registered pieces' records.
    std::unordered_map<const ABuildingActor*, std::unique_ptr<FBuildingSupportNode>> Nodes;
    // The settings the touch lists were made with; other values make them stale.
    struct FTouchSettings
    {
        bool bConnectivity = true;
        bool bNative = true;
        bool bMirrorFlip = true;
        float YawOffset = 0.0f;
        float FloorYawOffset = 90.0f;
        float StairYawOffset = 90.0f;
        bool operator==(const FTouchSettings&) const = default;
    };
    std::optional<FTouchSettings> TouchSettings;
    // The settings as they are now; every list made with others goes stale.
    const FTouchSettings& RefreshTouchSettings();
    uint64_t RecheckCount = 0;
    // Marks stale every record within the touch radius of a cell.
    void StaleAround(const FBuildingSupportCellIndex& Cell);
    void RefreshCandidates(FBuildingSupportNode& Node);
    uint64_t NativeAnswersWorldGeneration = ~0ull;
    uint64_t NativeAnswersLandscapeGeneration = ~0ull;
    uint64_t NativeAnswersMapVersion = ~0ull;
    // Forgets every record's native answer when what it rests on changed.
    void RefreshNativeAnswers();
    // World support with the slot test's switch already read; the reason's
    // text is made only when Reason is given.
    bool HeldByWorld(const ABuildingActor& Piece, bool bNativeGround, std::string* Reason);

    // Visits every live piece that may meet a segment: the nearby cells in their usual order
    // around Start (and around End when bBothEnds), then the other cells
    // whose neighbourhood the segment, grown by Grow, passes through, and the
    // pieces reaching past their neighbourhood of the cells whose reach it
    // passes through, by where the segment enters them. Each piece is
    // visited once.
    template <typename FVisit>
    void ForEachCandidateAlong(const FVector& Start, const FVector& End, bool bBothEnds, float Grow,
                               const AActor* Except, FVisit&& Visit) const;
    // Adds to CandidateCells each cell of FarReaching whose pieces' reach the
    // segment (grown by Grow) passes through, with where the segment enters
    // that reach; not the cells next to StartCell (and EndCell when given)
    // nor those CandidateCells holds already.
    void AddFarReachingCandidates(const FVector& Start, const FVector& Delta, float Grow,
                                  const FBuildingSupportCellIndex& StartCell,
                                  const FBuildingSupportCellIndex* EndCell) const;
    // Whether a piece of FarReaching beyond the cells next to the point's
    // contains it.
    bool FarReachingContains(const FVector& Point, const ABuildingActor* Ignore) const;
    void CheckRegistryVersion(uint64_t Version) const;

    struct FCandidateCell
    {
        float Entry = 0.0f;
        FBuildingSupportCellIndex Cell;
        const std::vector<ABuildingActor*>* Bucket = nullptr;
    };
    // Reused by every segment query (tick thread only).
    mutable std::vector<FCandidateCell> CandidateCells;
};

} // namespace vorel
