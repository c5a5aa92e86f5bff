#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class AZorvProjectileBase;
class AZorvWeapon;
class UObject;
class UWorld;
struct FGameplayAbilitySpec;

// The two shadow forms a player wears while carrying their gadget item: the
// Shadow Stone's ghost form (ghost mode, low gravity, a client-driven exit)
// and the Shadow Bomb's (worn for as long as the bomb's shroud lasts,
// ShadowBomb.cpp). The gadget framework applies, ticks and removes a form;
// taking it off puts back the parts and movement values it saved.
class ZorvShadowForms
{
public:
    static constexpr std::string_view ShadowStonePath =
        "/Game/Orvane/Items/Gameplay/SpookyMist/AGID_SpookyMist.AGID_SpookyMist";
    static constexpr std::string_view ShadowBombPath =
        "/Game/Orvane/Items/Gameplay/SmokeBomb/AGID_SmokeBomb.AGID_SmokeBomb";
    static constexpr float Never = std::numeric_limits<float>::infinity();

    struct FForm
    {
        std::string Name;
        std::string BodyPart;
        std::vector<std::pair<std::string, bool>> Abilities;
        std::string SpeedEffect;
        std::vector<std::string> TagEffects;
        bool Spooky = false;

        bool operator==(const FForm&) const = default;
        std::string ToString() const;
    };

    // One wearer's form.
    struct FState
    {
        std::vector<int32_t> GrantedAbilities;
        // Replication ids of the effects the form added.
        std::vector<int32_t> Effects;
        std::array<UObject*, 6> SavedParts{};
        uint8_t SavedPartFlags = 0;
        std::string ItemPath;
        std::optional<int32_t> LoopingEffect;
        float SavedWalkSpeed = 0.0f;
        float SavedRunSpeed = 0.0f;
        float SavedSprintSpeed = 0.0f;
        float SavedBackwardSpeedMultiplier = 0.0f;
        float SavedGravityZScale = 0.0f;
        float SavedGroundFriction = 0.0f;
        float SavedBrakingFrictionFactor = 0.0f;
        float EndsAt = Never;
        float RemoveItemAt = Never;
        int32_t PassiveSetupHandle = -1;
        int32_t ExitHandle = -1;
        int32_t ForcedExitHandle = -1;
        float GhostModeAt = Never;
        bool Spooky = false;
        bool Exiting = false;
    };

    // One shadow bomb thrown, then shrouding its thrower.
    struct FShroud
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<AZorvWeapon> Weapon;
        FPredictionKey PredictionKey;
        // The gadget item added at the shroud, by its item id.
        std::optional<FGuid> BombItemEntry;
        std::optional<int32_t> ApplyEffect;
        std::optional<int32_t> LoopEffect;
        float GoesOffAt = 0.0f;
        float ShroudEndsAt = std::numeric_limits<float>::quiet_NaN();
        int32_t AbilityHandle = -1;

        bool IsShrouded() const { return ShroudEndsAt == ShroudEndsAt; }
    };

    // A burst projectile: its go-off and destroy times.
    struct FBurst
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        float GoesOffAt = 0.0f;
        float DestroyAt = 0.0f;
    };

    // The shadow bombs of one world.
    struct FWorldState : FWorldSubsystem
    {
        std::vector<FShroud> Shrouds;
        std::vector<FBurst> Bursts;
    };

    static const FForm& ShadowBombForm();
    static const FForm& ShadowStoneForm();
    static bool IsShadowForm(std::string_view ItemPath);

    // ---- The forms ------------------------------------------------------------------------

    // Null, changing nothing, without an ability component or a pawn.
    static std::unique_ptr<FState> Apply(UWorld& World, APlayerController& Controller, APlayerState& PlayerState,
                                         std::string_view ItemPath, float Now);
    static void Remove(APlayerController* Controller, APlayerState& PlayerState, FState& State);
    static void Tick(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now);
    static void OnAbilityEvent(APlayerState& PlayerState, FState& State, const FGameplayAbilitySpec& Spec,
                               std::optional<std::string_view> EventTag, const FPredictionKey& Key, float Now);
    static bool HasStone(const APlayerController& Controller);
    static void GiveStone(APlayerState& PlayerState);
    static bool DestroysOnDrop(const UObject* ItemDefinition);

    // ---- The shadow bomb ------------------------------------------------------------------

    static void OnItemActivated(APlayerState& PlayerState, APawn* Pawn, int32_t Handle, const FPredictionKey* Key);
    static void OnAbilityEnded(APlayerState& PlayerState, int32_t Handle, bool bCancelled);
    static void Tick(UWorld& World);
    static bool IsShrouded(const APlayerState& PlayerState);
    static void Shroud(UWorld& World, FShroud& Record, float Now);
    static void Unshroud(UWorld& World, FShroud& Record);
    static void SpawnBurst(UWorld& World, APawn& Pawn, float Now);
    static void TickBursts(UWorld& World, float Now);
};

} // namespace vorel
