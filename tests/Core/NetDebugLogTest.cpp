#include "Core/NetDebugLog.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorel
{
namespace
{

// Turns the verbose switch for one test and puts it back afterwards.
class FVerboseFor
{
public:
    explicit FVerboseFor(bool bEnabled) : bWas(NetDebugLog::VerboseEnabled()) { NetDebugLog::SetVerboseEnabled(bEnabled); }
    ~FVerboseFor()
    {
        NetDebugLog::DropBuffer();
        NetDebugLog::SetVerboseEnabled(bWas);
    }

private:
    bool bWas;
};

TEST(NetDebugLog, SilentWhenVerboseIsOff)
{
    FVerboseFor Verbose(false);
    FLogCapture Capture;
    NetDebugLog::Write("straight");
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("buffered");
    NetDebugLog::Flush();
    EXPECT_EQ(Capture.Text(), "");
    EXPECT_FALSE(NetDebugLog::HasBuffer());
}

TEST(NetDebugLog, BuffersUntilFlushThenPrintsAtOnce)
{
    FVerboseFor Verbose(true);
    FLogCapture Capture;
    NetDebugLog::Write("one");
    EXPECT_EQ(Capture.Text(), "one\n");
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("two");
    NetDebugLog::Write("three");
    EXPECT_EQ(Capture.Text(), "one\n");
    NetDebugLog::Flush();
    EXPECT_EQ(Capture.Text(), "one\ntwo\nthree\n");
    EXPECT_FALSE(NetDebugLog::HasBuffer());
    NetDebugLog::Write("four");
    NetDebugLog::Flush();
    EXPECT_EQ(Capture.Text(), "one\ntwo\nthree\nfour\n");
}

TEST(NetDebugLog, DroppedBufferIsNeverPrinted)
{
    FVerboseFor Verbose(true);
    FLogCapture Capture;
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("healthy packet");
    NetDebugLog::DropBuffer();
    NetDebugLog::Flush();
    // A fresh buffer starts empty even when the last one was not dropped.
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("stale");
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("bad packet");
    NetDebugLog::Flush();
    EXPECT_EQ(Capture.Text(), "bad packet\n");
}

TEST(NetDebugLog, BuffersArePerThread)
{
    FVerboseFor Verbose(true);
    FLogCapture Capture;
    NetDebugLog::BeginBuffer();
    NetDebugLog::Write("main buffered");
    std::jthread([] {
        EXPECT_FALSE(NetDebugLog::HasBuffer());
        NetDebugLog::Write("worker direct");
        NetDebugLog::BeginBuffer();
        NetDebugLog::Write("worker buffered");
        NetDebugLog::DropBuffer();
    }).join();
    EXPECT_EQ(Capture.Text(), "worker direct\n");
    NetDebugLog::Flush();
    EXPECT_EQ(Capture.Text(), "worker direct\nmain buffered\n");
}

TEST(NetDebugLog, SwitchesFollowTheirSettings)
{
    struct FCase
    {
        const char* Value; // nullptr: absent
        bool bVerbose, bRepWithDefaultOn, bRepWithDefaultOff;
    };
    const FCase Cases[] = {
        {nullptr, false, true, false}, {"1", true, true, true},    {"0", false, false, false},
        {"true", false, true, false},  {" 1", false, true, false}, {"2", false, true, false},
    };
    for (const FCase& Case : Cases)
    {
        const RErederIzuravi Verbose =
            Case.Value ? RErederIzuravi{{"NET_VERBOSE", Case.Value}} : RErederIzuravi{};
        const RErederIzuravi Rep = Case.Value ? RErederIzuravi{{"REP_LOG", Case.Value}} : RErederIzuravi{};
        const char* Label = Case.Value ? Case.Value : "(absent)";
        EXPECT_EQ(NetDebugLog::VerboseEnabledFrom(Verbose), Case.bVerbose) << Label;
        EXPECT_EQ(NetDebugLog::RepEnabledFrom(Rep, true), Case.bRepWithDefaultOn) << Label;
        EXPECT_EQ(NetDebugLog::RepEnabledFrom(Rep, false), Case.bRepWithDefaultOff) << Label;
    }
}

TEST(NetDebugLog, RepEnabledIsCachedAfterFirstRead)
{
    const bool bFirst = NetDebugLog::RepEnabled();
    NetDebugLog::SetRepDefault(!bFirst);
    EXPECT_EQ(NetDebugLog::RepEnabled(), bFirst);
    NetDebugLog::SetRepDefault(true);
}

} // namespace
} // namespace vorel
