// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeMessages.h"

#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "World/Actor.h"
#include "World/World.h"
#include "World/PlayerController.h"
#include "Core/PeerText.h"
#include "Core/Log.h"

namespace vorel
{

std::atomic<int64_t> ZorvCreativeMessages::ComponentsInProcess{0};

ZorvCreativeMessages::FState::~FState() { ComponentsInProcess.fetch_sub(Count, std::memory_order_relaxed); }

std::span<UZorvGameplayMessageComponent* const> ZorvCreativeMessages::ComponentsOf(UWorld& World,
                                                                                  const AActor& Device)
{
    if (ComponentsInProcess.load(std::memory_order_relaxed) == 0) return {};
    const FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Components.find(TWeakObjectPtr<AActor>(&Device));
    if (Found == State.Components.end()) return {};
    return Found->second;
}

UZorvGameplayMessageComponent& ZorvCreativeMessages::AddComponent(UWorld& World, AActor& Device, FName Name)
{
    FState& State = World.GetSubsystem<FState>();
    auto* Component = UObjectGlobals::NewObject<UZorvGameplayMessageComponent>(
        &Device, GUClassArray::StaticClass<UZorvGameplayMessageComponent>(), Name);
    State.Components[TWeakObjectPtr<AActor>(&Device)].push_back(Component);
    ++State.Count;
    ComponentsInProcess.fetch_add(1, std::memory_order_relaxed);
    return *Component;
}

void ZorvCreativeMessages::Update(APlayerController& Controller, const std::vector<FRpcObjectOrPath>* Components,
                                  const std::vector<std::vector<FRpcTagName>>* ChannelIds)
{
    Log::FormatFromPeer("ZorvCreativeMessages.Update: {} owns no island - {} component(s), {} channel list(s) ignored",
                        Controller.Name.ToString(), Components != nullptr ? Components->size() : 0,
                        ChannelIds != nullptr ? ChannelIds->size() : 0);
}

} // namespace vorel
