// minimal: subsystem 17 (special items and powers) - the chill's speeds

#include "Game/Gadgets/GadgetTicks.h"

#include "Abilities/AttributeSetSettings.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Game/Loot/ForagedItems.h"
#include "Net/IpNetDriver.h"
#include "World/PlayerState.h"
#include "World/World.h"

namespace vorel
{

namespace
{

// A foraged speed boost makes a player sprint this much faster.
constexpr float SpeedBoostSprintFactor = 1.4f;

} // namespace

void ZorvChill::ApplySpeeds(UWorld& World, APlayerState& PlayerState)
{
    UZorvMovementSet* Movement = PlayerState.MovementSet;
    if (Movement == nullptr) return;
    const std::optional<float> BoostEnd = World.GetSubsystem<ZorvForagedItems::FState>().SpeedBoostEnd(PlayerState);
    const float Sprint = World.Options[AttributeSetSettings::SprintSpeed];
    const float Wanted = BoostEnd && *BoostEnd > World.TimeSeconds ? Sprint * SpeedBoostSprintFactor : Sprint;
    if (Movement->SprintSpeed == Wanted) return;
    Movement->SprintSpeed = Wanted;
    if (World.NetDriver) World.NetDriver->FlushActorProperties(PlayerState);
}

} // namespace vorel
