#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <optional>

namespace vorel
{

class APlayerState;

// A remote explosive charge: thrown, stuck where its flight first touched
// something, and set off by its thrower's detonator or by damage. Impact_Loc,
// LandedTime, bExploded, IsDead? and Activation_Radius are what clients
// receive; the rest stays on the server.
class AZorvC4 : public ABuildingActor
{
    VOREL_CLASS(AZorvC4)

    // Once only: exploded and dead, and the replicated set rebuilt so that
    // the two flags start going out.
    void MarkExploded();

    // Whose detonator sets this charge off.
    TWeakObjectPtr<APlayerState> InstigatorPlayerState;
    // Where the charge stuck; none while it flies.
    std::optional<FVector> Impact_Loc;
    // For clients only; the server's rules do not read it.
    float Activation_Radius = 500.0f;
    float LandedTime = 0.0f;
    bool bExploded = false;
    // Wire name "IsDead?"; set together with bExploded.
    bool IsDead = false;
    // A detonator press or damage has claimed this charge.
    bool bTriggered = false;
    bool bScheduled = false;
    float DetonateAt = 0.0f;
    // The exploded charge waits for removal until RemoveAt.
    bool bRemovalScheduled = false;
    float RemoveAt = 0.0f;
};

} // namespace vorel
