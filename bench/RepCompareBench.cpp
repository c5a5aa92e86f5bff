#include "Core/ErederIzuravi.h"
#include "Core/Object.h"
#include "Core/ObjectArena.h"
#include "Replication/RepLayout.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/SharedCompareFrame.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// A pawn-sized object: what a player pawn replicates, by value family.
class FBenchPawn : public UObject
{
public:
    std::array<float, 24> Floats{};
    std::array<int32_t, 12> Ints{};
    std::array<uint8_t, 12> Bytes{};
    std::array<FVector, 6> Vectors{};
    FRotator Rotation;
    FRepMovement Movement;
    UObject* Weapon = nullptr;
    uint8_t Role = 3;
    uint8_t RemoteRole = 1;
};

const FBenchPawn& AsPawn(FRepObject Object)
{
    return RepObjectAs<FBenchPawn>(Object);
}

// 60 properties in the client's order: roles, movement, then the rest, the
// getters shared by family and told apart by their parameter.
std::vector<FRepPropertyDef> BenchPawnDefinitions()
{
    std::vector<FRepPropertyDef> Defs;
    auto Add = [&](std::string Name, ERepPropertyKind Kind, int64_t Param) -> FRepPropertyDef& {
        FRepPropertyDef& Def = Defs.emplace_back(std::move(Name), Kind);
        Def.GetterParam = Param;
        return Def;
    };
    Add("Role", ERepPropertyKind::ByteEnum, 0).GetByteValue = [](FRepObject O, int64_t) { return AsPawn(O).Role; };
    Add("RemoteRole", ERepPropertyKind::ByteEnum, 0).GetByteValue = [](FRepObject O, int64_t) { return AsPawn(O).RemoteRole; };
    Add("ReplicatedMovement", ERepPropertyKind::RepMovement, 0).GetRepMovementValue = [](FRepObject O, int64_t) {
        return AsPawn(O).Movement;
    };
    Add("CurrentWeapon", ERepPropertyKind::ObjectRef, 0).GetObjectValue = [](FRepObject O, int64_t) { return AsPawn(O).Weapon; };
    Add("ControlRotation", ERepPropertyKind::Rotator, 0).GetRotatorValue = [](FRepObject O, int64_t) {
        return std::optional<FRotator>(AsPawn(O).Rotation);
    };
    for (int64_t I = 0; I < 24; ++I)
        Add("Float" + std::to_string(I), ERepPropertyKind::Float, I).GetFloatValue = [](FRepObject O, int64_t P) {
            return AsPawn(O).Floats[size_t(P)];
        };
    for (int64_t I = 0; I < 12; ++I)
        Add("Int" + std::to_string(I), ERepPropertyKind::Int, I).GetIntValue = [](FRepObject O, int64_t P) {
            return AsPawn(O).Ints[size_t(P)];
        };
    for (int64_t I = 0; I < 12; ++I)
        Add("Byte" + std::to_string(I), ERepPropertyKind::Bool, I).GetByteValue = [](FRepObject O, int64_t P) {
            return AsPawn(O).Bytes[size_t(P)];
        };
    for (int64_t I = 0; I < 6; ++I)
        Add("Vector" + std::to_string(I), ERepPropertyKind::VectorQuantize100, I).GetVectorValue =
            [](FRepObject O, int64_t P) { return std::optional<FVector>(AsPawn(O).Vectors[size_t(P)]); };
    return Defs;
}

struct FBenchWorld
{
    static constexpr int Connections = 100;

    FRepLayout Layout{BenchPawnDefinitions()};
    FRepNameSet Names;
    FObjectArena Arena;
    FBenchPawn* Pawn;
    std::vector<FRepShadow> Shadows{Connections};
    FRepChangeList Changes;

    FBenchWorld()
    {
        for (const std::string& Name : Layout.PropertyNames()) Names.Add(Name);
        Pawn = Arena.Adopt(std::make_unique<FBenchPawn>());
    }
};

enum EBenchMode : int64_t
{
    // Every getter for every connection.
    Direct = 0,
    // Shared frames: each getter once per thread and frame.
    FrameValues = 1,
    // Shared frames and skip-unchanged.
    SkipUnchanged = 2,
};

const char* ModeLabel(int64_t Mode)
{
    return Mode == Direct ? "direct" : Mode == FrameValues ? "frame values" : "skip-unchanged";
}

// One replication pass over 100 connections of one pawn. Fresh: the pawn
// moves and a few values change every pass, so every connection is sent
// something; quiet: nothing changed since the last pass. Time is per pass;
// items are connections.
void RunComparePass(benchmark::State& State, bool bFresh)
{
    const int64_t Mode = State.range(0);
    const bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    FRepLayout::SetSkipUnchangedEnabled(Mode == SkipUnchanged);
    FBenchWorld World;
    int64_t Changed = 0;
    int32_t Step = 0;
    auto Pass = [&] {
        const int32_t Frame = Mode == Direct ? 0 : FRepLayout::NewSharedFrame(RErederIzuravi{});
        FSharedPassScope Scope(Frame);
        for (FRepShadow& Shadow : World.Shadows)
        {
            if (World.Layout.CompareProperties(*World.Pawn, World.Names, Shadow, World.Changes))
            {
                Changed += int64_t(World.Changes.Num());
                FRepLayout::CommitShadowState(World.Changes, Shadow);
            }
        }
    };
    // Channels open: every shadow holds the pawn's values.
    Pass();
    Pass();
    Changed = 0;
    for (auto _ : State)
    {
        if (bFresh)
        {
            ++Step;
            World.Pawn->Movement.Location.X = float(Step);
            World.Pawn->Floats[3] = float(Step % 7);
            World.Pawn->Ints[5] = Step;
        }
        Pass();
    }
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
    State.SetItemsProcessed(State.iterations() * FBenchWorld::Connections);
    State.counters["changes/pass"] = benchmark::Counter(double(Changed) / double(std::max<int64_t>(1, State.iterations())));
    State.SetLabel(ModeLabel(Mode));
}

void BM_RepComparePawnFresh(benchmark::State& State)
{
    RunComparePass(State, true);
}
BENCHMARK(BM_RepComparePawnFresh)->Arg(Direct)->Arg(FrameValues)->Arg(SkipUnchanged);

void BM_RepComparePawnQuiet(benchmark::State& State)
{
    RunComparePass(State, false);
}
BENCHMARK(BM_RepComparePawnQuiet)->Arg(Direct)->Arg(FrameValues)->Arg(SkipUnchanged);

// Many moving pawns, each seen by every connection: 100 pawns x 100
// connections, so that every shadow (slots and byte buffers) is cold when
// its turn comes, as on a full server. Every pass moves every pawn; each
// connection compares and commits each pawn, copying the change list's
// values into the shadow (0) or letting the shadow take them (1). Time is
// per pass; items are comparisons.
void BM_RepCompareMovingPawnsColdShadows(benchmark::State& State)
{
    constexpr int Pawns = 100;
    constexpr int Connections = 100;
    const bool bTake = State.range(0) != 0;
    const bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    FRepLayout::SetSkipUnchangedEnabled(true);
    const FRepLayout Layout{BenchPawnDefinitions()};
    FRepNameSet Names;
    for (const std::string& Name : Layout.PropertyNames()) Names.Add(Name);
    FObjectArena Arena;
    std::vector<FBenchPawn*> Subjects;
    for (int Pawn = 0; Pawn < Pawns; ++Pawn) Subjects.push_back(Arena.Adopt(std::make_unique<FBenchPawn>()));
    // Shadows of one connection side by side, as a connection's channels are.
    std::vector<FRepShadow> Shadows(size_t(Pawns) * Connections);
    FRepChangeList Changes;
    int32_t Step = 0;
    auto Pass = [&] {
        FSharedPassScope Scope(FRepLayout::NewSharedFrame(RErederIzuravi{}));
        for (int Connection = 0; Connection < Connections; ++Connection)
            for (int Pawn = 0; Pawn < Pawns; ++Pawn)
            {
                FRepShadow& Shadow = Shadows[size_t(Connection) * Pawns + size_t(Pawn)];
                if (!Layout.CompareProperties(*Subjects[size_t(Pawn)], Names, Shadow, Changes)) continue;
                if (bTake)
                    FRepLayout::CommitShadowStateTakingValues(Changes, Shadow);
                else
                    FRepLayout::CommitShadowState(Changes, Shadow);
            }
    };
    auto Move = [&] {
        ++Step;
        for (FBenchPawn* Pawn : Subjects)
        {
            Pawn->Movement.Location.X = float(Step);
            Pawn->Movement.Rotation.Yaw = float(Step % 360);
        }
    };
    Pass();
    Move();
    Pass();
    for (auto _ : State)
    {
        Move();
        Pass();
    }
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
    State.SetItemsProcessed(State.iterations() * Pawns * Connections);
    State.SetLabel(bTake ? "taking commit" : "copying commit");
}
BENCHMARK(BM_RepCompareMovingPawnsColdShadows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
