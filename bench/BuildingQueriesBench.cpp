// The queries against player builds that every projectile, vehicle and
// pickup step meets: a sphere swept against one warm piece's hulls, the
// first piece on a short step, a sphere along it and a point test among 200
// registered pieces, and the same sweeps and connectivity questions asked by
// eight threads at once.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/SweepHit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorel::BuildingQueriesBenches
{
namespace
{

struct FStep
{
    FVector Start;
    FVector Delta;
};

// Steps of Length from random points of the box, in random directions.
std::vector<FStep> RandomSteps(const FVector& Min, const FVector& Max, float Length, uint32_t Seed)
{
    std::mt19937 Random(Seed);
    std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
    std::vector<FStep> Steps(1024);
    for (FStep& Step : Steps)
    {
        Step.Start = {Min.X + (Max.X - Min.X) * Unit(Random), Min.Y + (Max.Y - Min.Y) * Unit(Random),
                      Min.Z + (Max.Z - Min.Z) * Unit(Random)};
        FVector Direction{Unit(Random) * 2.0f - 1.0f, Unit(Random) * 2.0f - 1.0f, Unit(Random) * 2.0f - 1.0f};
        const float Norm = std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z);
        Step.Delta = {Direction.X / Norm * Length, Direction.Y / Norm * Length, Direction.Z / Norm * Length};
    }
    return Steps;
}

// One world for every benchmark here, built once and only read afterwards:
// three single pieces for the warm sweeps, and a 10 x 10 base of floors with
// a wall on the south edge of every cell (200 registered pieces).
struct FBuildsRig
{
    FBuildsRig()
    {
        Log::SetSilenced(true);
        World = test::MakeWorldForTest();
        Single.push_back(test::SpawnPiece(*World, test::PiecePath("W", 1, "Solid"), {0, 256, 0}));
        Single.push_back(test::SpawnPiece(*World, test::PiecePath("W", 1, "DoorC"), {0, 256, 0}));
        Single.push_back(test::SpawnPiece(*World, test::PiecePath("W", 1, "StairW"), {0, 0, 0}));
        const FVector Offset{100000, 0, 0};
        for (int X = 0; X < 10; ++X)
            for (int Y = 0; Y < 10; ++Y)
            {
                const FVector Cell{Offset.X + float(X) * 512.0f, float(Y) * 512.0f, 0.0f};
                test::PlacePiece(*World, test::PiecePath("M", 1, "Floor"), Cell);
                test::PlacePiece(*World, test::PiecePath("S", 2, "Solid"), {Cell.X, Cell.Y + 256.0f, 0.0f});
            }
        BaseMin = {Offset.X - 256.0f, -256.0f, -50.0f};
        BaseMax = {Offset.X + 9.5f * 512.0f, 9.5f * 512.0f, 450.0f};
        // A mixed set of classes, many hulls between them, for the threaded sweeps.
        for (size_t Index = 0; Index < ZorvBuildingHulls::Table().size(); Index += 19)
        {
            const std::string Name(ZorvBuildingHulls::Table()[Index].ClassName);
            const std::string Stem = Name.substr(0, Name.size() - 2);
            Mixed.push_back(test::SpawnPiece(*World, "/Game/Building/" + Stem + "." + Name, {0, 0, 0}));
        }
        // Warm every cache the timed loops use.
        for (const ABuildingActor* Piece : Single) Warm(*Piece);
        for (const ABuildingActor* Piece : Mixed) Warm(*Piece);
        Log::SetSilenced(false);
    }

    static void Warm(const ABuildingActor& Piece)
    {
        FSweepHit Hit;
        ZorvBuildingHulls::SweepSphere(Piece, true, Hit, {-600, 100, 100}, {1200, 0, 0}, 20.0f);
    }

    std::unique_ptr<UWorld> World;
    std::vector<ABuildingActor*> Single;
    std::vector<ABuildingActor*> Mixed;
    FVector BaseMin;
    FVector BaseMax;
};

FBuildsRig& Rig()
{
    static FBuildsRig* const Shared = new FBuildsRig();
    return *Shared;
}

// Part of the samples touch the piece: starts 300 to 600 units from its
// centre, moving 500 units roughly towards it, radius 20.
void BM_HullSweepSphereWarmPiece(benchmark::State& State)
{
    const ABuildingActor& Piece = *Rig().Single[size_t(State.range(0))];
    const std::vector<FStep> Steps = RandomSteps({-600, -350, -200}, {600, 850, 600}, 500.0f, 11);
    std::vector<FStep> Aimed = Steps;
    for (FStep& Step : Aimed)
    {
        const FVector Towards{0.0f - Step.Start.X, 256.0f - Step.Start.Y, 192.0f - Step.Start.Z};
        const float Norm = std::sqrt(Towards.X * Towards.X + Towards.Y * Towards.Y + Towards.Z * Towards.Z);
        if (Norm > 1.0f)
            Step.Delta = {Towards.X / Norm * 500.0f + Step.Delta.X * 0.2f, Towards.Y / Norm * 500.0f + Step.Delta.Y * 0.2f,
                          Towards.Z / Norm * 500.0f + Step.Delta.Z * 0.2f};
    }
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FStep& Step = Aimed[Next++ & 1023];
        FSweepHit Hit;
        Hits += ZorvBuildingHulls::SweepSphere(Piece, true, Hit, Step.Start, Step.Delta, 20.0f) ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["HitRate"] = double(Hits) / double(State.iterations());
    State.SetLabel(Piece.ClassShortName);
}
BENCHMARK(BM_HullSweepSphereWarmPiece)->Arg(0)->Arg(1)->Arg(2);

// A 100-unit step from anywhere inside the 200-piece base (pieces within
// reach of most steps), nearest piece first.
void BM_FirstHitStepAmongPieces(benchmark::State& State)
{
    FBuildsRig& Shared = Rig();
    const BuildingStructuralSupportSystem& Support = Shared.World->GetSubsystem<BuildingStructuralSupportSystem>();
    const std::vector<FStep> Steps = RandomSteps(Shared.BaseMin, Shared.BaseMax, 100.0f, 13);
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FStep& Step = Steps[Next++ & 1023];
        const FVector End{Step.Start.X + Step.Delta.X, Step.Start.Y + Step.Delta.Y, Step.Start.Z + Step.Delta.Z};
        const FBuildingFirstHit Hit = Support.FirstHit(Step.Start, End, nullptr);
        Hits += Hit.Hit ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["HitRate"] = double(Hits) / double(State.iterations());
    State.counters["Pieces"] = double(Support.Registered.Num());
}
BENCHMARK(BM_FirstHitStepAmongPieces);

// The builds' part of the combined sphere sweep for the same steps, radius 20
// (a projectile's or a pickup's).
void BM_SweepSphereStepAmongPieces(benchmark::State& State)
{
    FBuildsRig& Shared = Rig();
    const BuildingStructuralSupportSystem& Support = Shared.World->GetSubsystem<BuildingStructuralSupportSystem>();
    const std::vector<FStep> Steps = RandomSteps(Shared.BaseMin, Shared.BaseMax, 100.0f, 13);
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FStep& Step = Steps[Next++ & 1023];
        FSweepHit Hit;
        Support.SweepSphere(nullptr, Hit, Step.Start, Step.Delta, 20.0f);
        Hits += Hit.Time <= 1.0f ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["HitRate"] = double(Hits) / double(State.iterations());
}
BENCHMARK(BM_SweepSphereStepAmongPieces);

// Whether a point inside the base lies inside a piece, as the walked-ground
// recorder asks.
void BM_IsSolidAmongPieces(benchmark::State& State)
{
    FBuildsRig& Shared = Rig();
    const BuildingStructuralSupportSystem& Support = Shared.World->GetSubsystem<BuildingStructuralSupportSystem>();
    const std::vector<FStep> Points = RandomSteps(Shared.BaseMin, Shared.BaseMax, 0.0f, 19);
    size_t Next = 0;
    int64_t Solid = 0;
    for (auto _ : State)
    {
        const bool bSolid = Support.IsSolid(Points[Next++ & 1023].Start, nullptr);
        Solid += bSolid ? 1 : 0;
        benchmark::DoNotOptimize(bSolid);
    }
    State.counters["SolidRate"] = double(Solid) / double(State.iterations());
}
BENCHMARK(BM_IsSolidAmongPieces);

// Every thread sweeps the same classes in turn; the per-thread rate with 8
// threads against 1 shows whether the warm path shares anything written.
void BM_HullSweepSphereSameClassesThreads(benchmark::State& State)
{
    const std::vector<ABuildingActor*>& Pieces = Rig().Mixed;
    const std::vector<FStep> Steps = RandomSteps({-600, -350, -200}, {600, 850, 600}, 800.0f, 17 + State.thread_index());
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FStep& Step = Steps[Next & 1023];
        const ABuildingActor& Piece = *Pieces[Next % Pieces.size()];
        ++Next;
        FSweepHit Hit;
        Hits += ZorvBuildingHulls::SweepSphere(Piece, true, Hit, Step.Start, Step.Delta, 20.0f) ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["HitRate"] = double(Hits) / double(State.iterations());
}
BENCHMARK(BM_HullSweepSphereSameClassesThreads)->Threads(1)->Threads(8)->UseRealTime();

// Neighbouring placements of a few classes (turned, mirrored, touching or
// a cell apart), asked by every thread in turn.
struct FPair
{
    std::string A;
    uint8_t TypeA;
    FVector LocationA;
    bool bMirroredA;
    std::string B;
    uint8_t TypeB;
    FVector LocationB;
    bool bMirroredB;
    float YawA;
    float YawB;
};

std::vector<FPair> ConnectivityPairs()
{
    const char* const Floors[] = {"PBWA_W1_Floor_C", "PBWA_S2_Floor_C", "PBWA_M3_Floor_C"};
    const char* const Walls[] = {"PBWA_W1_Solid_C", "PBWA_S1_DoorC_C", "PBWA_M2_WindowC_C", "PBWA_W3_HalfWall_C"};
    const char* const Stairs[] = {"PBWA_W1_StairW_C", "PBWA_M1_StairR_C"};
    std::vector<FPair> Pairs;
    for (int Index = 0; Index < 64; ++Index)
    {
        const float Yaw = float(Index % 4) * 90.0f;
        const bool bMirrored = Index % 5 == 0;
        const FVector Near{float(Index % 3) * 512.0f, 0.0f, 0.0f};
        Pairs.push_back({Floors[Index % 3], 1, {0, 0, 0}, false, Walls[Index % 4], 0, {0, 256, 0}, bMirrored, 0.0f, Yaw});
        Pairs.push_back({Floors[(Index + 1) % 3], 1, {0, 0, 0}, bMirrored, Floors[Index % 3], 1, Near, false, Yaw, 0.0f});
        Pairs.push_back({Stairs[Index % 2], 5, {0, 0, 0}, bMirrored, Walls[(Index + 1) % 4], 0, {0, 256, 0}, false, Yaw,
                         Yaw});
    }
    return Pairs;
}

void BM_AreConnectedNativeThreads(benchmark::State& State)
{
    Rig();
    const std::vector<FPair> Pairs = ConnectivityPairs();
    size_t Next = 0;
    int64_t Connected = 0;
    for (const FPair& P : Pairs)
        ZorvBuildingConnectivity::AreConnectedNative(P.A, P.TypeA, P.LocationA, P.bMirroredA, P.B, P.TypeB, P.LocationB,
                                                     P.bMirroredB, P.YawA, P.YawB);
    for (auto _ : State)
    {
        const FPair& P = Pairs[Next++ % Pairs.size()];
        const FConnectivityAnswer Answer = ZorvBuildingConnectivity::AreConnectedNative(
            P.A, P.TypeA, P.LocationA, P.bMirroredA, P.B, P.TypeB, P.LocationB, P.bMirroredB, P.YawA, P.YawB);
        Connected += Answer.Connected ? 1 : 0;
        benchmark::DoNotOptimize(Answer);
    }
    State.counters["ConnectedRate"] = double(Connected) / double(State.iterations());
}
BENCHMARK(BM_AreConnectedNativeThreads)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
} // namespace vorel::BuildingQueriesBenches
