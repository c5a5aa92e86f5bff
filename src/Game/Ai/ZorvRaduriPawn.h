#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Core/WeakObjectPtr.h"
#include "Game/Ai/RaduriProfile.h"
#include "World/Pawn.h"

#include <cmath>
#include <cstdint>

namespace vorel
{

// A fiend: an AI enemy pawn spawned from a rift.
class AZorvRaduriPawn : public APawn
{
    VOREL_CLASS(AZorvRaduriPawn)

    // The health clamped below at 0 and rounded up.
    int32_t ReplicatedHealth() const { return int32_t(std::ceil(Health < 0.0f ? 0.0f : Health)); }
    // The maximum rounded up, not clamped.
    int32_t ReplicatedMaxHealth() const { return int32_t(std::ceil(MaxHealth)); }

    FRaduriProfile Profile;
    float Health = 0.0f;
    float MaxHealth = 0.0f;
    // Set once, when the fiend dies; its corpse still replicates.
    bool bDead = false;
    struct FRepSharedAnimInfo
    {
        uint8_t AnimState = 0;
        uint8_t MontageSectionToPlay = 0;
    } RepSharedAnimInfo;
    TWeakObjectPtr<AActor> SpawnRift;
    uint8_t AIType = 0;
};

} // namespace vorel
