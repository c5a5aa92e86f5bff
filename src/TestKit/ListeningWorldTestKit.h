#pragma once

// A match world listening on an ephemeral loopback port, as a test fixture.

#include "TestKit/QuietLog.h"
#include "TestKit/ScriptedClient.h"
#include "TestKit/WorldTestKit.h"

#include "Net/IpNetDriver.h"
#include "World/MatchWorld.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>

namespace vorel::test
{

// The world of a test: game mode set, actors initialised for play, listening.
// The log is silent from Listen until TearDown.
class FListeningWorldTest : public ::testing::Test
{
protected:
    // A seed makes the world's random draws repeat.
    void Listen(std::initializer_list<FSettingPair> Settings = {}, std::optional<uint64_t> RandomSeed = std::nullopt)
    {
        Listen(RErederIzuravi(Settings), RandomSeed);
    }
    // The same with settings merged from their sources, as a server reads them.
    void Listen(const RErederIzuravi& Settings, std::optional<uint64_t> RandomSeed = std::nullopt)
    {
        Quiet.emplace();
        World = std::make_unique<UWorld>(RandomSeed);
        ASSERT_TRUE(StartMatchWorld(*World, Settings, LoopbackUrlForTest(), true));
        // The socket is new: what scripted clients sent an earlier world on
        // the same port never reaches it.
        FScriptedClient::ForgetSentTo(World->NetDriver->GetLocalAddr());
    }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
        Quiet.reset();
    }

    std::unique_ptr<UWorld> World;

private:
    std::optional<FQuietLog> Quiet;
};

} // namespace vorel::test
