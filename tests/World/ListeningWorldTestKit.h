#pragma once

// A match world listening on an ephemeral loopback port, as a test fixture.

#include "WorldTestKit.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace vorel::test
{

// The world of a test: game mode set, actors initialised for play, listening.
// The log is silent from Listen until TearDown.
class FListeningWorldTest : public ::testing::Test
{
protected:
    void Listen(std::initializer_list<FSettingPair> Settings = {})
    {
        Log::SetSilenced(true);
        World = MakeWorldForTest(Settings);
        ASSERT_TRUE(World->SetGameMode(FUrl{}));
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
    }
    void TearDown() override
    {
        if (World) World->DisposeAsync().get();
        Log::SetSilenced(false);
    }

    std::unique_ptr<UWorld> World;
};

} // namespace vorel::test
