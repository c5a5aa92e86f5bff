#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Gadgets/Duskbrand.h"
#include "Game/Gadgets/InfinityGauntlet.h"
#include "Game/Gadgets/ShadowForms.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class UGameplayAbilityInstance;
class UObject;
class UWorld;
class UZorvJumpBoostSet;
struct FGameplayAbilitySpec;
struct FZorvItemEntry;

// What a gadget does to the player who carries it.
struct FGadgetSpec
{
    // The jump-boost set's initial values by attribute name, in the order
    // they are written.
    using FAttributes = std::vector<std::pair<std::string, float>>;

    std::optional<std::string> AbilityPath;
    std::vector<std::string> EffectPaths;
    std::optional<FAttributes> Attributes;
    std::optional<std::string> BackpackPartPath;
    bool Duskbrand = false;
    bool InfinityGauntlet = false;
    bool ShadowForm = false;
    std::optional<std::string> WeaponDefinitionPath;

    // The sword, the gauntlet or a shadow form: a power with rules of its
    // own, which needs the pawn to start.
    bool IsPower() const { return Duskbrand || InfinityGauntlet || ShadowForm; }

    bool operator==(const FGadgetSpec&) const = default;
    std::string ToString() const;
};

// The gadget framework: once per phase tick the first gadget of each
// connected player's inventory is applied, kept or swapped; applied gadgets
// are ticked, and the client's ability events on them are routed here. The
// jetpack's fuel (GadgetJetpack.cpp) is part of it. Everything runs on the
// world's tick thread.
class ZorvGadgetSystem
{
public:
    // One row of the gadget table: the item-definition path and its spec.
    // Two rows may share one spec object.
    struct FRow
    {
        std::string Path;
        std::shared_ptr<const FGadgetSpec> Spec;
    };

    // One gadget applied to one player.
    struct FApplied
    {
        std::string ItemPath;
        std::shared_ptr<const FGadgetSpec> Spec;
        // Replication ids of the effects added from EffectPaths.
        std::vector<int32_t> Effects;
        TWeakObjectPtr<UZorvJumpBoostSet> AttributeSet;
        UObject* PreviousBackpackPart = nullptr;
        std::unique_ptr<ZorvDuskbrand::FState> SwordState;
        std::unique_ptr<ZorvInfinityGauntlet::FState> GauntletState;
        std::unique_ptr<ZorvShadowForms::FState> FormState;
        TWeakObjectPtr<APlayerController> Controller;
        // Replication ids of the jetpack's hover and refill effects.
        std::optional<int32_t> HoverEffect;
        std::optional<int32_t> RegenEffect;
        TWeakObjectPtr<UGameplayAbilityInstance> AbilityInstance;
        int32_t AbilityHandle = -1;
        float GroundedSince = -std::numeric_limits<float>::infinity();
        float LastBoostingAt = -std::numeric_limits<float>::infinity();
        float LastDropCorrectionAt = -std::numeric_limits<float>::infinity();
        float HoverStartedAt = -std::numeric_limits<float>::infinity();
        float HoverStoppedAt = -std::numeric_limits<float>::infinity();
        float LastJetpackTick = 0.0f;
        float Fuel = std::numeric_limits<float>::quiet_NaN();
        float ReserveFuel = std::numeric_limits<float>::quiet_NaN();
        float LastFuelPublishAt = -std::numeric_limits<float>::infinity();
        uint8_t PreviousPartFlags = 0;
        bool PartReplaced = false;
        bool Hovering = false;
    };

    // An item definition's gadget row (null: no gadget) and its own path.
    struct FItemGadget
    {
        const FRow* Row = nullptr;
        std::string_view Path;
    };

    // The gadgets applied in one world, by player state. A player state that
    // is gone counts as destroyed and its entry is dropped after the tick.
    struct FState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APlayerState>, std::unique_ptr<FApplied>> Applied;
        // The gadget of each item definition met so far, so that a tick asks
        // the asset registry about an item once per world instead of once per
        // row per tick. Item definitions are registry assets that live as
        // long as the process (so are their paths), and the content's item
        // set bounds the table.
        std::unordered_map<const UObject*, FItemGadget> Items;
        // What the last tick found in each connection's inventory, by the
        // connection's place in the driver's list: the non-null definitions
        // it read, in order, up to and including the first gadget (all of
        // them when there was none), and that gadget. A player's gadget is
        // a function of that sequence alone, so an inventory that still
        // starts with it has the same gadget and skips the table; any other
        // inventory (a change, another player in the place) scans afresh.
        struct FScan
        {
            std::vector<const UObject*> Definitions;
            FItemGadget Gadget;
        };
        std::vector<FScan> Scans;
    };

    // The 10 rows in table order; keys compare ignoring case.
    static const std::vector<FRow>& Specs();
    // The row of an item-definition path (ignoring case), or null.
    static const FRow* FindRow(std::string_view ItemPath);
    // The jump-boost set's initial values, in the set's order.
    static FGadgetSpec::FAttributes JumpBoost(float MaxFuel, float ReserveFuel, float BurnRate, float RegenRate,
                                              float UpwardThrust, float LateralThrust, float UpwardAcceleration,
                                              float LateralAcceleration, float BoostFuelCost, float RegenDelay);

    static void Tick(UWorld& World, float Now);
    static std::unique_ptr<FApplied> Apply(UWorld& World, APlayerController& Controller, APlayerState& PlayerState,
                                           const std::string& ItemPath, const std::shared_ptr<const FGadgetSpec>& Spec,
                                           float Now);
    static void Remove(UWorld& World, APlayerState& PlayerState, FApplied& Applied);
    static void Flush(UWorld& World, APlayerState& PlayerState);

    // The applied gadget of a player, or null.
    static FApplied* AppliedOf(const APlayerState& PlayerState);
    static UObject* WeaponDefinitionFor(const UObject* ItemDefinition);
    static bool IsWieldingBlade(const APlayerState* PlayerState);
    static ZorvInfinityGauntlet::FState* GauntletOf(const APlayerState& PlayerState);
    static std::optional<std::string> ItemPathFor(std::string_view Name);
    // Event tag none when the event data carried none; a call without a key
    // routes an empty key.
    static void OnAbilityEvent(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                               std::optional<std::string_view> EventTag, const FPredictionKey* Key);
    static void OnAbilityActivated(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec,
                                   const FPredictionKey& Key);

    // ---- Jetpack hover and fuel -----------------------------------------------------

    static void StartHover(UWorld& World, APlayerState& PlayerState, FApplied& Applied, const FPredictionKey& Key);
    static void StopHover(APlayerState& PlayerState, FApplied& Applied);
    static void TickJetpack(APlayerController& Controller, APlayerState& PlayerState, FApplied& Applied, float Now);
    static void DropOutOfHover(APlayerController& Controller);
    // Fuel to one decimal and the reserve to a whole number, in one int32
    // (0: nothing stored).
    static int32_t PackFuel(float Fuel, float Reserve);
    static std::pair<float, float> UnpackFuel(int32_t Value);

    // The set-name counter's next value (the first set is "ZorvJumpBoostSet_1").
    static uint32_t NextSetNumber();

private:
    // The player's first gadget in inventory order (Row null: none), read
    // from Scan when the inventory still starts with Scan's sequence, else
    // scanned and kept in Scan.
    static FItemGadget GadgetOf(FState& State, const APlayerController& Controller, FState::FScan& Scan);
    static const FItemGadget& ItemGadget(FState& State, const UObject* ItemDefinition);
};

} // namespace vorel
