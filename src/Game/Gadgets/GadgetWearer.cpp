#include "Game/Gadgets/GadgetWearer.h"

#include "Abilities/ZorvHealthSet.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <algorithm>

namespace vorel::GadgetWearer
{

void RestorePools(APlayerState& PlayerState, float SavedMaxHealth, float SavedMaxShield)
{
    UZorvHealthSet* Health = PlayerState.HealthSet;
    if (Health == nullptr || PlayerState.bEliminated) return;
    using EAttribute = UZorvHealthSet::EAttribute;
    UZorvHealthSet::Set(*Health, EAttribute::MaxHealth, SavedMaxHealth);
    UZorvHealthSet::Set(*Health, EAttribute::MaxShield, SavedMaxShield);
    UZorvHealthSet::Set(*Health, EAttribute::Health, std::min(Health->Health, Health->MaxHealth));
    UZorvHealthSet::Set(*Health, EAttribute::Shield, std::min(Health->Shield, Health->MaxShield));
}

void EquipAndTell(UWorld& World, APlayerController& Controller, const FZorvItemEntry& Entry)
{
    // A copy: equipping may grant abilities, which leaves the inventory
    // alone, but the caller's reference should not have to outlive it.
    const FZorvItemEntry Held = Entry;
    if (APawn* Pawn = Controller.Pawn.Get()) Pawn->EquipInventoryItem(Held);
    GadgetClients::SendEquipItem(World, Controller, Held);
}

void PutPartsBack(APlayerState& PlayerState, const std::array<UObject*, 6>& Parts, uint8_t Flags)
{
    PlayerState.CharacterData.Parts = Parts;
    PlayerState.CharacterData.WasPartReplicatedFlags = Flags;
}

} // namespace vorel::GadgetWearer
