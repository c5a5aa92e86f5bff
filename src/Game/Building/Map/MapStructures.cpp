#include "Game/Building/Map/MapStructures.h"

#include "Abilities/DamageSystem.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/Class.h"
#include "Core/PublishedOnce.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/Map/MapSettings.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Game/Building/Support/BuildingSupportSettings.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>

namespace vorel
{

namespace
{
using FMapProp = ZorvMapProps::FMapProp;
using FBox = ZorvMapStructures::FBox;

constexpr float NearRadius = 1400.0f;
constexpr size_t ComponentCap = 3000;
constexpr std::string_view VendingMachine = "B_Orvane_VendingMachine";

// A prop's collision instances and its world box, computed once per process.
struct FFootprint
{
    std::vector<int32_t> Instances;
    FBox Box;
};

// One entry per prop, published once: two threads that ask first may both
// compute it (the answers are equal); the first to publish wins.
class FFootprints
{
public:
    explicit FFootprints(size_t Count) : Entries(std::make_unique<std::atomic<const FFootprint*>[]>(Count)), Size(Count) {}
    ~FFootprints()
    {
        for (size_t I = 0; I < Size; ++I) delete Entries[I].load(std::memory_order_relaxed);
    }

    const FFootprint& Of(const FMapProp& Prop)
    {
        if (Prop.Index < 0 || size_t(Prop.Index) >= Size)
        {
            // Not a prop of the process's bake: computed afresh, kept until
            // this thread's next such call.
            thread_local FFootprint Loose;
            Loose = Compute(Prop);
            return Loose;
        }
        std::atomic<const FFootprint*>& Entry = Entries[size_t(Prop.Index)];
        if (const FFootprint* Ready = Entry.load(std::memory_order_acquire)) return *Ready;
        auto Made = std::make_unique<const FFootprint>(Compute(Prop));
        const FFootprint* Expected = nullptr;
        if (Entry.compare_exchange_strong(Expected, Made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
            return *Made.release();
        return *Expected;
    }

    static FFootprint Compute(const FMapProp& Prop)
    {
        FFootprint F;
        if (const std::optional<std::vector<int32_t>> Owned = WorldCollision::InstancesOwnedBy(Prop.Package, Prop.Name))
        {
            for (const int32_t Index : *Owned)
            {
                const auto [Min, Max] = WorldCollision::InstanceBounds(Index);
                const float CX = (Min.X + Max.X) * 0.5f - Prop.Location.X;
                const float CY = (Min.Y + Max.Y) * 0.5f - Prop.Location.Y;
                const float CZ = (Min.Z + Max.Z) * 0.5f - Prop.Location.Z;
                if (CX * CX + CY * CY + CZ * CZ < 2250000.0f) F.Instances.push_back(Index);
            }
        }
        else
            F.Instances = WorldCollision::InstancesAt(Prop.Location, 2.0f);
        if (!F.Instances.empty())
        {
            F.Box = {{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()},
                     {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                      std::numeric_limits<float>::lowest()}};
            for (const int32_t Index : F.Instances)
            {
                const auto [Min, Max] = WorldCollision::InstanceBounds(Index);
                F.Box.Min = {std::min(F.Box.Min.X, Min.X), std::min(F.Box.Min.Y, Min.Y), std::min(F.Box.Min.Z, Min.Z)};
                F.Box.Max = {std::max(F.Box.Max.X, Max.X), std::max(F.Box.Max.Y, Max.Y), std::max(F.Box.Max.Z, Max.Z)};
            }
        }
        else
        {
            const FVector& L = Prop.Location;
            const float CZ = L.Z + Prop.CenterZ;
            F.Box = {{L.X - Prop.RadiusXY, L.Y - Prop.RadiusXY, CZ - Prop.HalfZ},
                     {L.X + Prop.RadiusXY, L.Y + Prop.RadiusXY, CZ + Prop.HalfZ}};
        }
        return F;
    }

private:
    std::unique_ptr<std::atomic<const FFootprint*>[]> Entries;
    size_t Size;
};

FFootprints& Footprints()
{
    // Sized once the bake is loaded; the bake never changes afterwards.
    static FFootprints Table(ZorvMapProps::All().size());
    return Table;
}

using FNameIndex = std::unordered_map<std::string, std::vector<int32_t>, FCaseFoldHash, FCaseFoldEqual>;
TPublishedOnce<FNameIndex>& NameIndex()
{
    static TPublishedOnce<FNameIndex> Index;
    return Index;
}

bool EndsWithPackage(std::string_view Package, std::string_view Short)
{
    if (Package.size() < Short.size() + 1) return false;
    const size_t At = Package.size() - Short.size();
    return Package[At - 1] == '/' && FCaseFoldEqual{}(Package.substr(At), Short);
}

// The prop of that name in a package ending "/" + Short nearest the location
// (first of equals), when within 3000 units.
const FMapProp* NearestNamed(std::string_view Name, std::string_view Short, const FVector& Location)
{
    const std::span<const FMapProp> All = ZorvMapProps::All();
    const FMapProp* Best = nullptr;
    float BestDistance = 0.0f;
    for (const int32_t Index : ZorvMapStructures::ByName(Name))
    {
        const FMapProp& Prop = All[size_t(Index)];
        if (!EndsWithPackage(Prop.Package, Short)) continue;
        const float D = FVector::DistSquared(Prop.Location, Location);
        if (Best == nullptr || D < BestDistance)
        {
            Best = &Prop;
            BestDistance = D;
        }
    }
    return Best != nullptr && BestDistance <= 9000000.0f ? Best : nullptr;
}

// Exactly that class, not a subclass.
template <typename T>
bool IsExactly(const UObject* Object)
{
    return Object != nullptr && Object->Class != nullptr && Object->Class->ServerClass == &ServerClassOf<T>();
}

bool Overlaps(const FBox& A, const FVector& Min, const FVector& Max)
{
    return A.Min.X <= Max.X && A.Max.X >= Min.X && A.Min.Y <= Max.Y && A.Max.Y >= Min.Y && A.Min.Z <= Max.Z &&
           A.Max.Z >= Min.Z;
}

FVector Grow(const FVector& V, float By) { return {V.X + By, V.Y + By, V.Z + By}; }

uint8_t BuildingTypeOf(EMapPieceKind Kind)
{
    switch (Kind)
    {
    case EMapPieceKind::Wall: return 0;
    case EMapPieceKind::Floor: return 1;
    case EMapPieceKind::Stairs: return 5;
    case EMapPieceKind::Roof: return 6;
    case EMapPieceKind::Pillar: return 7;
    default: return 12;
    }
}

// A ray straight down under one probe point; true when something not
// skipped is hit or the ray starts inside a shape.
bool SolidUnder(float X, float Y, float Z, float Drop, const std::vector<int32_t>& Skip)
{
    const auto Filter = [&Skip](int32_t Instance) { return std::binary_search(Skip.begin(), Skip.end(), Instance); };
    FSweepHit Hit;
    WorldCollision::SweepSphere(nullptr, Filter, Hit, X, Y, Z, 0.0f, 0.0f, -Drop, 0.0f);
    return Hit.Time <= 1.0f || Hit.bStartPenetrating;
}

// The rule both RestsOnWorld and PropStillHeld apply, with their own numbers.
bool HeldByWorld(const FBox& Box, const std::vector<int32_t>& Skip, float Spread, float LandscapeReach, float RayStart,
                 float RayDrop)
{
    const float Bottom = Box.Min.Z;
    const float CX = (Box.Min.X + Box.Max.X) * 0.5f;
    const float CY = (Box.Min.Y + Box.Max.Y) * 0.5f;
    const float DX = Spread * (Box.Max.X - Box.Min.X);
    const float DY = Spread * (Box.Max.Y - Box.Min.Y);
    const std::pair<float, float> Probes[5] = {
        {CX, CY}, {CX - DX, CY - DY}, {CX + DX, CY - DY}, {CX - DX, CY + DY}, {CX + DX, CY + DY}};
    for (const auto& [X, Y] : Probes)
    {
        if (const std::optional<float> Land = FLandscapeCollision::HeightAt(X, Y, Bottom + 2000.0f);
            Land && *Land >= Bottom - LandscapeReach)
            return true;
        if (SolidUnder(X, Y, Bottom + RayStart, RayDrop, Skip)) return true;
    }
    return false;
}

void SortUnique(std::vector<int32_t>& V)
{
    std::sort(V.begin(), V.end());
    V.erase(std::unique(V.begin(), V.end()), V.end());
}

float CollapseDelay(const UWorld& World) { return World.Options[BuildingSupportSettings::CollapseDelay]; }

float CascadeStep(const UWorld& World)
{
    const std::optional<float> Step = World.Options[BuildingSupportSettings::CascadeStep];
    return Step && *Step >= 0.0f ? *Step : 0.1f;
}

UNetConnection* FirstConnection(const UWorld& World)
{
    if (World.NetDriver == nullptr) return nullptr;
    const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
    return Connections.empty() ? nullptr : Connections.front();
}

APawn* PawnOfConnection(const UNetConnection* Connection)
{
    if (Connection == nullptr) return nullptr;
    const APlayerController* Controller = Connection->PlayerController.Get();
    return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
}
} // namespace

std::string ZorvMapStructures::FPendingBreak::ToString() const
{
    return fmt::format("FPendingBreak {{ Path = {}, Instigator = {}, Index = {}, Due = {} }}", Path,
                       Instigator.Get() != nullptr ? Instigator.Get()->Name.ToString() : std::string(), Index, Due);
}

// ---- Shapes ----------------------------------------------------------------------

std::span<const int32_t> ZorvMapStructures::InstancesOf(const FMapProp& Prop)
{
    return Footprints().Of(Prop).Instances;
}

ZorvMapStructures::FBox ZorvMapStructures::BoxOf(const FMapProp& Prop) { return Footprints().Of(Prop).Box; }

FVector ZorvMapStructures::CentreOf(const FVector& Min, const FVector& Max)
{
    return {(Min.X + Max.X) * 0.5f, (Min.Y + Max.Y) * 0.5f, (Min.Z + Max.Z) * 0.5f};
}

bool ZorvMapStructures::Touch(const FBox& A, const FBox& B)
{
    return A.Min.X <= B.Max.X + 10.0f && B.Min.X <= A.Max.X + 10.0f && A.Min.Y <= B.Max.Y + 10.0f &&
           B.Min.Y <= A.Max.Y + 10.0f && A.Min.Z <= B.Max.Z + 10.0f && B.Min.Z <= A.Max.Z + 10.0f;
}

std::span<const int32_t> ZorvMapStructures::ByName(std::string_view Name)
{
    const FNameIndex& Index = NameIndex().Get([] {
        FNameIndex Built;
        for (const FMapProp& Prop : ZorvMapProps::All()) Built[Prop.Name].push_back(Prop.Index);
        return Built;
    });
    const auto Found = Index.find(Name);
    return Found != Index.end() ? std::span<const int32_t>(Found->second) : std::span<const int32_t>();
}

const ZorvMapProps::FMapProp* ZorvMapStructures::FindProp(std::string_view Path, const FVector& Location)
{
    constexpr std::string_view Marker = "PersistentLevel.";
    const size_t At = Path.find(Marker);
    if (At == std::string_view::npos || At == 0) return nullptr;
    const std::string_view Actor = Path.substr(At + Marker.size());
    const std::string_view Prefix = Path.substr(0, At - 1);
    const size_t Cut = Prefix.find_last_of(".:");
    const std::string_view Short = Cut == std::string_view::npos ? Prefix : Prefix.substr(Cut + 1);
    return NearestNamed(Actor, Short, Location);
}

std::vector<float> ZorvMapStructures::Lattice(float A, float B)
{
    int32_t N = int32_t(std::ceil((B - A) / 128.0f));
    if (N < 1) N = 1;
    // A box far larger than any map piece would make a huge lattice.
    N = std::min(N, 4096);
    std::vector<float> Values;
    Values.reserve(size_t(N) + 1);
    for (int32_t I = 0; I < N; ++I) Values.push_back(A + (B - A) * float(I) / float(N));
    Values.push_back(B);
    return Values;
}

int32_t ZorvMapStructures::SurfaceContacts(std::span<const int32_t> Instances, const FVector& Min, const FVector& Max)
{
    const std::vector<float> Xs = Lattice(Min.X, Max.X);
    const std::vector<float> Ys = Lattice(Min.Y, Max.Y);
    const std::vector<float> Zs = Lattice(Min.Z, Max.Z);
    int32_t Count = 0;
    for (const float X : Xs)
        for (const float Y : Ys)
            for (const float Z : Zs)
            {
                const bool bSurface = X == Min.X || X == Max.X || Y == Min.Y || Y == Max.Y || Z == Min.Z || Z == Max.Z;
                if (!bSurface) continue;
                if (!WorldCollision::InstancesOverlapBox(Instances, {X - 16.0f, Y - 16.0f, Z - 16.0f},
                                                         {X + 16.0f, Y + 16.0f, Z + 16.0f}))
                    continue;
                if (++Count >= 2) return Count;
            }
    return Count;
}

// ---- Anchors ---------------------------------------------------------------------

bool ZorvMapStructures::AnchorsEnabled() const { return World->Options[MapSettings::Anchors]; }

std::optional<std::string> ZorvMapStructures::AnchoringStructure(const ABuildingActor* Piece,
                                                                 const std::vector<FVector>* Points,
                                                                 const FVector& Min, const FVector& Max) const
{
    if (Points == nullptr) return TouchingStandingStructure(Min, Max);
    if (!ZorvMapProps::HasPieceKinds() || !AnchorsEnabled() || Points->empty()) return std::nullopt;
    const FVector GrownMin = Grow(Min, -16.0f);
    const FVector GrownMax = Grow(Max, 16.0f);
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear(CentreOf(Min, Max), NearRadius))
    {
        if (!Prop.IsStructural() || IsGone(Prop.Index)) continue;
        const std::span<const int32_t> Instances = InstancesOf(Prop);
        if (Piece != nullptr && Prop.Pattern)
        {
            const FConnectivityAnswer Answer = ZorvBuildingConnectivity::AreConnectedNative(
                Piece->ClassShortName, uint8_t(Piece->BuildingType), Piece->Location, Piece->bMirrored,
                *Prop.Pattern, BuildingTypeOf(Prop.Kind), Prop.Location, false, Piece->Rotation.Yaw, Prop.Yaw);
            if (!Answer.Connected) continue;
            if (Instances.empty() || (WorldCollision::InstancesOverlapBox(Instances, GrownMin, GrownMax) &&
                                      SurfaceContacts(Instances, Min, Max) >= 2))
                return Prop.Name;
            continue;
        }
        if (Instances.empty()) continue;
        const FBox Box = BoxOf(Prop);
        int32_t Counted = 0;
        for (const FVector& P : *Points)
        {
            if (P.X < Box.Min.X - 8.0f || P.X > Box.Max.X + 8.0f || P.Y < Box.Min.Y - 8.0f || P.Y > Box.Max.Y + 8.0f ||
                P.Z < Box.Min.Z - 8.0f || P.Z > Box.Max.Z + 8.0f)
                continue;
            if (!WorldCollision::InstancesOverlapBox(Instances, Grow(P, -8.0f), Grow(P, 8.0f))) continue;
            if (++Counted >= 2) return Prop.Name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ZorvMapStructures::TouchingStandingStructure(const FVector& Min, const FVector& Max) const
{
    if (!ZorvMapProps::HasPieceKinds() || !AnchorsEnabled()) return std::nullopt;
    const FVector GrownMin = Grow(Min, -16.0f);
    const FVector GrownMax = Grow(Max, 16.0f);
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear(CentreOf(Min, Max), NearRadius))
    {
        if (!Prop.IsStructural() || IsGone(Prop.Index)) continue;
        if (!Overlaps(BoxOf(Prop), GrownMin, GrownMax)) continue;
        const std::span<const int32_t> Instances = InstancesOf(Prop);
        if (Instances.empty() || WorldCollision::InstancesOverlapBox(Instances, GrownMin, GrownMax)) return Prop.Name;
    }
    return std::nullopt;
}

bool ZorvMapStructures::DestroyedSurfaceUnder(float X, float Y, float Z) const
{
    if (Destroyed.empty()) return false;
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear({X, Y, Z}, NearRadius))
    {
        if (!Destroyed.contains(Prop.Index)) continue;
        const FBox Box = BoxOf(Prop);
        if (X >= Box.Min.X - 8.0f && X <= Box.Max.X + 8.0f && Y >= Box.Min.Y - 8.0f && Y <= Box.Max.Y + 8.0f &&
            Box.Max.Z >= Z - 384.0f && Box.Max.Z <= Z + 16.0f)
            return true;
    }
    return false;
}

std::optional<ZorvMapProps::FDestroyedShapes> ZorvMapStructures::DestroyedShapesNear(const FVector& Location) const
{
    if (Destroyed.empty() && Scheduled.empty()) return std::nullopt;
    ZorvMapProps::FDestroyedShapes Shapes;
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear(Location, NearRadius))
        if (IsGone(Prop.Index))
        {
            const std::span<const int32_t> Instances = InstancesOf(Prop);
            Shapes.Instances.insert(Shapes.Instances.end(), Instances.begin(), Instances.end());
        }
    if (Shapes.Instances.empty()) return std::nullopt;
    SortUnique(Shapes.Instances);
    return Shapes;
}

// ---- Collapse --------------------------------------------------------------------

bool ZorvMapStructures::Enabled() const { return World->Options[MapSettings::Collapse]; }

void ZorvMapStructures::AskSupportRecheck() const
{
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    if (!Support.Registered.IsEmpty()) Support.SupportDirty = true;
}

void ZorvMapStructures::OnLevelActorDestroyed(UWorld& InWorld, AActor& Actor, const FVector& Location,
                                              AActor* Instigator)
{
    InWorld.GetSubsystem<ZorvMapStructures>().OnLevelActorDestroyed(Actor, Location, Instigator);
}

void ZorvMapStructures::OnLevelActorDestroyed(AActor& Actor, const FVector& Location, AActor* Instigator)
{
    if (!ZorvMapProps::HasPieceKinds() || Actor.Outer == nullptr || Actor.Outer->Outer == nullptr) return;
    const std::string ActorName = Actor.Name.ToString();
    const std::string Short = Actor.Outer->Outer->Name.ToString();
    const std::string PackagePath = Actor.GetOutermost()->Name.ToString();
    const FMapProp* Prop = NearestNamed(ActorName, Short, Location);
    if (Prop == nullptr) return;
    if (!Destroyed.insert(Prop->Index).second) return;
    ++Changes;
    if (Scheduled.contains(Prop->Index)) return;
    AskSupportRecheck();
    if (Enabled()) Collapse(*Prop, &PackagePath, Instigator);
}

void ZorvMapStructures::Collapse(const FMapProp& Prop, const std::string* PackagePath, AActor* Instigator)
{
    const auto Started = std::chrono::steady_clock::now();
    const std::span<const FMapProp> All = ZorvMapProps::All();
    const auto Around = [&](const FMapProp& P, auto&& Visit) {
        for (const FMapProp& Q : ZorvMapProps::PivotsNear(P.Location, NearRadius))
            if (Q.Index != P.Index && !IsGone(Q.Index)) Visit(Q);
    };

    // Seeds: the standing structure pieces touching the destroyed prop.
    const FBox PropBox = BoxOf(Prop);
    std::vector<int32_t> Seeds;
    Around(Prop, [&](const FMapProp& Q) {
        if (Q.IsStructural() && Touch(BoxOf(Q), PropBox)) Seeds.push_back(Q.Index);
    });

    // Support search: a component is held once one member rests on the world
    // or joins a held piece, or once it is too large to fall at once.
    std::unordered_set<int32_t> Held;
    std::unordered_set<int32_t> Lost;
    size_t Searched = 0;
    for (const int32_t Seed : Seeds)
    {
        if (Held.contains(Seed) || Lost.contains(Seed)) continue;
        std::vector<int32_t> Component{Seed};
        std::unordered_set<int32_t> InComponent{Seed};
        std::deque<int32_t> Queue{Seed};
        bool bHeld = false;
        while (!Queue.empty())
        {
            const FMapProp& X = All[size_t(Queue.front())];
            Queue.pop_front();
            if (Held.contains(X.Index) || Component.size() > ComponentCap || RestsOnWorld(X))
            {
                bHeld = true;
                break;
            }
            const FBox XBox = BoxOf(X);
            Around(X, [&](const FMapProp& N) {
                if (!N.IsStructural() || InComponent.contains(N.Index) || !Touch(BoxOf(N), XBox)) return;
                InComponent.insert(N.Index);
                Component.push_back(N.Index);
                Queue.push_back(N.Index);
            });
        }
        Searched += Component.size();
        (bHeld ? Held : Lost).insert(Component.begin(), Component.end());
    }

    // Timing waves out from the destroyed prop.
    std::vector<std::pair<int32_t, float>> Timing;
    std::unordered_set<int32_t> Timed;
    std::deque<std::pair<int32_t, float>> Waves{{Prop.Index, 0.0f}};
    const float Delay = CollapseDelay(*World);
    const float Step = CascadeStep(*World);
    while (!Waves.empty())
    {
        const auto [WIndex, TW] = Waves.front();
        Waves.pop_front();
        const FMapProp& W = All[size_t(WIndex)];
        const FBox WBox = BoxOf(W);
        const FVector WCentre = CentreOf(WBox.Min, WBox.Max);
        Around(W, [&](const FMapProp& F) {
            if (Timed.contains(F.Index)) return;
            const FBox FBoxOf = BoxOf(F);
            if (!Touch(FBoxOf, WBox)) return;
            if (!Lost.contains(F.Index))
            {
                if (F.IsStructural()) return;
                if (!Lost.contains(W.Index) && W.Index != Prop.Index) return;
                if (PropStillHeld(F, Lost)) return;
            }
            const FVector FCentre = CentreOf(FBoxOf.Min, FBoxOf.Max);
            const float H = RoundHalfEven(std::fabs(FCentre.X - WCentre.X) / 512.0f) +
                            RoundHalfEven(std::fabs(FCentre.Y - WCentre.Y) / 512.0f) +
                            RoundHalfEven(std::fabs(FCentre.Z - WCentre.Z) / 384.0f);
            const float TF = TW + Delay + Step * std::max(1.0f, H);
            Timed.insert(F.Index);
            Timing.emplace_back(F.Index, TF);
            if (F.IsStructural()) Waves.emplace_back(F.Index, TF);
        });
    }

    const auto ElapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started)
            .count();
    };
    if (Timing.empty())
    {
        if (World->Options[MapSettings::Debug])
            Log::Format("ZorvMapStructures: {} went - everything around it still stands ({} searched, {} ms)",
                        Prop.Name, Searched, ElapsedMs());
        return;
    }
    if (PackagePath == nullptr) return;
    UNetConnection* Connection = FirstConnection(*World);
    int32_t ScheduledCount = 0;
    int32_t Hanging = 0;
    float Largest = 0.0f;
    for (const auto& [Index, T] : Timing)
    {
        const FMapProp& P = All[size_t(Index)];
        Hanging += P.IsStructural() ? 0 : 1;
        Largest = std::max(Largest, T);
        std::optional<std::string> Path;
        if (P.Package == Prop.Package)
            Path = *PackagePath + "." + std::string(P.ShortPackage()) + ":PersistentLevel." + P.Name;
        else if (Connection != nullptr)
            Path = P.PathFor(Connection);
        if (!Path || ContainsCaseFold(*Path, VendingMachine)) continue;
        if (!Scheduled.insert(Index).second) continue;
        PendingBreaks.push_back({std::move(*Path), TWeakObjectPtr<AActor>(Instigator), Index, Now + T});
        ++ScheduledCount;
    }
    if (ScheduledCount > 0) ++Changes;
    Log::Format("ZorvMapStructures: {} went - {} structure piece(s) lost support, {} prop(s) hang on them; {} "
                "scheduled over {:.2f}s ({} searched, {} ms)",
                Prop.Name, Lost.size(), Hanging, ScheduledCount, Largest, Searched, ElapsedMs());
}

bool ZorvMapStructures::RestsOnWorld(const FMapProp& Piece) const
{
    std::vector<int32_t> Skip;
    for (const FMapProp& Near : ZorvMapProps::PivotsNear(Piece.Location, NearRadius))
    {
        const std::span<const int32_t> Instances = InstancesOf(Near);
        Skip.insert(Skip.end(), Instances.begin(), Instances.end());
    }
    SortUnique(Skip);
    return HeldByWorld(BoxOf(Piece), Skip, 0.35f, 40.0f, 20.0f, 60.0f);
}

bool ZorvMapStructures::PropStillHeld(const FMapProp& Prop, const std::unordered_set<int32_t>& Lost) const
{
    std::vector<int32_t> Skip;
    for (const FMapProp& Near : ZorvMapProps::PivotsNear(Prop.Location, NearRadius))
    {
        if (Near.Index != Prop.Index && !IsGone(Near.Index) && !Lost.contains(Near.Index)) continue;
        const std::span<const int32_t> Instances = InstancesOf(Near);
        Skip.insert(Skip.end(), Instances.begin(), Instances.end());
    }
    SortUnique(Skip);
    return HeldByWorld(BoxOf(Prop), Skip, 0.3f, 30.0f, 10.0f, 40.0f);
}

void ZorvMapStructures::Tick(float Time)
{
    Now = Time;
    if (PendingBreaks.empty()) return;
    const std::span<const FMapProp> All = ZorvMapProps::All();
    // Latest scheduled first: two entries due in one tick break in reverse order.
    for (size_t I = PendingBreaks.size(); I-- > 0;)
    {
        if (Time < PendingBreaks[I].Due) continue;
        FPendingBreak Entry = std::move(PendingBreaks[I]);
        PendingBreaks.erase(PendingBreaks.begin() + std::ptrdiff_t(I));
        Scheduled.erase(Entry.Index);
        Destroyed.insert(Entry.Index);
        ++Changes;
        AskSupportRecheck();
        const FBox Box = BoxOf(All[size_t(Entry.Index)]);
        Break(Entry.Path, Entry.Instigator.Get(), CentreOf(Box.Min, Box.Max));
    }
}

AActor* ZorvMapStructures::Break(const std::string& Path, AActor* Instigator, const FVector& Centre)
{
    UNetDriver* Driver = World->NetDriver.get();
    if (Driver == nullptr) return nullptr;
    ABuildingActor* Live = nullptr;
    try
    {
        Live = dynamic_cast<ABuildingActor*>(ZorvHydrants::StandInFor(*World, Path));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    if (Live == nullptr || Live->bDestroyed) return nullptr;
    if (IsExactly<ABuildingContainer>(Live) || IsExactly<AZorvOrvaneSupplyDrop>(Live) ||
        IsExactly<AZorvOrvaneSupplyDropLlama>(Live) || IsExactly<AZorvOrvaneSupplyDropBalloon>(Live) ||
        IsExactly<AZorvVendingMachine>(Live))
        return nullptr;
    MakeLive(*Driver, *Live, Path);
    if (!Live->MarkDestroyed()) return nullptr;
    PlayBreakCue(*World, *Live, Centre, Instigator);
    return Live;
}

void ZorvMapStructures::MakeLive(UNetDriver& Driver, ABuildingActor& Actor, std::string_view Path)
{
    Actor.bPlayerPlaced = false;
    if (Driver.GetNetworkObjects().Contains(&Actor)) return;
    if (const std::optional<int32_t> HitPoints = ZorvHarvestResources::MaxHealthFor(Path))
        Actor.InitializeLevelActorHitPoints(*HitPoints);
    Actor.SetReplicates(true);
    Driver.AddNetworkActor(Actor);
}

void ZorvMapStructures::PlayBreakCue(UWorld& InWorld, AActor& Actor, const FVector& Centre, AActor* Instigator)
{
    if (!InWorld.Options[MapSettings::BreakCue]) return;
    APawn* Attacker = dynamic_cast<APawn*>(Instigator);
    if (Attacker == nullptr || Attacker->bActorIsBeingDestroyed)
    {
        Attacker = nullptr;
        if (InWorld.NetDriver == nullptr) return;
        for (const UNetConnection* Connection : InWorld.NetDriver->GetClientConnections())
            if (APawn* Pawn = PawnOfConnection(Connection); Pawn != nullptr && !Pawn->bActorIsBeingDestroyed)
            {
                Attacker = Pawn;
                break;
            }
        if (Attacker == nullptr) return;
    }
    const auto* Piece = dynamic_cast<const ABuildingActor*>(&Actor);
    const float Magnitude = float(std::max(Piece != nullptr ? Piece->MaxHealth : 0, 1));
    ZorvDamageSystem::SendHitCue(Attacker, Centre, FVector{0.0f, 0.0f, 1.0f}, nullptr, &Actor, true, false, false,
                                 Magnitude, false, false);
}

// ---- Slots -----------------------------------------------------------------------

namespace
{
struct FSlot
{
    FVector Centre;
    float Base = 0.0f;
    FVector Min;
    FVector Max;
    float CentroidMargin = 10.0f;
};

FSlot SlotOf(const FVector& Pivot, uint8_t BuildingType, float Yaw, bool bAcrossIsY)
{
    FSlot S;
    S.Centre = FBuildingSupportCellIndex::CentroidOf(Pivot, BuildingType, Yaw);
    S.Base = FBuildingSupportCellIndex::BaseLocationOf(Pivot, Yaw).Z;
    float HX = 248.0f, HY = 248.0f, Top = 375.0f;
    if (BuildingType == 0) (bAcrossIsY ? HY : HX) = 6.0f;
    if (BuildingType == 1)
    {
        Top = 15.0f;
        S.CentroidMargin = 13.0f;
    }
    S.Min = {S.Centre.X - HX, S.Centre.Y - HY, S.Base - 18.0f};
    S.Max = {S.Centre.X + HX, S.Centre.Y + HY, S.Base + Top};
    return S;
}

bool MeetsSlot(const FMapProp& Prop, const FSlot& Slot)
{
    if (!Overlaps(ZorvMapStructures::BoxOf(Prop), Slot.Min, Slot.Max)) return false;
    if (Prop.UseCentroidForBlockBuildingsCheck)
    {
        const FVector C = Prop.Centroid();
        if (!(C.X > Slot.Min.X && C.X < Slot.Max.X && C.Y > Slot.Min.Y && C.Y < Slot.Max.Y && C.Z > Slot.Min.Z &&
              C.Z < Slot.Max.Z && C.Z >= Slot.Base + Slot.CentroidMargin))
            return false;
    }
    const std::span<const int32_t> Instances = ZorvMapStructures::InstancesOf(Prop);
    return Instances.empty() || WorldCollision::InstancesOverlapBox(Instances, Slot.Min, Slot.Max);
}

bool BlocksBuildings(const FMapProp& Prop) { return !Prop.DoNotBlockBuildings || Prop.ForceBlockBuildings; }
} // namespace

bool ZorvMapStructures::SlotBlocked(const FVector& Pivot, uint8_t BuildingType, const FMapProp*& Blocker,
                                    float Yaw) const
{
    Blocker = nullptr;
    if (!ZorvMapProps::HasPieceKinds()) return false;
    const bool bAcrossIsY = std::fabs(std::cos(Yaw * 3.1415927f / 180.0f)) > 0.5f;
    const FSlot Slot = SlotOf(Pivot, BuildingType, Yaw, bAcrossIsY);
    bool bBlocked = false;
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear(Slot.Centre, NearRadius))
    {
        if (IsGone(Prop.Index) || Prop.DestroyOnPlayerBuildingPlacement || !BlocksBuildings(Prop)) continue;
        if (!MeetsSlot(Prop, Slot)) continue;
        bBlocked = true;
        const bool bSameKind = (BuildingType == 0 && (Prop.Kind == EMapPieceKind::Wall ||
                                                      Prop.Kind == EMapPieceKind::PropWall)) ||
                               (BuildingType == 1 && Prop.Kind == EMapPieceKind::Floor);
        if (bSameKind && FVector::DistSquared(Prop.Location, Pivot) < 4096.0f) Blocker = &Prop;
    }
    return bBlocked;
}

void ZorvMapStructures::ClearPropsUnder(ABuildingActor& Piece, UNetConnection* Connection)
{
    if (!World->Options[MapSettings::BuildClearsProps] || !ZorvMapProps::HasPieceKinds()) return;
    if (Connection == nullptr) Connection = FirstConnection(*World);
    if (Connection == nullptr) return;
    const float Yaw = Piece.Rotation.Yaw;
    bool bAcrossIsY = true;
    if (Piece.BuildingType == EZorvBuildingType::Wall)
    {
        const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(Piece, Piece.Location, Yaw);
        bAcrossIsY = !(Box.Max.X - Box.Min.X < Box.Max.Y - Box.Min.Y);
    }
    const FSlot Slot = SlotOf(Piece.Location, uint8_t(Piece.BuildingType), Yaw, bAcrossIsY);
    APawn* Instigator = PawnOfConnection(Connection);
    std::vector<std::string> Cleared;
    int32_t Left = 0;
    // Breaking a prop may lead to a collapse that schedules others; collect
    // first so the walk sees the sets as they were.
    std::vector<const FMapProp*> Candidates;
    for (const FMapProp& Prop : ZorvMapProps::PivotsNear(Slot.Centre, NearRadius))
        if (Prop.DestroyOnPlayerBuildingPlacement && !IsGone(Prop.Index) && BlocksBuildings(Prop) &&
            MeetsSlot(Prop, Slot))
            Candidates.push_back(&Prop);
    for (const FMapProp* Prop : Candidates)
    {
        if (IsGone(Prop->Index)) continue;
        const std::optional<std::string> Path = Prop->PathFor(Connection);
        if (!Path)
        {
            ++Left;
            continue;
        }
        if (ContainsCaseFold(*Path, VendingMachine)) continue;
        const FBox Box = BoxOf(*Prop);
        AActor* Broken = Break(*Path, Instigator, CentreOf(Box.Min, Box.Max));
        if (Broken == nullptr) continue;
        Cleared.push_back(Prop->Name);
        OnLevelActorDestroyed(*Broken, Prop->Location, Instigator);
    }
    if (Cleared.empty() && Left == 0) return;
    std::string Names;
    for (size_t I = 0; I < Cleared.size() && I < 8; ++I) Names += (I == 0 ? "" : ", ") + Cleared[I];
    Log::Format("ZorvMapStructures: {} ({}) was placed over {} prop(s){} - cleared: {}", Piece.Name.ToString(),
                int32_t(Piece.BuildingType), Cleared.size(),
                Left > 0 ? fmt::format(" (+{} left: their sublevel has several copies loaded)", Left) : std::string(),
                Names);
}

} // namespace vorel
