#pragma once

// The dispatch tables of the ability system's sub-objects: the ability-system
// component (activations, ends, target data) and a thrown ability's instance
// (its projectile requests). Their handlers receive the channel's actor.

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Rpc/ServerRpcRow.h"

namespace vorel::RpcTables
{

inline constexpr FRpcTableDecl AbilitySystemComponentRpcs =
    SubObjectRpcTable<UZorvAbilitySystemComponent>("AbilitySystemComponentRpcs");
inline constexpr FRpcTableDecl ThrownAbilityRpcs = SubObjectRpcTable<UGameplayAbilityInstance>("ThrownAbilityRpcs");

} // namespace vorel::RpcTables
