#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/ZorvWeapon.h"

namespace vorel
{

// The trap-placing tool.
class AZorvDecoTool : public AZorvWeapon
{
    VOREL_CLASS(AZorvDecoTool)

    UObject* TrapItemData = nullptr;
    // The item definition, when its trap row asks for it.
    UObject* TrapContextItem = nullptr;
};

} // namespace vorel
