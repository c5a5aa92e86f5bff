#pragma once

#include "GameModes/ZorvManagementActor.h"

#include <cstdint>

namespace vorel
{

// A player team's private record: only the players of that team see it.
class AZorvTeamPrivateInfo : public AZorvManagementActor
{
    VOREL_CLASS(AZorvTeamPrivateInfo)

    AZorvTeamPrivateInfo() { bAlwaysRelevant = true; }

    // A player controller with a player state sees it exactly when the
    // player's team is this one; any other viewer by the actor rule.
    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const override;

    uint8_t TeamIndex = 0;
};

} // namespace vorel
