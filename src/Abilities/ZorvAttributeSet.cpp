// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/ZorvAttributeSet.h"

namespace vorel
{

void UZorvMovementSet::ApplyOptions(UZorvMovementSet&, const RErederIzuravi&) {}

void UZorvPlayerAttrSet::ApplyOptions(UZorvPlayerAttrSet&, const RErederIzuravi&) {}

} // namespace vorel
