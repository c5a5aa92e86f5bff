#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

namespace vorel
{

class AZorvOrvaneSupplyDropBalloon;

// A supply crate: it comes down from high above its landing spot under a
// balloon, rests on what stops it and is opened once. Relevant to every
// connection at any distance, so each live crate holds one channel open on
// every connection (what the supply drops' cap limits).
class AZorvOrvaneSupplyDrop : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDrop)

    AZorvOrvaneSupplyDrop();

    // Only the first interaction with a landed crate succeeds.
    bool Search();
    // False once the balloon is down or the crate has landed; else marks the
    // balloon popped.
    bool PopBalloon();
    // Movement replicates from now on (nothing once landed).
    void MarkFalling();
    // Once per landing: LandingLocation becomes the target, movement replicates.
    void MarkLanded();
    // FallHeight / FallSpeed; 0 without a positive speed.
    float FallSeconds() const;

    // Replicated.
    FVector LandingLocation;
    float FallHeight = 0.0f;
    float FallSpeed = 0.0f;
    bool BalloonPopped = false;
    bool Opened = false;
    // Server only: where it falls to (the picked spot, replaced by the stop
    // point when a server-moved fall ends early), its balloon while up, and
    // whether it rests on something.
    FVector LandingTarget;
    TWeakObjectPtr<AZorvOrvaneSupplyDropBalloon> Balloon;
    bool Landed = false;
};

} // namespace vorel
