#pragma once

// What the powers do alike to the player who takes them on and off.

#include <array>
#include <cstdint>

namespace vorel
{

class APlayerController;
class APlayerState;
class UObject;
class UWorld;
struct FZorvItemEntry;

namespace GadgetWearer
{
// The maxima a power saved, then health and shield within them; nothing for
// a dead player, whose pools stay as the power left them.
void RestorePools(APlayerState& PlayerState, float SavedMaxHealth, float SavedMaxShield);
// The entry in the pawn's hands (when there is a pawn), and "ClientEquipItem"
// to the player's client either way.
void EquipAndTell(UWorld& World, APlayerController& Controller, const FZorvItemEntry& Entry);
// The six character parts and the sent-parts mask a power saved, back on.
void PutPartsBack(APlayerState& PlayerState, const std::array<UObject*, 6>& Parts, uint8_t Flags);
} // namespace GadgetWearer

} // namespace vorel
