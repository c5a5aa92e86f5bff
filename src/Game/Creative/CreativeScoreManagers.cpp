#include "Game/Creative/CreativeScoreManagers.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Net/NetDriver.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

namespace
{

void ScoreManagerRead(UWorld& World, const ABuildingActor& Device, std::string_view Name, int32_t& Value)
{
    if (const std::optional<int32_t> Read = ZorvCreativeSignals::Whole(World, Device, Name)) Value = *Read;
}

void ScoreManagerSetEnabled(ABuildingActor& Device, bool bEnabled)
{
    if ((Device.ScoreManagerEnabled != 0) == bEnabled) return;
    Device.ScoreManagerEnabled = bEnabled ? 1 : 0;
    Device.FlushNetDormancy();
}

ZorvCreativeScoreManagers::FDevice& ScoreManagerAdd(ZorvCreativeScoreManagers::FState& State, AActor& Device)
{
    int32_t Index = 0;
    if (!State.FreeSlots.empty())
    {
        Index = State.FreeSlots.back();
        State.FreeSlots.pop_back();
    }
    else
    {
        Index = int32_t(State.Managers.size());
        State.Managers.emplace_back();
    }
    ZorvCreativeScoreManagers::FSlot& Slot = State.Managers[size_t(Index)];
    Slot = {TWeakObjectPtr<AActor>(&Device), {}, true};
    State.SlotOf[Slot.Device] = Index;
    return Slot.Record;
}

} // namespace

ZorvCreativeScoreManagers::FDevice& ZorvCreativeScoreManagers::Of(UWorld& World, ABuildingActor& Device)
{
    FState& State = World.GetSubsystem<FState>();
    if (const auto Found = State.SlotOf.find(TWeakObjectPtr<AActor>(&Device)); Found != State.SlotOf.end())
        return State.Managers[size_t(Found->second)].Record;
    return ScoreManagerAdd(State, Device);
}

const ZorvCreativeScoreManagers::FOptions& ZorvCreativeScoreManagers::OptionsOf(UWorld& World,
                                                                                const ABuildingActor& Device,
                                                                                FDevice& Record)
{
    const uint64_t Revision = ZorvCreativeOptions::Revision(World);
    if (Record.OptionsRevision == Revision) return Record.Options;
    FOptions Read;
    ScoreManagerRead(World, Device, "ScoreValueSetting", Read.ScoreValueSetting);
    ScoreManagerRead(World, Device, "SubsequentScore", Read.SubsequentScore);
    ScoreManagerRead(World, Device, "MinScore", Read.MinScore);
    ScoreManagerRead(World, Device, "MaxScore", Read.MaxScore);
    ScoreManagerRead(World, Device, "TransmitOnScore", Read.TransmitOnScore);
    ScoreManagerRead(World, Device, "TeamSetting", Read.TeamSetting);
    ScoreManagerRead(World, Device, "SetScore", Read.SetScore);
    ScoreManagerRead(World, Device, "TimesCanTrigger", Read.TimesCanTrigger);
    ScoreManagerRead(World, Device, "EnabledIndex", Read.EnabledIndex);
    Record.Options = Read;
    Record.OptionsRevision = Revision;
    return Record.Options;
}

bool ZorvCreativeScoreManagers::PhaseMatch(int32_t EnabledIndex, uint8_t GameState)
{
    switch (EnabledIndex)
    {
    case 0: return true;
    case 1: return GameState < ZorvCreativeMinigame::InProgress;
    case 2: return GameState == ZorvCreativeMinigame::InProgress;
    default: return false;
    }
}

void ZorvCreativeScoreManagers::UpdateScoreValue(UWorld& World, ABuildingActor& Device, FDevice& Record,
                                                 APlayerController* Instigator, bool bTransmit)
{
    const FOptions& Options = OptionsOf(World, Device, Record);
    // 32-bit arithmetic that wraps, as the client's counters do.
    const int32_t Value =
        int32_t(uint32_t(Record.TriggerCount) * uint32_t(Options.SubsequentScore) + uint32_t(Options.ScoreValueSetting));
    // With MinScore above MaxScore the score is always MinScore.
    const int32_t Score =
        std::min(std::max(Value, Options.MinScore), std::max(Options.MinScore, Options.MaxScore));
    if (Score != Device.ScoreManagerNextScore)
    {
        Device.ScoreManagerNextScore = Score;
        Device.FlushNetDormancy();
    }
    if (bTransmit && Score == Options.TransmitOnScore)
        ZorvCreativeMessages::Send(World, Device, "TriggerOnScoreValue", Instigator);
}

bool ZorvCreativeScoreManagers::ValidTeam(UWorld& World, const ABuildingActor& Device, FDevice& Record,
                                          const APlayerController* Instigator)
{
    const int32_t Team = OptionsOf(World, Device, Record).TeamSetting;
    if (Team == -1) return true;
    const APlayerState* PlayerState = Instigator != nullptr ? Instigator->PlayerState.Get() : nullptr;
    // The label "1" (team 0) is the first player team, TeamIndex 3.
    return PlayerState != nullptr && int64_t(PlayerState->TeamIndex) == int64_t(Team) + 3;
}

void ZorvCreativeScoreManagers::Activate(UWorld& World, ABuildingActor& Device, FDevice& Record,
                                         APlayerController* Instigator, bool bAward)
{
    if (Device.ScoreManagerEnabled == 0 || !ValidTeam(World, Device, Record, Instigator)) return;
    if (bAward && Instigator != nullptr)
    {
        // Only the low 8 bits name the mode: 258 is Subtract (2).
        const auto Mode = uint8_t(uint32_t(OptionsOf(World, Device, Record).SetScore));
        ZorvCreativeMinigame::AwardScore(World, *Instigator, Device.ScoreManagerNextScore, Mode, Device.Name.ToString());
    }
    Record.TriggerCount = int32_t(uint32_t(Record.TriggerCount) + 1u);
    const int32_t Limit = OptionsOf(World, Device, Record).TimesCanTrigger;
    if (Limit > 0 && Record.TriggerCount == Limit)
    {
        ZorvCreativeMessages::Send(World, Device, "MaxTriggersTransmit", Instigator);
        Record.Overridden = true;
        Record.OverrideEnabled = false;
        ScoreManagerSetEnabled(Device, false);
    }
    UpdateScoreValue(World, Device, Record, Instigator, true);
}

bool ZorvCreativeScoreManagers::OnMessage(UWorld& World, ABuildingActor& Device, std::string_view Name,
                                          APlayerController* Instigator)
{
    FDevice& Record = Of(World, Device);
    const FCaseFoldEqual Is;
    if (Is(Name, "scorewhenreceivedfrom") || Is(Name, "triggernoscorewhenreceivedfrom"))
    {
        if (Instigator != nullptr) Activate(World, Device, Record, Instigator, Is(Name, "scorewhenreceivedfrom"));
    }
    else if (Is(Name, "enablewhenreceivedfrom") || Is(Name, "disablewhenreceivedfrom") ||
             Is(Name, "resetwhenreceivedfrom"))
    {
        // From a player of another team: taken, without effect or a line.
        if (!ValidTeam(World, Device, Record, Instigator)) return true;
        const bool bDisable = Is(Name, "disablewhenreceivedfrom");
        if (Is(Name, "resetwhenreceivedfrom")) Record.TriggerCount = 0;
        Record.Overridden = true;
        Record.OverrideEnabled = !bDisable;
        ScoreManagerSetEnabled(Device, !bDisable);
        if (Is(Name, "resetwhenreceivedfrom")) UpdateScoreValue(World, Device, Record, Instigator, true);
    }
    else
    {
        return false;
    }
    if (Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeScoreManagers: {} heard {}{} - enabled {}, triggered {} time(s), next score {}.",
                              Device.Name.ToString(), PeerText(Name),
                              Instigator != nullptr ? " from " + Instigator->Name.ToString() : " (from nobody)",
                              Device.ScoreManagerEnabled != 0 ? "True" : "False", Record.TriggerCount,
                              Device.ScoreManagerNextScore));
    return true;
}

void ZorvCreativeScoreManagers::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.CreativeChecked)
    {
        State.CreativeOn = ZorvCreative::Enabled(World);
        State.CreativeChecked = true;
    }
    if (!State.CreativeOn || Now < State.NextScan) return;
    State.NextScan = Now + ScanInterval;

    for (size_t Index = 0; Index < State.Managers.size(); ++Index)
    {
        FSlot& Slot = State.Managers[Index];
        if (!Slot.bUsed || !ZorvCreativeSignals::Gone(Slot.Device.Get())) continue;
        State.SlotOf.erase(Slot.Device);
        Slot = {};
        State.FreeSlots.push_back(int32_t(Index));
    }
    if (World.NetDriver != nullptr)
        World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (ZorvCreativeSignals::Gone(&Actor)) return;
            if (static_cast<const ABuildingActor&>(Actor).SignalKind() != ZorvCreativeSignals::ScoreManager) return;
            if (!State.SlotOf.contains(TWeakObjectPtr<AActor>(&Actor))) ScoreManagerAdd(State, Actor);
        });

    // Messages sent during the walk may add managers: those wait a second.
    State.Walk.clear();
    for (size_t Index = 0; Index < State.Managers.size(); ++Index)
        if (State.Managers[Index].bUsed) State.Walk.emplace_back(State.Managers[Index].Device, int32_t(Index));
    for (const auto& [Weak, Index] : State.Walk)
    {
        AActor* Actor = Weak.Get();
        if (Actor == nullptr) continue;
        auto& Device = static_cast<ABuildingActor&>(*Actor);
        FDevice& Record = State.Managers[size_t(Index)].Record;
        const AZorvMinigame* Game =
            ZorvCreativeMinigame::GameAt(World, Device.bHasLocation ? std::optional<FVector>(Device.Location) : std::nullopt);
        const uint8_t GameState = Game != nullptr ? Game->CurrentState : 0;
        if (GameState != Record.LastGameState)
        {
            if (Record.LastGameState == 0 || GameState == 0) Record.TriggerCount = 0;
            Record.LastGameState = GameState;
            Record.Overridden = Record.OverrideEnabled = false;
        }
        const bool bEnabled =
            Record.Overridden ? Record.OverrideEnabled
                              : PhaseMatch(OptionsOf(World, Device, Record).EnabledIndex, GameState);
        ScoreManagerSetEnabled(Device, bEnabled);
        UpdateScoreValue(World, Device, Record, nullptr, false);
    }
}

} // namespace vorel
