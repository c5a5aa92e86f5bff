#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/Info.h"

namespace vorel
{

class AZorvTimeOfDayManager;

// What every client knows of the match. Always relevant.
class AGameState : public AInfo
{
    VOREL_CLASS(AGameState)

    AGameState();

    // The world's time into ReplicatedWorldTimeSeconds (nothing without a
    // world). The world's tick calls it every 5 s.
    void UpdateServerTimeSeconds();

    float ReplicatedWorldTimeSeconds = 0.0f;
    TWeakObjectPtr<AZorvTimeOfDayManager> ZorvTimeOfDayManager;
    // How far above the ground a pawn that jumped from the bus gets its
    // glider forced open (GLIDER_DEPLOY_DISTANCE).
    float DefaultParachuteDeployTraceForGroundDistance = 10000.0f;
};

} // namespace vorel
