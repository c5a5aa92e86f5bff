// Creative signal devices: the kinds, triggers and buttons through their
// firing rules, the messages they hear, HUD message devices and the self-test.

#include "CreativeWorldTestKit.h"
#include "TestKit/CreativeDeviceTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeScoreManagers.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Net/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

using MG = ZorvCreativeMinigame;
using ZS = ZorvCreativeSignals;
using FPairs = std::vector<ZorvCreativeOptions::FPair>;

FVector SignalPlus(const FVector& A, const FVector& B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }

constexpr std::string_view SignalTriggerPath = "/Game/Creative/Devices/Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C";
constexpr std::string_view SignalButtonPath = "/Game/Creative/Devices/Button/BP_Creative_Button.BP_Creative_Button_C";
constexpr std::string_view SignalHudPath = "/Game/Creative/Devices/HUDMessage/BP_HUDMessage.BP_HUDMessage_C";
constexpr std::string_view SignalManagerPath =
    "/Game/Creative/Devices/ScoreManager/BP_Creative_ScoreManager.BP_Creative_ScoreManager_C";

TEST(CreativeSignalKinds, ASuffixOfTheClassPathNamesTheKind)
{
    const std::pair<std::optional<std::string_view>, int32_t> Cases[] = {
        {"/Game/X/BP_Creative_Trigger.BP_Creative_Trigger_C", 1},
        {"/GAME/X/Y.bp_creative_TRIGGER_c", 1},
        {".bp_creative_trigger_c", 1},
        {"BP_Creative_Trigger_C", 0},
        {"/Game/X/Y.BP-Creative-Trigger-C", 0},
        {"/Game/X/Y.BP_Creative_Button_C", 2},
        {"/Game/X/Y.BP_HUDMessage_C", 3},
        {"/Game/X/Y.BP_Creative_ScoreManager_C", 4},
        {"/Game/X/Y.BP_Creative_ScoreManager_C2", 0},
        {"", 0},
        {std::nullopt, 0},
    };
    for (const auto& [Path, Kind] : Cases) EXPECT_EQ(ZS::KindOf(Path), Kind) << Path.value_or("(none)");
}

class CreativeSignals : public FCreativeWorldTest
{
protected:
    // The owner of plot 1 on its plot, its game in progress.
    void StartInGame(std::vector<FSettingPair> Settings = {})
    {
        Settings.insert(Settings.begin(), {"CREATIVE_SAVES", "0"});
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0, 4000.0f));
        Tick();
        SetGame(MG::InProgress);
    }
    // A game in progress with one trigger of these options, which the tick has seen.
    ABuildingActor* StartWithTrigger(FPairs Pairs)
    {
        StartInGame();
        ABuildingActor* Trigger = Place(SignalTriggerPath, OnPlot(0));
        Options(*Trigger, std::move(Pairs));
        Step();
        return Trigger;
    }
    // Between the cases of a table: the next case starts a world of its own.
    void EndWorld()
    {
        TearDown();
        World.reset();
    }
    void SetGame(uint8_t State) { MG::SetState(*World, *MG::GameOfPlot(*World, 0), State, 0.0f); }
    ABuildingActor* Place(std::string_view Path, const FVector& At) { return PlaceCreativeDevice(*World, Path, At); }
    void Options(AActor& Device, FPairs Pairs) { ZorvCreativeOptions::Set(*World, Device, Pairs); }
    // The signal and score-manager ticks alone, the clock moved first.
    void Step(float Seconds = 0.1f)
    {
        World->TimeSeconds += Seconds;
        ZS::Tick(*World, World->TimeSeconds);
        ZorvCreativeScoreManagers::Tick(*World, World->TimeSeconds);
    }
    // A HUD message device hiding on the channel: its count is the number
    // of transmissions on it.
    ABuildingActor* Listener(std::string Channel)
    {
        ABuildingActor* Hud = Place(SignalHudPath, OnPlot(0, -3000.0f, float(Listeners++) * 300.0f));
        ZorvCreativeMessages::Set(*World, *Hud, "HideWhenReceived", {std::move(Channel)});
        return Hud;
    }
    void StandOn(const AActor& Device) { Owner->Pawn->SetActorLocation(SignalPlus(Device.Location, {0.0f, 0.0f, 90.0f})); }
    void StepOff(const AActor& Device) { Owner->Pawn->SetActorLocation(SignalPlus(Device.Location, {600.0f, 0.0f, 90.0f})); }

    int32_t Listeners = 0;
};

TEST_F(CreativeSignals, PlacedSignalDevicesStartReadyAndScoreManagersOff)
{
    StartInGame();
    const struct
    {
        std::string_view Path;
        uint8_t State;
        uint8_t ManagerEnabled;
    } Cases[] = {{SignalTriggerPath, 0, 1}, {SignalButtonPath, 0, 1}, {SignalHudPath, 2, 1}, {SignalManagerPath, 2, 0},
                 {"/Game/Building/Walls/Wood/PBWA_W1.PBWA_W1_C", 2, 1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Path);
        const ABuildingActor* Device = Place(Case.Path, OnPlot(0));
        EXPECT_EQ(Device->DeviceCurrentState, Case.State);
        EXPECT_EQ(Device->ScoreManagerEnabled, Case.ManagerEnabled);
        EXPECT_EQ(Device->ScoreManagerNextScore, 0);
    }
}

// A script of one device: each step acts, then the clock moves and the
// ticks run; the device's state, its firings and its transmissions follow.
enum class EAct
{
    None,
    On,
    Off,
    Press,
    Enable,
    Disable,
    Reset,
    EndGame,
    StartGame,
};
struct FScriptStep
{
    EAct Act;
    float Seconds;
    uint8_t State;
    int32_t Fired;
    int32_t Sent;
};
struct FScript
{
    const char* Name;
    std::string_view Path;
    FPairs Options;
    std::vector<FScriptStep> Steps;
};

TEST_F(CreativeSignals, TriggersAndButtonsFollowTheirOptions)
{
    using enum EAct;
    const FScript Scripts[] = {
        {"three firings a game",
         SignalTriggerPath,
         {{"TimesCanTrigger", "3"}},
         {{On, 0.1f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 0, 2, 2}, {Off, 0.1f, 0, 2, 2}, {On, 0.1f, 2, 3, 3},
          {Off, 0.1f, 2, 3, 3}, {On, 0.1f, 2, 3, 3},
          // The game ends and starts again: the player standing on it sets it off in that tick.
          {EndGame, 0.1f, 2, 3, 3}, {StartGame, 0.1f, 0, 1, 4}}},
        {"0 is no limit", SignalTriggerPath, {{"TimesCanTrigger", "0"}},
         {{On, 0.1f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 0, 2, 2}, {Off, 0.1f, 0, 2, 2}, {On, 0.1f, 0, 3, 3},
          {Off, 0.1f, 0, 3, 3}, {On, 0.1f, 0, 4, 4}}},
        {"0.5 is no limit", SignalTriggerPath, {{"TimesCanTrigger", "0.5"}},
         {{On, 0.1f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 0, 2, 2}, {Off, 0.1f, 0, 2, 2}, {On, 0.1f, 0, 3, 3},
          {Off, 0.1f, 0, 3, 3}, {On, 0.1f, 0, 4, 4}}},
        {"Infinite (-1) is no limit", SignalTriggerPath, {{"TimesCanTrigger", "Infinite"}},
         {{On, 0.1f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 0, 2, 2}, {Off, 0.1f, 0, 2, 2}, {On, 0.1f, 0, 3, 3},
          {Off, 0.1f, 0, 3, 3}, {On, 0.1f, 0, 4, 4}}},
        {"standing still sets it off once", SignalTriggerPath, {},
         {{On, 0.1f, 0, 1, 1}, {None, 0.5f, 0, 1, 1}, {None, 2.0f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 0, 2, 2}}},
        {"a delay of 2 s", SignalTriggerPath, {{"TriggerDelay", "2"}},
         {{On, 0.1f, 1, 0, 0}, {Off, 0.5f, 1, 0, 0}, {On, 0.5f, 1, 0, 0}, {None, 0.8f, 1, 0, 0}, {None, 0.3f, 0, 1, 1},
          {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 1, 1, 1}}},
        {"a reset delay of 5 s", SignalTriggerPath, {{"TriggerResetDelay", "5"}},
         {{On, 0.1f, 2, 1, 1}, {Off, 1.0f, 2, 1, 1}, {On, 1.0f, 2, 1, 1}, {Off, 2.0f, 2, 1, 1}, {None, 1.5f, 0, 1, 1},
          {On, 0.1f, 2, 2, 2}}},
        {"every third firing transmits", SignalTriggerPath, {{"TransmitEveryXTriggers", "3"}},
         {{On, 0.3f, 0, 1, 0}, {Off, 0.3f, 0, 1, 0}, {On, 0.3f, 0, 2, 0}, {Off, 0.3f, 0, 2, 0}, {On, 0.3f, 0, 3, 1},
          {Off, 0.3f, 0, 3, 1}, {On, 0.3f, 0, 4, 1}, {Off, 0.3f, 0, 4, 1}, {On, 0.3f, 0, 5, 1},
          {Off, 0.3f, 0, 5, 1}, {On, 0.3f, 0, 6, 2}}},
        {"disabled while its delay runs", SignalTriggerPath, {{"TriggerDelay", "2"}},
         {{On, 0.1f, 1, 0, 0}, {Disable, 0.1f, 1, 0, 0}, {None, 2.0f, 2, 1, 1}, {Off, 0.1f, 2, 1, 1},
          {On, 0.1f, 2, 1, 1}, {Enable, 0.1f, 0, 1, 1}, {Off, 0.1f, 0, 1, 1}, {On, 0.1f, 1, 1, 1},
          {None, 2.0f, 0, 2, 2}}},
        {"the game ends while a firing is due", SignalTriggerPath, {{"TriggerDelay", "2"}},
         {{On, 0.1f, 1, 0, 0}, {EndGame, 0.1f, 2, 0, 0}, {None, 3.0f, 2, 0, 0}}},
        {"a button pressed", SignalButtonPath, {},
         {{Press, 0.1f, 0, 1, 1}, {Press, 0.1f, 0, 2, 2}, {On, 0.1f, 0, 2, 2}}},
        {"a button limited to one press", SignalButtonPath, {{"TimesCanTrigger", "1"}},
         {{Press, 0.1f, 2, 1, 1}, {Press, 0.1f, 2, 1, 1}, {EndGame, 0.1f, 0, 1, 1}, {Press, 0.1f, 0, 1, 1},
          {StartGame, 0.1f, 0, 1, 1}, {Press, 0.1f, 2, 2, 2}}},
        {"a button's delay, then the game ends", SignalButtonPath, {{"TriggerDelay", "1"}},
         {{Press, 0.1f, 1, 0, 0}, {Press, 0.1f, 1, 0, 0}, {EndGame, 0.1f, 0, 0, 0}, {None, 2.0f, 0, 0, 0}}},
        {"a button with a reset delay", SignalButtonPath, {{"TriggerResetDelay", "1.5"}},
         {{Press, 0.1f, 2, 1, 1}, {Press, 1.0f, 2, 1, 1}, {None, 0.5f, 0, 1, 1}, {Press, 0.1f, 2, 2, 2}}},
        {"a trigger off at game start", SignalTriggerPath, {{"EnabledOnMinigameStart", "False"}},
         {{On, 0.1f, 2, 0, 0}, {Enable, 0.1f, 0, 0, 0}, {None, 0.1f, 0, 0, 0}, {Off, 0.1f, 0, 0, 0},
          {On, 0.1f, 0, 1, 1}}},
    };
    for (const FScript& Script : Scripts)
    {
        SCOPED_TRACE(Script.Name);
        StartInGame();
        ABuildingActor* Device = Place(Script.Path, OnPlot(0));
        const ABuildingActor* Hud = Listener("Ch");
        const bool bTrigger = Script.Path == SignalTriggerPath;
        ZorvCreativeMessages::Set(*World, *Device, bTrigger ? "ChannelTrigger" : "WhenInteractedWithTrigger", {"Ch"});
        Options(*Device, Script.Options);
        StepOff(*Device);
        Step();
        for (size_t Index = 0; Index < Script.Steps.size(); ++Index)
        {
            const FScriptStep& S = Script.Steps[Index];
            SCOPED_TRACE(Index);
            ZS::FDevice& Record = ZS::Of(*World, *Device);
            switch (S.Act)
            {
            case None: break;
            case On: StandOn(*Device); break;
            case Off: StepOff(*Device); break;
            case Press: ZS::Attempt(*World, *Device, Record, Owner, "pressed"); break;
            case Enable: EXPECT_TRUE(ZS::OnMessage(*World, *Device, "EnableWhenReceived", nullptr)); break;
            case Disable: EXPECT_TRUE(ZS::OnMessage(*World, *Device, "DisableWhenReceived", nullptr)); break;
            case Reset: EXPECT_TRUE(ZS::OnMessage(*World, *Device, "ResetWhenReceived", nullptr)); break;
            case EndGame: SetGame(MG::Idle); break;
            case StartGame: SetGame(MG::InProgress); break;
            }
            Step(S.Seconds);
            EXPECT_EQ(Device->DeviceCurrentState, S.State);
            // A trigger counts its firings (from 0 at each game start); a
            // button's firings are its transmissions.
            EXPECT_EQ(bTrigger ? ZS::Of(*World, *Device).TriggerCount : int32_t(Hud->HideReceiverFlashCount), S.Fired);
            EXPECT_EQ(int32_t(Hud->HideReceiverFlashCount), S.Sent);
        }
        EndWorld();
    }
}

TEST_F(CreativeSignals, FiringsWithinAFifthOfASecondShareOneHitAndAllTransmit)
{
    StartInGame();
    ABuildingActor* Button = Place(SignalButtonPath, OnPlot(0));
    const ABuildingActor* Hud = Listener("Ch");
    ZorvCreativeMessages::Set(*World, *Button, "WhenInteractedWithTrigger", {"Ch"});
    Step();
    ZS::FDevice& Record = ZS::Of(*World, *Button);
    const float T = World->TimeSeconds;
    // The time of each press and when the next Hit may go: a dropped Hit
    // leaves it where it was.
    const std::pair<float, float> Presses[] = {{0.0f, 0.2f}, {0.1f, 0.2f}, {0.19f, 0.2f}, {0.25f, 0.45f}, {0.5f, 0.7f}};
    for (const auto& [At, NextHit] : Presses)
    {
        SCOPED_TRACE(At);
        World->TimeSeconds = T + At;
        ZS::Attempt(*World, *Button, Record, Owner, "pressed");
        EXPECT_FLOAT_EQ(Record.NextHitTime, T + NextHit);
    }
    EXPECT_EQ(Hud->HideReceiverFlashCount, 5);
}

TEST_F(CreativeSignals, AnAttemptIsLoggedWithItsCauseAndDelay)
{
    StartInGame();
    ABuildingActor* Trigger = Place(SignalTriggerPath, OnPlot(0));
    Step();
    const struct
    {
        const char* Delay;
        APlayerController* By;
        std::string Line;
    } Cases[] = {
        {"0", Owner, " is set off (message, " + Owner->Name.ToString() + ")."},
        {"2.25", nullptr, " is set off (message) - fires in 2.3s."},
        {"3.0", nullptr, " is set off (message) - fires in 3s."},
        {"1second", nullptr, " is set off (message) - fires in 1s."},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Delay);
        Options(*Trigger, {{"TriggerDelay", Case.Delay}});
        FLogCapture Capture;
        EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "TriggerWhenReceived", Case.By));
        EXPECT_TRUE(Capture.Contains("ZorvCreativeSignals: " + Trigger->Name.ToString() + Case.Line));
        EXPECT_TRUE(Capture.Contains("ZorvCreativeSignals: " + Trigger->Name.ToString() + " heard TriggerWhenReceived."));
        Step(5.0f);
        EXPECT_EQ(Trigger->DeviceCurrentState, 0);
    }
    // Refused attempts log nothing: outside a game, for one.
    SetGame(MG::Idle);
    Step();
    FLogCapture Capture;
    ZS::Attempt(*World, *Trigger, ZS::Of(*World, *Trigger), Owner, "pressed");
    EXPECT_FALSE(Capture.Contains(" is set off"));
}

TEST_F(CreativeSignals, TwoPlayersSteppingOnAtOnce)
{
    const struct
    {
        const char* Name;
        FPairs Options;
        int32_t Fired;
    } Cases[] = {{"no delays: both", {}, 2}, {"a delay: the first", {{"TriggerDelay", "1"}}, 1},
                 {"a reset delay: the first", {{"TriggerResetDelay", "1"}}, 1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ABuildingActor* Trigger = StartWithTrigger(Case.Options);
        StandOn(*Trigger);
        Visitor->Pawn->SetActorLocation(SignalPlus(Trigger->Location, {50.0f, -50.0f, 0.0f}));
        Step();
        Step(2.0f);
        EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, Case.Fired);
        EXPECT_EQ(ZS::Of(*World, *Trigger).PawnsInside.size(), 2u);
        EndWorld();
    }
}

TEST_F(CreativeSignals, AnEliminatedPlayerLeavesTheTrigger)
{
    StartInGame();
    ABuildingActor* Trigger = Place(SignalTriggerPath, OnPlot(0));
    Step();
    StandOn(*Trigger);
    Step();
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, 1);
    Owner->PlayerState->bEliminated = true;
    Step();
    EXPECT_TRUE(ZS::Of(*World, *Trigger).PawnsInside.empty());
    Owner->PlayerState->bEliminated = false;
    Step();
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, 2);
}

TEST_F(CreativeSignals, TheStepBoxFollowsTheDevicesFrame)
{
    StartInGame();
    ABuildingActor* Device = Place(SignalTriggerPath, OnPlot(0));
    const FVector L = Device->Location;
    const struct
    {
        FVector Offset;
        FRotator Rotation;
        FVector Scale;
        bool bInside;
    } Cases[] = {
        {{104.0f, 104.0f, 0.0f}, {}, {1, 1, 1}, true},
        {{104.5f, 0.0f, 0.0f}, {}, {1, 1, 1}, false},
        {{0.0f, 0.0f, 143.0f}, {}, {1, 1, 1}, true},
        {{0.0f, 0.0f, 143.5f}, {}, {1, 1, 1}, false},
        {{0.0f, 0.0f, -79.0f}, {}, {1, 1, 1}, true},
        {{0.0f, 0.0f, -79.5f}, {}, {1, 1, 1}, false},
        // Twice as wide: 168 across each side; a negative scale counts as its size.
        {{168.0f, 0.0f, 0.0f}, {}, {2, -2, 1}, true},
        {{0.0f, 168.5f, 0.0f}, {}, {2, -2, 1}, false},
        // Pitched up a quarter: its up axis lies along -X.
        {{0.0f, 0.0f, 143.0f}, {90.0f, 0.0f, 0.0f}, {1, 1, 1}, false},
        {{-140.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, {1, 1, 1}, true},
        {{140.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, {1, 1, 1}, false},
        {{std::nanf(""), 0.0f, 0.0f}, {}, {1, 1, 1}, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Offset.ToString());
        Device->Rotation = Case.Rotation;
        Device->Scale3D = Case.Scale;
        EXPECT_EQ(ZS::OnStepBox(*Device, SignalPlus(L, Case.Offset)), Case.bInside);
    }
    Device->bHasLocation = false;
    EXPECT_FALSE(ZS::OnStepBox(*Device, L));
}

TEST_F(CreativeSignals, DamageSetsOffATriggerThatTakesIt)
{
    const struct
    {
        const char* Name;
        FPairs Options;
        bool bSetOff;
    } Cases[] = {
        {"defaults", {}, false},
        {"by damage", {{"TriggeredByDamage", "True"}}, true},
        {"by damage, hidden", {{"TriggeredByDamage", "1"}, {"VisibilityInGame", "Hidden"}}, false},
        {"by damage, hidden, damageable when hidden",
         {{"TriggeredByDamage", " TRUE "}, {"VisibilityInGame", "0"}, {"bReceiveDamageWhenInvisible", "true"}},
         true},
        {"on is no flag word here", {{"TriggeredByDamage", "on"}}, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ABuildingActor* Trigger = StartWithTrigger(Case.Options);
        const int32_t Health = Trigger->Health;
        FLogCapture Capture;
        EXPECT_FALSE(Trigger->ApplyDamage(500));
        EXPECT_EQ(Trigger->Health, Health);
        EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, Case.bSetOff ? 1 : 0);
        EXPECT_EQ(Capture.Contains(Trigger->Name.ToString() + " is set off (hit)."), Case.bSetOff);
        EndWorld();
    }
}

TEST_F(CreativeSignals, MessagesEnableDisableTriggerAndReset)
{
    StartInGame();
    ABuildingActor* Trigger = Place(SignalTriggerPath, OnPlot(0));
    ABuildingActor* Button = Place(SignalButtonPath, OnPlot(0, 500.0f));
    Options(*Trigger, {{"TimesCanTrigger", "3"}});
    Step();
    for (int32_t N = 0; N < 3; ++N)
    {
        EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "triggerwhenreceived", Owner));
        Step();
    }
    EXPECT_EQ(Trigger->DeviceCurrentState, 2);
    // Used up: an enable message enables but the state stays; a reset makes it ready.
    EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "ENABLEWHENRECEIVED", nullptr));
    EXPECT_EQ(Trigger->DeviceCurrentState, 2);
    EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "ResetWhenReceived", nullptr));
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggersLeft, 3);
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, 0);
    EXPECT_EQ(Trigger->DeviceCurrentState, 0);
    // Without a limit a reset gives -1.
    Options(*Trigger, {{"TimesCanTrigger", "Infinite"}});
    EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "ResetWhenReceived", nullptr));
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggersLeft, -1);

    // A button hears enable and disable only.
    {
        FLogCapture Capture;
        EXPECT_FALSE(ZS::OnMessage(*World, *Button, "TriggerWhenReceived", Owner));
        EXPECT_FALSE(ZS::OnMessage(*World, *Button, "ResetWhenReceived", Owner));
        EXPECT_FALSE(ZS::OnMessage(*World, *Button, "EnableWhenReceivedFrom", Owner));
        EXPECT_FALSE(Capture.Contains(" heard "));
        EXPECT_TRUE(ZS::OnMessage(*World, *Button, "DisableWhenReceived", nullptr));
        EXPECT_EQ(Button->DeviceCurrentState, 2);
        EXPECT_TRUE(Capture.Contains("ZorvCreativeSignals: " + Button->Name.ToString() + " heard DisableWhenReceived."));
        EXPECT_TRUE(ZS::OnMessage(*World, *Button, "EnableWhenReceived", nullptr));
        EXPECT_EQ(Button->DeviceCurrentState, 0);
    }

    // A trigger that would hear its own transmission ignores trigger messages.
    ZorvCreativeMessages::Set(*World, *Trigger, "TriggerWhenReceived", {"loop"});
    ZorvCreativeMessages::Set(*World, *Trigger, "ChannelTrigger", {"LOOP"});
    const int32_t Before = ZS::Of(*World, *Trigger).TriggerCount;
    FLogCapture Capture;
    EXPECT_TRUE(ZS::OnMessage(*World, *Trigger, "TriggerWhenReceived", Owner));
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, Before);
    EXPECT_FALSE(Capture.Contains(Trigger->Name.ToString()));
}

TEST_F(CreativeSignals, HudMessagesShowAndHideInAndOutOfAGame)
{
    StartInGame();
    SetGame(MG::Idle);
    ABuildingActor* Hud = Place(SignalHudPath, OnPlot(0));
    ABuildingActor* Button = Place(SignalButtonPath, OnPlot(0, 300.0f));
    ZorvCreativeMessages::Set(*World, *Hud, "ShowWhenReceived", {"show"});
    ZorvCreativeMessages::Set(*World, *Button, "WhenInteractedWithTrigger", {"show"});
    World->TimeSeconds = 123.5f;
    EXPECT_TRUE(ZS::OnMessage(*World, *Hud, "showWHENreceived", nullptr));
    EXPECT_EQ(Hud->ShowReceiverFlashServerTime, 123.5f);
    const uint8_t Start = Hud->HideReceiverFlashCount;
    for (int32_t N = 0; N < 256; ++N) EXPECT_TRUE(ZS::OnMessage(*World, *Hud, "HideWhenReceived", nullptr));
    EXPECT_EQ(Hud->HideReceiverFlashCount, Start);
    EXPECT_TRUE(ZS::OnMessage(*World, *Hud, "HideWhenReceived", nullptr));
    EXPECT_EQ(Hud->HideReceiverFlashCount, uint8_t(Start + 1));
    FLogCapture Capture;
    EXPECT_FALSE(ZS::OnMessage(*World, *Hud, "EnableWhenReceived", nullptr));
    EXPECT_TRUE(ZS::OnMessage(*World, *Hud, "HideWhenReceived", nullptr));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeSignals: " + Hud->Name.ToString() + " (HUD message) heard HideWhenReceived."));
    // A button transmitting reaches it in a game.
    SetGame(MG::InProgress);
    Step();
    World->TimeSeconds = 200.0f;
    ZS::Attempt(*World, *Button, ZS::Of(*World, *Button), Owner, "pressed");
    EXPECT_EQ(Hud->ShowReceiverFlashServerTime, 200.0f);
}

TEST_F(CreativeSignals, TheSelfTestSpawnsATriggerAndAButtonUnderThePlayer)
{
    StartInGame({{"CREATIVE_TEST_SIGNALS", "1"}});
    FLogCapture Capture;
    SetGame(MG::Idle);
    Step();
    EXPECT_FALSE(Capture.Contains("TEST - "));
    SetGame(MG::InProgress);
    Step();
    const std::string Player = Owner->Name.ToString();
    EXPECT_TRUE(Capture.Contains("(kind 1) under " + Player + "."));
    EXPECT_TRUE(Capture.Contains("(kind 2) under " + Player + "."));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeSignals: TEST - the button's state is 0, the damage test says False."));
    EXPECT_TRUE(Capture.Contains(" is set off (stepped on, " + Player + ")."));
    EXPECT_TRUE(Capture.Contains(" is set off (pressed, " + Player + ")."));
    const size_t Lines = Capture.CountOf("TEST - ");
    EXPECT_EQ(Lines, 3u);
    Step();
    EXPECT_EQ(Capture.CountOf("TEST - "), Lines);
}

TEST_F(CreativeSignals, NothingRunsInAWorldWithoutCreativePlots)
{
    World = MakeMatchTestWorld({{"CREATIVE_TEST_SIGNALS", "1"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    ASSERT_NE(Player, nullptr);
    UClass* Class = GUClassArray::StaticClassForPath<ABuildingActor>(SignalTriggerPath);
    auto* Trigger = static_cast<ABuildingActor*>(World->SpawnActor(Class));
    Trigger->SetActorLocation(Player->Pawn->Location);
    FLogCapture Capture;
    for (int32_t N = 0; N < 3; ++N) Step(1.0f);
    EXPECT_TRUE(World->GetSubsystem<ZS::FState>().Devices.empty());
    EXPECT_TRUE(World->GetSubsystem<ZS::FState>().bCreativeKnown);
    EXPECT_FALSE(Capture.Contains("ZorvCreativeSignals"));
}


TEST_F(CreativeSignals, ASteadyTickAllocatesNothing)
{
    StartInGame();
    std::vector<ABuildingActor*> Triggers;
    for (int32_t Index = 0; Index < 20; ++Index) Triggers.push_back(Place(SignalTriggerPath, OnPlot(0, 300.0f * float(Index))));
    StandOn(*Triggers[3]);
    Visitor->Pawn->SetActorLocation(OnPlot(0, 150.0f, 2000.0f));
    // Past a scan and the first step-on, the lists at their sizes.
    for (int32_t Tick = 0; Tick < 70; ++Tick) Step(1.0f / 60.0f);
    ASSERT_EQ(ZS::Of(*World, *Triggers[3]).TriggerCount, 1);
    FAllocationScope Scope;
    for (int32_t Tick = 0; Tick < 130; ++Tick)
    {
        World->TimeSeconds += 1.0f / 60.0f;
        ZS::Tick(*World, World->TimeSeconds);
    }
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_EQ(ZS::Of(*World, *Triggers[3]).TriggerCount, 1);
}

// ---- Score managers -------------------------------------------------------------------------

class CreativeScoreManagers : public CreativeSignals
{
protected:
    int32_t ScoreOf(const APlayerController* Player)
    {
        AZorvMinigame& Minigame = *MG::GameOfPlot(*World, 0)->Minigame.Get();
        return MG::PlayerStat(Minigame, Player->PlayerState->UniqueId, AZorvMinigame::ScoreFilter()).Count;
    }
};

enum class EManagerAct
{
    Tick,
    Score,
    NoScore,
    Enable,
    Disable,
    Reset,
    Idle,
    SettingUp,
    Warmup,
    Play,
    Results,
};
enum class EFrom
{
    Player,
    Nobody,
};
struct FManagerStep
{
    EManagerAct Act;
    EFrom From;
    int32_t NextScore;
    bool bEnabled;
    int32_t Awarded;
    int32_t Count;
    // Transmissions on "TriggerOnScoreValue" and on "MaxTriggersTransmit".
    int32_t OnScore;
    int32_t OnMax;
};
struct FManagerScript
{
    const char* Name;
    FPairs Options;
    std::vector<FManagerStep> Steps;
};

TEST_F(CreativeScoreManagers, ActivationsFollowTheOptions)
{
    using enum EManagerAct;
    using enum EFrom;
    const FManagerScript Scripts[] = {
        {"defaults: 0 awarded, 0 transmits", {},
         {{Tick, Player, 0, true, 0, 0, 0, 0}, {Score, Player, 0, true, 0, 1, 1, 0}, {Score, Player, 0, true, 0, 2, 2, 0},
          {NoScore, Player, 0, true, 0, 3, 3, 0}}},
        {"10, 15, 20", {{"ScoreValueSetting", "10"}, {"SubsequentScore", "5"}, {"TransmitOnScore", "25"}},
         {{Tick, Player, 10, true, 0, 0, 0, 0}, {Score, Player, 15, true, 10, 1, 0, 0}, {Score, Player, 20, true, 25, 2, 0, 0},
          {Score, Player, 25, true, 45, 3, 1, 0}, {Tick, Player, 25, true, 45, 3, 1, 0}}},
        {"capped at 20", {{"ScoreValueSetting", "10"}, {"SubsequentScore", "5"}, {"MaxScore", "20"}},
         {{Score, Player, 15, true, 10, 1, 0, 0}, {Score, Player, 20, true, 25, 2, 0, 0}, {Score, Player, 20, true, 45, 3, 0, 0},
          {Score, Player, 20, true, 65, 4, 0, 0}}},
        {"min above max", {{"MinScore", "50"}, {"MaxScore", "10"}, {"SubsequentScore", "-7"}},
         {{Tick, Player, 50, true, 0, 0, 0, 0}, {Score, Player, 50, true, 50, 1, 0, 0}, {Score, Player, 50, true, 100, 2, 0, 0}}},
        {"limit 2", {{"TimesCanTrigger", "2"}, {"TransmitOnScore", "99"}},
         {{Score, Player, 0, true, 0, 1, 0, 0}, {Score, Player, 0, false, 0, 2, 0, 1}, {Score, Player, 0, false, 0, 2, 0, 1},
          {Reset, Nobody, 0, true, 0, 0, 0, 1}, {Score, Player, 0, true, 0, 1, 0, 1}, {Score, Player, 0, false, 0, 2, 0, 2},
          {Enable, Nobody, 0, true, 0, 2, 0, 2}, {Score, Player, 0, true, 0, 3, 0, 2}, {Score, Player, 0, true, 0, 4, 0, 2}}},
        {"a state change ends the limit's override", {{"TimesCanTrigger", "1"}, {"TransmitOnScore", "99"}},
         {{Score, Player, 0, false, 0, 1, 0, 1}, {Warmup, Player, 0, true, 0, 1, 0, 1}, {Idle, Player, 0, true, 0, 0, 0, 1}}},
        {"Subtract from 258", {{"SetScore", "258"}, {"ScoreValueSetting", "10"}},
         {{Score, Player, 10, true, -10, 1, 0, 0}, {Score, Player, 10, true, -20, 2, 0, 0}}},
        {"Set", {{"SetScore", "Set"}, {"ScoreValueSetting", "7"}, {"SubsequentScore", "1"}},
         {{Score, Player, 8, true, 7, 1, 0, 0}, {Score, Player, 9, true, 8, 2, 0, 0}}},
        {"None awards nothing", {{"SetScore", "None"}, {"ScoreValueSetting", "7"}},
         {{Score, Player, 7, true, 0, 1, 0, 0}}},
        {"32-bit wrap",
         {{"ScoreValueSetting", "2"}, {"SubsequentScore", "2147483647"}, {"MinScore", "-1e12"}, {"MaxScore", "1e12"}},
         {{Tick, Player, 2, true, 0, 0, 0, 0}, {NoScore, Player, -2147483647, true, 0, 1, 0, 0}}},
        {"nobody scores nothing", {{"ScoreValueSetting", "5"}},
         {{Score, Nobody, 5, true, 0, 0, 0, 0}, {NoScore, Nobody, 5, true, 0, 0, 0, 0}}},
        {"Game: enabled in play only", {{"EnabledIndex", "Game"}},
         {{Idle, Player, 0, false, 0, 0, 0, 0}, {SettingUp, Player, 0, false, 0, 0, 0, 0}, {Warmup, Player, 0, false, 0, 0, 0, 0},
          {Score, Player, 0, false, 0, 0, 0, 0}, {Play, Player, 0, true, 0, 0, 0, 0}, {Score, Player, 0, true, 0, 1, 1, 0},
          {Disable, Nobody, 0, false, 0, 1, 1, 0}, {Tick, Player, 0, false, 0, 1, 1, 0},
          {Results, Player, 0, false, 0, 1, 1, 0}, {Idle, Player, 0, false, 0, 0, 1, 0}}},
        {"Pregame", {{"EnabledIndex", "Pregame"}},
         {{Idle, Player, 0, true, 0, 0, 0, 0}, {Warmup, Player, 0, true, 0, 0, 0, 0}, {Play, Player, 0, false, 0, 0, 0, 0},
          {Results, Player, 0, false, 0, 0, 0, 0}}},
        {"Disabled", {{"EnabledIndex", "Disabled"}},
         {{Tick, Player, 0, false, 0, 0, 0, 0}, {Score, Player, 0, false, 0, 0, 0, 0}, {Enable, Nobody, 0, true, 0, 0, 0, 0},
          {Score, Player, 0, true, 0, 1, 1, 0}}},
    };
    for (const FManagerScript& Script : Scripts)
    {
        SCOPED_TRACE(Script.Name);
        StartInGame();
        ABuildingActor* Manager = Place(SignalManagerPath, OnPlot(0));
        const ABuildingActor* AtScore = Listener("s");
        const ABuildingActor* AtMax = Listener("m");
        ZorvCreativeMessages::Set(*World, *Manager, "TriggerOnScoreValue", {"s"});
        ZorvCreativeMessages::Set(*World, *Manager, "MaxTriggersTransmit", {"m"});
        Options(*Manager, Script.Options);
        Step();
        const int32_t Start = ScoreOf(Owner);
        for (size_t Index = 0; Index < Script.Steps.size(); ++Index)
        {
            const FManagerStep& S = Script.Steps[Index];
            SCOPED_TRACE(Index);
            APlayerController* By = S.From == EFrom::Player ? Owner : nullptr;
            const auto Hear = [&](std::string_view Name) { EXPECT_TRUE(ZS::OnMessage(*World, *Manager, Name, By)); };
            switch (S.Act)
            {
            case Tick: Step(1.0f); break;
            case Score: Hear("ScoreWhenReceivedFrom"); break;
            case NoScore: Hear("triggernoscorewhenreceivedfrom"); break;
            case Enable: Hear("EnableWhenReceivedFrom"); break;
            case Disable: Hear("DisableWhenReceivedFrom"); break;
            case Reset: Hear("RESETWHENRECEIVEDFROM"); break;
            case Idle: SetGame(MG::Idle); Step(1.0f); break;
            case SettingUp: SetGame(MG::SettingUp); Step(1.0f); break;
            case Warmup: SetGame(MG::Warmup); Step(1.0f); break;
            case Play: SetGame(MG::InProgress); Step(1.0f); break;
            case Results: SetGame(MG::Results); Step(1.0f); break;
            }
            EXPECT_EQ(Manager->ScoreManagerNextScore, S.NextScore);
            EXPECT_EQ(Manager->ScoreManagerEnabled != 0, S.bEnabled);
            EXPECT_EQ(ScoreOf(Owner) - Start, S.Awarded);
            EXPECT_EQ(ZorvCreativeScoreManagers::Of(*World, *Manager).TriggerCount, S.Count);
            EXPECT_EQ(int32_t(AtScore->HideReceiverFlashCount), S.OnScore);
            EXPECT_EQ(int32_t(AtMax->HideReceiverFlashCount), S.OnMax);
        }
        EndWorld();
    }
}

TEST_F(CreativeScoreManagers, TeamsLinesAndNamesThatAreNotTheirs)
{
    StartInGame();
    ABuildingActor* Manager = Place(SignalManagerPath, OnPlot(0));
    Options(*Manager, {{"TeamSetting", "2"}, {"ScoreValueSetting", "5"}});
    // Before its first tick a new manager is off: a score does nothing, an
    // enable message enables it at once.
    EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceivedFrom", Owner));
    EXPECT_EQ(ZorvCreativeScoreManagers::Of(*World, *Manager).TriggerCount, 0);
    Owner->PlayerState->TeamIndex = 4;
    EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "EnableWhenReceivedFrom", Owner));
    EXPECT_EQ(Manager->ScoreManagerEnabled, 1);
    Step();
    const int32_t Start = ScoreOf(Owner);
    const std::string Name = Manager->Name.ToString();
    {
        FLogCapture Capture;
        EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceivedFrom", Owner));
        EXPECT_EQ(ScoreOf(Owner) - Start, 5);
        EXPECT_TRUE(Capture.Contains("ZorvCreativeScoreManagers: " + Name + " heard ScoreWhenReceivedFrom from " +
                                     Owner->Name.ToString() + " - enabled True, triggered 1 time(s), next score 5."));
    }
    // The first player team (3) is team "1": not this manager's.
    Owner->PlayerState->TeamIndex = 3;
    {
        FLogCapture Capture;
        EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceivedFrom", Owner));
        EXPECT_EQ(ScoreOf(Owner) - Start, 5);
        EXPECT_TRUE(Capture.Contains("triggered 1 time(s)"));
        EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "DisableWhenReceivedFrom", Owner));
        EXPECT_EQ(Manager->ScoreManagerEnabled, 1);
        EXPECT_FALSE(Capture.Contains("heard DisableWhenReceivedFrom"));
        // A barrel's message has nobody behind it.
        EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceivedFrom", nullptr));
        EXPECT_TRUE(Capture.Contains(Name + " heard ScoreWhenReceivedFrom (from nobody) - enabled True, triggered 1 time(s), next score 5."));
    }
    FLogCapture Capture;
    EXPECT_FALSE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceived", Owner));
    EXPECT_FALSE(ZS::OnMessage(*World, *Manager, " ScoreWhenReceivedFrom", Owner));
    EXPECT_FALSE(Capture.Contains("ZorvCreativeScoreManagers"));
    // Through a channel, a name that is no score manager's is not modelled.
    ABuildingActor* Button = Place(SignalButtonPath, OnPlot(0, 400.0f));
    ZorvCreativeMessages::Set(*World, *Button, "WhenInteractedWithTrigger", {"b"});
    ZorvCreativeMessages::Set(*World, *Manager, "ScoreWhenReceived", {"b"});
    Step(1.0f);
    ZS::Attempt(*World, *Button, ZS::Of(*World, *Button), Owner, "pressed");
    EXPECT_TRUE(Capture.Contains(Name + ".ScoreWhenReceived heard the message - not modelled, nothing done."));
}

TEST_F(CreativeScoreManagers, DestroyedManagersAreForgottenAndTheirSlotsReused)
{
    StartInGame();
    ABuildingActor* First = Place(SignalManagerPath, OnPlot(0));
    ABuildingActor* Second = Place(SignalManagerPath, OnPlot(0, 100.0f));
    Step();
    auto& State = World->GetSubsystem<ZorvCreativeScoreManagers::FState>();
    ASSERT_EQ(State.Managers.size(), 2u);
    First->Destroy();
    Step(1.0f);
    EXPECT_EQ(State.SlotOf.size(), 1u);
    ABuildingActor* Third = Place(SignalManagerPath, OnPlot(0, 200.0f));
    Step(1.0f);
    ASSERT_EQ(State.Managers.size(), 2u);
    EXPECT_EQ(State.Managers[0].Device.Get(), Third);
    EXPECT_EQ(State.Managers[1].Device.Get(), Second);
    EXPECT_EQ(Third->ScoreManagerEnabled, 1);
}

TEST_F(CreativeScoreManagers, OptionsChangedDuringAGameTakeEffectAtOnce)
{
    StartInGame();
    ABuildingActor* Manager = Place(SignalManagerPath, OnPlot(0));
    ABuildingActor* Trigger = Place(SignalTriggerPath, OnPlot(0, 600.0f));
    Options(*Manager, {{"ScoreValueSetting", "5"}});
    Step();
    EXPECT_EQ(Manager->ScoreManagerNextScore, 5);
    Options(*Manager, {{"ScoreValueSetting", "9"}, {"SubsequentScore", "1"}});
    EXPECT_TRUE(ZS::OnMessage(*World, *Manager, "ScoreWhenReceivedFrom", Owner));
    EXPECT_EQ(Manager->ScoreManagerNextScore, 10);
    // A trigger told no longer to take players stops at once.
    Options(*Trigger, {{"TriggeredByPlayer", "False"}});
    StandOn(*Trigger);
    Step();
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, 0);
    Options(*Trigger, {{"TriggeredByPlayer", "True"}});
    Step();
    EXPECT_EQ(ZS::Of(*World, *Trigger).TriggerCount, 1);
}

} // namespace
} // namespace vorel::test
