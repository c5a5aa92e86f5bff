#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace vorel
{

class UZorvAbilitySystemComponent;
class UZorvBuildingActorSet;

// A building piece, and the base of most world gameplay actors (supply drops,
// traps, creative devices, junk-rift boxes, zone actors). What replication
// reads of it; the building system gives it behaviour.
class ABuildingActor : public AActor
{
    VOREL_CLASS(ABuildingActor)

    // The creative signal kind of the actor's class: 1 trigger, 2 button,
    // 3 HUD message, 4 score manager, 0 anything else. Worked out from the
    // class path on the first call and kept; the class never changes, so
    // racing first callers compute the same value.
    int32_t SignalKind() const;

    // None unless the class carries native ability sub-objects.
    UZorvAbilitySystemComponent* ReplicatedAbilitySystemComponent = nullptr;
    UZorvBuildingActorSet* ReplicatedBuildingAttributeSet = nullptr;
    // Pieces without a team send 255.
    std::optional<uint8_t> TeamIndex;
    // Whole hit points; the client reads the low 16 bits.
    int32_t Health = 0;
    int32_t MaxHealth = 0;
    float BuildTime = 0.0f;
    float RepairTime = 0.0f;
    float ProxyGameplayCueDamagePhysicalMagnitude = 0.0f;
    FVector ReplicatedDrawScale3D{1.0f, 1.0f, 1.0f};
    TWeakObjectPtr<AActor> EditingPlayer;
    // 0 none; the client knows seven animations.
    uint8_t BuildingAnimation = 0;
    bool bDestroyed = false;
    bool bPlayerPlaced = false;
    bool bInstantDeath = false;
    bool bCollisionBlockedByPawns = false;
    bool bMirrored = false;
    bool bUnderConstruction = false;
    bool bUnderRepair = false;
    bool bIsInitiallyBuilding = false;

    // The state of a creative signal device (the four kinds SignalKind names).
    struct FCreativeDeviceState
    {
        // Trigger and button: 0 idle; the client knows three states.
        uint8_t DeviceCurrentState = 0;
        // HUD message.
        uint8_t HideReceiverFlashCount = 0;
        float ShowReceiverFlashServerTime = 0.0f;
        // Score manager.
        int32_t ScoreManagerNextScore = 0;
        bool ScoreManagerEnabled = false;
    } CreativeDevice;

private:
    // -1 until SignalKind has looked at the class.
    mutable std::atomic<int8_t> CachedSignalKind{-1};
};

} // namespace vorel
