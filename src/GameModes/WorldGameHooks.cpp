// Everything the world asks of the game above it, answered once for every
// world of the process: the match's tick list and the creative islands'
// settings.

#include "Game/Creative/Creative.h"
#include "GameModes/MatchTick.h"
#include "World/World.h"

namespace vorel
{

namespace
{

const UWorld::FGameHooksRegistrar Registrar({
    .TickFeatures = &FMatchTick::TickWorldFeatures,
    .IslandSetting = &ZorvCreative::Setting,
});

} // namespace

} // namespace vorel
