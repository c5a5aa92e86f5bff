// stand-in: subsystem 17 (special items and powers)

#include "Game/Gadgets/InfinityGauntlet.h"

namespace vorel
{

bool ZorvInfinityGauntlet::OnAbilityRpc(UObject&, uint32_t) { return false; }

} // namespace vorel
