#include "Game/Creative/ZorvCreativeMoveTool.h"

#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Creative/CreativePhone.h"
#include "World/World.h"

namespace vorel
{

UObject* AZorvCreativeMoveTool::Behavior(const AZorvCreativeMoveTool& Tool, EBehavior Which)
{
    if (UObject* Ready = Tool.Behaviors[Which].load(std::memory_order_acquire)) return Ready;
    std::lock_guard Guard(Tool.BehaviorLock);
    if (UObject* Ready = Tool.Behaviors[Which].load(std::memory_order_relaxed)) return Ready;
    // The tool's world owns its sub-objects like the tool itself; the names
    // are the ones clients know the sub-objects by.
    static constexpr std::string_view Names[BehaviorCount] = {"CreativeInteraction_MoveObjectsFreely",
                                                              "CreativeInteraction_MoveBuildingsOnGrid",
                                                              "CreativeInteraction_Delete"};
    UObject* Made = UObjectGlobals::NewObject<UObjectInteractionBehavior>(
        const_cast<AZorvCreativeMoveTool*>(&Tool), GUClassArray::StaticClass<UObjectInteractionBehavior>(),
        FName(Names[Which]), EObjectFlags(0x40040));
    Tool.Behaviors[Which].store(Made, std::memory_order_release);
    return Made;
}

std::span<UObject* const> AZorvCreativeMoveTool::InteractionBehaviors(const AZorvCreativeMoveTool& Tool)
{
    if (!Tool.bBehaviorListReady.load(std::memory_order_acquire))
    {
        UObject* const Made[] = {Behavior(Tool, MoveFreely), Behavior(Tool, MoveOnGrid), Behavior(Tool, Delete)};
        std::lock_guard Guard(Tool.BehaviorLock);
        if (!Tool.bBehaviorListReady.load(std::memory_order_relaxed))
        {
            for (size_t I = 0; I < BehaviorCount; ++I) Tool.BehaviorList[I] = Made[I];
            Tool.bBehaviorListReady.store(true, std::memory_order_release);
        }
    }
    return Tool.BehaviorList;
}

UObject* AZorvCreativeMoveTool::MoveObjectsFreely(const AZorvCreativeMoveTool& Tool) { return Behavior(Tool, MoveFreely); }

UObject* AZorvCreativeMoveTool::MoveBuildingsOnGrid(const AZorvCreativeMoveTool& Tool) { return Behavior(Tool, MoveOnGrid); }

UObject* AZorvCreativeMoveTool::DeleteObjects(const AZorvCreativeMoveTool& Tool) { return Behavior(Tool, Delete); }

void AZorvCreativeMoveTool::Destroyed()
{
    AZorvWeapon::Destroyed();
    if (ActiveBehavior == nullptr) return;
    if (UWorld* World = GetWorld()) ZorvCreativePhone::End(*World, *this, true, false, "the phone was destroyed");
}

} // namespace vorel
