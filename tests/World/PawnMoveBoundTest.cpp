// The move bound's credit: what a pawn may cover from rest, over time, in a
// late burst, after a launch, and what it never admits.

#include "World/PawnMoveBound.h"
#include "World/PawnPlaceHistory.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel
{
namespace
{

constexpr float Slack = 1.5f;
constexpr uint8_t Walking = 1;
constexpr uint8_t Skydiving = 20;

struct FMove
{
    float Time;
    FVector To;
    bool bAdmitted;
};

struct FBoundCase
{
    const char* Name;
    uint8_t Mode;
    bool bInVehicle;
    std::vector<FMove> Moves;
};

TEST(PawnMoveBound, ACreditOfTravelRefillsAtTheStatesSpeed)
{
    const FPawnMoveBound::FSpeeds OnFoot = FPawnMoveBound::SpeedsFor(Walking, false);
    const float Sprint = OnFoot.Horizontal * Slack;
    const float Full = Sprint * FPawnMoveBound::CreditSeconds + FPawnMoveBound::StepMargin;
    const float Inf = std::numeric_limits<float>::infinity();
    const FBoundCase Cases[] = {
        {"a walk from rest covers the full credit at once", Walking, false, {{0.0f, {Full - 1.0f, 0, 0}, true}}},
        {"one unit more than the credit is refused", Walking, false, {{0.0f, {Full + 1.0f, 0, 0}, false}}},
        {"a refused move spends nothing", Walking, false,
         {{0.0f, {Full + 1.0f, 0, 0}, false}, {0.0f, {Full - 1.0f, 0, 0}, true}}},
        {"a sprint of a second covers a second's travel", Walking, false,
         {{0.0f, {Full - 1.0f, 0, 0}, true},
          {1.0f, {Full - 1.0f + Sprint - 1.0f, 0, 0}, true},
          {1.0f, {Full - 1.0f + Sprint + 3.0f, 0, 0}, false}}},
        {"quiet for ten seconds keeps at most one second of credit", Walking, false,
         {{0.0f, {0, 0, 0}, true}, {10.0f, {Full + 1.0f, 0, 0}, false}}},
        {"a climb is bound apart from the ground covered", Walking, false,
         {{0.0f, {Full - 1.0f, 0, Full - 1.0f}, true}}},
        {"a fall may be faster than any walk", Walking, false, {{0.0f, {0, 0, -3000.0f}, true}}},
        {"a dive covers more ground than a sprint", Skydiving, false, {{0.0f, {Full + 500.0f, 0, 0}, true}}},
        {"a vehicle covers more ground still", Walking, true, {{0.0f, {4000.0f, 0, 0}, true}}},
        {"a place that is not finite is never admitted", Walking, false, {{0.0f, {Inf, 0, 0}, false}}},
        {"a NaN place is never admitted", Walking, false,
         {{0.0f, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, false}}},
    };
    for (const FBoundCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FPawnMoveBound Bound;
        FVector At;
        for (const FMove& Move : Case.Moves)
        {
            const bool bAdmitted =
                Bound.Admit(At, Move.To, FPawnMoveBound::SpeedsFor(Case.Mode, Case.bInVehicle), Slack, Move.Time);
            EXPECT_EQ(bAdmitted, Move.bAdmitted) << Move.To.ToString() << " at " << Move.Time;
            if (bAdmitted) At = Move.To;
        }
    }
}

TEST(PawnMoveBound, ALaunchRaisesTheBoundForItsFlightOnly)
{
    const FPawnMoveBound::FSpeeds Falling = FPawnMoveBound::SpeedsFor(3, false);
    const FVector Launch{0.0f, 0.0f, 4500.0f};
    const float Flight = FPawnMoveBound::LaunchSeconds(Launch);
    EXPECT_GT(Flight, 2.0f * 4500.0f / 980.0f);

    FPawnMoveBound Bound;
    FVector At;
    // Without the launch a climb at its speed runs out of credit.
    EXPECT_TRUE(Bound.Admit(At, FVector{0, 0, 500.0f}, Falling, Slack, 0.0f));
    EXPECT_FALSE(Bound.Admit(FVector{0, 0, 500.0f}, FVector{0, 0, 2000.0f}, Falling, Slack, 0.1f));

    Bound.Raise(Launch, Flight, 0.1f);
    At = FVector{0, 0, 500.0f};
    for (float Time = 0.1f; Time < 1.0f; Time += 1.0f / 60.0f)
    {
        const FVector To{At.X, At.Y, At.Z + 4500.0f / 60.0f};
        ASSERT_TRUE(Bound.Admit(At, To, Falling, Slack, Time)) << Time;
        At = To;
    }
    EXPECT_TRUE(Bound.IsRaised(Flight));
    EXPECT_FALSE(Bound.IsRaised(0.1f + Flight));
    // Long after the flight the climb is the state's again.
    const float Later = 0.1f + Flight + 5.0f;
    EXPECT_TRUE(Bound.Admit(At, At, Falling, Slack, Later));
    EXPECT_FALSE(Bound.Admit(At, FVector{At.X, At.Y, At.Z + 3000.0f}, Falling, Slack, Later));
}

TEST(PawnPlaceHistory, KeepsSpacedSamplesNewestFirstWithinItsRing)
{
    FPawnPlaceHistory History;
    for (int Index = 0; Index < 100; ++Index)
        History.Record(FVector{float(Index), 0, 0}, float(Index) * 0.01f);
    // 100 moves 10 ms apart: about one sample each 40 ms, the newest kept.
    std::vector<FPawnPlaceHistory::FSample> Seen;
    History.NewestFirst([&](const FPawnPlaceHistory::FSample& Sample) {
        Seen.push_back(Sample);
        return true;
    });
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen.front().Place, (FVector{99, 0, 0}));
    for (size_t Index = 1; Index < Seen.size(); ++Index) EXPECT_LT(Seen[Index].Time, Seen[Index - 1].Time);
    // Two steps back always lie a spacing apart: the samples are not every move.
    for (size_t Index = 2; Index < Seen.size(); ++Index)
        EXPECT_GE(Seen[Index - 2].Time - Seen[Index].Time, FPawnPlaceHistory::SampleSpacing - 1e-4f);
    EXPECT_LE(Seen.size(), FPawnPlaceHistory::Capacity);
    EXPECT_LE(Seen.back().Time, 0.99f - 0.7f) << "the ring reaches back most of a second";
}

} // namespace
} // namespace vorel
