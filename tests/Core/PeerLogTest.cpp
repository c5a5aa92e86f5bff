#include "Core/Log.h"
#include "Core/PeerLog.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

int PeerLogTestAllowedOf(uint64_t Source, int Attempts)
{
    const FPeerLog::FSourceScope Scope(Source);
    int Allowed = 0;
    for (int Attempt = 0; Attempt < Attempts; ++Attempt) Allowed += FPeerLog::Allow() ? 1 : 0;
    return Allowed;
}

TEST(PeerLog, BudgetsPerSourceAndOverall)
{
    FLogCapture Capture; // a fresh window
    const int64_t SuppressedBefore = FPeerLog::SuppressedTotal();
    EXPECT_EQ(PeerLogTestAllowedOf(1001, 50), FPeerLog::PerSourceLines);
    // Another source has its own share.
    EXPECT_EQ(PeerLogTestAllowedOf(2002, 5), 5);
    // Many sources together stop at the overall budget.
    int Allowed = FPeerLog::PerSourceLines + 5;
    for (uint64_t Source = 3000; Source < 3100; ++Source) Allowed += PeerLogTestAllowedOf(Source * 7919, 10);
    EXPECT_EQ(Allowed, FPeerLog::OverallLines);
    EXPECT_GT(FPeerLog::SuppressedTotal(), SuppressedBefore);
    EXPECT_FALSE(Capture.Contains("suppressed")) << "not before the window has passed";
}

TEST(PeerLog, PeerLinesAreWrittenWithinTheBudgetOnly)
{
    FLogCapture Capture;
    const FPeerLog::FSourceScope Scope(4242);
    for (int Index = 0; Index < 1000; ++Index) Log::FormatFromPeer("peer line {}", Index);
    EXPECT_EQ(Capture.CountOf("peer line "), static_cast<size_t>(FPeerLog::PerSourceLines));
}

} // namespace
} // namespace vorel
