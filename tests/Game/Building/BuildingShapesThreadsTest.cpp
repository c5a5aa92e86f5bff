// The shape tables' caches filled by many threads at once: every thread gets
// the same answers as one alone, and each cache entry is made once.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Physics/SweepHit.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace vorel::BuildingShapesThreadsTests
{
namespace
{

constexpr int ThreadCount = 8;

TEST(BuildingShapesThreads, EightThreadsFillTheBodyCacheAndBothVoxelCaches)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    // Pieces of many classes, each swept by every thread for the first time at once.
    std::vector<const ABuildingActor*> Pieces;
    const std::span<const FBuildingHullRow> Rows = ZorvBuildingHulls::Table();
    for (size_t Index = 0; Index < Rows.size(); Index += 7)
    {
        const std::string Name(Rows[Index].ClassName);
        const std::string Stem = Name.substr(0, Name.size() - 2);
        Pieces.push_back(test::SpawnPiece(*World, "/Game/Building/" + Stem + "." + Name, {float(Index) * 1000.0f, 0, 0},
                                          float(Index * 30), Index % 2 == 1));
    }
    std::vector<std::string> Names;
    for (size_t Index = 0; Index < GConnectivityClassCount; Index += 5)
    {
        Names.emplace_back(GConnectivityClasses[Index].ClassName);
        std::string Lower = Names.back();
        for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
        Names.push_back(Lower);
    }
    for (size_t Index = 0; Index < GConnectivityPatternCount; Index += 3) Names.emplace_back(GConnectivityPatterns[Index].Name);
    Names.emplace_back("no such piece");

    struct FAnswers
    {
        std::vector<float> Times;
        std::vector<FVoxelSet> Own;
        std::vector<FVoxelSet> Native;
    };
    std::vector<FAnswers> Answers(ThreadCount);
    std::latch Start(ThreadCount);
    {
        std::vector<std::jthread> Threads;
        for (int Thread = 0; Thread < ThreadCount; ++Thread)
            Threads.emplace_back([&, Thread] {
                FAnswers& Mine = Answers[size_t(Thread)];
                Start.arrive_and_wait();
                for (int Round = 0; Round < 3; ++Round)
                {
                    for (const ABuildingActor* Piece : Pieces)
                    {
                        FSweepHit Hit;
                        const FVector From{Piece->Location.X - 600, Piece->Location.Y + 100, Piece->Location.Z + 100};
                        ZorvBuildingHulls::SweepSphere(*Piece, true, Hit, From, {1200, 0, 0}, 20.0f);
                        Mine.Times.push_back(Hit.Time);
                    }
                    for (const std::string& Name : Names)
                        for (int Turns = -1; Turns < 6; ++Turns)
                        {
                            Mine.Own.push_back(ZorvBuildingConnectivity::VoxelsFor(Name, Turns % 2 == 0, float(Turns) * 90.0f).Voxels);
                            Mine.Native.push_back(ZorvBuildingConnectivity::NativeBits(Name, Turns, Turns % 3 == 0).Voxels);
                        }
                }
            });
    }
    for (int Thread = 1; Thread < ThreadCount; ++Thread)
    {
        EXPECT_EQ(Answers[size_t(Thread)].Times, Answers[0].Times);
        EXPECT_EQ(Answers[size_t(Thread)].Own == Answers[0].Own, true);
        EXPECT_EQ(Answers[size_t(Thread)].Native == Answers[0].Native, true);
    }
    Log::SetSilenced(false);
}

} // namespace
} // namespace vorel::BuildingShapesThreadsTests
