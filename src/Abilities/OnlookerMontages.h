#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
struct FGameplayAbilitySpec;

// The montage other players see on a pawn while its player uses an ability,
// carried by the pawn's replicated montage info.
class ZorvOnlookerMontages
{
public:
    // Plays MontagePath from its start with the given blend.
    static void PlayAbilityMontage(APawn& Pawn, std::string_view MontagePath, float BlendTime);
    // The ability's activation montage, arming its release montage.
    static void PlayActivationMontage(APawn* Pawn, const FGameplayAbilitySpec& Spec);
    // The armed release montage, when the target data of that grant arrives
    // on exactly a player state.
    static void PlayReleaseMontage(AActor& Actor, std::optional<int32_t> Handle);
    // Stops the grant's montage: a melee combo's always, any other only when
    // forced (a cancel), so that its release can still follow an end.
    static void StopAbilityMontageForOnlookers(APawn& Pawn, int32_t Handle, bool bForce);
};

} // namespace vorel
