#include "Game/Cosmetics/SpraySystem.h"

#include "Core/BoolText.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Object.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Net/IpNetDriver.h"
#include "Physics/CollisionSettings.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

using FCandidate = ZorvSpraySystem::FCandidate;
using FHit = ZorvSpraySystem::FHit;

constexpr float TerrainStep = 25.0f;
constexpr int32_t BisectionSteps = 10;
constexpr float TerrainHalfSize = 100.0f;
constexpr float TerrainNormalOffset = 50.0f;
constexpr float RadiansToDegrees = 57.295776f;
constexpr float Pi = 3.1415927f;
// The pieces the miss line counts around the spray's start.
constexpr float NearbyBuildRadius = 1024.0f;

float& SprayComponent(FVector& V, int32_t Axis) { return Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z); }
float SprayComponent(const FVector& V, int32_t Axis) { return Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z); }

// The terrain's surface under (X, Y): the higher of the landscape and
// placed-mesh grids, not above Ceiling.
std::optional<float> SpraySurfaceUnder(float X, float Y, float Ceiling)
{
    return TerrainHeightMap::GetSurfaceUnder(X, Y, TerrainHalfSize, Ceiling, 0.0f);
}

std::string SprayHeightText(const std::optional<float>& Height, std::string_view None)
{
    return Height ? FormatFixed(*Height, 1) : std::string(None);
}

const char* SprayHitWord(const FHit& Hit, const char* Hit_, const char* Miss) { return Hit ? Hit_ : Miss; }

} // namespace

bool ZorvSpraySystem::Enabled() const
{
    return World == nullptr || World->Options[CosmeticsSettings::SprayDecals];
}

int32_t ZorvSpraySystem::MaxPerPlayer() const
{
    return World != nullptr ? World->Options[CosmeticsSettings::SprayDecalLimit]
                            : CosmeticsSettings::SprayDecalLimit.DefaultValue();
}

float ZorvSpraySystem::BuildInset() const
{
    return World != nullptr ? World->Options[CosmeticsSettings::SprayBuildInset]
                            : CosmeticsSettings::SprayBuildInset.DefaultValue();
}

float ZorvSpraySystem::CapsuleHalfHeight() const
{
    return World != nullptr ? World->Options[CollisionSettings::PawnCapsuleHalfHeight]
                            : CollisionSettings::PawnCapsuleHalfHeight.DefaultValue();
}

void ZorvSpraySystem::Paint(ZorvSpraySystem& State, APlayerController& Controller, UObject* SprayAsset)
{
    if (!State.Enabled()) return;
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    UWorld* World = Pawn->GetWorld();
    if (World == nullptr) return;

    const float HalfHeight = State.CapsuleHalfHeight();
    const FVector Start{Pawn->Location.X, Pawn->Location.Y, Pawn->Location.Z + HalfHeight};
    FRotator Aim;
    const char* AimLabel = "NOTHING";
    if (Controller.CameraRotation)
    {
        Aim = *Controller.CameraRotation;
        AimLabel = "camera";
    }
    else if (Pawn->ViewRotation)
    {
        Aim = *Pawn->ViewRotation;
        AimLabel = "moveView";
    }
    const FVector Forward = Aim.GetForwardVector();
    const FVector End = VectorMath::Add(Start, VectorMath::Mul(Forward, TraceLength));

    FHit Hull;
    if (const WorldCollision::FTraceHit Traced = WorldCollision::Sweep(Start, End); Traced.bHit)
        Hull = FCandidate{Traced.Location, Traced.Normal};

    FHit Build;
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    if (const FBuildingSurfaceHit Surface = Support.SweepToBuildSurface(Start, End); Surface.Hit)
    {
        if (Surface.OnHull || Surface.Piece == nullptr)
        {
            Build = FCandidate{Surface.Location, Surface.Normal};
        }
        else
        {
            // No hull record: the box face says only which way the piece
            // stands, so the decal goes onto the piece's centre plane.
            const FCandidate Snapped = SnapToPiece(Surface.Location, Surface.Axis, *Surface.Piece, Forward);
            Build = Inset(Snapped.Location, Snapped.Normal, State.BuildInset());
        }
    }

    const FHit Terrain = SweepTerrain(Start, End);
    const FHit HullOrBuild = Nearest(Start, Hull, Build);
    const FHit Best = Nearest(Start, HullOrBuild, Terrain);
    if (!Best)
    {
        if (!Log::WantsAnswerLine()) return;
        TerrainHeightMap::Grid& Landscape = TerrainHeightMap::Landscape();
        TerrainHeightMap::Grid& Meshes = TerrainHeightMap::PlacedMeshes();
        Landscape.ReloadIfChanged();
        Meshes.ReloadIfChanged();
        Log::Line(fmt::format(
            "ZorvSpraySystem: nothing within {} units - no decal. from={} to={} aim={} (from the {}) | hulls={} "
            "playerBuilds={} terrain={} | surfaceZ at the end={}, landscapeBakeLoaded={}, meshGridLoaded={}, "
            "landscapeExtent={}, hullShapes={}, hullInstances={}, solidJustBelowTheFeet={}, buildsNearby={}",
            FormatFixed(TraceLength, 0), Start.ToString(), End.ToString(), Aim.ToString(), AimLabel,
            SprayHitWord(Hull, "hit", "miss"), SprayHitWord(Build, "hit", "miss"), SprayHitWord(Terrain, "hit", "miss"),
            SprayHeightText(SpraySurfaceUnder(End.X, End.Y, Start.Z), "nothing baked here"),
            BoolText(Landscape.IsLoaded()), BoolText(Meshes.IsLoaded()), Extent(), WorldCollision::ShapeCount(),
            WorldCollision::InstanceCount(), State.SolidBelow(Pawn->Location),
            Support.PiecesWithin(Start, NearbyBuildRadius)));
        return;
    }
    const char* Kind = Best == Hull ? "hull" : (Best == Build ? "playerBuild" : "terrain");

    const float Yaw = Aim.Yaw * Pi / 180.0f;
    const FRotator Rotation = MakeRotationFromAxes(Best->Normal, FVector{std::sin(Yaw), -std::cos(Yaw), 0.0f});

    FActorSpawnParameters Parameters;
    Parameters.ObjectFlags = 64;
    auto* Decal = World->TrySpawnActor<AZorvSprayDecalInstance>(
        GUClassArray::StaticClassForPath<AZorvSprayDecalInstance>(DecalClassPath), Parameters, "ZorvSpraySystem");
    if (Decal == nullptr) return;
    Decal->Role = ENetRole::Authority;
    Decal->SetActorLocation(Best->Location);
    Decal->Rotation = Rotation;
    Decal->bPlayerPlaced = false;
    Decal->SprayInfo.SprayAsset = SprayAsset;
    Decal->Owner = TWeakObjectPtr<AActor>(&Controller);
    Decal->SetReplicates(true);
    if (World->NetDriver) World->NetDriver->AddNetworkActor(*Decal);
    State.Remember(Controller, *Decal);

    if (Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvSpraySystem: painted {} on {} at {} normal={} rot={} (aim {} from the {}, from {}, "
                              "candidates hull={} build={} terrain={})",
                              SprayAsset != nullptr ? SprayAsset->Name.ToString() : std::string("None"), Kind,
                              Best->Location.ToString(), Best->Normal.ToString(), Rotation.ToString(), Aim.ToString(),
                              AimLabel, Start.ToString(), SprayHitWord(Hull, "hit", "-"),
                              SprayHitWord(Build, "hit", "-"), SprayHitWord(Terrain, "hit", "-")));
}

int32_t ZorvSpraySystem::Remember(APlayerController& Controller, AZorvSprayDecalInstance& Decal)
{
    // The lists of controllers that left go with their decals, so that
    // players who join, spray and leave cannot grow the world without end.
    for (auto Entry = Decals.begin(); Entry != Decals.end();)
    {
        if (Entry->first.IsValid())
        {
            ++Entry;
            continue;
        }
        for (const TWeakObjectPtr<AZorvSprayDecalInstance>& Left : Entry->second)
            if (AZorvSprayDecalInstance* Gone = Left.Get()) Gone->Destroy();
        Entry = Decals.erase(Entry);
    }
    std::vector<TWeakObjectPtr<AZorvSprayDecalInstance>>& List = Decals[TWeakObjectPtr<APlayerController>(&Controller)];
    List.emplace_back(&Decal);
    const int32_t Limit = MaxPerPlayer();
    while (List.size() > static_cast<size_t>(Limit))
    {
        AZorvSprayDecalInstance* Oldest = List.front().Get();
        List.erase(List.begin());
        if (Oldest != nullptr) Oldest->Destroy();
        if (Log::WantsAnswerLine())
            Log::Line(fmt::format("ZorvSpraySystem: over the {}-decal limit - destroyed the oldest one "
                                  "(SPRAY_DECAL_LIMIT raises it)",
                                  Limit));
    }
    return Limit;
}

int32_t ZorvSpraySystem::AxisOf(const FVector& V)
{
    const float X = std::fabs(V.X);
    const float Y = std::fabs(V.Y);
    const float Z = std::fabs(V.Z);
    if (X >= Y && X >= Z) return 0;
    return Y >= Z ? 1 : 2;
}

FVector ZorvSpraySystem::AxisNormal(int32_t Axis, const FVector& Forward)
{
    FVector Normal;
    SprayComponent(Normal, Axis) = SprayComponent(Forward, Axis) > 0.0f ? -1.0f : 1.0f;
    return Normal;
}

ZorvSpraySystem::FCandidate ZorvSpraySystem::SnapToPiece(const FVector& Location, int32_t Axis,
                                                         const ABuildingActor& Piece, const FVector& Forward)
{
    const FVector Centroid = FBuildingSupportCellIndex::CentroidOf(
        Piece.Location, static_cast<uint8_t>(Piece.BuildingType), Piece.Rotation.Yaw);
    FVector Snapped = Location;
    SprayComponent(Snapped, Axis) = SprayComponent(Centroid, Axis);
    return FCandidate{Snapped, AxisNormal(Axis, Forward)};
}

ZorvSpraySystem::FCandidate ZorvSpraySystem::Inset(const FVector& Location, const FVector& Normal, float By)
{
    if (By == 0.0f) return FCandidate{Location, Normal};
    return FCandidate{VectorMath::Add(Location, VectorMath::Mul(Normal, -By)), Normal};
}

ZorvSpraySystem::FHit ZorvSpraySystem::Nearest(const FVector& Start, const FHit& A, const FHit& B)
{
    if (A && (!B || FVector::DistSquared(Start, B->Location) >= FVector::DistSquared(Start, A->Location))) return A;
    return B;
}

ZorvSpraySystem::FHit ZorvSpraySystem::SweepTerrain(const FVector& Start, const FVector& End)
{
    const FVector D{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    const float Length = VectorMath::Length(D);
    if (Length <= 0.001f) return std::nullopt;
    const int32_t Steps = std::max(1, static_cast<int32_t>(std::ceil(Length / TerrainStep)));
    float Lo = 0.0f;
    for (int32_t Step = 1; Step <= Steps; ++Step)
    {
        const float T = static_cast<float>(Step) / static_cast<float>(Steps);
        const FVector P = VectorMath::Add(Start, VectorMath::Mul(D, T));
        const std::optional<float> Surface = SpraySurfaceUnder(P.X, P.Y, Start.Z);
        if (!Surface || P.Z > *Surface)
        {
            Lo = T;
            continue;
        }
        float Hi = T;
        for (int32_t Half = 0; Half < BisectionSteps; ++Half)
        {
            const float Mid = (Lo + Hi) / 2.0f;
            const FVector Q = VectorMath::Add(Start, VectorMath::Mul(D, Mid));
            const std::optional<float> Under = SpraySurfaceUnder(Q.X, Q.Y, Start.Z);
            if (Under && *Under >= Q.Z) Hi = Mid;
            else Lo = Mid;
        }
        const FVector Hit = VectorMath::Add(Start, VectorMath::Mul(D, Hi));
        return FCandidate{Hit, TerrainNormal(Hit)};
    }
    return std::nullopt;
}

FVector ZorvSpraySystem::TerrainNormal(const FVector& Point)
{
    const float Ceiling = Point.Z + TerrainNormalOffset;
    const std::optional<float> East = SpraySurfaceUnder(Point.X + TerrainNormalOffset, Point.Y, Ceiling);
    const std::optional<float> West = SpraySurfaceUnder(Point.X - TerrainNormalOffset, Point.Y, Ceiling);
    const std::optional<float> North = SpraySurfaceUnder(Point.X, Point.Y + TerrainNormalOffset, Ceiling);
    const std::optional<float> South = SpraySurfaceUnder(Point.X, Point.Y - TerrainNormalOffset, Ceiling);
    if (!East || !West || !North || !South) return FVector{0.0f, 0.0f, 1.0f};
    return Normalize(FVector{(*East - *West) / -(2.0f * TerrainNormalOffset),
                             (*North - *South) / -(2.0f * TerrainNormalOffset), 1.0f});
}

FRotator ZorvSpraySystem::MakeRotationFromAxes(const FVector& XAxis, const FVector& ZHint)
{
    const FVector X = Normalize(XAxis);
    const FVector Z = Normalize(ZHint);
    const FVector Y = Cross(X, Z);
    const float Pitch = std::atan2(X.Z, std::sqrt(X.X * X.X + X.Y * X.Y));
    const float Yaw = std::atan2(X.Y, X.X);
    const FVector R{-std::sin(Yaw), std::cos(Yaw), 0.0f};
    const float Roll = std::atan2(VectorMath::Dot(Y, R), VectorMath::Dot(Z, R));
    return FRotator{Pitch * RadiansToDegrees, Yaw * RadiansToDegrees, Roll * RadiansToDegrees};
}

FVector ZorvSpraySystem::Normalize(const FVector& V)
{
    const float Length = VectorMath::Length(V);
    if (Length <= 1e-6f) return FVector{1.0f, 0.0f, 0.0f};
    return FVector{V.X / Length, V.Y / Length, V.Z / Length};
}

FVector ZorvSpraySystem::Cross(const FVector& A, const FVector& B)
{
    return FVector{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

std::string ZorvSpraySystem::SolidBelow(const FVector& PawnLocation) const
{
    const float HalfHeight = CapsuleHalfHeight();
    const FVector Probe{PawnLocation.X, PawnLocation.Y, PawnLocation.Z - (HalfHeight + 8.0f)};
    const bool bBuild = World != nullptr && World->GetSubsystem<BuildingStructuralSupportSystem>().IsSolid(Probe, nullptr);
    return fmt::format("hull={} build={} landscapeZ={} surfaceZ={} (feet at {})", BoolText(WorldCollision::IsSolid(Probe)),
                       BoolText(bBuild), SprayHeightText(TerrainHeightMap::LandscapeAt(Probe.X, Probe.Y), "none"),
                       SprayHeightText(SpraySurfaceUnder(PawnLocation.X, PawnLocation.Y, PawnLocation.Z), "none"),
                       FormatFixed(PawnLocation.Z - HalfHeight, 0));
}

std::string ZorvSpraySystem::Extent()
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    if (!TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY)) return "none";
    return fmt::format("X {}..{} Y {}..{}", FormatFixed(MinX, 0), FormatFixed(MaxX, 0), FormatFixed(MinY, 0),
                       FormatFixed(MaxY, 0));
}

} // namespace vorel
