#pragma once

// minimal: subsystem 11 (inventory, items and pickups) - the trap-placing tool holds what the trap
// placement and the equip path read of it; nothing more is asked of it.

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
