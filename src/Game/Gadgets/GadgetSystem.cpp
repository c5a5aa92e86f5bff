// stand-in: subsystem 17 (special items and powers)

#include "Game/Gadgets/GadgetSystem.h"

namespace vorel
{

UObject* ZorvGadgetSystem::WeaponDefinitionFor(const UObject*) { return nullptr; }

} // namespace vorel
