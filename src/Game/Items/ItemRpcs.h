#pragma once

// The inventory's client RPCs on the owning player's controller.

#include <cstdint>

namespace vorel
{

class UActorChannel;

// Makes the client equip the item of that GUID (its four words A, B, C, D).
bool SendClientEquipItem(UActorChannel& Channel, const int32_t (&ItemGuidAbcd)[4], bool bFlag);

} // namespace vorel
