#pragma once

#include "Rpc/RpcParamRecords.h"

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Name.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class UWorld;
class UZorvGameplayMessageComponent;

// The creative message feature: which message components (receivers of
// gameplay messages on named channels) each device of a world has.
class ZorvCreativeMessages
{
public:
    // The device's message components in the order they were added; empty
    // when it has none.
    static std::span<UZorvGameplayMessageComponent* const> ComponentsOf(UWorld& World, const AActor& Device);

    // A new message component of the device (a sub-object of it, named Name
    // or after its class). Tick thread, outside the replication pass.
    static UZorvGameplayMessageComponent& AddComponent(UWorld& World, AActor& Device, FName Name = FName());

    // A player's new message channels for devices of their island. No device
    // belongs to a player's island until the islands come: logged, ignored.
    static void Update(APlayerController& Controller, const std::vector<FRpcObjectOrPath>* Components,
                       const std::vector<std::vector<FRpcTagName>>* ChannelIds);

    // minimal until the message channels land: a device's message on its
    // component named Event reaches no receiver.
    static void Send(UWorld&, AActor&, std::string_view, APlayerController*) {}

    // minimal until the message channels land: no component has channels to
    // save, and saved channels restore nothing.
    static std::optional<std::string> Encode(UWorld&, const AActor&) { return std::nullopt; }
    static void Restore(UWorld&, AActor&, std::string_view) {}

    struct FState : FWorldSubsystem
    {
        ~FState() override;

        std::unordered_map<TWeakObjectPtr<AActor>, std::vector<UZorvGameplayMessageComponent*>> Components;
        int64_t Count = 0;
    };

    // Whether any world of the process has a component of this feature: with
    // none (most matches have no creative device), callers can skip the
    // lookup that every building actor's update would make.
    static bool AnyInProcess() { return ComponentsInProcess.load(std::memory_order_relaxed) != 0; }

private:
    // Components given out in every world of the process.
    static std::atomic<int64_t> ComponentsInProcess;
};

} // namespace vorel
