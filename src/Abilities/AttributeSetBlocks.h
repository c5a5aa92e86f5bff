#pragma once

#include "Replication/RepNameSet.h"

namespace vorel
{

// The names the attribute sets' component blocks compare and send: the base
// and current value of each attribute, for the health sets also the
// unclamped pair. The player state's sets are declared here with their
// blocks; the vehicles' and building actors' sets with theirs.
namespace AttributeSetBlocks
{
const FRepNameSet& HealthNames();
const FRepNameSet& BuildingHealthNames();
// With gravity: while the set overrides it.
const FRepNameSet& MovementNames(bool bWithGravity);
const FRepNameSet& PlayerAttributeNames();
const FRepNameSet& AdvancedMovementNames();
const FRepNameSet& JumpBoostNames();
} // namespace AttributeSetBlocks

} // namespace vorel
