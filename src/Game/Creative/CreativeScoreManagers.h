#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class ABuildingActor;
class AActor;
class APlayerController;
class UWorld;

// Creative score managers: devices that award score in their plot's game
// when a message tells them to. They count activations, work out the score
// of the next one from their options, transmit when that score reaches a
// target and when the count reaches the activation limit, and show clients
// whether they are enabled and what they award next. Once a second the tick
// finds new managers and has each follow its plot's game state.
//
// Everything runs on the world's tick thread.
class ZorvCreativeScoreManagers
{
public:
    static constexpr float ScanInterval = 1.0f;

    // The manager's options as numbers, each its default when absent or
    // unparsable.
    struct FOptions
    {
        int32_t ScoreValueSetting = 0;
        int32_t SubsequentScore = 0;
        int32_t MinScore = -999;
        int32_t MaxScore = 999;
        int32_t TransmitOnScore = 0;
        int32_t TeamSetting = -1;
        int32_t SetScore = 1;
        int32_t TimesCanTrigger = -1;
        int32_t EnabledIndex = 0;
    };

    struct FDevice
    {
        int32_t TriggerCount = 0;
        // The plot's game state last seen; 255 so that the first tick sees a change.
        uint8_t LastGameState = 255;
        // A message or the activation limit decided the enabled state until
        // the plot's game next changes state.
        bool Overridden = false;
        bool OverrideEnabled = false;
        // The options as last read, while the option store's revision stays.
        FOptions Options;
        uint64_t OptionsRevision = ~uint64_t(0);
    };

    struct FSlot
    {
        TWeakObjectPtr<AActor> Device;
        FDevice Record;
        bool bUsed = false;
    };

    struct FState : FWorldSubsystem
    {
        // The managers in slots: walks visit used slots in order, a new
        // manager takes the most recently freed slot, else the next one.
        // Devices are held weakly; a dead entry counts as destroyed. A deque,
        // so that a record stays where it is while the messages it sends
        // make records for other managers.
        std::deque<FSlot> Managers;
        std::vector<int32_t> FreeSlots;
        std::unordered_map<TWeakObjectPtr<AActor>, int32_t> SlotOf;
        float NextScan = 0.0f;
        bool CreativeChecked = false;
        bool CreativeOn = false;
        // Reused by every tick's walk.
        std::vector<std::pair<TWeakObjectPtr<AActor>, int32_t>> Walk;
    };

    // The manager's record, made when missing; it stays in place until the
    // tick finds its device destroyed.
    static FDevice& Of(UWorld& World, ABuildingActor& Device);
    // The device's options, read again only when the option store changed.
    static const FOptions& OptionsOf(UWorld& World, const ABuildingActor& Device, FDevice& Record);
    // Whether EnabledIndex enables the manager in that game state: 0 always,
    // 1 before play (below 5), 2 in play (5), anything else never.
    static bool PhaseMatch(int32_t EnabledIndex, uint8_t GameState);
    // ScoreManagerNextScore from the count and the options; with Transmit,
    // sends on "TriggerOnScoreValue" when it equals TransmitOnScore.
    static void UpdateScoreValue(UWorld& World, ABuildingActor& Device, FDevice& Record, APlayerController* Instigator,
                                 bool bTransmit);
    // Whether the instigator's team is the one TeamSetting names (-1: any).
    static bool ValidTeam(UWorld& World, const ABuildingActor& Device, FDevice& Record, const APlayerController* Instigator);
    static void Activate(UWorld& World, ABuildingActor& Device, FDevice& Record, APlayerController* Instigator,
                         bool bAward);
    // A manager hearing a message through its component of that name;
    // whether the name is one a score manager knows.
    static bool OnMessage(UWorld& World, ABuildingActor& Device, std::string_view Name, APlayerController* Instigator);
    static void Tick(UWorld& World, float Now);
};

} // namespace vorel
