#pragma once

#include "Rpc/RpcParamRecords.h"

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class UObject;
class UWorld;
class UZorvGameplayMessageComponent;

// Message channels between the devices of a creative plot. A device carries
// named message components, each with a list of channel names; a device that
// transmits through one of its components reaches every component of the
// devices on the same plot that shares a channel with it (names compared
// ignoring letter case). A message carries no content beyond the player
// that set the chain off.
//
// Everything runs on the world's tick thread, except ComponentsOf, which the
// replication workers also call, never while gameplay of the same world runs.
class ZorvCreativeMessages
{
public:
    // Transmissions nested deeper than this are dropped.
    static constexpr int32_t MaxDepth = 8;
    // Receptions one outermost Send may make: managers that each transmit on
    // the channel they hear would otherwise cost about M^8 receptions.
    static constexpr int32_t ReceiveBudget = 4096;
    // A client makes components and channels by naming them: both are bounded.
    static constexpr size_t MaxComponentsPerDevice = 32;
    static constexpr size_t MaxChannelsPerComponent = 64;
    // New names that components may add to the process's name pool.
    static constexpr int32_t MaxNewComponentNames = 1024;

    // The message components of a device, in the order they were created.
    struct FComponentTable
    {
        // The names the components were created with.
        std::vector<std::string> Names;
        std::vector<UZorvGameplayMessageComponent*> Components;

        // The index of the component of that name (letter case ignored), or -1.
        int32_t IndexOf(std::string_view Name) const;
    };

    struct FDeviceSlot
    {
        TWeakObjectPtr<AActor> Device;
        FComponentTable Table;
        bool bUsed = false;
    };

    struct FState : FWorldSubsystem
    {
        ~FState() override;

        // Device tables in slots: walks visit used slots in order, a new
        // device takes the most recently freed slot, else the next one.
        std::vector<FDeviceSlot> Slots;
        std::vector<int32_t> FreeSlots;
        std::unordered_map<TWeakObjectPtr<AActor>, int32_t> SlotOf;
        // Send calls in progress.
        int32_t Depth = 0;
        // Receptions left to the outermost Send in progress, and those it dropped.
        int32_t BudgetLeft = 0;
        int64_t Dropped = 0;
        // Components made in this world.
        int64_t Count = 0;
        // Per nesting level of Send, reused: its receivers and the name the
        // one being told heard through.
        std::vector<std::vector<std::pair<TWeakObjectPtr<AActor>, UZorvGameplayMessageComponent*>>> Receivers;
        std::vector<std::string> HeardNames;

        const FComponentTable* TableOf(const AActor& Device) const;
    };

    // The device's message components in table order; empty when it has none.
    static std::span<UZorvGameplayMessageComponent* const> ComponentsOf(UWorld& World, const AActor& Device);
    // The component of that name (letter case ignored), or none.
    static UZorvGameplayMessageComponent* Find(UWorld& World, const AActor& Device, std::string_view Name);

    // ServerUpdateMessageComponents: a player editing their own island sets
    // the channels of its devices' components.
    static void Update(APlayerController& Controller, const std::vector<FRpcObjectOrPath>* Components,
                       const std::vector<std::vector<FRpcTagName>>* ChannelIds);
    // An object's name for log lines: "nothing" for none.
    static std::string Describe(const FRpcObjectOrPath& Reference);

    struct FResolved
    {
        AActor* Device = nullptr;
        std::string Name;
    };
    // The device and component name a reference names: a message component
    // itself, or a path text ending "<actor>.<component>".
    static std::optional<FResolved> Resolve(UWorld& World, const FRpcObjectOrPath& Reference);

    // The component of that name, made when missing, now on these channels;
    // none when it cannot be made.
    static UZorvGameplayMessageComponent* Set(UWorld& World, AActor& Device, std::string_view Name,
                                              std::vector<std::string> Channels);

    // The device's channels as one text ("A=x,y;B=z", components without a
    // channel left out); none without any.
    static std::optional<std::string> Encode(UWorld& World, const AActor& Device);
    // Reads Encode's text back (none counts as empty).
    static void Restore(UWorld& World, AActor& Device, const std::optional<std::string_view>& Text);
    // Forgets the devices being destroyed or gone.
    static void Prune(UWorld& World);

    // Transmits through the sender's component of that name to the devices
    // on the sender's plot.
    static void Send(UWorld& World, AActor& Sender, std::string_view Name, APlayerController* Instigator);
    // A device hearing a message through its component of that name.
    static void Receive(UWorld& World, AActor& Device, std::string_view Name, APlayerController* Instigator);

    // Whether two channel lists share a name, letter case ignored.
    static bool ChannelsMatch(std::span<const std::string> A, std::span<const std::string> B);

    // Whether any world of the process has a component of this feature: with
    // none (most matches have no creative device), callers can skip the
    // lookup that every building actor's update would make.
    static bool AnyInProcess() { return ComponentsInProcess.load(std::memory_order_relaxed) != 0; }

private:
    // Components given out in every world of the process.
    static std::atomic<int64_t> ComponentsInProcess;
    static std::atomic<int32_t> NewComponentNames;
};

} // namespace vorel
