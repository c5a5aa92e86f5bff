#include "Game/Loot/ZorvOrvaneSupplyDrop.h"

namespace vorel
{

AZorvOrvaneSupplyDrop::AZorvOrvaneSupplyDrop() { bAlwaysRelevant = true; }

bool AZorvOrvaneSupplyDrop::Search()
{
    if (Opened || !Landed) return false;
    Opened = true;
    return true;
}

bool AZorvOrvaneSupplyDrop::PopBalloon()
{
    if (BalloonPopped || Landed) return false;
    BalloonPopped = true;
    return true;
}

void AZorvOrvaneSupplyDrop::MarkFalling()
{
    if (Landed || ReplicatesMovement()) return;
    SetReplicateMovement(true);
    MarkReplicatedPropertySetChanged();
}

void AZorvOrvaneSupplyDrop::MarkLanded()
{
    if (Landed) return;
    Landed = true;
    LandingLocation = LandingTarget;
    SetReplicateMovement(true);
    MarkReplicatedPropertySetChanged();
}

float AZorvOrvaneSupplyDrop::FallSeconds() const { return FallSpeed > 0.0f ? FallHeight / FallSpeed : 0.0f; }

} // namespace vorel
