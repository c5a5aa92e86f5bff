#include "Game/Building/MapDoors.h"

#include "Core/Log.h"
#include "Core/MapActorRegistry.h"
#include "Core/MathUtil.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/CollisionSettings.h"
#include "Physics/SphereCast.h"
#include "World/MatchPhysics.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_map>

namespace vorel
{

namespace
{

constexpr float DoorCellSize = 1000.0f;
constexpr float DoorFarthest = 3.4028235e38f;
constexpr std::string_view ShutMapDoorHitName = "a shut map door";

// Rounded to the nearest integer, ties to even (the default rounding mode),
// saturated at the int32 range.
int32_t MapDoorCoordinate(float Value)
{
    const float Rounded = std::nearbyint(Value);
    if (!(Rounded > -2147483648.0f)) return std::isnan(Rounded) ? 0 : std::numeric_limits<int32_t>::min();
    if (!(Rounded < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Rounded);
}

// +0 and -0 hash alike, and so do all NaNs.
size_t DoorFloatHash(float Value)
{
    if (Value == 0.0f) return 0;
    if (std::isnan(Value)) return 0x7FC00000u;
    uint32_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof(Bits));
    return Bits;
}

size_t DoorHashMix(size_t Hash, size_t Value) { return (Hash ^ Value) * 0x9E3779B97F4A7C15ull + (Hash >> 29); }

std::string DoorFloatText(float Value) { return fmt::format("{}", Value); }

std::string DoorVectorText(const FVector& V)
{
    return "<" + DoorFloatText(V.X) + ", " + DoorFloatText(V.Y) + ", " + DoorFloatText(V.Z) + ">";
}

// The lazily built index: built once under the lock, a failure kept and
// raised again, afterwards read with one acquire load.
class FLazyDoorLeaves
{
public:
    const ZorvMapDoors::FPlacedLeaves& Get()
    {
        if (const auto* Ready = Published.load(std::memory_order_acquire)) return *Ready;
        std::lock_guard Guard(Lock);
        if (const auto* Ready = Published.load(std::memory_order_relaxed)) return *Ready;
        if (Failure) std::rethrow_exception(Failure);
        try
        {
            Storage = std::make_unique<const ZorvMapDoors::FPlacedLeaves>(ZorvMapDoors::Build());
        }
        catch (...)
        {
            Failure = std::current_exception();
            throw;
        }
        Published.store(Storage.get(), std::memory_order_release);
        return *Storage;
    }

private:
    std::atomic<const ZorvMapDoors::FPlacedLeaves*> Published{nullptr};
    std::mutex Lock;
    std::exception_ptr Failure;
    std::unique_ptr<const ZorvMapDoors::FPlacedLeaves> Storage;
};

FLazyDoorLeaves GDoorLeaves;

// The cell range of [Lo, Hi] clamped to the grid's filled cells; empty for a
// box with a component that is not a number or that lies beyond the grid.
bool DoorCellRange(float Lo, float Hi, int32_t Min, int32_t Max, int32_t& From, int32_t& To)
{
    if (!(Lo <= Hi) || Min > Max) return false;
    const float A = ZorvMapDoors::CellOf(Lo);
    const float B = ZorvMapDoors::CellOf(Hi);
    if (!(B >= float(Min)) || !(A <= float(Max))) return false;
    From = A <= float(Min) ? Min : int32_t(A);
    To = B >= float(Max) ? Max : int32_t(B);
    return From <= To;
}

// The records a sweep has tested: kept in place until a few dozen, so that
// the common sweep near one door allocates nothing.
class FDoorsVisited
{
public:
    // True the first time a record equal to Placed is offered.
    bool Insert(const ZorvMapDoors::FPlaced& Placed)
    {
        const size_t Hash = Placed.Hash();
        for (size_t I = 0; I < Count; ++I)
            if (Hashes[I] == Hash && (Records[I] == &Placed || *Records[I] == Placed)) return false;
        if (Count < Hashes.size())
        {
            Hashes[Count] = Hash;
            Records[Count++] = &Placed;
            return true;
        }
        const auto [Found, bAdded] = More.try_emplace(Hash);
        for (const ZorvMapDoors::FPlaced* Seen : Found->second)
            if (Seen == &Placed || *Seen == Placed) return false;
        Found->second.push_back(&Placed);
        return true;
    }

private:
    std::array<size_t, 32> Hashes{};
    std::array<const ZorvMapDoors::FPlaced*, 32> Records{};
    size_t Count = 0;
    std::unordered_map<size_t, std::vector<const ZorvMapDoors::FPlaced*>> More;
};

} // namespace

ZorvMapDoors::FDoorKey ZorvMapDoors::FDoorKey::Of(const FVector& Location)
{
    return {MapDoorCoordinate(Location.X), MapDoorCoordinate(Location.Y), MapDoorCoordinate(Location.Z)};
}

std::string ZorvMapDoors::FDoorKey::ToString() const
{
    return fmt::format("FDoorKey {{ X = {}, Y = {}, Z = {} }}", X, Y, Z);
}

size_t ZorvMapDoors::FOpenDoors::FKeyHash::operator()(const FDoorKey& Key) const noexcept
{
    size_t Hash = static_cast<uint32_t>(Key.X);
    Hash = Hash * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(Key.Y);
    Hash = Hash * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(Key.Z);
    return Hash;
}

void ZorvMapDoors::FOpenDoors::Add(const FDoorKey& Key)
{
    std::lock_guard Guard(Lock);
    Open.insert(Key);
}

void ZorvMapDoors::FOpenDoors::Remove(const FDoorKey& Key)
{
    std::lock_guard Guard(Lock);
    Open.erase(Key);
}

bool ZorvMapDoors::FOpenDoors::Contains(const FDoorKey& Key) const
{
    std::lock_guard Guard(Lock);
    return Open.contains(Key);
}

size_t ZorvMapDoors::FOpenDoors::Num() const
{
    std::lock_guard Guard(Lock);
    return Open.size();
}

std::unique_ptr<ZorvMapDoors::FOpenDoors> ZorvMapDoors::FOpenDoors::Copy() const
{
    auto Taken = std::make_unique<FOpenDoors>();
    std::lock_guard Guard(Lock);
    Taken->Open = Open;
    return Taken;
}

// ---- The placed record ------------------------------------------------------------------------

bool ZorvMapDoors::FPlaced::operator==(const FPlaced& Other) const
{
    if (this == &Other) return true;
    const FBodyRotation& A = Transform.Rotation;
    const FBodyRotation& B = Other.Transform.Rotation;
    return Name == Other.Name && SameVector(Location, Other.Location) &&
           SameVector(Transform.Translation, Other.Transform.Translation) && SameFloat(A.X, B.X) &&
           SameFloat(A.Y, B.Y) && SameFloat(A.Z, B.Z) && SameFloat(A.W, B.W) &&
           SameVector(Transform.Scale, Other.Transform.Scale) && Bodies == Other.Bodies && SameVector(Min, Other.Min) &&
           SameVector(Max, Other.Max) && Key == Other.Key;
}

size_t ZorvMapDoors::FPlaced::Hash() const
{
    size_t Out = std::hash<std::string_view>{}("FPlaced");
    Out = DoorHashMix(Out, std::hash<std::string>{}(Name));
    for (const FVector* V : {&Location, &Transform.Translation, &Transform.Scale, &Min, &Max})
        for (const float F : {V->X, V->Y, V->Z}) Out = DoorHashMix(Out, DoorFloatHash(F));
    for (const float F : {Transform.Rotation.X, Transform.Rotation.Y, Transform.Rotation.Z, Transform.Rotation.W})
        Out = DoorHashMix(Out, DoorFloatHash(F));
    Out = DoorHashMix(Out, std::hash<const void*>{}(Bodies));
    for (const int32_t K : {Key.X, Key.Y, Key.Z}) Out = DoorHashMix(Out, size_t(uint32_t(K)));
    return Out;
}

std::string ZorvMapDoors::FPlaced::ToString() const
{
    return "FPlaced { Name = " + Name + ", Location = " + DoorVectorText(Location) +
           ", Transform = FBodyTransform, Bodies = FConvexBody[], Min = " + DoorVectorText(Min) +
           ", Max = " + DoorVectorText(Max) + ", Key = (" + std::to_string(Key.X) + ", " + std::to_string(Key.Y) + ", " +
           std::to_string(Key.Z) + ") }";
}

// ---- The index ------------------------------------------------------------------------------

std::span<const ZorvMapDoors::FPlaced* const> ZorvMapDoors::FPlacedLeaves::In(int32_t CellX, int32_t CellY) const
{
    if (CellX < MinCellX || CellX > MaxCellX || CellY < MinCellY || CellY > MaxCellY) return {};
    const size_t Cell = size_t(CellX - MinCellX) * size_t(MaxCellY - MinCellY + 1) + size_t(CellY - MinCellY);
    return std::span<const FPlaced* const>(Entries).subspan(CellStart[Cell], CellStart[Cell + 1] - CellStart[Cell]);
}

float ZorvMapDoors::CellOf(float V) { return std::floor(V / DoorCellSize); }

const ZorvMapDoors::FPlacedLeaves& ZorvMapDoors::PlacedLeaves() { return GDoorLeaves.Get(); }

ZorvMapDoors::FPlacedLeaves ZorvMapDoors::Build()
{
    return BuildFrom(ZorvDoorPlacements::Walls(), Shapes());
}

ZorvMapDoors::FPlacedLeaves ZorvMapDoors::BuildFrom(const ZorvDoorPlacements::FWalls& Walls,
                                                    std::span<const FDoorShape> Table)
{
    struct FClassLeaves
    {
        const std::vector<FConvexBody>* Bodies = nullptr;
        FVector Min;
        FVector Max;
    };
    FPlacedLeaves Out;
    // Each class's planes become bodies once; a later row of one class wins.
    std::unordered_map<std::string_view, FClassLeaves, FCaseFoldHash, FCaseFoldEqual> Lookup;
    for (const FDoorShape& Shape : Table)
    {
        auto Bodies = std::make_unique<std::vector<FConvexBody>>();
        for (const std::span<const float> Leaf : Shape.Leaves) Bodies->push_back(FConvexBody::FromPlanes(Leaf));
        Lookup.insert_or_assign(Shape.Class, FClassLeaves{Bodies.get(), Shape.Min, Shape.Max});
        Out.BodyArrays.push_back(std::move(Bodies));
    }

    ZorvDoorPlacements::FWalls::FCursor Cursor = Walls.Cursor();
    struct FCloseOnExit
    {
        ZorvDoorPlacements::FWalls::FCursor& Cursor;
        ~FCloseOnExit() { Cursor.Close(); }
    } Closer{Cursor};
    while (Cursor.Advance())
    {
        const ZorvDoorPlacements::FWallPlacement& Wall = Cursor.Current();
        const auto Found = Lookup.find(Wall.Class);
        if (Found == Lookup.end()) continue;
        const FClassLeaves& Class = Found->second;
        const float Half = ((Wall.Yaw * 3.1415927f) / 180.0f) * 0.5f;
        FPlaced Placed;
        Placed.Name = std::string(Wall.Name);
        Placed.Location = FVector{Wall.X, Wall.Y, Wall.Z};
        Placed.Transform.Translation = Placed.Location;
        Placed.Transform.Rotation = FBodyRotation{0.0f, 0.0f, std::sin(Half), std::cos(Half)};
        Placed.Transform.Scale = FVector{Wall.Sx, Wall.Sy, Wall.Sz};
        Placed.Bodies = Class.Bodies;
        FVector Lo{DoorFarthest, DoorFarthest, DoorFarthest};
        FVector Hi{-DoorFarthest, -DoorFarthest, -DoorFarthest};
        for (int32_t Corner = 0; Corner < 8; ++Corner)
        {
            const FVector Local{(Corner & 1) ? Class.Max.X : Class.Min.X, (Corner & 2) ? Class.Max.Y : Class.Min.Y,
                                (Corner & 4) ? Class.Max.Z : Class.Min.Z};
            const FVector P = Placed.Transform.Point(Local);
            Lo = FVector{std::min(Lo.X, P.X), std::min(Lo.Y, P.Y), std::min(Lo.Z, P.Z)};
            Hi = FVector{std::max(Hi.X, P.X), std::max(Hi.Y, P.Y), std::max(Hi.Z, P.Z)};
        }
        Placed.Min = Lo;
        Placed.Max = Hi;
        Placed.Key = FDoorKey::Of(Placed.Location);
        Out.Leaves.push_back(std::move(Placed));
    }

    Log::Format("ZorvMapDoors: {} map door leaves ({} wall classes with a door)", Out.Leaves.size(), Table.size());

    // The grid: the filled cell range, then each cell's records in row order.
    std::vector<std::array<int32_t, 4>> Spans;
    for (const FPlaced& Placed : Out.Leaves)
    {
        std::array<int32_t, 4> Span{0, -1, 0, -1};
        const float X0 = CellOf(Placed.Min.X), X1 = CellOf(Placed.Max.X);
        const float Y0 = CellOf(Placed.Min.Y), Y1 = CellOf(Placed.Max.Y);
        // A box that is not finite reaches no cell.
        if (std::isfinite(X0) && std::isfinite(X1) && std::isfinite(Y0) && std::isfinite(Y1) && X0 <= X1 &&
            Y0 <= Y1 && std::fabs(X0) < 1e6f && std::fabs(X1) < 1e6f && std::fabs(Y0) < 1e6f && std::fabs(Y1) < 1e6f)
        {
            Span = {int32_t(X0), int32_t(X1), int32_t(Y0), int32_t(Y1)};
            if (Out.MinCellX > Out.MaxCellX)
            {
                Out.MinCellX = Span[0], Out.MaxCellX = Span[1], Out.MinCellY = Span[2], Out.MaxCellY = Span[3];
            }
            Out.MinCellX = std::min(Out.MinCellX, Span[0]);
            Out.MaxCellX = std::max(Out.MaxCellX, Span[1]);
            Out.MinCellY = std::min(Out.MinCellY, Span[2]);
            Out.MaxCellY = std::max(Out.MaxCellY, Span[3]);
        }
        Spans.push_back(Span);
    }
    if (Out.MinCellX > Out.MaxCellX) return Out;
    const size_t Height = size_t(Out.MaxCellY - Out.MinCellY + 1);
    const size_t Cells = size_t(Out.MaxCellX - Out.MinCellX + 1) * Height;
    std::vector<uint32_t> Counts(Cells + 1, 0);
    const auto CellIndex = [&](int32_t X, int32_t Y) {
        return size_t(X - Out.MinCellX) * Height + size_t(Y - Out.MinCellY);
    };
    for (const std::array<int32_t, 4>& Span : Spans)
        for (int32_t X = Span[0]; X <= Span[1]; ++X)
            for (int32_t Y = Span[2]; Y <= Span[3]; ++Y) ++Counts[CellIndex(X, Y) + 1];
    for (size_t I = 1; I <= Cells; ++I) Counts[I] += Counts[I - 1];
    Out.CellStart = Counts;
    Out.Entries.resize(Counts[Cells]);
    std::vector<uint32_t> Fill(Counts.begin(), Counts.end() - 1);
    for (size_t I = 0; I < Out.Leaves.size(); ++I)
        for (int32_t X = Spans[I][0]; X <= Spans[I][1]; ++X)
            for (int32_t Y = Spans[I][2]; Y <= Spans[I][3]; ++Y) Out.Entries[Fill[CellIndex(X, Y)]++] = &Out.Leaves[I];
    return Out;
}

// ---- Sweeps ---------------------------------------------------------------------------------

bool ZorvMapDoors::SweepSphere(UWorld* World, const FOpenDoors* State, FSweepHit& Hit, float StartX, float StartY,
                               float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    return SweepLeaves(PlacedLeaves(), World, State, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

bool ZorvMapDoors::SweepLeaves(const FPlacedLeaves& Leaves, UWorld* World, const FOpenDoors* State, FSweepHit& Hit,
                               float StartX, float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                               float Radius)
{
    if (Leaves.IsEmpty()) return false;
    const float EndX = StartX + DeltaX, EndY = StartY + DeltaY, EndZ = StartZ + DeltaZ;
    const FVector Lo{std::min(StartX, EndX) - Radius, std::min(StartY, EndY) - Radius, std::min(StartZ, EndZ) - Radius};
    const FVector Hi{std::max(StartX, EndX) + Radius, std::max(StartY, EndY) + Radius, std::max(StartZ, EndZ) + Radius};
    // A box with a component that is not a number meets no leaf (a NaN fails
    // every comparison below, and min and max would hide it).
    if (std::isnan(Lo.X + Lo.Y + Lo.Z + Hi.X + Hi.Y + Hi.Z)) return false;
    int32_t X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
    if (!DoorCellRange(Lo.X, Hi.X, Leaves.MinCellX, Leaves.MaxCellX, X0, X1)) return false;
    if (!DoorCellRange(Lo.Y, Hi.Y, Leaves.MinCellY, Leaves.MaxCellY, Y0, Y1)) return false;

    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    std::optional<FDoorsVisited> Visited;
    bool bHit = false;
    for (int32_t CellX = X0; CellX <= X1; ++CellX)
        for (int32_t CellY = Y0; CellY <= Y1; ++CellY)
            for (const FPlaced* Placed : Leaves.In(CellX, CellY))
            {
                const FPlaced& P = *Placed;
                if (P.Max.X < Lo.X || P.Min.X > Hi.X || P.Max.Y < Lo.Y || P.Min.Y > Hi.Y || P.Max.Z < Lo.Z ||
                    P.Min.Z > Hi.Z)
                    continue;
                if (!Visited) Visited.emplace();
                if (!Visited->Insert(P)) continue;
                if (State != nullptr && State->Contains(P.Key)) continue;
                FSweepHit Working = Hit;
                bool bChanged = false;
                for (const FConvexBody& Body : *P.Bodies)
                    bChanged |= FSphereCast::CastConvex(Body, P.Transform, Working, Start, Delta, Radius);
                if (!bChanged) continue;
                if (World != nullptr && WallDestroyed(*World, P)) continue;
                Hit = std::move(Working);
                Hit.Name = ShutMapDoorHitName;
                Hit.Actor = nullptr;
                bHit = true;
            }
    return bHit;
}

// A baked prop of the wall's name with its pivot within 32 units of the
// leaf's wall (in X and Y, and in height), destroyed or falling in the
// world's map structures, or made live as a building actor and destroyed.
bool ZorvMapDoors::WallDestroyed(UWorld& World, const FPlaced& Placed)
{
    constexpr float MapDoorWallReach = 32.0f;
    const ZorvMapStructures& Structures = World.GetSubsystem<ZorvMapStructures>();
    const UNetDriver* Driver = World.NetDriver.get();
    std::string Path;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::PivotsNear(Placed.Location, MapDoorWallReach))
    {
        if (!FCaseFoldEqual{}(Prop.Name, Placed.Name) ||
            std::fabs(Prop.Location.Z - Placed.Location.Z) > MapDoorWallReach)
            continue;
        if (Structures.IsGone(Prop.Index)) return true;
        if (Driver == nullptr) continue;
        for (const UNetConnection* Connection : Driver->GetClientConnections())
        {
            if (!Prop.PathFor(Connection, Path)) continue;
            const auto* Actor = dynamic_cast<const ABuildingActor*>(World.MapActorRegistry.Find(Path));
            if (Actor != nullptr && Actor->bDestroyed) return true;
        }
    }
    return false;
}

namespace
{
// The map's shut doors, after the builds, where the match's settings want
// door leaves.
const FMatchPhysicsRow MapDoorsPhysics{
    .Name = "map doors",
    .Order = 200,
    .Sweep =
        [](UWorld& World, const AActor*, FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
            if (World.Options[CollisionSettings::MapDoorLeaves])
                ZorvMapDoors::SweepSphere(&World, &World.GetSubsystem<ZorvMapDoors::FOpenDoors>(), Hit, Start.X, Start.Y,
                                          Start.Z, Delta.X, Delta.Y, Delta.Z, Radius);
        },
};
const FMatchPhysicsRegistrar MapDoorsPhysicsRow(MapDoorsPhysics);
} // namespace

} // namespace vorel
