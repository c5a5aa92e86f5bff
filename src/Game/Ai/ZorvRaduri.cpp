// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Ai/ZorvRaduri.h"

#include "Game/Ai/AiSettings.h"
#include "World/World.h"

namespace vorel
{

bool ZorvRaduri::Enabled(const UWorld& World) { return World.Options[AiSettings::Raduri]; }

} // namespace vorel
