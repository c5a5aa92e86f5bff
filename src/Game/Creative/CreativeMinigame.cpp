#include "Game/Creative/CreativeMinigame.h"

#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/NumberText.h"
#include "Core/ObjectGlobals.h"
#include "Data/CreativeKnobs.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

namespace vorel
{

namespace
{

constexpr EObjectFlags MinigameComponentFlags = static_cast<EObjectFlags>(0x40040);
constexpr uint32_t MinigameSpawnFlags = 64;
// The plot box about the plot's centre (as ZorvCreative::PlotContains).
constexpr float MinigamePlotHalfWidth = 28160.0f;
constexpr float MinigamePlotBelow = 2000.0f;
constexpr float MinigamePlotAbove = 40000.0f;
// The state lengths that are not settings.
constexpr float MinigameSettingUpSeconds = 0.5f;
constexpr float MinigamePreparingSeconds = 0.5f;
constexpr float MinigameStartingSeconds = 1.0f;
constexpr float MinigameAbandonedSeconds = 1.0f;
constexpr float MinigameMinimumResultsSeconds = 4.0f;
constexpr float MinigameDefaultTimeLimit = 300.0f;

std::string MinigameF1(float Value) { return FormatFixed(Value, 1); }
std::string MinigameF0(float Value) { return FormatFixed(Value, 0); }

template <typename T>
T* MinigameSpawnFor(UWorld& World, std::string_view Path)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = MinigameSpawnFlags;
    return dynamic_cast<T*>(
        World.TrySpawnActor(GUClassArray::StaticClassForPath<T>(Path), Params, "ZorvCreativeMinigame.EnsurePlot"));
}

bool MinigameSamePlayer(const FUniqueNetIdRepl& A, const FUniqueNetIdRepl& B) { return A.ToDebugString() == B.ToDebugString(); }

} // namespace

// ---- The state machine -----------------------------------------------------------------------

bool ZorvCreativeMinigame::Enabled(UWorld& World) { return World.Options[CreativeSettings::Minigame]; }

void ZorvCreativeMinigame::EnsurePlot(UWorld& World, int32_t Plot, AZorvVolume& Volume)
{
    if (!Enabled(World) || GameOfPlot(World, Plot) != nullptr) return;
    auto* Machine = MinigameSpawnFor<AZorvMinigameSettingsBuilding>(World, SettingsMachinePath);
    auto* Minigame = MinigameSpawnFor<AZorvMinigame>(World, MinigamePath);
    if (Machine == nullptr || Minigame == nullptr)
    {
        Log::Format("ZorvCreativeMinigame: could not spawn plot {}'s game actors - no START GAME there.", Plot + 1);
        return;
    }
    const FVector Centre = ZorvCreative::Plots().at(size_t(Plot)).VolumeAt;
    Machine->SetActorLocation(Centre);
    Minigame->SetActorLocation(Centre);
    Machine->SettingsVolume = &Volume;
    Machine->Role = ENetRole::Authority;
    Machine->SetReplicates(true);
    Minigame->Volume = &Volume;
    Minigame->Role = ENetRole::Authority;
    Minigame->SetReplicates(true);
    if (Volume.MinigameVolumeComponent == nullptr)
        Volume.MinigameVolumeComponent = UObjectGlobals::NewObject<UZorvMinigameVolumeComponent>(
            &Volume, GUClassArray::StaticClass<UZorvMinigameVolumeComponent>(),
            FNameHelper::MakeDetectNumber("ZorvMinigameVolume", EFindName::Add), MinigameComponentFlags);
    Volume.MinigameVolumeComponent->CurrentMinigame = Minigame;
    Volume.FlushNetDormancy();

    auto Game = std::make_unique<FGame>();
    Game->Volume = &Volume;
    Game->Minigame = Minigame;
    Game->SettingsMachine = Machine;
    Game->PlotIndex = Plot;
    FGame& Made = *World.GetSubsystem<FState>().Games.emplace_back(std::move(Game));
    ApplyUiSettings(World, Made);
    Log::Format("ZorvCreativeMinigame: plot {} has its settings machine ({}) and game ({}).", Plot + 1,
                Machine->Name.ToString(), Minigame->Name.ToString());
}

bool ZorvCreativeMinigame::OnPlot(const FGame& Game, const std::optional<FVector>& Location)
{
    if (!Location) return false;
    const FVector Centre = ZorvCreative::Plots().at(size_t(Game.PlotIndex)).VolumeAt;
    return std::abs(Location->X - Centre.X) <= MinigamePlotHalfWidth && std::abs(Location->Y - Centre.Y) <= MinigamePlotHalfWidth &&
           Location->Z >= Centre.Z - MinigamePlotBelow && Location->Z <= Centre.Z + MinigamePlotAbove;
}

namespace
{
template <typename FQualifies>
AZorvMinigame* MinigameFirstGameAt(UWorld& World, const std::optional<FVector>& Location, FQualifies&& Qualifies)
{
    if (!Location) return nullptr;
    for (const auto& Game : World.GetSubsystem<ZorvCreativeMinigame::FState>().Games)
    {
        AZorvMinigame* Minigame = Game->Minigame.Get();
        if (Minigame == nullptr || !Qualifies(Minigame->CurrentState)) continue;
        if (ZorvCreativeMinigame::OnPlot(*Game, Location)) return Minigame;
    }
    return nullptr;
}
} // namespace

bool ZorvCreativeMinigame::InGame(UWorld& World, const std::optional<FVector>& Location)
{
    return MinigameFirstGameAt(World, Location, [](uint8_t State) { return State == Warmup || State == InProgress; }) != nullptr;
}

bool ZorvCreativeMinigame::Playing(UWorld& World, const std::optional<FVector>& Location)
{
    return MinigameFirstGameAt(World, Location, [](uint8_t State) { return State == InProgress; }) != nullptr;
}

AZorvMinigame* ZorvCreativeMinigame::GameAt(UWorld& World, const std::optional<FVector>& Location)
{
    return MinigameFirstGameAt(World, Location, [](uint8_t) { return true; });
}

ZorvCreativeMinigame::FGame* ZorvCreativeMinigame::GameOf(UWorld& World, const APlayerController& Controller)
{
    const AActor* Volume = Controller.CreativePlotLinkedVolume.Get();
    if (Volume == nullptr) return nullptr;
    for (const auto& Game : World.GetSubsystem<FState>().Games)
        if (Game->Volume.Get() == Volume) return Game.get();
    return nullptr;
}

ZorvCreativeMinigame::FGame* ZorvCreativeMinigame::GameOfPlot(UWorld& World, int32_t Plot)
{
    for (const auto& Game : World.GetSubsystem<FState>().Games)
        if (Game->PlotIndex == Plot) return Game.get();
    return nullptr;
}

void ZorvCreativeMinigame::SetState(UWorld& World, FGame& Game, uint8_t State, float Seconds)
{
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (Minigame == nullptr) return;
    Minigame->CurrentState = State;
    Game.StateDeadline = Seconds > 0.0f ? World.TimeSeconds + Seconds : 0.0f;
    Minigame->FlushNetDormancy();
    if (Seconds > 0.0f)
        Log::Format("ZorvCreativeMinigame: plot {} -> state {} for {} s.", Game.PlotIndex + 1, State, MinigameF1(Seconds));
    else
        Log::Format("ZorvCreativeMinigame: plot {} -> state {}.", Game.PlotIndex + 1, State);
}

void ZorvCreativeMinigame::Tick(UWorld& World)
{
    if (!Enabled(World)) return;
    const float Now = World.TimeSeconds;
    FState& State = World.GetSubsystem<FState>();
    TickTest(World, State);
    for (size_t Index = 0; Index < State.Games.size(); ++Index)
    {
        FGame& Game = *State.Games[Index];
        AZorvMinigame* Minigame = Game.Minigame.Get();
        if (Minigame == nullptr) continue;
        if (Game.RestartRequester.IsStale())
            Game.RestartRequester.Reset();
        if (APlayerController* Requester = Game.RestartRequester.Get();
            Requester != nullptr && Minigame->CurrentState == Idle &&
            ZorvCreativePrefabs::PendingOn(World, Game.PlotIndex) == 0)
        {
            Game.RestartRequester.Reset();
            if (!Requester->bActorIsBeingDestroyed) Start(*Requester);
            continue;
        }
        if (Game.StateDeadline == 0.0f || Now < Game.StateDeadline) continue;
        switch (Minigame->CurrentState)
        {
        case SettingUp:
            for (const FPlaying& Player : PlayersOf(World, Game)) ZorvCreative::LeaveIsland(*Player.Pawn);
            SetState(World, Game, Preparing, MinigamePreparingSeconds);
            break;
        case Preparing:
        {
            ToSpawnPads(World, Game);
            std::vector<APlayerController*> Controllers;
            for (const FPlaying& Player : PlayersOf(World, Game)) Controllers.push_back(Player.Controller);
            ZorvCreativeDevices::OnGameStart(World, *Minigame, Controllers);
            SetState(World, Game, Starting, MinigameStartingSeconds);
            break;
        }
        case Starting:
        {
            const float Warm = Minigame->WarmupDuration;
            Minigame->ServerTime.WarmupTime = Now + Warm;
            Minigame->ServerTime.StartTime = Now + Warm;
            Minigame->ServerTime.EndTime = Minigame->TimeLimit > 0.0f ? Now + Warm + Minigame->TimeLimit : 0.0f;
            SetState(World, Game, Warmup, Warm);
            break;
        }
        case Warmup:
            Minigame->ServerTime.StartTime = Now;
            Minigame->ServerTime.EndTime = Minigame->TimeLimit > 0.0f ? Now + Minigame->TimeLimit : 0.0f;
            SetState(World, Game, InProgress, Minigame->TimeLimit);
            break;
        case InProgress:
            Log::Format("ZorvCreativeMinigame: plot {}'s time limit ({} s) is up.", Game.PlotIndex + 1,
                        MinigameF0(Minigame->TimeLimit));
            Finish(World, Game, false);
            break;
        case Results:
        case Abandoned:
            Minigame->ServerTime.ResetTime = Now + Minigame->PostGameResetDelay;
            Reset(World, Game);
            SetState(World, Game, Resetting, Minigame->PostGameResetDelay);
            break;
        case Resetting:
            ClearPlayers(*Minigame);
            Minigame->MinigameStarter = nullptr;
            Minigame->CurrentRound = 0;
            SetState(World, Game, Idle, 0.0f);
            break;
        default:
            break;
        }
    }
}

void ZorvCreativeMinigame::TickTest(UWorld& World, FState& State)
{
    if (!World.Options[CreativeSettings::TestMinigame] || !World.NetDriver) return;
    // A copy: the steps start and end games, which walk the connections too.
    const std::vector<UNetConnection*> Connections = World.NetDriver->GetClientConnections();
    for (UNetConnection* Connection : Connections)
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr || !Controller->CreativePlotLinkedVolume.IsValid()) continue;
        FGame* Game = GameOf(World, *Controller);
        if (Game == nullptr) continue;
        const TWeakObjectPtr<APlayerController> Key(Controller);
        const auto Seen = State.TestFirstSeen.find(Key);
        if (Seen == State.TestFirstSeen.end())
        {
            State.TestFirstSeen.emplace(Key, World.TimeSeconds);
            continue;
        }
        const float Since = World.TimeSeconds - Seen->second;
        int32_t& Step = State.TestStep[Key];
        if (Step == 0 && Since > 8.0f)
        {
            Step = 1;
            Start(*Controller);
        }
        else if (Step == 1 && Since > 14.0f)
        {
            Step = 2;
            AwardScore(World, *Game, *Controller, 5, 1, "the test");
            AwardScore(World, *Game, *Controller, 12, 3, "the test");
        }
        else if (Step == 2 && Since > 20.0f)
        {
            Step = 3;
            End(*Controller, false);
        }
    }
}

std::vector<ZorvCreativeMinigame::FPlaying> ZorvCreativeMinigame::PlayersOf(UWorld& World, FGame& Game)
{
    std::vector<FPlaying> Out;
    AZorvMinigame* Minigame = Game.Minigame.Get();
    if (Minigame == nullptr || !World.NetDriver) return Out;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (PlayerState == nullptr || Pawn == nullptr || !PlayerState->UniqueId.IsValid()) continue;
        const std::string Text = PlayerState->UniqueId.ToDebugString();
        for (FMinigamePlayer& Player : Minigame->PlayerArray.Items)
            if (Player.UniquePlayerId.ToDebugString() == Text)
            {
                Out.push_back({Controller, Pawn, &Player});
                break;
            }
    }
    return Out;
}

std::optional<uint8_t> ZorvCreativeMinigame::MinigameState(UWorld& World, int32_t Plot)
{
    const FGame* Game = GameOfPlot(World, Plot);
    const AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr) return std::nullopt;
    return Minigame->CurrentState;
}

AActor* ZorvCreativeMinigame::SettingsMachine(UWorld& World, int32_t Plot)
{
    const FGame* Game = GameOfPlot(World, Plot);
    return Game != nullptr ? Game->SettingsMachine.Get() : nullptr;
}

bool ZorvCreativeMinigame::IsGameSettingKey(std::string_view Key) { return GameSettingKeys().contains(Key); }

// ---- Starting, ending and resetting -------------------------------------------------------------

const std::unordered_set<std::string_view, FCaseFoldHash, FCaseFoldEqual>& ZorvCreativeMinigame::GameSettingKeys()
{
    static const std::unordered_set<std::string_view, FCaseFoldHash, FCaseFoldEqual> Keys = {
        "AllTeamsMustMatchEndConditions", "bAllowSpectateOtherTeams", "AutoEndTeamThreshold", "AutoStartDelay",
        "bAllowOutOfBounds", "ClassResetType", "NumCollectItemsForEndCondition", "DefaultClassSlot",
        "StatMultiplier", "WinCondition", "JoinInProgress", "NumAIKillsForEndCondition", "NumKillsForEndCondition",
        "NumObjectDestroysForWin", "PlayerLives", "ScoreForEndCondition", "bShowPublishWatermark",
        "bStableTeamCosmetics", "bStopwatchMode", "TeamRotationSetting", "TeamSetting",
        "TeamToMoveToWhenOutOfSpawns", "TimeLimit", "TimerDirection", "TotalRounds", "ScoreMultiplier",
        "ChannelType", "WinnerDisplayTime", "ScoreDisplayTime", "RoundWinnerDisplayTime", "RoundScoreDisplayTime",
        "UIExtensionSetting", "bShowCumulativeScoreOnHUD", "TrackedScoreStat0", "TrackedScoreStat1",
        "TrackedScoreStat2", "TrackedScoreStat3", "TrackedScoreStat4", "MinigameFullscreenMapWidgetType"};
    return Keys;
}

const std::array<std::string_view, 7>& ZorvCreativeMinigame::BaseHudTags()
{
    static constexpr std::array<std::string_view, 7> Tags = {
        "Minigame.UIExtension.LeavingTheArea", "Minigame.UIExtension.PreGame",   "Minigame.UIExtension.Timer",
        "Minigame.UIExtension.Warmup",         "Minigame.UIExtension.PropCount", "Minigame.UIExtension.PropSoundTimer",
        "Minigame.UIExtension.Alerts"};
    return Tags;
}

const std::array<std::string_view, 3>& ZorvCreativeMinigame::ExtensionHudTags()
{
    static constexpr std::array<std::string_view, 3> Tags = {
        "Minigame.UIExtension.FiendKills", "Minigame.UIExtension.Score", "Minigame.UIExtension.ObjectiveTracker"};
    return Tags;
}

void ZorvCreativeMinigame::Start(APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    FGame* Game = World != nullptr && Enabled(*World) ? GameOf(*World, Controller) : nullptr;
    AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativeMinigame: {} asked to start a game but owns no island with one.",
                            Controller.Name.ToString());
        return;
    }
    if (Minigame->CurrentState != Idle)
    {
        Log::FormatFromPeer("ZorvCreativeMinigame: plot {}'s game is already in state {} - start ignored.",
                            Game->PlotIndex + 1, Minigame->CurrentState);
        return;
    }
    if (ZorvCreativePrefabs::PendingOn(*World, Game->PlotIndex) > 0)
    {
        Log::FormatFromPeer("ZorvCreativeMinigame: plot {} is still loading - start ignored.", Game->PlotIndex + 1);
        return;
    }
    ZorvCreativeSaves::Flush(*World, Game->PlotIndex);

    Minigame->MinigameStarter = Controller.PlayerState.Get();
    Minigame->CurrentRound = 1;
    ClearPlayers(*Minigame);
    Minigame->PlayerStats.clear();
    Minigame->PlayerBuckets.clear();
    Minigame->PlayerBucketStats.clear();
    Minigame->RoundWinHistory.clear();

    const std::vector<UNetConnection*> Connections =
        World->NetDriver ? World->NetDriver->GetClientConnections() : std::vector<UNetConnection*>{};
    for (UNetConnection* Connection : Connections)
    {
        APlayerController* Other = Connection->PlayerController.Get();
        APlayerState* PlayerState = Other != nullptr ? Other->PlayerState.Get() : nullptr;
        APawn* Pawn = Other != nullptr ? Other->Pawn.Get() : nullptr;
        if (PlayerState == nullptr || Pawn == nullptr || !PlayerState->UniqueId.IsValid() || !Pawn->bHasLocation ||
            !ZorvCreative::PlotContains(Game->PlotIndex, Pawn->Location))
            continue;
        FMinigamePlayer Player;
        Player.UniquePlayerId = PlayerState->UniqueId;
        Player.LocationBeforeMinigameStarted = Pawn->Location;
        Player.ReplicationId = -1;
        Minigame->PlayerArray.Add(std::move(Player));
    }

    const bool bTeams = GameSetting(*World, *Game, "TeamSetting").value_or(0.0f) != 0.0f;
    for (UNetConnection* Connection : Connections)
    {
        APlayerController* Other = Connection->PlayerController.Get();
        APlayerState* PlayerState = Other != nullptr ? Other->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || !PlayerState->UniqueId.IsValid()) continue;
        const FUniqueNetIdRepl& Id = PlayerState->UniqueId;
        const bool bPlays = std::any_of(Minigame->PlayerArray.Items.begin(), Minigame->PlayerArray.Items.end(),
                                        [&](const FMinigamePlayer& Player) { return MinigameSamePlayer(Player.UniquePlayerId, Id); });
        if (!bPlays) continue;
        FMinigamePlayerBucket* Bucket = nullptr;
        if (bTeams)
            for (FMinigamePlayerBucket& Candidate : Minigame->PlayerBuckets)
                if (Candidate.TeamIdAtGameStart == PlayerState->TeamIndex)
                {
                    Bucket = &Candidate;
                    break;
                }
        if (Bucket == nullptr)
        {
            Bucket = &Minigame->PlayerBuckets.emplace_back();
            Bucket->TeamIdAtGameStart = PlayerState->TeamIndex;
        }
        Bucket->PlayerIds.push_back(Id);
        PlayerStat(*Minigame, Id, AZorvMinigame::ScoreFilter());
        PlayerStat(*Minigame, Id, AZorvMinigame::KillsFilter());
        PlayerStat(*Minigame, Id, AZorvMinigame::DeathsFilter());
    }

    Minigame->TimeLimit = GameSetting(*World, *Game, "TimeLimit").value_or(MinigameDefaultTimeLimit);
    ApplyUiSettings(*World, *Game);
    Minigame->bTimerCountsDown =
        Minigame->TimeLimit > 0.0f && GameSetting(*World, *Game, "TimerDirection").value_or(0.0f) == 0.0f;
    Minigame->ServerTime.SetupTime = World->TimeSeconds + 0.5f;
    Log::FormatFromPeer("ZorvCreativeMinigame: {} starts plot {}'s game with {} player(s); time limit {} s, timer "
                        "counts {}.",
                        Controller.Name.ToString(), Game->PlotIndex + 1, Minigame->PlayerArray.Items.size(),
                        MinigameF0(Minigame->TimeLimit), Minigame->bTimerCountsDown ? "down" : "up");
    SetState(*World, *Game, SettingUp, MinigameSettingUpSeconds);
}

void ZorvCreativeMinigame::End(APlayerController& Controller, bool bAbandon)
{
    UWorld* World = Controller.GetWorld();
    FGame* Game = World != nullptr ? GameOf(*World, Controller) : nullptr;
    AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr) return;
    const uint8_t State = Minigame->CurrentState;
    if (State >= SettingUp && State <= 7)
    {
        Log::FormatFromPeer("ZorvCreativeMinigame: {} ends plot {}'s game{}.", Controller.Name.ToString(),
                            Game->PlotIndex + 1, bAbandon ? " (abandoned)" : "");
        Finish(*World, *Game, bAbandon);
    }
    else if (State == Results)
    {
        Log::FormatFromPeer("ZorvCreativeMinigame: {} leaves plot {}'s results early - the island comes back now.",
                            Controller.Name.ToString(), Game->PlotIndex + 1);
        Game->StateDeadline = World->TimeSeconds;
    }
}

void ZorvCreativeMinigame::Restart(APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    FGame* Game = World != nullptr ? GameOf(*World, Controller) : nullptr;
    AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr) return;
    if (Minigame->CurrentState == Idle) return Start(Controller);
    Game->RestartRequester = &Controller;
    Log::FormatFromPeer("ZorvCreativeMinigame: {} asks for plot {}'s game again - it starts once the island is back.",
                        Controller.Name.ToString(), Game->PlotIndex + 1);
    End(Controller, true);
}

std::optional<std::string> ZorvCreativeMinigame::GameSettingText(UWorld& World, const FGame& Game, std::string_view Key)
{
    if (const AZorvMinigameSettingsBuilding* Machine = Game.SettingsMachine.Get())
        if (const std::string* Stored = ZorvCreativeOptions::StoredText(World, *Machine, Key)) return *Stored;
    return ZorvCreative::Setting(World, ZorvCreative::Plots().at(size_t(Game.PlotIndex)).VolumeAt, Key);
}

std::optional<float> ZorvCreativeMinigame::GameSetting(UWorld& World, const FGame& Game, std::string_view Key)
{
    const std::optional<std::string> Stored = GameSettingText(World, Game, Key);
    if (!Stored) return std::nullopt;
    const AZorvMinigameSettingsBuilding* Machine = Game.SettingsMachine.Get();
    const std::string_view Short = Machine != nullptr ? ZorvCreativeKnobs::ClassShortName(*Machine) : std::string_view{};
    return FInvariantNumber::ParseFloat(FInvariantNumber::Trim(ZorvCreativeKnobs::Stored(Short, Key, *Stored)));
}

void ZorvCreativeMinigame::ClearPlayers(AZorvMinigame& Minigame)
{
    // One removal per change, so that clients see each of them.
    const size_t Count = Minigame.PlayerArray.Items.size();
    for (size_t Removed = 0; Removed < Count; ++Removed)
    {
        Minigame.PlayerArray.Items.erase(Minigame.PlayerArray.Items.begin());
        Minigame.PlayerArray.MarkArrayDirty();
    }
    Minigame.FlushNetDormancy();
}

void ZorvCreativeMinigame::Reset(UWorld& World, FGame& Game)
{
    AZorvMinigame* Minigame = Game.Minigame.Get();
    ZorvCreativeSaves::Reload(World, Game.PlotIndex, Minigame != nullptr ? Minigame->MinigameStarter.Get() : nullptr);
    ZorvCreative::FState& Creative = World.GetSubsystem<ZorvCreative::FState>();
    for (const FPlaying& Player : PlayersOf(World, Game))
    {
        const APlayerState* PlayerState = Player.Pawn->PlayerState.Get();
        if (Player.Player->LocationBeforeMinigameStarted && PlayerState != nullptr && !PlayerState->bEliminated)
        {
            Creative.TeleportedAt[TWeakObjectPtr<APawn>(Player.Pawn)] = World.TimeSeconds;
            ZorvCreative::Teleport(World, *Player.Pawn, *Player.Player->LocationBeforeMinigameStarted, false);
        }
        ZorvCreative::ResumeEditing(World, *Player.Pawn);
    }
    Log::Format("ZorvCreativeMinigame: plot {}'s island is being put back as it was before the game.",
                Game.PlotIndex + 1);
}

} // namespace vorel
