#include "Game/Building/MapProps.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/Map/MapSettings.h"
#include "Game/Building/Map/MapStructures.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "World/MatchPhysics.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorel
{

namespace
{
constexpr std::string_view PropsBakeName = "TerrainHeightMap.props.bin";
constexpr float CellSize = 2048.0f;
constexpr uint8_t NotBuildingActorFlag = 0x20;

std::string_view AfterLastSlash(std::string_view Text)
{
    const size_t Slash = Text.rfind('/');
    return Slash == std::string_view::npos ? Text : Text.substr(Slash + 1);
}

uint8_t ReadByte(FBakeReader& Reader, std::string_view What) { return Reader.Take(1, What)[0]; }

// The fixed part of a record before its name's byte count, by version.
size_t FixedBytes(int32_t Version)
{
    switch (Version)
    {
    case 3: return 28;
    case 4: return 34;
    case 5: return 46;
    default: return 50;
    }
}

// A record's least size: its fixed part, the name's count and, in version 7,
// the instance fields.
size_t LeastRecordBytes(int32_t Version) { return FixedBytes(Version) + 4 + (Version >= 7 ? 5 : 0); }

std::string ShortKey(std::string_view Package, std::string_view Name)
{
    std::string Key(AfterLastSlash(Package));
    Key.append("|").append(Name);
    return Key;
}
} // namespace

std::string_view ToString(EMapPieceKind Kind)
{
    switch (Kind)
    {
    case EMapPieceKind::Other: return "Other";
    case EMapPieceKind::Wall: return "Wall";
    case EMapPieceKind::Floor: return "Floor";
    case EMapPieceKind::Stairs: return "Stairs";
    case EMapPieceKind::Roof: return "Roof";
    case EMapPieceKind::Pillar: return "Pillar";
    case EMapPieceKind::Corner: return "Corner";
    case EMapPieceKind::PropWall: return "PropWall";
    case EMapPieceKind::PropCorner: return "PropCorner";
    }
    return "Other";
}

// ---- FMapProp -----------------------------------------------------------------

FVector ZorvMapProps::FMapProp::Centroid() const
{
    const float A = Yaw * 3.1415927f / 180.0f;
    const float C = std::cos(A);
    const float S = std::sin(A);
    return FVector{Location.X + CentroidOffset.X * C - CentroidOffset.Y * S,
                   Location.Y + CentroidOffset.X * S + CentroidOffset.Y * C, Location.Z + CentroidOffset.Z};
}

std::string_view ZorvMapProps::FMapProp::ShortPackage() const { return AfterLastSlash(Package); }

void ZorvMapProps::FMapProp::BuildInto(std::string_view Level, std::string& Out) const
{
    const std::string_view Short = ShortPackage();
    Out.clear();
    Out.reserve(Level.size() + 1 + Short.size() + 17 + Name.size());
    Out.append(Level).append(".").append(Short).append(":PersistentLevel.").append(Name);
}

std::string ZorvMapProps::FMapProp::Build(std::string_view Level) const
{
    std::string Path;
    BuildInto(Level, Path);
    return Path;
}

std::optional<std::string> ZorvMapProps::FMapProp::PathFor(const UNetConnection* Connection) const
{
    std::string Path;
    if (!PathFor(Connection, Path)) return std::nullopt;
    return Path;
}

bool ZorvMapProps::FMapProp::PathFor(const UNetConnection* Connection, std::string& Out) const
{
    if (Connection == nullptr) return false;
    const UNetConnection& C = *Connection;
    const auto Instances = C.LevelInstancesByFile.find(Package);
    const size_t InstanceCount = Instances != C.LevelInstancesByFile.end() ? Instances->second.size() : 0;
    if (Instance && InstanceCount > 0 && Instances->second.contains(*Instance))
    {
        BuildInto(*Instance, Out);
        return true;
    }
    if (InstanceCount > 1)
    {
        const FLearnedLevelInstance* Best = nullptr;
        float BestDistance = 36000000.0f;
        for (const FLearnedLevelInstance& Learned : C.LearnedLevelInstances)
        {
            if (!FCaseFoldEqual{}(Learned.Path, Package) || !Instances->second.contains(Learned.InstanceName)) continue;
            const float DX = Learned.Location.X - Location.X;
            const float DY = Learned.Location.Y - Location.Y;
            const float DZ = Learned.Location.Z - Location.Z;
            const float Distance = DX * DX + DY * DY + DZ * DZ;
            // The later of two equally near entries wins.
            if (Distance <= BestDistance)
            {
                BestDistance = Distance;
                Best = &Learned;
            }
        }
        if (Best == nullptr) return false;
        BuildInto(Best->InstanceName, Out);
        return true;
    }
    if (const auto Latest = C.LatestLevelInstanceByFile.find(Package); Latest != C.LatestLevelInstanceByFile.end())
    {
        BuildInto(Latest->second, Out);
        return true;
    }
    if (C.VisibleLevelNames.contains(Package))
    {
        BuildInto(Package, Out);
        return true;
    }
    return false;
}

bool ZorvMapProps::FMapProp::operator==(const FMapProp& Other) const
{
    return Package == Other.Package && Name == Other.Name && SameVector(Location, Other.Location) &&
           SameFloat(RadiusXY, Other.RadiusXY) && SameFloat(CenterZ, Other.CenterZ) &&
           SameFloat(HalfZ, Other.HalfZ) && SameFloat(Yaw, Other.Yaw) && Kind == Other.Kind &&
           DestroyOnPlayerBuildingPlacement == Other.DestroyOnPlayerBuildingPlacement &&
           DoNotBlockBuildings == Other.DoNotBlockBuildings && ForceBlockBuildings == Other.ForceBlockBuildings &&
           UseCentroidForBlockBuildingsCheck == Other.UseCentroidForBlockBuildingsCheck &&
           NoHarvest == Other.NoHarvest && Pattern == Other.Pattern &&
           SameVector(CentroidOffset, Other.CentroidOffset) && Instance == Other.Instance && Index == Other.Index;
}

std::string ZorvMapProps::FMapProp::ToString() const
{
    const auto B = [](bool V) { return V ? "True" : "False"; };
    return fmt::format("FMapProp {{ Package = {}, Name = {}, Location = {}, RadiusXY = {}, CenterZ = {}, HalfZ = {}, "
                       "Yaw = {}, Kind = {}, DestroyOnPlayerBuildingPlacement = {}, DoNotBlockBuildings = {}, "
                       "ForceBlockBuildings = {}, UseCentroidForBlockBuildingsCheck = {}, NoHarvest = {}, "
                       "Pattern = {}, CentroidOffset = {}, Centroid = {}, Instance = {}, Index = {}, "
                       "IsStructural = {}, CookedPath = {} }}",
                       Package, Name, Location.ToString(), RadiusXY, CenterZ, HalfZ, Yaw, vorel::ToString(Kind),
                       B(DestroyOnPlayerBuildingPlacement), B(DoNotBlockBuildings), B(ForceBlockBuildings),
                       B(UseCentroidForBlockBuildingsCheck), B(NoHarvest), Pattern.value_or(""),
                       CentroidOffset.ToString(), Centroid().ToString(), Instance.value_or(""), Index,
                       B(IsStructural()), CookedPath());
}

// ---- The loaded state -----------------------------------------------------------

FMapPropsState::FMapPropsState(std::vector<std::string> Candidates) : CandidatePaths(std::move(Candidates)) {}

std::vector<std::string> FMapPropsState::CandidatesFor(const std::string* Setting, std::string_view ProgramFolder)
{
    return BakeFiles::SearchList(Setting != nullptr ? *Setting : std::string(), ProgramFolder, PropsBakeName);
}

int32_t FMapPropsState::CellOf(float V)
{
    // Far beyond any map; keeps a wild coordinate from overflowing the cast.
    const float Cell = std::floor(V / CellSize);
    if (!(Cell > -1.0e9f)) return -1000000000;
    if (Cell > 1.0e9f) return 1000000000;
    return int32_t(Cell);
}

void FMapPropsState::Load()
{
    Once.Run([this] { ReadOnce(); });
}

const FMapPropsState::FTables* FMapPropsState::Tables()
{
    Load();
    return Loaded.get();
}

std::span<const ZorvMapProps::FMapProp> FMapPropsState::All()
{
    const FTables* T = Tables();
    return T != nullptr ? std::span<const FMapProp>(T->Props) : std::span<const FMapProp>();
}

bool FMapPropsState::HasPieceKinds()
{
    const FTables* T = Tables();
    return T != nullptr && T->Version >= 4;
}

int32_t FMapPropsState::Version()
{
    const FTables* T = Tables();
    return T != nullptr ? T->Version : 0;
}

FMapPropsState::FTables FMapPropsState::Read(std::span<const unsigned char> Bytes, int32_t Version)
{
    FBakeReader Reader(Bytes);
    Reader.Skip(8);
    FTables T;
    T.Version = Version;
    const int32_t PackageCount = Reader.ReadSize(4, "package");
    std::vector<std::string> Packages;
    Packages.reserve(size_t(PackageCount));
    for (int32_t P = 0; P < PackageCount; ++P) Packages.push_back(Reader.ReadString("package name"));
    std::vector<std::string> Patterns;
    if (Version >= 6)
    {
        const int32_t PatternCount = Reader.ReadSize(4, "pattern");
        Patterns.reserve(size_t(PatternCount));
        for (int32_t P = 0; P < PatternCount; ++P) Patterns.push_back(Reader.ReadString("pattern name"));
    }
    const int32_t RecordCount = Reader.ReadSize(LeastRecordBytes(Version), "record");
    T.Props.reserve(size_t(RecordCount));
    for (int32_t R = 0; R < RecordCount; ++R)
    {
        FMapProp Prop;
        const int32_t PackageIndex = Reader.ReadInt32("record package index");
        if (PackageIndex < 0 || PackageIndex >= PackageCount)
            throw FBakeReadException(fmt::format("record {} names package {} of {}", R, PackageIndex, PackageCount));
        Prop.Package = Packages[size_t(PackageIndex)];
        Prop.Location = Reader.ReadVector("record location");
        Prop.RadiusXY = Reader.ReadFloat("record radius");
        Prop.CenterZ = Reader.ReadFloat("record centre height");
        Prop.HalfZ = Reader.ReadFloat("record half height");
        uint8_t Flags = 0;
        if (Version >= 4)
        {
            Prop.Yaw = Reader.ReadFloat("record yaw");
            Prop.Kind = EMapPieceKind(ReadByte(Reader, "record kind"));
            Flags = ReadByte(Reader, "record flags");
        }
        if (Version >= 5) Prop.CentroidOffset = Reader.ReadVector("record centroid offset");
        int32_t PatternIndex = -1;
        if (Version >= 6) PatternIndex = Reader.ReadInt32("record pattern index");
        if (PatternIndex >= 0 && size_t(PatternIndex) < Patterns.size()) Prop.Pattern = Patterns[size_t(PatternIndex)];
        Prop.Name = Reader.ReadString("record name");
        if (Version >= 7)
        {
            const uint8_t HasInstance = ReadByte(Reader, "record instance flag");
            const uint32_t InstanceId = uint32_t(Reader.ReadInt32("record instance id"));
            if (HasInstance != 0) Prop.Instance = fmt::format("/Temp{}_{:08x}", Prop.Package, InstanceId);
        }
        if ((Flags & NotBuildingActorFlag) != 0)
        {
            T.NotBuildingActors.insert(ShortKey(Prop.Package, Prop.Name));
            continue;
        }
        Prop.DestroyOnPlayerBuildingPlacement = (Flags & 0x01) != 0;
        Prop.DoNotBlockBuildings = (Flags & 0x02) != 0;
        Prop.ForceBlockBuildings = (Flags & 0x04) != 0;
        Prop.UseCentroidForBlockBuildingsCheck = (Flags & 0x08) != 0;
        Prop.NoHarvest = (Flags & 0x10) != 0;
        Prop.Index = int32_t(T.Props.size());
        T.LargestRadius = std::max(T.LargestRadius, Prop.RadiusXY);
        T.Grid[CellKey(CellOf(Prop.Location.X), CellOf(Prop.Location.Y))].push_back(Prop.Index);
        T.Props.push_back(std::move(Prop));
    }
    T.Props.shrink_to_fit();
    T.Bytes = T.Props.capacity() * sizeof(FMapProp);
    for (const FMapProp& Prop : T.Props)
    {
        if (Prop.Package.capacity() > 15) T.Bytes += Prop.Package.capacity() + 1;
        if (Prop.Name.capacity() > 15) T.Bytes += Prop.Name.capacity() + 1;
        if (Prop.Pattern && Prop.Pattern->capacity() > 15) T.Bytes += Prop.Pattern->capacity() + 1;
        if (Prop.Instance && Prop.Instance->capacity() > 15) T.Bytes += Prop.Instance->capacity() + 1;
    }
    for (const auto& [Key, List] : T.Grid) T.Bytes += sizeof(Key) + sizeof(List) + List.capacity() * sizeof(int32_t);
    return T;
}

void FMapPropsState::ReadOnce()
{
    const std::string Path = BakeFiles::FirstExisting(CandidatePaths);
    if (Path.empty())
    {
        std::string Looked;
        for (const std::string& Candidate : CandidatePaths) Looked += (Looked.empty() ? "" : ", ") + Candidate;
        Log::Line("ZorvMapProps: no TerrainHeightMap.props.bin (looked in " + Looked +
                  ") - the server can still destroy PLAYER builds, but nothing on the map. Bake it with "
                  "Tools/MapProps/gen_map_props.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        if (FBakeReader::Magic(Bytes) != "THMP")
        {
            Log::Line("ZorvMapProps: '" + Path + "' is not a prop bake (bad magic) - ignoring it.");
            return;
        }
        FBakeReader Header(Bytes);
        Header.Skip(4);
        const int32_t Version = Header.ReadInt32("version");
        if (Version < 3 || Version > 7)
        {
            Log::Line(fmt::format("ZorvMapProps: '{}' is version {}, this build reads 3 to 7 - re-bake it with "
                                  "Tools/MapProps/gen_map_props. Map props are off.",
                                  Path, Version));
            return;
        }
        FBakeReader Counts(Bytes);
        Counts.Skip(8);
        const int32_t PackageCount = Counts.ReadInt32("package");
        auto Tables = std::make_unique<FTables>(Read(Bytes, Version));
        int32_t Structural = 0;
        int32_t Cleared = 0;
        for (const FMapProp& Prop : Tables->Props)
        {
            Structural += Prop.IsStructural() ? 1 : 0;
            Cleared += Prop.DestroyOnPlayerBuildingPlacement ? 1 : 0;
        }
        const std::string Tail =
            Version == 3 ? std::string(" - no piece kinds: map structures will not collapse, re-bake for v4)")
                         : fmt::format(", {} structure piece(s), {} cleared by a player build)", Structural, Cleared);
        Log::Line(fmt::format("ZorvMapProps: loaded {} destructible map actor(s) in {} package(s) from {} (largest "
                              "radius {}, version {}{}",
                              Tables->Props.size(), PackageCount, Path, std::nearbyint(Tables->LargestRadius),
                              Version, Tail));
        Loaded = std::move(Tables);
    }
    catch (const std::exception& Error)
    {
        Log::Line("ZorvMapProps: could not read '" + Path + "' - " + Error.what() + ". Player builds are unaffected.");
    }
}

std::vector<const ZorvMapProps::FMapProp*> FMapPropsState::Along(const FVector& Start, const FVector& End,
                                                                 std::vector<ZorvMapProps::FPropHit>& Near,
                                                                 float Margin)
{
    Near = {};
    const FTables* T = Tables();
    if (T == nullptr || T->Props.empty()) return {};
    std::vector<ZorvMapProps::FPropHit> Hits;
    std::vector<ZorvMapProps::FPropHit> Misses;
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
                const float Distance = ZorvMapProps::DistanceToSegment(Prop.Location, Start, End);
                (ZorvMapProps::Touches(Prop, Start, End, Margin) ? Hits : Misses).push_back({&Prop, Distance});
            }
        }
    const auto Nearer = [](const ZorvMapProps::FPropHit& A, const ZorvMapProps::FPropHit& B) {
        return A.Distance < B.Distance;
    };
    std::stable_sort(Misses.begin(), Misses.end(), Nearer);
    if (Misses.size() > 5) Misses.resize(5);
    Near = std::move(Misses);
    std::stable_sort(Hits.begin(), Hits.end(), Nearer);
    std::vector<const FMapProp*> Result;
    Result.reserve(Hits.size());
    for (const ZorvMapProps::FPropHit& Hit : Hits) Result.push_back(Hit.Prop);
    return Result;
}

bool FMapPropsState::IsNotBuildingActor(std::string_view Path)
{
    const FTables* T = Tables();
    if (T == nullptr || T->NotBuildingActors.empty()) return false;
    constexpr std::string_view Marker = "PersistentLevel.";
    const size_t B = Path.find(Marker);
    if (B == std::string_view::npos || B == 0) return false;
    const std::string_view Actor = Path.substr(B + Marker.size());
    const std::string_view Level = Path.substr(0, B - 1);
    const size_t Cut = Level.find_last_of(".:");
    const std::string_view Short = Cut == std::string_view::npos ? Level : Level.substr(Cut + 1);
    std::string Key;
    Key.reserve(Short.size() + 1 + Actor.size());
    Key.append(Short).append("|").append(Actor);
    return T->NotBuildingActors.contains(Key);
}

// ---- The pivots near a point ----------------------------------------------------

ZorvMapProps::FPivotsNear::FPivotsNear(const FMapPropsState& InState, const FVector& InLocation, float InRadius)
    : State(&InState), Location(InLocation), Radius(InRadius)
{
    X0 = FMapPropsState::CellOf(Location.X - Radius);
    X1 = FMapPropsState::CellOf(Location.X + Radius);
    Y0 = FMapPropsState::CellOf(Location.Y - Radius);
    Y1 = FMapPropsState::CellOf(Location.Y + Radius);
}

ZorvMapProps::FPivotsNear::FIterator ZorvMapProps::FPivotsNear::begin() const
{
    FIterator It;
    const FMapPropsState::FTables* T = const_cast<FMapPropsState*>(State)->Tables();
    if (T == nullptr || T->Props.empty() || X0 > X1 || Y0 > Y1) return It;
    It.Range = this;
    It.CellX = X0;
    It.CellY = Y0 - 1;
    It.List = nullptr;
    It.Settle();
    return It;
}

const ZorvMapProps::FMapProp& ZorvMapProps::FPivotsNear::FIterator::operator*() const
{
    const FMapPropsState::FTables* T = const_cast<FMapPropsState*>(Range->State)->Tables();
    return T->Props[size_t((*List)[Position])];
}

ZorvMapProps::FPivotsNear::FIterator& ZorvMapProps::FPivotsNear::FIterator::operator++()
{
    ++Position;
    Settle();
    return *this;
}

// Moves to the first prop from the current position on (the current one
// included) whose pivot lies in the circle; past the last, the iterator ends.
void ZorvMapProps::FPivotsNear::FIterator::Settle()
{
    const FMapPropsState::FTables* T = const_cast<FMapPropsState*>(Range->State)->Tables();
    const float R2 = Range->Radius * Range->Radius;
    for (;;)
    {
        if (List != nullptr)
            for (; Position < List->size(); ++Position)
            {
                const FVector& P = T->Props[size_t((*List)[Position])].Location;
                const float DX = P.X - Range->Location.X;
                const float DY = P.Y - Range->Location.Y;
                if (DX * DX + DY * DY <= R2) return;
            }
        // The next cell that has a list.
        List = nullptr;
        Position = 0;
        while (List == nullptr)
        {
            if (++CellY > Range->Y1)
            {
                CellY = Range->Y0;
                if (++CellX > Range->X1)
                {
                    Range = nullptr;
                    return;
                }
            }
            const auto Cell = T->Grid.find(FMapPropsState::CellKey(CellX, CellY));
            if (Cell != T->Grid.end()) List = &Cell->second;
        }
    }
}

// ---- The process's props ----------------------------------------------------------

FMapPropsState& ZorvMapProps::Process()
{
    static FMapPropsState State(FMapPropsState::CandidatesFor(
        ZIvorevIzozuzo::Options().TextOf(MapSettings::PropsBake), ProgramFolder().string()));
    return State;
}

void ZorvMapProps::Load() { Process().Load(); }
std::span<const ZorvMapProps::FMapProp> ZorvMapProps::All() { return Process().All(); }
int32_t ZorvMapProps::Count() { return int32_t(Process().All().size()); }
bool ZorvMapProps::HasPieceKinds() { return Process().HasPieceKinds(); }

std::vector<const ZorvMapProps::FMapProp*> ZorvMapProps::Along(const FVector& Start, const FVector& End,
                                                               std::vector<FPropHit>& Near, float Margin)
{
    return Process().Along(Start, End, Near, Margin);
}

float ZorvMapProps::DistanceToSegment(const FVector& P, const FVector& A, const FVector& B)
{
    const float DX = B.X - A.X, DY = B.Y - A.Y, DZ = B.Z - A.Z;
    const float L = DX * DX + DY * DY + DZ * DZ;
    const float AX = P.X - A.X, AY = P.Y - A.Y, AZ = P.Z - A.Z;
    if (L < 1e-6f) return std::sqrt(AX * AX + AY * AY + AZ * AZ);
    float T = (AX * DX + AY * DY + AZ * DZ) / L;
    T = std::max(std::min(T, 1.0f), 0.0f);
    const float EX = P.X - (A.X + T * DX), EY = P.Y - (A.Y + T * DY), EZ = P.Z - (A.Z + T * DZ);
    return std::sqrt(EX * EX + EY * EY + EZ * EZ);
}

bool ZorvMapProps::Touches(const FMapProp& Prop, const FVector& Start, const FVector& End, float Margin)
{
    const float R = Prop.RadiusXY + Margin;
    const float H = Prop.HalfZ + Margin;
    const float Min[3] = {Prop.Location.X - R, Prop.Location.Y - R, Prop.Location.Z + Prop.CenterZ - H};
    const float Max[3] = {Prop.Location.X + R, Prop.Location.Y + R, Prop.Location.Z + Prop.CenterZ + H};
    const float A[3] = {Start.X, Start.Y, Start.Z};
    const float D[3] = {End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    float TMin = 0.0f;
    float TMax = 1.0f;
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        if (std::fabs(D[Axis]) < 1e-6f)
        {
            if (A[Axis] < Min[Axis] || A[Axis] > Max[Axis]) return false;
            continue;
        }
        float T1 = (Min[Axis] - A[Axis]) / D[Axis];
        float T2 = (Max[Axis] - A[Axis]) / D[Axis];
        if (T1 > T2) std::swap(T1, T2);
        TMin = std::max(TMin, T1);
        TMax = std::min(TMax, T2);
        if (TMin > TMax) return false;
    }
    return true;
}

ZorvMapProps::FPivotsNear ZorvMapProps::PivotsNear(const FVector& Location, float Radius)
{
    return FPivotsNear(Process(), Location, Radius);
}

std::optional<ZorvMapProps::FDestroyedShapes> ZorvMapProps::DestroyedShapeFilter(UWorld& World, const FVector& Start,
                                                                                  const FVector& End, float Margin)
{
    if (World.NetDriver == nullptr) return std::nullopt;
    const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
    if (Connections.empty()) return std::nullopt;
    // With piece kinds in the bake, every destroyed map actor is recorded in
    // the match's sets when it breaks (damage, a collapse, a piece placed
    // over it, an edit), so the sets answer for every client at once: no path
    // is built and no registry asked, and a match with nothing destroyed
    // walks no cell at all. A bake without them (version 3) has no map
    // structures to record anything, so its props are known gone only by
    // their live actors, under the path each client has for them.
    const ZorvMapStructures& State = World.GetSubsystem<ZorvMapStructures>();
    const bool bSetsAnswer = Process().HasPieceKinds();
    if (bSetsAnswer && State.Destroyed.empty() && State.Scheduled.empty()) return std::nullopt;
    std::optional<FDestroyedShapes> Filter;
    std::string Path;
    const auto LiveActorDestroyed = [&](const FMapProp& Prop) {
        for (const UNetConnection* Connection : Connections)
        {
            if (!Prop.PathFor(Connection, Path)) continue;
            const auto* Live = dynamic_cast<const ABuildingActor*>(World.MapActorRegistry.Find(Path));
            if (Live != nullptr && Live->bDestroyed) return true;
        }
        return false;
    };
    Process().ForEachTouching(Start, End, Margin, [&](const FMapProp& Prop) {
        if (!State.IsGone(Prop.Index) && (bSetsAnswer || !LiveActorDestroyed(Prop))) return;
        if (!Filter) Filter.emplace();
        const std::span<const int32_t> Instances = ZorvMapStructures::InstancesOf(Prop);
        Filter->Instances.insert(Filter->Instances.end(), Instances.begin(), Instances.end());
    });
    if (Filter)
    {
        std::sort(Filter->Instances.begin(), Filter->Instances.end());
        Filter->Instances.erase(std::unique(Filter->Instances.begin(), Filter->Instances.end()),
                                Filter->Instances.end());
    }
    return Filter;
}

bool ZorvMapProps::IsNotBuildingActor(std::string_view Path) { return Process().IsNotBuildingActor(Path); }

float ZorvMapProps::PropMargin() { return ZIvorevIzozuzo::Options()[BuildingSettings::ShockwavePropMargin]; }

void ZorvMapProps::LearnInstance(UNetConnection* Connection, std::string_view Path, const FVector& Location)
{
    if (Connection == nullptr || Path.size() < 6 || Path[0] != '/' || Path[5] != '/' ||
        !FCaseFoldEqual{}(Path.substr(1, 4), "temp"))
        return;
    const size_t Dot = Path.find('.');
    if (Dot == std::string_view::npos) return;
    const std::string_view Instance = Path.substr(0, Dot);
    const FMapProp* Prop = ZorvMapStructures::FindProp(Path, Location);
    if (Prop == nullptr) return;
    const float DX = Prop->Location.X - Location.X;
    const float DY = Prop->Location.Y - Location.Y;
    if (DX * DX + DY * DY > 4000000.0f) return;
    // The hit path comes from the client: only a copy of the prop's level
    // that this client has reported loaded is recorded, so invented names
    // cannot grow the list.
    const auto Loaded = Connection->LevelInstancesByFile.find(Prop->Package);
    if (Loaded == Connection->LevelInstancesByFile.end() || !Loaded->second.contains(Instance)) return;
    Connection->LearnLevelInstance(Prop->Package, Instance, Prop->Location);
}

namespace
{
// The shapes of the props destroyed in the match leave its sweeps.
const FMatchPhysicsRow MapPropsPhysics{
    .Name = "destroyed map props",
    .Order = 300,
    .SkippedShapesNear = [](UWorld& World, const FVector& Start, const FVector& End, float Radius) {
        return ZorvMapProps::DestroyedShapeFilter(World, Start, End, ZorvMapProps::PropMargin() + Radius);
    },
};
const FMatchPhysicsRegistrar MapPropsPhysicsRow(MapPropsPhysics);
} // namespace

} // namespace vorel
