#pragma once

// What the ability, shot and loot handlers ask of the actors they are given:
// exact class tests, who holds what, and argument texts for log lines.

#include "Core/Class.h"
#include "Core/Object.h"
#include "Game/Items/ZorvWeapon.h"
#include "Rpc/RpcParamRecords.h"
#include "Rpc/RpcReceiver.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <optional>
#include <string>

namespace vorel::HandlerFacts
{

// The object's class is T itself, not one derived from it.
using RpcReceiver::IsExactly;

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

// A handle argument: the int32 value, or nothing.
inline std::optional<int32_t> HandleArg(const FRpcArgs& Args, size_t Index)
{
    const int32_t* Value = Args.Get<int32_t>(Index);
    return Value != nullptr ? std::optional<int32_t>(*Value) : std::nullopt;
}
inline std::string HandleText(std::optional<int32_t> Handle) { return Handle ? std::to_string(*Handle) : std::string(); }
// An argument in its own text form; an absent one is empty.
inline std::string ArgText(const FRpcArgs& Args, size_t Index)
{
    if (Index >= Args.size() || std::holds_alternative<std::monostate>(Args[Index])) return {};
    return RpcArgText(Args[Index]);
}

} // namespace vorel::HandlerFacts
