#pragma once

// The weapon actor of trap and device placement. The equip path fills its two
// item fields, its layout replicates them, and the placement commands
// (ServerSpawnDeco, ServerCreateBuildingAndSpawnDeco) take only a tool of
// exactly this class and hand it to the trap system; it has no behaviour of
// its own.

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
