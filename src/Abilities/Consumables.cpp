#include "Abilities/Consumables.h"

namespace vorel
{

bool ZorvConsumables::NeedsReplicatedAbilityInstance(std::string_view) { return false; }
bool ZorvConsumables::AlternateNeedsReplicatedAbilityInstance(std::string_view) { return false; }

} // namespace vorel
