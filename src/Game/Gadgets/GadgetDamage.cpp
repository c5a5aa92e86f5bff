// stand-in: subsystem 17 (special items and powers)

// What damage does to the charges and mines that structural support hands on.

#include "Core/Log.h"
#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "World/World.h"

#include <cmath>

namespace vorel
{

void ZorvC4System::OnDamaged(AZorvC4& Charge)
{
    const UWorld* World = Charge.GetWorld();
    if (World == nullptr || Charge.bExploded || !Charge.Impact_Loc || Charge.bScheduled) return;
    Charge.bTriggered = true;
    Charge.bScheduled = true;
    Charge.DetonateAt = World->TimeSeconds;
    Log::Format("ZorvC4System: charge {} was hit - going off.", Charge.Name.ToString());
}

void ZorvDidodezo::OnDamaged(AZorvDidodezoMine& Mine)
{
    const UWorld* World = Mine.GetWorld();
    if (World == nullptr || Mine.bDetonated || !std::isnan(Mine.TriggerAt)) return;
    Mine.TriggerAt = World->TimeSeconds;
}

} // namespace vorel
