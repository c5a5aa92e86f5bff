#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class UZorvAbilitySystemComponent;

// The ability-system component's commands: activations (routed to the
// systems that serve them, then confirmed), ends and cancels, target data and
// a thrown ability's projectile requests. They run no ability themselves.
class ZorvAbilityCommands
{
public:
    // The ability-system component behind a receiving actor: exactly a player
    // state's, exactly the mech's, or any building actor's.
    struct FAbilityOwner
    {
        bool bFound = false;
        AActor* Actor = nullptr;
        UZorvAbilitySystemComponent* Component = nullptr;
    };
    static FAbilityOwner AbilitiesOf(AActor* Actor);
    // Everything that cares hears that the client ended or cancelled a grant.
    static void OnAbilityEndReported(AActor& Actor, std::optional<int32_t> Handle, std::string_view RpcName);
};

} // namespace vorel
