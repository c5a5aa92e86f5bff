// stand-in: subsystem 17 (special items and powers)

#include "Game/Gadgets/GadgetTicks.h"

#include "Core/Log.h"
#include "Core/Object.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvInventory.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

namespace vorel
{

bool ZorvShadowForms::DestroysOnDrop(const UObject* ItemDefinition)
{
    // The shadow-form items of the item universe are the ones named so.
    if (ItemDefinition == nullptr) return false;
    return ContainsCaseFold(ItemDefinition->Name.ToString(), "shadow");
}

bool ZorvShadowForms::HasStone(const APlayerController& Controller)
{
    const AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return false;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        if (Entry.ItemDefinition != nullptr && ContainsCaseFold(Entry.ItemDefinition->Name.ToString(), "ShadowStone"))
            return true;
    return false;
}

void ZorvShadowForms::GiveStone(APlayerState& PlayerState)
{
    auto* Controller = dynamic_cast<APlayerController*>(PlayerState.Owner.Get());
    if (Controller == nullptr || HasStone(*Controller)) return;
    Log::Format("ZorvShadowForms: {} consumed a Shadow Stone", PlayerState.PlayerNamePrivate);
}

} // namespace vorel
