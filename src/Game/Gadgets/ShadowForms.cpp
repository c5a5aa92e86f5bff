// stand-in: subsystem 17 (special items and powers)

#include "Game/Gadgets/GadgetTicks.h"

#include "Core/Object.h"
#include "Core/TransparentStringHash.h"

namespace vorel
{

bool ZorvShadowForms::DestroysOnDrop(const UObject* ItemDefinition)
{
    // The shadow-form items of the item universe are the ones named so.
    if (ItemDefinition == nullptr) return false;
    return ContainsCaseFold(ItemDefinition->Name.ToString(), "shadow");
}

} // namespace vorel
