#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"

#include "Core/BoolText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace vorel
{

namespace
{

constexpr int32_t PointIndex(int32_t X, int32_t Y, int32_t Z) { return X + 5 * Y + 25 * Z; }
constexpr FVoxelSet Bit(int32_t Index) { return FVoxelSet(1) << Index; }
bool Has(FVoxelSet Set, int32_t Index) { return ((Set >> Index) & 1) != 0; }

// Calls Visit(index) for every set point, lowest index first.
template <typename F>
void ForEachPoint(FVoxelSet Set, F&& Visit)
{
    uint64_t Low = uint64_t(Set);
    uint64_t High = uint64_t(Set >> 64);
    while (Low != 0)
    {
        Visit(int32_t(__builtin_ctzll(Low)));
        Low &= Low - 1;
    }
    while (High != 0)
    {
        Visit(64 + int32_t(__builtin_ctzll(High)));
        High &= High - 1;
    }
}

int32_t CountPoints(FVoxelSet Set)
{
    return __builtin_popcountll(uint64_t(Set)) + __builtin_popcountll(uint64_t(Set >> 64));
}

struct FTables
{
    std::unordered_map<std::string, FConnectivityCube, FCaseFoldHash, FCaseFoldEqual> Patterns;
    std::unordered_map<std::string, std::string, FCaseFoldHash, FCaseFoldEqual> Classes;

    FTables()
    {
        for (size_t Index = 0; Index < GConnectivityPatternCount; ++Index)
            Patterns.insert_or_assign(GConnectivityPatterns[Index].Name, GConnectivityPatterns[Index].Cube);
        for (size_t Index = 0; Index < GConnectivityClassCount; ++Index)
            Classes.insert_or_assign(GConnectivityClasses[Index].ClassName, GConnectivityClasses[Index].PatternName);
    }
};

const FTables& Tables()
{
    static const FTables Built;
    return Built;
}

template <typename F>
FVoxelPointMap MakePointMap(F&& Map)
{
    FVoxelPointMap Result{};
    for (int32_t Z = 0; Z < 4; ++Z)
        for (int32_t Y = 0; Y < 5; ++Y)
            for (int32_t X = 0; X < 5; ++X)
            {
                const auto [MX, MY, MZ] = Map(X, Y, Z);
                Result[size_t(PointIndex(X, Y, Z))] = uint8_t(PointIndex(MX, MY, MZ));
            }
    return Result;
}

// Each made once, on first use.
const FVoxelPointMap& Rotate90Map()
{
    static const FVoxelPointMap Map = MakePointMap([](int32_t X, int32_t Y, int32_t Z) {
        return std::tuple{4 - Y, X, Z};
    });
    return Map;
}
const FVoxelPointMap& MirrorMap()
{
    static const FVoxelPointMap Map = MakePointMap([](int32_t X, int32_t Y, int32_t Z) {
        return std::tuple{X, 4 - Y, Z};
    });
    return Map;
}
const FVoxelPointMap& RotateNativeMap()
{
    static const FVoxelPointMap Map = MakePointMap([](int32_t X, int32_t Y, int32_t Z) {
        return std::tuple{Y, 4 - X, Z};
    });
    return Map;
}
const FVoxelPointMap& MirrorNativeMap()
{
    static const FVoxelPointMap Map = MakePointMap([](int32_t X, int32_t Y, int32_t Z) {
        return std::tuple{4 - X, Y, Z};
    });
    return Map;
}

// The six masks, each set bit 5r + c one point; Native exchanges X and Y.
FVoxelSet ExpandCube(const FConnectivityCube& Cube, bool bNative)
{
    FVoxelSet Set = 0;
    const auto Put = [&](int32_t X, int32_t Y, int32_t Z) {
        Set |= bNative ? Bit(PointIndex(Y, X, Z)) : Bit(PointIndex(X, Y, Z));
    };
    for (int32_t Index = 0; Index < 20; ++Index)
    {
        const int32_t R = Index / 5;
        const int32_t C = Index % 5;
        if ((Cube.Front >> Index) & 1) Put(4, C, 3 - R);
        if ((Cube.Left >> Index) & 1) Put(C, 0, 3 - R);
        if ((Cube.Back >> Index) & 1) Put(0, 4 - C, 3 - R);
        if ((Cube.Right >> Index) & 1) Put(4 - C, 4, 3 - R);
    }
    for (int32_t Index = 0; Index < 25; ++Index)
    {
        const int32_t R = Index / 5;
        const int32_t C = Index % 5;
        if ((Cube.Upper >> Index) & 1) Put(R, C, 3);
        if ((Cube.Lower >> Index) & 1) Put(R, C, 0);
    }
    return Set;
}

// A placed-set cache. Every name of the two tables, spelled as the tables
// spell it, has a slot per quarter turn and mirror flag: the first ask of a
// slot fills it under the lock and publishes it with a release store, and
// every later ask reads it without the lock. Any other key (another spelling,
// a name without a pattern, turns outside 0..3) goes to the locked
// dictionary. Either way a key is computed at most once.
class FVoxelCache
{
public:
    using FCompute = FVoxelSet (*)(std::string_view Name, int32_t Turns, bool bMirrored);

    explicit FVoxelCache(FCompute InCompute) : Compute(InCompute)
    {
        for (size_t Index = 0; Index < GConnectivityClassCount; ++Index)
            SlotOfName.try_emplace(GConnectivityClasses[Index].ClassName, SlotOfName.size());
        for (size_t Index = 0; Index < GConnectivityPatternCount; ++Index)
            SlotOfName.try_emplace(GConnectivityPatterns[Index].Name, SlotOfName.size());
        Slots = std::make_unique<FSlot[]>(SlotOfName.size() * 8);
    }

    FConnectivityVoxels Get(std::string_view Name, int32_t Turns, bool bMirrored)
    {
        if (Turns >= 0 && Turns < 4)
            if (const auto Found = SlotOfName.find(Name); Found != SlotOfName.end())
            {
                FSlot& Slot = Slots[Found->second * 8 + size_t(Turns) * 2 + (bMirrored ? 1 : 0)];
                if (!Slot.bReady.load(std::memory_order_acquire))
                {
                    std::lock_guard Guard(Lock);
                    if (!Slot.bReady.load(std::memory_order_relaxed))
                    {
                        Slot.Value = Compute(Name, Turns, bMirrored);
                        Slot.bReady.store(true, std::memory_order_release);
                    }
                }
                return Answer(Slot.Value);
            }
        std::lock_guard Guard(Lock);
        const auto [Entry, bNew] = Entries.try_emplace(FKey{std::string(Name), Turns, bMirrored}, 0);
        if (bNew) Entry->second = Compute(Name, Turns, bMirrored);
        return Answer(Entry->second);
    }

private:
    static FConnectivityVoxels Answer(FVoxelSet Set) { return FConnectivityVoxels{Set != 0, Set}; }

    struct FSlot
    {
        std::atomic<bool> bReady{false};
        FVoxelSet Value = 0;
    };
    using FKey = std::tuple<std::string, int32_t, bool>;
    struct FKeyHash
    {
        size_t operator()(const FKey& Key) const noexcept
        {
            return std::hash<std::string>{}(std::get<0>(Key)) ^ (size_t(uint32_t(std::get<1>(Key))) * 0x9E3779B97F4A7C15ull) ^
                   (std::get<2>(Key) ? 0x5555u : 0u);
        }
    };

    FCompute Compute;
    // Exact spelling (case included) to slot.
    std::unordered_map<std::string, size_t, FTransparentStringHash, std::equal_to<>> SlotOfName;
    std::unique_ptr<FSlot[]> Slots;
    std::mutex Lock;
    std::unordered_map<FKey, FVoxelSet, FKeyHash> Entries;
};

FVoxelSet ComputeOwn(std::string_view Name, int32_t Turns, bool bMirrored)
{
    const std::optional<FConnectivityCube> Cube = ZorvBuildingConnectivity::For(Name);
    if (!Cube) return 0;
    FVoxelSet Set = ZorvBuildingConnectivity::Expand(*Cube);
    if (bMirrored) Set = ZorvBuildingConnectivity::Mirror(Set);
    for (int32_t Turn = 0; Turn < Turns; ++Turn) Set = ZorvBuildingConnectivity::Rotate90(Set);
    return Set;
}

FVoxelSet ComputeNative(std::string_view Key, int32_t Turns, bool bMirrored)
{
    const std::optional<FConnectivityCube> Cube = Key.size() >= 4 && Key.starts_with("EMP_")
                                                      ? ZorvBuildingConnectivity::Pattern(Key)
                                                      : ZorvBuildingConnectivity::For(Key);
    if (!Cube) return 0;
    FVoxelSet Set = ZorvBuildingConnectivity::ExpandNative(*Cube);
    if (bMirrored) Set = ZorvBuildingConnectivity::MirrorNative(Set);
    // Four turns are the identity, so a large count costs no more than three.
    const int32_t Effective = Turns <= 0 ? 0 : Turns % 4;
    for (int32_t Turn = 0; Turn < Effective; ++Turn) Set = ZorvBuildingConnectivity::RotateNative(Set);
    return Set;
}

FVoxelCache& VoxelCache()
{
    static FVoxelCache Cache(&ComputeOwn);
    return Cache;
}

FVoxelCache& NativeVoxelCache()
{
    static FVoxelCache Cache(&ComputeNative);
    return Cache;
}

// floor(Value + 0.5) as int32, saturated; NaN gives 0.
int32_t FloorHalfUp(float Value)
{
    const float Whole = std::floor(Value + 0.5f);
    if (std::isnan(Whole)) return 0;
    if (Whole <= -2147483648.0f) return INT32_MIN;
    if (Whole >= 2147483520.0f) return 2147483520;
    return int32_t(Whole);
}

} // namespace

std::string FConnectivityCube::ToString() const
{
    return fmt::format("FConnectivityCube {{ Front = {}, Left = {}, Back = {}, Right = {}, Upper = {}, Lower = {} }}",
                       Front, Left, Back, Right, Upper, Lower);
}

std::string FConnectivityVoxels::ToString() const
{
    return fmt::format("FConnectivityVoxels {{ Found = {}, Voxels = 0x{:x}{:016x} }}", BoolText(Found),
                       uint64_t(Voxels >> 64), uint64_t(Voxels));
}

std::string FConnectivityAnswer::ToString() const
{
    return fmt::format("FConnectivityAnswer {{ Known = {}, Connected = {} }}", BoolText(Known), BoolText(Connected));
}

std::string FNativePlacement::ToString() const
{
    return fmt::format("FNativePlacement {{ Found = {}, CellX = {}, CellY = {}, CellZ = {}, Voxels = 0x{:x}{:016x} }}",
                       BoolText(Found), CellX, CellY, CellZ, uint64_t(Voxels >> 64), uint64_t(Voxels));
}

std::optional<FConnectivityCube> ZorvBuildingConnectivity::Pattern(std::string_view PatternName)
{
    const auto& Patterns = Tables().Patterns;
    const auto Found = Patterns.find(PatternName);
    if (Found == Patterns.end()) return std::nullopt;
    return Found->second;
}

std::optional<FConnectivityCube> ZorvBuildingConnectivity::For(std::string_view ClassName)
{
    const auto& Classes = Tables().Classes;
    const auto Found = Classes.find(ClassName);
    if (Found == Classes.end()) return std::nullopt;
    return Pattern(Found->second);
}

FVoxelSet ZorvBuildingConnectivity::Expand(const FConnectivityCube& Cube) { return ExpandCube(Cube, false); }
FVoxelSet ZorvBuildingConnectivity::ExpandNative(const FConnectivityCube& Cube) { return ExpandCube(Cube, true); }

FVoxelSet ZorvBuildingConnectivity::Remap(FVoxelSet Set, const FVoxelPointMap& Map)
{
    FVoxelSet Result = 0;
    ForEachPoint(Set, [&](int32_t Index) {
        if (Index < LatticePoints) Result |= Bit(Map[size_t(Index)]);
    });
    return Result;
}

FVoxelSet ZorvBuildingConnectivity::Rotate90(FVoxelSet Set) { return Remap(Set, Rotate90Map()); }
FVoxelSet ZorvBuildingConnectivity::Mirror(FVoxelSet Set) { return Remap(Set, MirrorMap()); }
FVoxelSet ZorvBuildingConnectivity::RotateNative(FVoxelSet Set) { return Remap(Set, RotateNativeMap()); }
FVoxelSet ZorvBuildingConnectivity::MirrorNative(FVoxelSet Set) { return Remap(Set, MirrorNativeMap()); }

int32_t ZorvBuildingConnectivity::QuarterTurnsOf(float Yaw)
{
    const float Turns = std::nearbyint(Yaw / 90.0f);
    if (!std::isfinite(Turns)) return 0;
    // Exact for every float: fmod of a whole number by 4.
    const int32_t Quarter = int32_t(std::fmod(Turns, 4.0f));
    return (Quarter % 4 + 4) % 4;
}

FConnectivityVoxels ZorvBuildingConnectivity::VoxelsFor(std::string_view ClassName, bool bMirrored, float Yaw)
{
    return VoxelCache().Get(ClassName, QuarterTurnsOf(Yaw), bMirrored);
}

int32_t ZorvBuildingConnectivity::SharedVoxels(FVoxelSet A, FVoxelSet B, int32_t DX, int32_t DY, int32_t DZ)
{
    if (DX < -1 || DX > 1 || DY < -1 || DY > 1 || DZ < -1 || DZ > 1) return 0;
    int32_t Shared = 0;
    ForEachPoint(A, [&](int32_t Index) {
        if (Index >= LatticePoints) return;
        const int32_t X = Index % 5 - 4 * DX;
        const int32_t Y = (Index / 5) % 5 - 4 * DY;
        const int32_t Z = Index / 25 - 3 * DZ;
        if (X < 0 || X > 4 || Y < 0 || Y > 4 || Z < 0 || Z > 3) return;
        if (Has(B, PointIndex(X, Y, Z))) ++Shared;
    });
    return Shared;
}

FConnectivityAnswer ZorvBuildingConnectivity::AreConnected(std::string_view ClassA, bool bMirroredA,
                                                           std::string_view ClassB, bool bMirroredB, int32_t DX,
                                                           int32_t DY, int32_t DZ, float YawA, float YawB)
{
    const FConnectivityVoxels A = VoxelsFor(ClassA, bMirroredA, YawA);
    if (!A.Found) return FConnectivityAnswer{};
    const FConnectivityVoxels B = VoxelsFor(ClassB, bMirroredB, YawB);
    if (!B.Found) return FConnectivityAnswer{};
    return FConnectivityAnswer{true, SharedVoxels(A.Voxels, B.Voxels, DX, DY, DZ) >= 2};
}

std::string_view ZorvBuildingConnectivity::Occupancy(FVoxelSet Set)
{
    int32_t Count = 0;
    int32_t SumX = 0;
    int32_t SumY = 0;
    ForEachPoint(Set, [&](int32_t Index) {
        if (Index >= LatticePoints) return;
        ++Count;
        SumX += Index % 5;
        SumY += (Index / 5) % 5;
    });
    if (Count == 0) return "empty";
    const float MX = float(SumX) / float(Count) - 2.0f;
    const float MY = float(SumY) / float(Count) - 2.0f;
    if (std::fabs(MX) < 0.5f && std::fabs(MY) < 0.5f) return "centre";
    if (std::fabs(MY) > std::fabs(MX)) return MY > 0.0f ? "+Y" : "-Y";
    return MX > 0.0f ? "+X" : "-X";
}

FConnectivityVoxels ZorvBuildingConnectivity::NativeBits(std::string_view Key, int32_t QuarterTurns, bool bMirrored)
{
    return NativeVoxelCache().Get(Key, QuarterTurns, bMirrored);
}

FNativePlacement ZorvBuildingConnectivity::NativePlacement(std::string_view Key, uint8_t BuildingType,
                                                           const FVector& Location, bool bMirrored, float Yaw)
{
    float Turned = std::fmod(Yaw, 360.0f);
    if (Turned < 0.0f) Turned += 360.0f;
    const int32_t Quadrant = FloorHalfUp(Turned / 90.0f);
    FNativePlacement Placement;
    FConnectivityVoxels Bits;
    switch (BuildingType)
    {
    case 0:
    {
        const int32_t GX = FloorHalfUp(Location.X / 512.0f);
        const int32_t GY = FloorHalfUp(Location.Y / 512.0f);
        const float FX = Location.X - 512.0f * float(GX);
        const float FY = Location.Y - 512.0f * float(GY);
        int32_t Side;
        if (std::fabs(FX) > std::fabs(FY)) Side = FX > 0.0f ? 1 : 0;
        else Side = FY > 0.0f ? 2 : 3;
        Placement.CellX = Side == 0 ? GX - 1 : GX;
        Placement.CellY = Side == 3 ? GY - 1 : GY;
        Placement.CellZ = FloorHalfUp(Location.Z / 384.0f);
        Bits = NativeBits(Key, Side <= 1 ? 1 : 0, bMirrored != (Quadrant == 1 || Quadrant == 2));
        break;
    }
    case 1:
    case 5:
    case 6:
    case 7:
    {
        const FVector Base = FBuildingSupportCellIndex::BaseLocationOf(Location, Yaw);
        Placement.CellX = FloorHalfUp(Base.X / 512.0f);
        Placement.CellY = FloorHalfUp(Base.Y / 512.0f);
        Placement.CellZ = FloorHalfUp(Base.Z / 384.0f);
        const int32_t Turns = Quadrant % 2 == 0 ? Quadrant % 4 : (Quadrant + 2) % 4;
        Bits = NativeBits(Key, Turns, bMirrored);
        break;
    }
    default: return FNativePlacement{};
    }
    if (!Bits.Found) return FNativePlacement{};
    Placement.Found = true;
    Placement.Voxels = Bits.Voxels;
    return Placement;
}

std::optional<std::vector<FVector>> ZorvBuildingConnectivity::NativeVoxelPoints(std::string_view Key,
                                                                                uint8_t BuildingType,
                                                                                const FVector& Location,
                                                                                bool bMirrored, float Yaw)
{
    const FNativePlacement Placement = NativePlacement(Key, BuildingType, Location, bMirrored, Yaw);
    if (!Placement.Found) return std::nullopt;
    std::vector<FVector> Points;
    Points.reserve(size_t(CountPoints(Placement.Voxels)));
    // Index order is z, then y, then x.
    ForEachPoint(Placement.Voxels, [&](int32_t Index) {
        if (Index >= LatticePoints) return;
        Points.push_back(FVector{128.0f * float(Index % 5) + 512.0f * float(Placement.CellX),
                                 128.0f * float((Index / 5) % 5) + 512.0f * float(Placement.CellY),
                                 128.0f * float(Index / 25) + 384.0f * float(Placement.CellZ)});
    });
    return Points;
}

FConnectivityAnswer ZorvBuildingConnectivity::AreConnectedNative(std::string_view KeyA, uint8_t TypeA,
                                                                 const FVector& LocationA, bool bMirroredA,
                                                                 std::string_view KeyB, uint8_t TypeB,
                                                                 const FVector& LocationB, bool bMirroredB, float YawA,
                                                                 float YawB)
{
    const FNativePlacement A = NativePlacement(KeyA, TypeA, LocationA, bMirroredA, YawA);
    if (!A.Found) return FConnectivityAnswer{};
    const FNativePlacement B = NativePlacement(KeyB, TypeB, LocationB, bMirroredB, YawB);
    if (!B.Found) return FConnectivityAnswer{};
    // In 64 bits: cells at the ends of int32 must not wrap into neighbours.
    const auto Offset = [](int32_t To, int32_t From) {
        const int64_t D = int64_t(To) - int64_t(From);
        return int32_t(D < -2 ? -2 : (D > 2 ? 2 : D));
    };
    return FConnectivityAnswer{true, SharedVoxels(A.Voxels, B.Voxels, Offset(B.CellX, A.CellX),
                                                  Offset(B.CellY, A.CellY), Offset(B.CellZ, A.CellZ)) >= 2};
}

size_t ZorvBuildingConnectivity::PatternCount() { return Tables().Patterns.size(); }
size_t ZorvBuildingConnectivity::ClassCount() { return Tables().Classes.size(); }

} // namespace vorel
