// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeOptions.h"

#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "World/Actor.h"
#include "World/World.h"
#include "World/PlayerController.h"
#include "Core/PeerText.h"
#include "Core/Log.h"

namespace vorel
{

std::atomic<int64_t> ZorvCreativeOptions::ComponentsInProcess{0};

ZorvCreativeOptions::FState::~FState()
{
    ComponentsInProcess.fetch_sub(int64_t(Components.size()), std::memory_order_relaxed);
}

UZorvActorOptionsComponent* ZorvCreativeOptions::ComponentOf(UWorld& World, const AActor& Actor)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return nullptr;
    const FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Components.find(TWeakObjectPtr<AActor>(&Actor));
    return Found != State.Components.end() ? Found->second : nullptr;
}

UZorvActorOptionsComponent& ZorvCreativeOptions::AddComponent(UWorld& World, AActor& Actor)
{
    UZorvActorOptionsComponent*& Slot = World.GetSubsystem<FState>().Components[TWeakObjectPtr<AActor>(&Actor)];
    if (Slot == nullptr)
    {
        Slot = UObjectGlobals::NewObject<UZorvActorOptionsComponent>(
            &Actor, GUClassArray::StaticClass<UZorvActorOptionsComponent>());
        ComponentsInProcess.fetch_add(1, std::memory_order_relaxed);
    }
    return *Slot;
}

void ZorvCreativeOptions::Update(APlayerController& Controller, FRpcObjectOrPathRef Target,
                                 const std::vector<std::string>* Keys, const std::vector<std::string>*)
{
    Log::FormatFromPeer("ZorvCreativeOptions.Update: {} owns no island - {} option(s) of {} ignored",
                        Controller.Name.ToString(), Keys != nullptr ? Keys->size() : 0, PeerText(Target.ToString()));
}

} // namespace vorel
