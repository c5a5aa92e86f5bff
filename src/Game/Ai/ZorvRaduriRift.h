#pragma once

#include "Game/Building/BuildingActor.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class UNetConnection;

// CosmeticState, what a rift looks like.
namespace RaduriRiftState
{
inline constexpr uint8_t Opening = 1;
inline constexpr uint8_t Idle = 2;
inline constexpr uint8_t Spawning = 3;
inline constexpr uint8_t Dead = 4;
} // namespace RaduriRiftState

// A rift that fiends climb out of: a building actor on open ground of the
// fiend zone that loses hit points with every fiend it releases, can be shot
// and blown up, and drops loot when destroyed (Game/Ai/ZorvRaduri.h). Its
// ability system is a native sub-object named "AbilitySystem" carrying the
// "BuildingDamageSet" and no plain building set. Tick thread only.
class AZorvRaduriRift : public ABuildingActor
{
    VOREL_CLASS(AZorvRaduriRift)

    static constexpr float Unscheduled = std::numeric_limits<float>::quiet_NaN();

    bool HasNativeAbilitySubobjects() const override { return true; }
    bool HasNativeBuildingAttributeSet() const override { return false; }
    std::string_view NativeAbilitySystemName() const override { return "AbilitySystem"; }
    std::span<const std::string_view> NativeExtraAttributeSetNames() const override
    {
        static constexpr std::array<std::string_view, 1> Names{"BuildingDamageSet"};
        return Names;
    }

    bool bRiftIsVisible = true;
    // False once the rift dies.
    bool bRiftIsActive = true;
    // RaduriRiftState.
    uint8_t CosmeticState = RaduriRiftState::Opening;
    // -1 until first damaged, then 0..3 by the health left, 4 once dead.
    int32_t DamageState = -1;
    // Set once, when its hit points run out.
    bool bDead = false;
    float PlacedAt = 0.0f;
    // When CosmeticState returns to idle, the death cue plays and the actor goes.
    float StateUntil = Unscheduled;
    float BurstAt = Unscheduled;
    float RemoveAt = Unscheduled;
    // The connections already sent "SpawnEffects", by identity (never
    // dereferenced: only compared with the driver's live connections).
    std::vector<const UNetConnection*> SpawnEffectsSentTo;
};

} // namespace vorel
