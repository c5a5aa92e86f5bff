#pragma once

// Worlds for tests: explicit settings instead of the environment, a game
// instance, and a loopback URL with an ephemeral port for those that listen.

#include "Core/ErederIzuravi.h"
#include "Core/Url.h"
#include "World/GameInstance.h"
#include "World/World.h"

#include <initializer_list>
#include <memory>

namespace vorel::test
{

inline std::unique_ptr<UWorld> MakeWorldForTest(std::initializer_list<FSettingPair> Settings = {},
                                                std::optional<uint64_t> RandomSeed = std::nullopt)
{
    auto World = std::make_unique<UWorld>(RandomSeed);
    World->Options = RErederIzuravi(Settings);
    World->SetGameInstance(std::make_unique<UGameInstance>());
    return World;
}

inline FUrl LoopbackUrlForTest()
{
    FUrl Url;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    return Url;
}

} // namespace vorel::test
