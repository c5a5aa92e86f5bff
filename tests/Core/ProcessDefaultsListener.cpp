// Every test starts from the process defaults the server starts with. A test
// binary runs many tests in one process (a shard runs dozens), and a few
// process-wide switches are set by what a test drives: the match benchmark
// turns the replication log's default off for the rest of its process, as a
// benchmark run should, which would silently change every later test that
// reads that log in the same process.

#include "Core/NetDebugLog.h"

#include <gtest/gtest.h>

namespace
{
class FProcessDefaultsListener final : public ::testing::EmptyTestEventListener
{
    // The replication log's switch is fixed at its first read for the rest of
    // the process. Read it before any test runs, so that it holds the value the
    // server starts with and not the one of whichever test reads it first (the
    // match benchmark's default is off).
    void OnTestProgramStart(const ::testing::UnitTest&) override { vorel::NetDebugLog::RepEnabled(); }
    void OnTestStart(const ::testing::TestInfo&) override { vorel::NetDebugLog::SetRepDefault(true); }
};

// Registered before main runs the tests; GoogleTest owns the listener.
const bool GProcessDefaultsListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FProcessDefaultsListener);
    return true;
}();
} // namespace
