#pragma once

#include "Rpc/RpcParamRecords.h"

// stand-in: subsystem 16 (creative devices and minigames)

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
class UWorld;
class UZorvActorOptionsComponent;

// The option choices of a world's creative devices: the options component of
// each device that has one.
class ZorvCreativeOptions
{
public:
    // The actor's options component, or null. No device class carries option
    // defaults yet, so only the components creative code added exist.
    static UZorvActorOptionsComponent* ComponentOf(UWorld& World, const AActor& Actor);

    // The actor's component, made (as a sub-object of the actor) the first
    // time. Tick thread, outside the replication pass.
    static UZorvActorOptionsComponent& AddComponent(UWorld& World, AActor& Actor);

    // A player's option overrides for a device of their island. No device
    // belongs to a player's island until the islands come: logged, ignored.
    static void Update(APlayerController& Controller, FRpcObjectOrPathRef Target, const std::vector<std::string>* Keys,
                       const std::vector<std::string>* Values);

    // minimal until the device options land: the device's stored option
    // texts by option name, as creative code stores them, and the two
    // readers the traps use. GetBool reads the trimmed, lower-cased text as
    // "0"/"1", "no"/"yes", "off"/"on" or "false"/"true" (nullopt otherwise);
    // GetChoice compares the text with each label ignoring case, else parses
    // it as a number (nullopt when unset or neither).
    struct FChoice
    {
        std::string_view Label;
        float Value = 0.0f;
    };
    static void SetOptionText(UWorld& World, const AActor& Device, std::string_view Option, std::string_view Text);
    static std::optional<bool> GetBool(UWorld& World, const AActor& Device, std::string_view Option);
    static std::optional<float> GetChoice(UWorld& World, const AActor& Device, std::string_view Option,
                                          std::span<const FChoice> Choices);
    // minimal until the device options land: the pairs become the actor's
    // option texts (keys compared ignoring case), and an island's settings
    // the texts of its plot volume.
    static void Set(UWorld& World, const AActor& Actor, std::span<const std::pair<std::string, std::string>> Pairs);
    static void PublishIsland(UWorld& World, const AActor& Volume,
                              std::span<const std::pair<std::string, std::string>> Settings);
    static void Tick(UWorld&) {}
    // The options text of a key/value list: key=value with both escaped as
    // URI data, in ordinal key order, joined by "&"; "" for none. Decode
    // splits at each "&", each piece at its first "=", and unescapes.
    static std::string Encode(std::span<const std::pair<std::string, std::string>> Pairs);
    static std::vector<std::pair<std::string, std::string>> Decode(const std::optional<std::string>& Text);
    // The stored text of the actor's option, or none.
    static std::optional<std::string> OptionText(UWorld& World, const AActor& Device, std::string_view Option);

    struct FOptionTexts : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<AActor>, std::vector<std::pair<std::string, std::string>>> Texts;
    };

    struct FState : FWorldSubsystem
    {
        ~FState() override;

        std::unordered_map<TWeakObjectPtr<AActor>, UZorvActorOptionsComponent*> Components;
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
