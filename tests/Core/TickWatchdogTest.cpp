#include "Core/TickWatchdog.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorel
{
namespace
{

// A clock the test moves by hand, in milliseconds (kept as 100-ns units).
struct FManualClock
{
    std::shared_ptr<int64_t> Ticks = std::make_shared<int64_t>(123'456'789);
    void Set(double Ms, int64_t Origin = 123'456'789) { *Ticks = Origin + static_cast<int64_t>(Ms * 10'000 + 0.5); }
    FTickWatchdog::FClock AsClock() const
    {
        return [T = Ticks] { return *T; };
    }
};

const char* const Prefix = "FTickWatchdog: the world tick took ";
const char* const Middle = "THE CLIENT RECEIVES NOTHING WHILE THIS RUNS - keepalives are sent from inside it. ";

TEST(FTickWatchdog, SlowTickLineMatchesTheReferenceExample)
{
    FManualClock Clock;
    FTickWatchdog Watchdog(FTickWatchdogSettings{}, Clock.AsClock());
    FLogCapture Capture;
    for (int I = 0; I < 239; ++I)
    {
        Clock.Set(0);
        Watchdog.Begin();
        Clock.Set(16.6);
        Watchdog.Mark("ZorvDamage");
        Watchdog.End();
    }
    Clock.Set(0);
    Watchdog.Begin();
    Clock.Set(0.4);
    Watchdog.Mark("BuildingStructuralSupport");
    Clock.Set(5.2);
    Watchdog.Mark("ZorvDamage");
    Clock.Set(1180.9);
    Watchdog.Mark("NetDriver.TickFlush");
    Clock.Set(1181.3);
    Watchdog.End();
    EXPECT_EQ(Capture.Text(),
              "FTickWatchdog: the world tick took 1181ms (threshold 1000ms; 1 slow of 240 ticks). THE CLIENT RECEIVES "
              "NOTHING WHILE THIS RUNS - keepalives are sent from inside it. Phases: ZorvDamage 5ms, "
              "NetDriver.TickFlush 1176ms.\n");
    EXPECT_EQ(Watchdog.TotalTicks(), 240);
    EXPECT_EQ(Watchdog.SlowTicks(), 1);
}

TEST(FTickWatchdog, ThresholdIsReachedNotPassed)
{
    struct FCase
    {
        double TickMs;
        bool bReported;
    };
    for (const FCase& Case : {FCase{999.9999, false}, {1000.0, true}, {1000.5, true}})
    {
        FManualClock Clock;
        FTickWatchdog Watchdog(FTickWatchdogSettings{}, Clock.AsClock());
        FLogCapture Capture;
        Clock.Set(0);
        Watchdog.Begin();
        Clock.Set(Case.TickMs);
        Watchdog.End();
        EXPECT_EQ(Capture.Contains(Prefix), Case.bReported) << Case.TickMs;
        EXPECT_EQ(Watchdog.SlowTicks(), Case.bReported ? 1 : 0) << Case.TickMs;
        EXPECT_EQ(Watchdog.TotalTicks(), 1);
    }
}

TEST(FTickWatchdog, NoPhaseStandsOut)
{
    FManualClock Clock;
    FTickWatchdog Watchdog(FTickWatchdogSettings{true, 50.0f}, Clock.AsClock());
    FLogCapture Capture;
    // No marks at all, then a tick whose every gap is under 1 ms and whose
    // time went after the last mark.
    Clock.Set(0);
    Watchdog.Begin();
    Clock.Set(60.2);
    Watchdog.End();
    Clock.Set(0);
    Watchdog.Begin();
    Clock.Set(0.9);
    Watchdog.Mark("A");
    Clock.Set(1.8);
    Watchdog.Mark("B");
    Clock.Set(80.5);
    Watchdog.End();
    const std::string Ending = "No single phase stands out, so the time went somewhere unmeasured - add a Mark() "
                               "around the suspect.\n";
    EXPECT_EQ(Capture.Text(), std::string(Prefix) + "60ms (threshold 50ms; 1 slow of 1 ticks). " + Middle + Ending +
                                  Prefix + "81ms (threshold 50ms; 2 slow of 2 ticks). " + Middle + Ending);
}

TEST(FTickWatchdog, MarksAreClearedByBegin)
{
    FManualClock Clock;
    FTickWatchdog Watchdog(FTickWatchdogSettings{true, 10.0f}, Clock.AsClock());
    FLogCapture Capture;
    Clock.Set(0);
    Watchdog.Begin();
    Clock.Set(5);
    Watchdog.Mark("OldPhaseWithALongLabelBeyondTheSmallBuffer");
    Watchdog.End();
    Clock.Set(100);
    Watchdog.Begin();
    Clock.Set(112);
    Watchdog.Mark("New");
    Watchdog.End();
    EXPECT_TRUE(Capture.Contains("Phases: New 12ms.")) << Capture.Text();
    EXPECT_FALSE(Capture.Contains("OldPhase")) << Capture.Text();
}

TEST(FTickWatchdog, DisabledMeasuresNothing)
{
    FManualClock Clock;
    FTickWatchdog Watchdog(FTickWatchdogSettings{false, 1.0f}, Clock.AsClock());
    FLogCapture Capture;
    Clock.Set(0);
    Watchdog.Begin();
    Clock.Set(5000);
    Watchdog.Mark("X");
    Watchdog.End();
    EXPECT_EQ(Capture.Text(), "");
    EXPECT_EQ(Watchdog.TotalTicks(), 0);
    EXPECT_EQ(Watchdog.SlowTicks(), 0);
}

TEST(FTickWatchdogSettings, FromSettings)
{
    struct FCase
    {
        RErederIzuravi Settings;
        FTickWatchdogSettings Expected;
    };
    const FCase Cases[] = {
        {{}, {true, 1000.0f}},
        {{{"TICK_WATCHDOG", "0"}}, {false, 1000.0f}},
        {{{"TICK_WATCHDOG", "false"}}, {true, 1000.0f}},
        {{{"TICK_WATCHDOG_MS", "abc"}}, {true, 1000.0f}},
        {{{"TICK_WATCHDOG_MS", "0"}}, {true, 1000.0f}},
        {{{"TICK_WATCHDOG_MS", "-5"}}, {true, 1000.0f}},
        {{{"TICK_WATCHDOG_MS", " 250.5 "}}, {true, 250.5f}},
        {{{"TICK_WATCHDOG_MS", "2,500"}}, {true, 2500.0f}},
        {{{"TICK_WATCHDOG_MS", "1e2"}}, {true, 100.0f}},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(FTickWatchdogSettings::From(Case.Settings), Case.Expected) << Case.Expected.ToString();
}

} // namespace
} // namespace vorel
