#pragma once

// What the shot, ability and loot code asks of the actors it is given: exact
// class tests, who holds what, and texts for log lines.

#include "Core/Class.h"
#include "Core/ExactClass.h"
#include "Core/Object.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel::ShooterFacts
{

// The object's class is T itself, not one derived from it.
using ExactClass::IsExactly;

inline std::string ClassNameOf(const UObject& Object)
{
    return Object.Class != nullptr && Object.Class->ServerClass != nullptr ? std::string(Object.Class->ServerClass->Name)
                                                                           : Object.Name.ToString();
}

// The player state's owner as a controller, and that controller's pawn.
inline AController* ControllerOf(const APlayerState* PlayerState)
{
    return PlayerState != nullptr ? dynamic_cast<AController*>(PlayerState->Owner.Get()) : nullptr;
}
inline APawn* PawnOf(const APlayerState* PlayerState)
{
    AController* Controller = ControllerOf(PlayerState);
    return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
}
inline AZorvWeapon* HeldWeaponOf(const APawn* Pawn) { return Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr; }
inline AZorvWeapon* HeldWeaponOf(const APlayerState* PlayerState) { return HeldWeaponOf(PawnOf(PlayerState)); }
// The name of the held weapon's item definition, or none.
inline std::optional<std::string> HeldWeaponName(const APlayerState* PlayerState)
{
    const AZorvWeapon* Weapon = HeldWeaponOf(PlayerState);
    if (Weapon == nullptr || Weapon->WeaponData == nullptr) return std::nullopt;
    return Weapon->WeaponData->Name.ToString();
}

// A grant handle as a log line shows it; an absent one is empty.
inline std::string HandleText(std::optional<int32_t> Handle) { return Handle ? std::to_string(*Handle) : std::string(); }

} // namespace vorel::ShooterFacts
