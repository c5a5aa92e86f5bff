#pragma once

// The creative devices' client RPCs.

#include <optional>

namespace vorel
{

class UActorChannel;

bool SendPlayBarrelFX(UActorChannel& Channel);
// A trigger's or button's "Hit"; without a value its parameter is not
// written at all.
bool SendSignalHit(UActorChannel& Channel, std::optional<bool> Value);

} // namespace vorel
