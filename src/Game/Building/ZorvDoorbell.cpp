#include "Game/Building/ZorvDoorbell.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingSettings.h"
#include "World/World.h"

namespace vorel
{

bool AZorvDoorbell::Ring(UWorld& World, float Now)
{
    if (!CanInteract) return false;
    const float Gap = Now - LastRingTime;
    if (Gap < FBuildingSettings::Of(&World).DoorbellCooldown) return false;
    if (Gap >= SeriesGapSeconds) DoorbellRungNum = 0;
    LastRingTime = Now;
    ++DoorbellRungNum;
    if (DoorbellRungNum >= RingsToBreak)
    {
        CanInteract = false;
        BrokenUntil = Now + BrokenSeconds;
        World.GetSubsystem<FBrokenDoorbells>().Doorbells.emplace_back(this);
        Log::Format("AZorvDoorbell: {} rang {} times - broken for {}s.", Name.ToString(), DoorbellRungNum,
                    FormatFixed(BrokenSeconds, 0));
    }
    FlushNetDormancy();
    return true;
}

void AZorvDoorbell::Tick(UWorld& World, float Now)
{
    std::vector<TWeakObjectPtr<AZorvDoorbell>>& Broken = World.GetSubsystem<FBrokenDoorbells>().Doorbells;
    for (size_t Index = Broken.size(); Index-- > 0;)
    {
        AZorvDoorbell* Doorbell = Broken[Index].Get();
        if (Doorbell != nullptr && !(Doorbell->BrokenUntil <= Now)) continue;
        Broken.erase(Broken.begin() + static_cast<std::ptrdiff_t>(Index));
        if (Doorbell == nullptr) continue;
        Doorbell->DoorbellRungNum = 0;
        Doorbell->CanInteract = true;
        Doorbell->FlushNetDormancy();
        Log::Format("AZorvDoorbell: {} works again.", Doorbell->Name.ToString());
    }
}

} // namespace vorel
