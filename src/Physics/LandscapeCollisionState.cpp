#include "Physics/LandscapeCollisionState.h"

#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/CollisionSettings.h"
#include "Physics/SphereCast.h"
#include "Physics/VectorMath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
constexpr std::string_view LandscapeBakeName = "TerrainHeightMap.landscape.bin";
constexpr std::string_view HubLandscapeName = "CreativeHub.landscape.bin";
constexpr std::string_view LandscapeHitName = "the landscape";
// Location, rotation, scale and size: what a component record holds before its heights.
constexpr size_t LandscapeRecordBytes = 44;
constexpr float LandscapeNoBound = 3.4028235e38f;

// v ↦ q ⊗ v ⊗ q⁻¹ as a row-major matrix: the rotation of q over its length
// (zero for the zero quaternion).
std::array<float, 9> LandscapeRotationMatrix(const FBodyRotation& Q)
{
    const float LengthSquared = Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W;
    if (!(LengthSquared > 0.0f)) return {};
    const float S = 2.0f / LengthSquared;
    return {1.0f - S * (Q.Y * Q.Y + Q.Z * Q.Z), S * (Q.X * Q.Y - Q.Z * Q.W),         S * (Q.X * Q.Z + Q.Y * Q.W),
            S * (Q.X * Q.Y + Q.Z * Q.W),         1.0f - S * (Q.X * Q.X + Q.Z * Q.Z), S * (Q.Y * Q.Z - Q.X * Q.W),
            S * (Q.X * Q.Z - Q.Y * Q.W),         S * (Q.Y * Q.Z + Q.X * Q.W),         1.0f - S * (Q.X * Q.X + Q.Y * Q.Y)};
}

FVector LandscapeApply(const std::array<float, 9>& M, const FVector& V)
{
    return {M[0] * V.X + M[1] * V.Y + M[2] * V.Z, M[3] * V.X + M[4] * V.Y + M[5] * V.Z,
            M[6] * V.X + M[7] * V.Y + M[8] * V.Z};
}

// The quads First..Last along one axis whose grid range is Lo..Hi: from
// max(floor(Lo), 0) to min(floor(Hi), Size − 2). False when that is empty
// (or the range is not a number).
bool LandscapeQuadRange(float Lo, float Hi, int32_t Size, int32_t& First, int32_t& Last)
{
    if (!(Lo <= Hi)) return false;
    const int32_t LastQuad = Size - 2;
    if (Hi < 0.0f || Lo >= float(LastQuad) + 1.0f) return false;
    First = Lo <= 0.0f ? 0 : int32_t(std::floor(Lo));
    Last = Hi >= float(LastQuad) ? LastQuad : int32_t(std::floor(Hi));
    return First <= Last;
}

// Per thread: the base components one sweep tests, ascending.
std::vector<int32_t>& LandscapeThreadCandidates()
{
    thread_local std::vector<int32_t> Candidates;
    return Candidates;
}
} // namespace

// ---- A component ----------------------------------------------------------------------

void FLandscapeCollision::FField::Finish()
{
    const float LengthSquared = Rotation.X * Rotation.X + Rotation.Y * Rotation.Y + Rotation.Z * Rotation.Z +
                                Rotation.W * Rotation.W;
    InverseRotation = LengthSquared <= 1.1920929e-7f
                          ? FBodyRotation{0.0f, 0.0f, 0.0f, 0.0f}
                          : FBodyRotation{-Rotation.X / LengthSquared, -Rotation.Y / LengthSquared,
                                          -Rotation.Z / LengthSquared, Rotation.W / LengthSquared};
    Forward = LandscapeRotationMatrix(Rotation);
    Inverse = LandscapeRotationMatrix(InverseRotation);

    BoundsMin = {LandscapeNoBound, LandscapeNoBound, LandscapeNoBound};
    BoundsMax = {-LandscapeNoBound, -LandscapeNoBound, -LandscapeNoBound};
    // Without a quad it is never hit; its bounds overlap nothing.
    if (Size < 2 || Heights.empty()) return;
    const auto [Low, High] = std::minmax_element(Heights.begin(), Heights.end());
    for (int32_t Corner = 0; Corner < 8; ++Corner)
    {
        const float Column = (Corner & 1) ? float(Size - 1) : 0.0f;
        const float Row = (Corner & 2) ? float(Size - 1) : 0.0f;
        const float Height = (Corner & 4) ? *High : *Low;
        const FVector P = VectorMath::Add(
            Location, LandscapeApply(Forward, FVector{Column * Scale.X, Row * Scale.Y, Height * Scale.Z}));
        BoundsMin = VectorMath::Min(BoundsMin, P);
        BoundsMax = VectorMath::Max(BoundsMax, P);
    }
}

FVector FLandscapeCollision::FField::Vertex(int32_t Column, int32_t Row) const
{
    const float Height = Heights[size_t(Row) * size_t(Size) + size_t(Column)];
    return VectorMath::Add(Location,
                           LandscapeApply(Forward, FVector{float(Column) * Scale.X, float(Row) * Scale.Y, Height * Scale.Z}));
}

FVector FLandscapeCollision::FField::ToGrid(const FVector& World) const
{
    const FVector Local = LandscapeApply(Inverse, VectorMath::Sub(World, Location));
    return {Local.X / Scale.X, Local.Y / Scale.Y, Local.Z};
}

std::string FLandscapeCollision::FField::ToString() const
{
    return fmt::format("FField {{ Size = {}, Location = {}, Rotation = {}, Scale = {}, BoundsMin = {}, BoundsMax = {} }}",
                       Size, Location.ToString(), Rotation.ToString(), Scale.ToString(), BoundsMin.ToString(),
                       BoundsMax.ToString());
}

// ---- Loading ----------------------------------------------------------------------------

FLandscapeCollisionState::FLandscapeCollisionState(RErederIzuravi InOptions, std::string InProgramFolder)
    : Options(std::move(InOptions)), ProgramFolder(std::move(InProgramFolder))
{
}

FLandscapeCollisionState::FFields FLandscapeCollisionState::Read(std::span<const unsigned char> Bytes,
                                                                 const FVector& Offset)
{
    FFields Fields;
    if (FBakeReader::Magic(Bytes) != "THLC") return Fields;
    FBakeReader Reader(Bytes);
    Reader.Skip(4);
    const int32_t Count = Reader.ReadCount(LandscapeRecordBytes, "component");
    Fields.reserve(size_t(Count));
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        auto Field = std::make_shared<FField>();
        Field->Location = VectorMath::Add(Reader.ReadVector("a component record"), Offset);
        Field->Rotation.X = Reader.ReadFloat("a component record");
        Field->Rotation.Y = Reader.ReadFloat("a component record");
        Field->Rotation.Z = Reader.ReadFloat("a component record");
        Field->Rotation.W = Reader.ReadFloat("a component record");
        Field->Scale = Reader.ReadVector("a component record");
        Field->Size = Reader.ReadInt32("a component record");
        if (Field->Size < 0)
            throw FBakeReadException(fmt::format("component {} has the negative size {}", Index, Field->Size));
        const uint64_t HeightCount = uint64_t(Field->Size) * uint64_t(Field->Size);
        if (HeightCount * 2 > Reader.Remaining())
            throw FBakeReadException(fmt::format("component {} of size {} needs {} byte(s) of heights, {} left", Index,
                                                 Field->Size, HeightCount * 2, Reader.Remaining()));
        const std::span<const unsigned char> Raw = Reader.Take(size_t(HeightCount) * 2, "a component's heights");
        Field->Heights.resize(size_t(HeightCount));
        for (size_t H = 0; H < Field->Heights.size(); ++H)
            Field->Heights[H] = FLandscapeCollision::LocalHeight(uint16_t(Raw[H * 2] | Raw[H * 2 + 1] << 8));
        Field->Finish();
        Fields.push_back(std::move(Field));
    }
    return Fields;
}

void FLandscapeCollisionState::EnsureLoaded()
{
    Load.Run([this] { LoadCore(); });
}

void FLandscapeCollisionState::LoadCore()
{
    const std::vector<std::string> Paths =
        BakeFiles::SearchList(Options[CollisionSettings::HeightMapLandscape].value_or(""), ProgramFolder, LandscapeBakeName);
    const std::string Path = BakeFiles::FirstExisting(Paths);
    if (Path.empty())
    {
        std::string Joined;
        for (const std::string& Entry : Paths) Joined += (Joined.empty() ? "" : ", ") + Entry;
        Log::Line("FLandscapeCollision: no landscape heightfield bake in [" + Joined +
                  "] - the terrain blocks nothing in the exact physics. Bake with TerrainHeightMapBaker.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        if (FBakeReader::Magic(Bytes) != "THLC")
        {
            Log::Line("FLandscapeCollision: " + Path + " is not a THLC file, ignoring");
            return;
        }
        FFields All = Read(Bytes, FVector{});

        std::string HubPath = Options[CollisionSettings::HubLandscape].value_or("");
        if (HubPath.empty())
        {
            const std::string Directory = BakeFiles::AbsoluteDirectory(Path);
            HubPath = BakeFiles::Join(Directory.empty() ? "." : Directory, HubLandscapeName);
        }
        // A missing or non-THLC hub bake is passed over silently.
        if (BakeFiles::Exists(HubPath))
        {
            const std::vector<unsigned char> HubBytes = BakeFiles::ReadAll(HubPath);
            if (FBakeReader::Magic(HubBytes) == "THLC")
            {
                FFields Hub = Read(HubBytes, FVector{});
                Log::Line("FLandscapeCollision: " + std::to_string(Hub.size()) + " creative hub component(s) from " +
                          HubPath + ".");
                All.insert(All.end(), Hub.begin(), Hub.end());
            }
        }

        FCellGrid Grid;
        std::vector<int32_t> Unindexed;
        for (size_t Index = 0; Index < All.size(); ++Index)
        {
            const FField& Field = *All[Index];
            if (!(Field.BoundsMin.X <= Field.BoundsMax.X) || !(Field.BoundsMin.Y <= Field.BoundsMax.Y)) continue;
            const int32_t X0 = FCellGrid::CellOf(Field.BoundsMin.X, CellScale);
            const int32_t X1 = FCellGrid::CellOf(Field.BoundsMax.X, CellScale);
            const int32_t Y0 = FCellGrid::CellOf(Field.BoundsMin.Y, CellScale);
            const int32_t Y1 = FCellGrid::CellOf(Field.BoundsMax.Y, CellScale);
            if (!FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerComponent))
            {
                Unindexed.push_back(int32_t(Index));
                continue;
            }
            for (int64_t Y = Y0; Y <= Y1; ++Y)
                for (int64_t X = X0; X <= X1; ++X) Grid.Add(int32_t(X), int32_t(Y), int32_t(Index));
        }

        std::vector<float> QuadSizes;
        for (const auto& Field : All)
            if (std::find(QuadSizes.begin(), QuadSizes.end(), Field->Scale.X) == QuadSizes.end())
                QuadSizes.push_back(Field->Scale.X);
        std::string Sizes;
        for (const float Size : QuadSizes) Sizes += (Sizes.empty() ? "" : "/") + FormatFixed(Size, 0);

        Base = std::move(All);
        BaseGrid = std::move(Grid);
        BaseUnindexed = std::move(Unindexed);
        Log::Line("FLandscapeCollision: " + std::to_string(Base.size()) + " landscape heightfield component(s) from " +
                  Path + " (quad size " + Sizes + ").");
    }
    catch (const std::exception& Error)
    {
        Base.clear();
        BaseGrid = FCellGrid();
        BaseUnindexed.clear();
        Log::Line("FLandscapeCollision: could not read " + Path + " (" + ExceptionTypeName(Error) + ": " +
                  Error.what() + ").");
    }
}

// ---- Queries ----------------------------------------------------------------------------

bool FLandscapeCollisionState::Overlaps(const FField& Field, const FVector& BoxMin, const FVector& BoxMax)
{
    // Touching bounds count as overlap.
    return !(Field.BoundsMax.X < BoxMin.X || Field.BoundsMin.X > BoxMax.X || Field.BoundsMax.Y < BoxMin.Y ||
             Field.BoundsMin.Y > BoxMax.Y || Field.BoundsMax.Z < BoxMin.Z || Field.BoundsMin.Z > BoxMax.Z);
}

std::optional<FLandscapeCollisionState::FQuadRange> FLandscapeCollisionState::QuadsUnder(const FField& Field,
                                                                                         const FVector& BoxMin,
                                                                                         const FVector& BoxMax)
{
    // The footprint's four corners, at the component's own height, in grid units.
    float GridMinX = LandscapeNoBound;
    float GridMinY = LandscapeNoBound;
    float GridMaxX = -LandscapeNoBound;
    float GridMaxY = -LandscapeNoBound;
    for (int32_t Corner = 0; Corner < 4; ++Corner)
    {
        const FVector G = Field.ToGrid(
            FVector{(Corner & 1) ? BoxMax.X : BoxMin.X, (Corner & 2) ? BoxMax.Y : BoxMin.Y, Field.Location.Z});
        if (std::isnan(G.X) || std::isnan(G.Y)) return std::nullopt;
        GridMinX = std::min(GridMinX, G.X);
        GridMinY = std::min(GridMinY, G.Y);
        GridMaxX = std::max(GridMaxX, G.X);
        GridMaxY = std::max(GridMaxY, G.Y);
    }
    FQuadRange Range;
    if (!LandscapeQuadRange(GridMinX, GridMaxX, Field.Size, Range.FirstColumn, Range.LastColumn) ||
        !LandscapeQuadRange(GridMinY, GridMaxY, Field.Size, Range.FirstRow, Range.LastRow))
        return std::nullopt;
    return Range;
}

void FLandscapeCollisionState::SweepField(const FField& Field, FSweepHit& Hit, const FVector& Start,
                                          const FVector& Delta, float Radius, const FVector& BoxMin,
                                          const FVector& BoxMax, bool& bImproved) const
{
    if (!Overlaps(Field, BoxMin, BoxMax)) return;
    const std::optional<FQuadRange> Range = QuadsUnder(Field, BoxMin, BoxMax);
    if (!Range || Range->Count() > MaxQuadsPerSweep) return;
    const int32_t C0 = Range->FirstColumn;
    const int32_t C1 = Range->LastColumn;
    const int32_t R0 = Range->FirstRow;
    const int32_t R1 = Range->LastRow;
    for (int32_t Row = R0; Row <= R1; ++Row)
        for (int32_t Column = C0; Column <= C1; ++Column)
        {
            const FVector A = Field.Vertex(Column, Row);
            const FVector B = Field.Vertex(Column + 1, Row);
            const FVector C = Field.Vertex(Column, Row + 1);
            const FVector D = Field.Vertex(Column + 1, Row + 1);
            if (std::max({A.Z, B.Z, C.Z, D.Z}) < BoxMin.Z || std::min({A.Z, B.Z, C.Z, D.Z}) > BoxMax.Z) continue;
            bImproved |= FSphereCast::CastTriangle(Hit, A, B, D, Start, Delta, Radius);
            bImproved |= FSphereCast::CastTriangle(Hit, A, D, C, Start, Delta, Radius);
        }
}

void FLandscapeCollisionState::SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX,
                                           float DeltaY, float DeltaZ, float Radius)
{
    EnsureLoaded();
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FVector End = VectorMath::Add(Start, Delta);
    const FVector Grow{Radius, Radius, Radius};
    const FVector BoxMin = VectorMath::Sub(VectorMath::Min(Start, End), Grow);
    const FVector BoxMax = VectorMath::Add(VectorMath::Max(Start, End), Grow);
    bool bImproved = false;

    if (!Base.empty())
    {
        const int32_t X0 = FCellGrid::CellOf(BoxMin.X, CellScale);
        const int32_t X1 = FCellGrid::CellOf(BoxMax.X, CellScale);
        const int32_t Y0 = FCellGrid::CellOf(BoxMin.Y, CellScale);
        const int32_t Y1 = FCellGrid::CellOf(BoxMax.Y, CellScale);
        if (FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, MaxCellsPerSweep))
        {
            // The components around the sweep, in array order, each once.
            std::vector<int32_t>& Candidates = LandscapeThreadCandidates();
            Candidates.assign(BaseUnindexed.begin(), BaseUnindexed.end());
            for (int64_t Y = Y0; Y <= Y1; ++Y)
                for (int64_t X = X0; X <= X1; ++X)
                    if (const std::vector<int32_t>* List = BaseGrid.Find(int32_t(X), int32_t(Y)))
                        Candidates.insert(Candidates.end(), List->begin(), List->end());
            if (Candidates.size() > 1)
            {
                std::sort(Candidates.begin(), Candidates.end());
                Candidates.erase(std::unique(Candidates.begin(), Candidates.end()), Candidates.end());
            }
            for (const int32_t Index : Candidates)
                SweepField(*Base[size_t(Index)], Hit, Start, Delta, Radius, BoxMin, BoxMax, bImproved);
        }
        else
            for (const auto& Field : Base) SweepField(*Field, Hit, Start, Delta, Radius, BoxMin, BoxMax, bImproved);
    }
    if (DynamicFields.IsSet())
        if (const std::shared_ptr<const FFields> Islands = DynamicFields.Load())
            for (const auto& Field : *Islands) SweepField(*Field, Hit, Start, Delta, Radius, BoxMin, BoxMax, bImproved);

    if (bImproved)
    {
        Hit.Name = LandscapeHitName;
        Hit.Actor = nullptr;
    }
}

std::optional<float> FLandscapeCollisionState::HeightAt(float X, float Y, float Z)
{
    FSweepHit Hit;
    SweepSphere(Hit, X, Y, Z, 0.0f, 0.0f, -ProbeDepth, 0.0f);
    if (Hit.Time <= 1.0f && !Hit.bStartPenetrating) return Z - Hit.Time * ProbeDepth;
    return std::nullopt;
}

int32_t FLandscapeCollisionState::ComponentCount()
{
    EnsureLoaded();
    size_t Count = Base.size();
    if (DynamicFields.IsSet())
        if (const std::shared_ptr<const FFields> Islands = DynamicFields.Load()) Count += Islands->size();
    return int32_t(Count);
}

FLandscapeCollisionState::FFields FLandscapeCollisionState::Components()
{
    EnsureLoaded();
    FFields All = Base;
    if (const std::shared_ptr<const FFields> Islands = DynamicFields.Load())
        All.insert(All.end(), Islands->begin(), Islands->end());
    return All;
}

// ---- Island sets --------------------------------------------------------------------------

bool FLandscapeCollisionState::SetDynamic(std::string_view Key, const std::optional<std::string>& Path,
                                          float OffsetX, float OffsetY, float OffsetZ)
{
    EnsureLoaded();
    std::lock_guard Lock(DynamicLock);
    std::optional<FFields> Loaded;
    if (Path && BakeFiles::Exists(*Path))
    {
        try
        {
            const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(*Path);
            if (FBakeReader::Magic(Bytes) == "THLC") Loaded = Read(Bytes, FVector{OffsetX, OffsetY, OffsetZ});
        }
        catch (const std::exception&)
        {
            // A broken island bake changes nothing: the sets in force stay.
            return false;
        }
    }
    if (Loaded)
        DynamicSets.insert_or_assign(std::string(Key), std::move(*Loaded));
    else
    {
        const auto Found = DynamicSets.find(Key);
        if (Found == DynamicSets.end()) return true;
        DynamicSets.erase(Found);
    }
    auto List = std::make_shared<FFields>();
    for (const auto& [SetKey, Set] : DynamicSets) List->insert(List->end(), Set.begin(), Set.end());
    if (List->empty())
        DynamicFields.Store(nullptr);
    else
        DynamicFields.Store(std::move(List));
    return true;
}

} // namespace vorel
