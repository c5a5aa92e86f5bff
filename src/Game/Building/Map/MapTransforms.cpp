#include "Game/Building/Map/MapTransforms.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/Map/MapSettings.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{
constexpr std::string_view TransformsBakeName = "world.transforms.bin";
using FPlacement = ZorvMapTransforms::FPlacement;
using ELocalMode = ZorvMapTransforms::ELocalMode;

FVector Normalised(const FVector& V)
{
    const float Length = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    if (Length < 1e-6f) return {0.0f, 0.0f, 1.0f};
    return {V.X / Length, V.Y / Length, V.Z / Length};
}

float Divided(float V, float Scale) { return std::fabs(Scale) < 1e-6f ? 0.0f : V / Scale; }

int32_t PermutationIndex(int32_t Number) { return ((Number % 6) + 6) % 6; }
} // namespace

std::string_view ToString(ZorvMapTransforms::ELocalMode Mode)
{
    switch (Mode)
    {
    case ELocalMode::Scale: return "Scale";
    case ELocalMode::NoScale: return "NoScale";
    case ELocalMode::Body: return "Body";
    case ELocalMode::BodyScale: return "BodyScale";
    case ELocalMode::Swap: return "Swap";
    case ELocalMode::SwapScale: return "SwapScale";
    case ELocalMode::NegX: return "NegX";
    case ELocalMode::Cycle: return "Cycle";
    case ELocalMode::Physx: return "Physx";
    }
    return "Physx";
}

// ---- FPlacement -------------------------------------------------------------------

std::array<float, 3> FPlacement::Unrotate(float X, float Y, float Z) const
{
    // t = 2 (q × v), result v + w t + q × t, with q the conjugate's vector part.
    const float QX = -Qx, QY = -Qy, QZ = -Qz;
    const float TX = 2.0f * (QY * Z - QZ * Y);
    const float TY = 2.0f * (QZ * X - QX * Z);
    const float TZ = 2.0f * (QX * Y - QY * X);
    return {X + Qw * TX + (QY * TZ - QZ * TY), Y + Qw * TY + (QZ * TX - QX * TZ), Z + Qw * TZ + (QX * TY - QY * TX)};
}

FVector FPlacement::InverseTransformPosition(const FVector& Point, ELocalMode Mode, bool bAxisChange) const
{
    const auto [RX, RY, RZ] = Unrotate(Point.X - Tx, Point.Y - Ty, Point.Z - Tz);
    const FVector R{RX, RY, RZ};
    const FVector S{Divided(RX, Sx), Divided(RY, Sy), Divided(RZ, Sz)};
    switch (Mode)
    {
    case ELocalMode::NoScale: return R;
    case ELocalMode::Body: return bAxisChange ? FVector{-R.X, R.Z, R.Y} : R;
    case ELocalMode::BodyScale: return bAxisChange ? FVector{-S.X, S.Z, S.Y} : S;
    case ELocalMode::Swap: return bAxisChange ? FVector{R.X, R.Z, R.Y} : R;
    case ELocalMode::SwapScale: return bAxisChange ? FVector{S.X, S.Z, S.Y} : S;
    case ELocalMode::NegX: return bAxisChange ? FVector{-S.X, S.Y, S.Z} : S;
    case ELocalMode::Scale:
    case ELocalMode::Cycle:
    case ELocalMode::Physx: return S;
    }
    return S;
}

FVector FPlacement::InverseTransformNormal(const FVector& Normal, ELocalMode Mode, bool bAxisChange) const
{
    const auto [UX, UY, UZ] = Unrotate(Normal.X, Normal.Y, Normal.Z);
    FVector U{UX, UY, UZ};
    if (bAxisChange)
        switch (Mode)
        {
        case ELocalMode::Body:
        case ELocalMode::BodyScale: U = {-UX, UZ, UY}; break;
        case ELocalMode::Swap:
        case ELocalMode::SwapScale: U = {UX, UZ, UY}; break;
        case ELocalMode::NegX: U = {-UX, UY, UZ}; break;
        default: break;
        }
    return Normalised(U);
}

FVector FPlacement::PhysxLocal(const FVector& Point, int32_t Permutation, float HeightOffset) const
{
    const auto [RX, RY, RZ] = Unrotate(Point.X - Tx, Point.Y - Ty, Point.Z - Tz);
    const std::array<int32_t, 3>& P = ZorvMapTransforms::AxisPermutations[size_t(PermutationIndex(Permutation))];
    float Out[3];
    Out[P[0]] = HeightOffset - RX;
    Out[P[1]] = RY;
    Out[P[2]] = RZ;
    return {Out[0], Out[1], Out[2]};
}

FVector FPlacement::PhysxNormal(const FVector& Normal, int32_t Permutation) const
{
    const auto [UX, UY, UZ] = Unrotate(Normal.X, Normal.Y, Normal.Z);
    const std::array<int32_t, 3>& P = ZorvMapTransforms::AxisPermutations[size_t(PermutationIndex(Permutation))];
    float Out[3];
    Out[P[0]] = -UX;
    Out[P[1]] = UY;
    Out[P[2]] = UZ;
    return Normalised({Out[0], Out[1], Out[2]});
}

bool FPlacement::operator==(const FPlacement& O) const
{
    return SameFloat(Tx, O.Tx) && SameFloat(Ty, O.Ty) && SameFloat(Tz, O.Tz) && SameFloat(Qx, O.Qx) &&
           SameFloat(Qy, O.Qy) && SameFloat(Qz, O.Qz) && SameFloat(Qw, O.Qw) && SameFloat(Sx, O.Sx) &&
           SameFloat(Sy, O.Sy) && SameFloat(Sz, O.Sz);
}

std::string FPlacement::ToString() const
{
    return fmt::format("FPlacement {{ Tx = {}, Ty = {}, Tz = {}, Qx = {}, Qy = {}, Qz = {}, Qw = {}, Sx = {}, Sy = {}, "
                       "Sz = {}, Translation = {} }}",
                       Tx, Ty, Tz, Qx, Qy, Qz, Qw, Sx, Sy, Sz, Translation().ToString());
}

// ---- The loaded state -----------------------------------------------------------

ZorvMapTransforms::FState::FState(std::vector<std::string> Candidates) : CandidatePaths(std::move(Candidates)) {}

std::vector<std::string> ZorvMapTransforms::FState::CandidatesFor(const std::string* Setting,
                                                                  std::string_view ProgramFolder)
{
    return BakeFiles::SearchList(Setting != nullptr ? *Setting : std::string(), ProgramFolder, TransformsBakeName);
}

void ZorvMapTransforms::FState::Load()
{
    Once.Run([this] { ReadOnce(); });
}

const ZorvMapTransforms::FState::FTable* ZorvMapTransforms::FState::Table()
{
    Load();
    return Loaded.get();
}

void ZorvMapTransforms::FState::ReadOnce()
{
    const std::string Path = BakeFiles::FirstExisting(CandidatePaths);
    if (Path.empty())
    {
        std::string Looked;
        for (const std::string& Candidate : CandidatePaths) Looked += (Looked.empty() ? "" : ", ") + Candidate;
        Log::Line("ZorvMapTransforms: no world.transforms.bin (looked in " + Looked +
                  ") - hooks fall back to the prop bake, so ground and landscape cannot be hooked.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        FBakeReader Reader(Bytes);
        bool bVersionOne = FBakeReader::Magic(Bytes) == "THMT";
        if (bVersionOne)
        {
            Reader.Skip(4);
            bVersionOne = Reader.ReadInt32("version") == 1;
        }
        if (!bVersionOne)
        {
            Log::Line("ZorvMapTransforms: '" + Path + "' is not a version-1 transform bake - ignoring it.");
            return;
        }
        const int32_t PackageCount = Reader.ReadSize(4, "package");
        std::vector<std::string> Packages;
        Packages.reserve(size_t(PackageCount));
        for (int32_t P = 0; P < PackageCount; ++P) Packages.push_back(Reader.ReadString("package name"));
        // Every count is bounded by the bytes left before anything is reserved.
        const int32_t Count = Reader.ReadSize(48, "placement");
        auto Table = std::make_unique<FTable>();
        Table->reserve(size_t(Count));
        for (int32_t R = 0; R < Count; ++R)
        {
            const int32_t PackageIndex = Reader.ReadInt32("placement package index");
            if (PackageIndex < 0 || PackageIndex >= PackageCount)
                throw FBakeReadException(
                    fmt::format("placement {} names package {} of {}", R, PackageIndex, PackageCount));
            FPlacement P;
            float* Fields[10] = {&P.Tx, &P.Ty, &P.Tz, &P.Qx, &P.Qy, &P.Qz, &P.Qw, &P.Sx, &P.Sy, &P.Sz};
            for (float* Field : Fields) *Field = Reader.ReadFloat("placement transform");
            const std::string Name = Reader.ReadString("placement name");
            (*Table)[Packages[size_t(PackageIndex)] + "|" + Name].push_back(P);
        }
        Log::Line(fmt::format("ZorvMapTransforms: loaded {} component placement(s) under {} key(s) in {} package(s) "
                              "from {}",
                              Count, Table->size(), PackageCount, Path));
        Loaded = std::move(Table);
    }
    catch (const std::exception& Error)
    {
        Log::Line("ZorvMapTransforms: could not read '" + Path + "' - " + Error.what() +
                  ". Hooks fall back to the prop bake.");
    }
}

bool ZorvMapTransforms::FState::TryFind(std::string_view Path, const FVector& Hit, FPlacement& Out,
                                        std::string& Reason)
{
    Out = FPlacement{};
    const FTable* T = Table();
    if (T == nullptr)
    {
        Reason = "no transform bake loaded";
        return false;
    }
    const size_t S = Path.rfind('/');
    const size_t Dot = S == std::string_view::npos ? std::string_view::npos : Path.find('.', S);
    if (Dot == std::string_view::npos)
    {
        Reason = "'" + std::string(Path) + "' is not a full object path";
        return false;
    }
    std::vector<std::string_view> Parts;
    for (size_t From = Dot + 1;;)
    {
        const size_t Cut = Path.find_first_of(".:", From);
        Parts.push_back(Path.substr(From, Cut == std::string_view::npos ? std::string_view::npos : Cut - From));
        if (Cut == std::string_view::npos) break;
        From = Cut + 1;
    }
    if (Parts.size() < 4 || Parts[1] != "PersistentLevel")
    {
        Reason = fmt::format("'{}' is not a component of a placed actor", Path);
        return false;
    }
    std::string_view Folder = Path.substr(0, S);
    if (Folder.size() >= 6 && Folder[0] == '/' && FCaseFoldEqual{}(Folder.substr(1, 4), "temp") && Folder[5] == '/')
        Folder.remove_prefix(5);
    std::string Key;
    Key.append(Folder).append("/").append(Parts[0]).append("|").append(Parts[2]).append(".").append(Parts.back());
    const auto Found = T->find(Key);
    if (Found == T->end())
    {
        Reason = "the bake has no '" + Key + "'";
        return false;
    }
    const FPlacement* Best = nullptr;
    float BestDistance = 0.0f;
    for (const FPlacement& P : Found->second)
    {
        const float D = FVector::DistSquared(P.Translation(), Hit);
        if (Best == nullptr || D < BestDistance)
        {
            Best = &P;
            BestDistance = D;
        }
    }
    Out = *Best;
    Reason = fmt::format("{} placement(s), nearest {:.0f} from the hit", Found->second.size(), std::sqrt(BestDistance));
    return true;
}

// ---- The process's bake -----------------------------------------------------------

ZorvMapTransforms::FState& ZorvMapTransforms::Process()
{
    static FState State(
        FState::CandidatesFor(ZIvorevIzozuzo::Options().TextOf(MapSettings::TransformsBake), ProgramFolder().string()));
    return State;
}

void ZorvMapTransforms::Load() { Process().Load(); }

bool ZorvMapTransforms::TryFind(std::string_view Path, const FVector& Hit, FPlacement& Out, std::string& Reason)
{
    return Process().TryFind(Path, Hit, Out, Reason);
}

ZorvMapTransforms::ELocalMode ZorvMapTransforms::ModeFrom(const std::string* Word)
{
    if (Word == nullptr) return ELocalMode::Physx;
    for (const ELocalMode Mode : CycleModes)
    {
        std::string Lower(vorel::ToString(Mode));
        for (char& C : Lower) C = char(C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C);
        if (*Word == Lower) return Mode;
    }
    if (*Word == "cycle") return ELocalMode::Cycle;
    return ELocalMode::Physx;
}

} // namespace vorel
