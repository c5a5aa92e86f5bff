#include "World/MatchWorld.h"

#include "World/GameInstance.h"
#include "World/World.h"

#include <utility>

namespace vorel
{

bool StartMatchWorld(UWorld& World, RErederIzuravi Settings, const FUrl& Url, bool bListen)
{
    World.Options = std::move(Settings);
    World.SetGameInstance(std::make_unique<UGameInstance>());
    const bool bGameMode = World.SetGameMode(Url);
    World.InitializeActorsForPlay(Url, true);
    if (!bListen) return bGameMode;
    return World.Listen() && bGameMode;
}

std::unique_ptr<UWorld> MakeMatchWorld(RErederIzuravi Settings, const FUrl& Url, bool bListen,
                                       std::optional<uint64_t> RandomSeed)
{
    auto World = std::make_unique<UWorld>(RandomSeed);
    StartMatchWorld(*World, std::move(Settings), Url, bListen);
    return World;
}

} // namespace vorel
