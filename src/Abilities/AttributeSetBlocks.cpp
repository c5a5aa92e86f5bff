#include "Abilities/AttributeSetBlocks.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/PropertyBlockRow.h"
#include "Core/Log.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

namespace vorel
{

namespace
{
FRepNameSet AttributeSetNames(std::initializer_list<std::string_view> Attributes, std::span<const std::string_view> Suffixes)
{
    FRepNameSet Set;
    for (std::string_view Attribute : Attributes)
        for (std::string_view Suffix : Suffixes) Set.Add(std::string(Attribute) + std::string(Suffix));
    return Set;
}

constexpr std::array<std::string_view, 2> AttributeSetPair = {".BaseValue", ".CurrentValue"};
constexpr std::array<std::string_view, 4> AttributeSetHealthMembers = {".BaseValue", ".CurrentValue",
                                                                      ".UnclampedBaseValue", ".UnclampedCurrentValue"};

// The player state's spawned set of exactly TSet, or null.
template <typename TSet>
TSet* PlayerStateSpawnedSet(const APlayerState& PlayerState)
{
    if (PlayerState.AbilitySystemComponent == nullptr) return nullptr;
    for (UObject* Set : PlayerState.AbilitySystemComponent->SpawnedAttributes)
        if (Set != nullptr && typeid(*Set) == typeid(TSet)) return static_cast<TSet*>(Set);
    return nullptr;
}

APlayerState& AttributeSetPlayerStateOf(AActor& Actor) { return static_cast<APlayerState&>(Actor); }
} // namespace

const FRepNameSet& AttributeSetBlocks::HealthNames()
{
    static const FRepNameSet Names =
        AttributeSetNames({"Health", "MaxHealth", "CurrentShield", "Shield"}, AttributeSetHealthMembers);
    return Names;
}

const FRepNameSet& AttributeSetBlocks::BuildingHealthNames()
{
    static const FRepNameSet Names = AttributeSetNames({"Health", "MaxHealth"}, AttributeSetHealthMembers);
    return Names;
}

const FRepNameSet& AttributeSetBlocks::MovementNames(bool bWithGravity)
{
    static const FRepNameSet Plain =
        AttributeSetNames({"WalkSpeed", "RunSpeed", "SprintSpeed", "FlySpeed", "CrouchedRunSpeed",
                           "CrouchedSprintSpeed", "BackwardSpeedMultiplier", "SpeedMultiplier"},
                          AttributeSetPair);
    static const FRepNameSet WithGravity = [] {
        FRepNameSet Set = Plain;
        for (std::string_view Suffix : AttributeSetPair) Set.Add("GravityZScale" + std::string(Suffix));
        return Set;
    }();
    return bWithGravity ? WithGravity : Plain;
}

const FRepNameSet& AttributeSetBlocks::PlayerAttributeNames()
{
    static const FRepNameSet Names =
        AttributeSetNames({"Stamina", "StaminaRegenRate", "StaminaRegenDelay", "MaxStamina"}, AttributeSetPair);
    return Names;
}

const FRepNameSet& AttributeSetBlocks::AdvancedMovementNames()
{
    static const FRepNameSet Names =
        AttributeSetNames({"GroundFriction", "BrakingDecelerationWalking", "BrakingDecelerationFalling",
                           "MaxAcceleration", "BrakingDecelerationFlying", "MaxAccelerationFlying",
                           "BrakingFrictionFactor"},
                          AttributeSetPair);
    return Names;
}

const FRepNameSet& AttributeSetBlocks::JumpBoostNames()
{
    static const FRepNameSet Names = [] {
        FRepNameSet Set;
        for (std::string_view Attribute : UZorvJumpBoostSet::AttributeNames)
            for (std::string_view Suffix : AttributeSetPair) Set.Add(std::string(Attribute) + std::string(Suffix));
        return Set;
    }();
    return Names;
}

// ---- The player state's sets ------------------------------------------------------------------

namespace
{
using ActorChannelWriters::FPayload;

constexpr FPropertyBlockDecl PlayerMovementSet{
    .Name = "PlayerMovementSet",
    .Order = 1100,
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) -> UObject* { return AttributeSetPlayerStateOf(Actor).MovementSet; },
    .Layout = "MovementSet",
    .Names =
        [](const UObject& Set) -> const FRepNameSet& {
            return AttributeSetBlocks::MovementNames(static_cast<const UZorvMovementSet&>(Set).bGravityZScaleChanged);
        },
    .PayloadBits = 128,
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Set = static_cast<const UZorvMovementSet&>(Send.Component);
            Log::Format("ReplicateMovementSet: ChIndex={} RunSpeed={} changed=[{}] numPayloadBits={} payloadHex={}",
                        Send.Channel.ChIndex, Set.RunSpeed, fmt::join(Send.Changes.Names(), ", "),
                        Send.Payload.NumBits(), Send.Payload.Hex());
        },
};

constexpr FPropertyBlockDecl PlayerAttrSet{
    .Name = "PlayerAttrSet",
    .Order = 1110,
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) -> UObject* { return AttributeSetPlayerStateOf(Actor).StaminaSet; },
    .Layout = "PlayerAttrSet",
    .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::PlayerAttributeNames(); },
    .PayloadBits = 128,
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Set = static_cast<const UZorvPlayerAttrSet&>(Send.Component);
            Log::Format("ReplicatePlayerAttrSet: ChIndex={} Stamina={}/{} changed=[{}] numPayloadBits={} "
                        "payloadHex={}",
                        Send.Channel.ChIndex, Set.Stamina, Set.MaxStamina, fmt::join(Send.Changes.Names(), ", "),
                        Send.Payload.NumBits(), Send.Payload.Hex());
        },
};

// Only the chill feature changes these; a player it never touched keeps the
// client's defaults, and most channels never make a shadow for them.
constexpr FPropertyBlockDecl PlayerAdvancedMovementSet{
    .Name = "PlayerAdvancedMovementSet",
    .Order = 1120,
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) -> UObject* { return AttributeSetPlayerStateOf(Actor).AdvancedMovementSet; },
    .Layout = "AdvancedMovementSet",
    .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::AdvancedMovementNames(); },
    .PayloadBits = 128,
    .Wanted = [](const AActor&, const UObject& Set,
                 const FRepShadow*) { return static_cast<const UZorvAdvancedMovementSet&>(Set).bInUse; },
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Set = static_cast<const UZorvAdvancedMovementSet&>(Send.Component);
            Log::Format("ReplicateAdvancedMovementSet: ChIndex={} GroundFriction={} MaxAcceleration={} changed=[{}] "
                        "numPayloadBits={}",
                        Send.Channel.ChIndex, Set.GroundFriction, Set.MaxAcceleration,
                        fmt::join(Send.Changes.Names(), ", "), Send.Payload.NumBits());
        },
    .bShadowOnFirstLook = true,
};

// Spawned by the jump-boost item; a replaced set starts over.
constexpr FPropertyBlockDecl PlayerJumpBoostSet{
    .Name = "PlayerJumpBoostSet",
    .Order = 1130,
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) -> UObject* { return PlayerStateSpawnedSet<UZorvJumpBoostSet>(AttributeSetPlayerStateOf(Actor)); },
    .Layout = "JumpBoostSet",
    .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::JumpBoostNames(); },
    .PayloadBits = 512,
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Set = static_cast<const UZorvJumpBoostSet&>(Send.Component);
            // Fuel, MaxFuel and ReserveFuel by their place in the set's own list.
            const auto Value = [&](size_t Index) { return Index < Set.Values.size() ? Set.Values[Index] : 0.0f; };
            Log::Format("ReplicateJumpBoostSet: ChIndex={} {} Fuel={}/{} Reserve={} changed={} numPayloadBits={}",
                        Send.Channel.ChIndex, Set.Name.ToString(), Value(2), Value(1), Value(4), Send.Changes.Num(),
                        Send.Payload.NumBits());
        },
    .bShadowOnFirstLook = true,
    .bRestartOnNewComponent = true,
};

constexpr FPropertyBlockDecl PlayerHealthSet{
    .Name = "PlayerHealthSet",
    .Order = 1140,
    .Applies = &IsExactly<APlayerState>,
    .Component = [](AActor& Actor) -> UObject* { return AttributeSetPlayerStateOf(Actor).HealthSet; },
    .Layout = "HealthSet",
    .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::HealthNames(); },
    .PayloadBits = 128,
    .LogLine =
        [](const FPropertyBlockSend& Send) {
            const auto& Set = static_cast<const UZorvHealthSet&>(Send.Component);
            Log::Format("ReplicateHealthSet: ChIndex={} Health={}/{} Shield={}/{} changed=[{}] numPayloadBits={}",
                        Send.Channel.ChIndex, Set.Health, Set.MaxHealth, Set.Shield, Set.MaxShield,
                        fmt::join(Send.Changes.Names(), ", "), Send.Payload.NumBits());
        },
};

const FComponentBlockRegistrar PlayerMovementSetRow(PropertyBlockRow<PlayerMovementSet>);
const FComponentBlockRegistrar PlayerAttrSetRow(PropertyBlockRow<PlayerAttrSet>);
const FComponentBlockRegistrar PlayerAdvancedMovementSetRow(PropertyBlockRow<PlayerAdvancedMovementSet>);
const FComponentBlockRegistrar PlayerJumpBoostSetRow(PropertyBlockRow<PlayerJumpBoostSet>);
const FComponentBlockRegistrar PlayerHealthSetRow(PropertyBlockRow<PlayerHealthSet>);
} // namespace

} // namespace vorel
