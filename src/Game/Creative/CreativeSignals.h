#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class APlayerController;
class UWorld;

// The creative signal devices. A trigger is set off when a player steps on
// it, when it is damaged or when it hears a message; a button when a player
// presses it. Firing transmits on the device's message channels and tells
// the clients through the "Hit" multicast. HUD message devices share the
// kind scheme and react to messages only; score managers have their own
// class (ZorvCreativeScoreManagers).
//
// A device reacts to players only while a game is in progress on its plot.
// Everything runs on the world's tick thread; KindOf also on the replication
// workers (through ABuildingActor::SignalKind).
class ZorvCreativeSignals
{
public:
    static constexpr uint8_t Trigger = 1;
    static constexpr uint8_t Button = 2;
    static constexpr uint8_t HudMessage = 3;
    static constexpr uint8_t ScoreManager = 4;

    // DeviceCurrentState.
    static constexpr uint8_t Ready = 0;
    static constexpr uint8_t Waiting = 1;
    static constexpr uint8_t NotReady = 2;

    // Clients are told of at most one hit per device in this time.
    static constexpr float HitInterval = 0.2f;
    // Known devices are looked for again this often.
    static constexpr float ScanInterval = 1.0f;

    // The record of one trigger or button.
    struct FDevice
    {
        // The player of the latest accepted attempt, passed on when it transmits.
        TWeakObjectPtr<APlayerController> LastInstigator;
        // The pawns standing in a trigger's step box (few: a reused list).
        std::vector<TWeakObjectPtr<APawn>> PawnsInside;
        // Firings left while TimesCanTrigger limits the device, else -1.
        int32_t TriggersLeft = 0;
        // A trigger's firings since the game started or the last reset message.
        int32_t TriggerCount = 0;
        // A NaN time is never due.
        float FireTime = std::numeric_limits<float>::quiet_NaN();
        float ResetTime = std::numeric_limits<float>::quiet_NaN();
        float NextHitTime = 0.0f;
        bool bInGame = false;
        bool bSignalEnabled = false;
        bool bPending = false;
        // TriggeredByPlayer, read again only when the option store changed:
        // the tick asks it of every trigger.
        bool bByPlayer = true;
        uint64_t ByPlayerRevision = ~uint64_t(0);
    };

    // One player who can step on a trigger.
    struct FPlayer
    {
        APlayerController* Controller = nullptr;
        APawn* Pawn = nullptr;
        FVector Location;
    };

    struct FState : FWorldSubsystem
    {
        // Devices are held weakly: a destroyed device's memory goes at the
        // end of its tick, and a dead entry counts as destroyed.
        std::unordered_map<TWeakObjectPtr<AActor>, FDevice> Devices;
        float NextScanTime = 0.0f;
        bool bTestDone = false;
        bool bCreativeKnown = false;
        bool bCreativeOn = false;

        // Reused by every tick, so that a steady tick allocates nothing.
        std::vector<std::pair<TWeakObjectPtr<AActor>, FDevice*>> Snapshot;
        std::vector<FPlayer> PlayerList;
    };

    // 1 when the class path ends with ".BP_Creative_Trigger_C", 2
    // ".BP_Creative_Button_C", 3 ".BP_HUDMessage_C", 4
    // ".BP_Creative_ScoreManager_C" (ASCII letter case ignored, in that
    // order), 0 otherwise and for no path.
    static int32_t KindOf(std::optional<std::string_view> ClassPath);
    // Whether a device counts as destroyed: none, being destroyed, not a
    // building actor or a destroyed one.
    static bool Gone(const AActor* Actor);

    // ---- Options ------------------------------------------------------------------------
    // The option's value text: the stored text translated by the option
    // table for the device's class, else the class default; none when
    // neither has it. The view lives as long as the stored option.
    static std::optional<std::string_view> Option(UWorld& World, const AActor& Device, std::string_view Name);
    // The option as a decimal number; none when absent or unparsable.
    static std::optional<double> Number(UWorld& World, const AActor& Device, std::string_view Name);
    // The number's integer part toward zero, NaN as 0, beyond int32 the
    // nearest limit; none when absent or unparsable.
    static std::optional<int32_t> Whole(UWorld& World, const AActor& Device, std::string_view Name);
    // "true" or "1" true, "false" or "0" false (trimmed, letter case
    // ignored); anything else and an absent option give Default.
    static bool Flag(UWorld& World, const AActor& Device, std::string_view Name, bool Default);
    // Whether TimesCanTrigger limits the device (its integer part is at
    // least 1), and whether such a device has no firing left.
    static bool Limited(UWorld& World, const AActor& Device);
    static bool UsedUp(UWorld& World, const AActor& Device, const FDevice& Record);

    // ---- The signal model ---------------------------------------------------------------
    // The device's record, made (outside a game) the first time.
    static FDevice& Of(UWorld& World, ABuildingActor& Device);
    // Writes DeviceCurrentState and wakes the device when it changes.
    static void SetState(ABuildingActor& Device, uint8_t State);
    static void GameStarted(UWorld& World, ABuildingActor& Device, FDevice& Record);
    static void GameEnded(ABuildingActor& Device, FDevice& Record);
    // Sets the device off for the instigator (or nobody): refused silently
    // outside a game, when disabled, pending or used up; otherwise logged and
    // fired now or after TriggerDelay.
    static void Attempt(UWorld& World, ABuildingActor& Device, FDevice& Record, APlayerController* Instigator,
                        std::string_view Cause);
    static void Fire(UWorld& World, ABuildingActor& Device, FDevice& Record);
    // The Hit multicast to every client with the device's channel open, at
    // most once per HitInterval; without a value its parameter is left out.
    static void SendHit(UWorld& World, ABuildingActor& Device, FDevice& Record, std::optional<bool> Value);
    // Damage reaching a signal device: a trigger that damage may set off is
    // set off. Its health never changes on this path.
    static void OnDamaged(UWorld& World, ABuildingActor& Device);

    // Once per world tick, after the barrels: devices found every second,
    // each following the game on its plot, due firings and resets, step-ons.
    static void Tick(UWorld& World, float Now);
    // The players who can step on a trigger, in the order of the connections.
    static void Players(UWorld& World, std::vector<FPlayer>& Into);
    // Whether a point lies in the device's step box.
    static bool OnStepBox(const AActor& Device, const FVector& Point);
    // CREATIVE_TEST_SIGNALS: a trigger and a button under the first player in
    // a game in progress; the button is pressed at once.
    static void TestSpawn(UWorld& World, FState& State);

    // ---- Messages -----------------------------------------------------------------------
    // A signal device hearing a message through its component of that name;
    // whether it handled it.
    static bool OnMessage(UWorld& World, ABuildingActor& Device, std::string_view Name, APlayerController* Instigator);
    static bool OnHudMessage(UWorld& World, ABuildingActor& Device, std::string_view Name);
};

} // namespace vorel
