#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvDeployedActor;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilitySpec;

// The two disguise consumables, the sneaky snowman and the bush: a wear-up
// while the item stays in hand, then a costume attached to the pawn that
// comes off when broken, when its wearer is gone or, for the bush, when the
// wearer is hit. The client's predicted activations are confirmed when their
// outcome is known, and refused ones are ended on the client.
class ZorvSnowmanDisguise
{
public:
    struct FKind
    {
        std::string ItemName;
        bool SecondaryButton = false;
        std::string CostumeClassPath;
        int32_t MaxHealth = 0;
        std::string WornCue;
        float TriggerDuration = 0.0f;
        bool Visible = false;
        std::string DisplayName;
        std::string EffectPath;

        bool operator==(const FKind&) const = default;
        std::string ToString() const;
    };

    struct FPendingWear
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<AZorvWeapon> Weapon;
        int32_t Handle = -1;
        float DueAt = 0.0f;
        const FKind* Kind = nullptr;
        std::optional<FPredictionKey> ActivationKey;
        std::optional<FPredictionKey> TriggerKey;

        bool operator==(const FPendingWear&) const = default;
        std::string ToString() const;
    };

    struct FWorn
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<AZorvDeployedActor> Costume;
        const FKind* Kind = nullptr;
        std::optional<FPredictionKey> ActivationKey;
        std::optional<FPredictionKey> TriggerKey;
        int32_t Handle = -1;
        // The replication id of the worn effect.
        std::optional<int32_t> Effect;

        bool operator==(const FWorn&) const = default;
        std::string ToString() const;
    };

    struct FRefused
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        FPredictionKey Key;
        int32_t Handle = -1;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FPendingWear> PendingWears;
        std::vector<FWorn> WornDisguises;
        std::vector<FRefused> RefusedActivations;
    };

    static const FKind& SneakySnowman();
    static const FKind& Bush();

    static bool TryBegin(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec, const FPredictionKey* Key);
    static void OnTargetData(AActor& Receiver, const std::optional<int32_t>& Handle, const FPredictionKey* Key);
    static void Cancel(APlayerState& PlayerState, int32_t Handle);
    static void Tick(UWorld& World, float Now);
    static bool RemoveBush(UWorld& World, APawn& Pawn);

    static void PutOn(UWorld& World, FState& State, const FPendingWear& Pending);
    static void TakeOff(UWorld& World, const FWorn& Worn, std::string_view Reason);
    static void SettleClientEffect(UWorld& World, const FWorn& Worn);
    static void ShowWornCue(UWorld& World, APlayerState& PlayerState, APawn& Pawn, std::string_view Cue, bool bShow);
};

} // namespace vorel
