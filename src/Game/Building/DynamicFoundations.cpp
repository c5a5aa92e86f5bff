// minimal: the dynamic foundations' disabled-area query, until their own
// subsystem lands; it reads the foundations the world holds.

#include "Core/Level.h"
#include "Game/Building/BuildingSettings.h"
#include "Game/Building/BuildingTicks.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "World/World.h"
#include "World/WorldSubsystem.h"

#include <vector>

namespace vorel
{

namespace
{

constexpr float DynamicFoundationReach = 7000.0f;
constexpr float DynamicFoundationHeight = 4000.0f;

// The disabled foundations' centres, gathered once per world time so that a
// sweep over thousands of points walks the actors once.
struct FDisabledFoundations : FWorldSubsystem
{
    float GatheredAt = -1.0f;
    bool bGathered = false;
    std::vector<FVector> Centres;
};

} // namespace

bool ZorvDynamicFoundations::InDisabledFoundation(UWorld& World, float X, float Y, float Z)
{
    if (World.Options[BuildingSettings::StreamDisabledFoundations]) return false;
    FDisabledFoundations& State = World.GetSubsystem<FDisabledFoundations>();
    if (!State.bGathered || State.GatheredAt != World.TimeSeconds)
    {
        State.bGathered = true;
        State.GatheredAt = World.TimeSeconds;
        State.Centres.clear();
        for (const ULevel* Level : World.Levels)
            for (const AActor* Actor : Level->Actors)
                if (const auto* Foundation = dynamic_cast<const AZorvDynamicFoundation*>(Actor);
                    Foundation != nullptr && !Foundation->bActorIsBeingDestroyed && Foundation->EnabledState != 0)
                    State.Centres.push_back(Foundation->Location);
    }
    for (const FVector& Centre : State.Centres)
    {
        const float DX = X - Centre.X;
        const float DY = Y - Centre.Y;
        const float DZ = Z - Centre.Z;
        if (DX * DX + DY * DY <= DynamicFoundationReach * DynamicFoundationReach && DZ <= DynamicFoundationHeight && DZ >= -DynamicFoundationHeight)
            return true;
    }
    return false;
}

} // namespace vorel
