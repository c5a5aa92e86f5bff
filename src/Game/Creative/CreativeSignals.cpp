#include "Game/Creative/CreativeSignals.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/TransparentStringHash.h"
#include "Core/ClassArray.h"
#include "Core/ExceptionText.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeRpcs.h"
#include "Game/Creative/CreativeScoreManagers.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vorel
{

namespace
{

constexpr float SignalNaN = std::numeric_limits<float>::quiet_NaN();

bool SignalEndsWith(std::string_view Text, std::string_view Suffix)
{
    if (Text.size() < Suffix.size()) return false;
    const std::string_view Tail = Text.substr(Text.size() - Suffix.size());
    for (size_t I = 0; I < Suffix.size(); ++I)
    {
        char C = Tail[I];
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
        if (C != Suffix[I]) return false;
    }
    return true;
}

std::optional<FVector> SignalLocationOf(const AActor& Actor)
{
    return Actor.bHasLocation ? std::optional<FVector>(Actor.Location) : std::nullopt;
}

// "0.#": at most one decimal, none when it rounds to a whole number.
std::string SignalSeconds(double Seconds)
{
    const double Tenths = std::round(Seconds * 10.0);
    return std::fmod(Tenths, 10.0) == 0.0 ? fmt::format("{:.0f}", Tenths / 10.0) : fmt::format("{:.1f}", Tenths / 10.0);
}

// The step box of a device, its axes worked out once for every player tested.
struct FSignalStepBox
{
    FVector Origin;
    FVector Axes[3];
    float HalfX = 0.0f;
    float HalfY = 0.0f;
    float UpCentre = 0.0f;
    float HalfUp = 0.0f;
    // The world-axis box around it: most players lie outside that, which
    // three comparisons tell before the exact test.
    FVector Centre;
    FVector Reach;
    bool bValid = false;

    explicit FSignalStepBox(const AActor& Device)
    {
        if (!Device.bHasLocation) return;
        bValid = true;
        Origin = Device.Location;
        for (int32_t Axis = 0; Axis < 3; ++Axis) Axes[Axis] = ZorvTrapSystem::AxisOf(Device, Axis);
        const FVector& Scale = Device.Scale3D;
        HalfX = 64.0f * std::abs(Scale.X) + 40.0f;
        HalfY = 64.0f * std::abs(Scale.Y) + 40.0f;
        UpCentre = 32.0f * std::abs(Scale.Z);
        HalfUp = 15.0f * std::abs(Scale.Z) + 96.0f;
        const FVector& Up = Axes[2];
        Centre = {Origin.X + Up.X * UpCentre, Origin.Y + Up.Y * UpCentre, Origin.Z + Up.Z * UpCentre};
        const auto ReachAlong = [&](float X, float Y, float Z) {
            // A little slack, so that rounding never makes the world box the tighter one.
            return std::abs(X) * HalfX + std::abs(Y) * HalfY + std::abs(Z) * HalfUp + 1.0f;
        };
        Reach = {ReachAlong(Axes[0].X, Axes[1].X, Axes[2].X), ReachAlong(Axes[0].Y, Axes[1].Y, Axes[2].Y),
                 ReachAlong(Axes[0].Z, Axes[1].Z, Axes[2].Z)};
    }

    static float Dot(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

    // A NaN anywhere fails every comparison, so it counts as outside.
    bool Contains(const FVector& Point) const
    {
        if (!bValid) return false;
        if (!(std::abs(Point.X - Centre.X) <= Reach.X && std::abs(Point.Y - Centre.Y) <= Reach.Y &&
              std::abs(Point.Z - Centre.Z) <= Reach.Z))
            return false;
        const FVector D{Point.X - Origin.X, Point.Y - Origin.Y, Point.Z - Origin.Z};
        return std::abs(Dot(D, Axes[0])) <= HalfX && std::abs(Dot(D, Axes[1])) <= HalfY &&
               std::abs(Dot(D, Axes[2]) - UpCentre) <= HalfUp;
    }
};

// Ready when the device is in a game, enabled and not used up.
uint8_t SignalRestingState(UWorld& World, const ABuildingActor& Device, const ZorvCreativeSignals::FDevice& Record)
{
    return Record.bInGame && Record.bSignalEnabled && !ZorvCreativeSignals::UsedUp(World, Device, Record)
               ? ZorvCreativeSignals::Ready
               : ZorvCreativeSignals::NotReady;
}

void SignalScan(UWorld& World, ZorvCreativeSignals::FState& State)
{
    std::erase_if(State.Devices, [](const auto& Entry) { return ZorvCreativeSignals::Gone(Entry.first.Get()); });
    if (World.NetDriver == nullptr) return;
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (ZorvCreativeSignals::Gone(&Actor)) return;
        const int32_t Kind = static_cast<const ABuildingActor&>(Actor).SignalKind();
        if (Kind == ZorvCreativeSignals::Trigger || Kind == ZorvCreativeSignals::Button)
            State.Devices.try_emplace(TWeakObjectPtr<AActor>(&Actor));
    });
}

void SignalStepOn(UWorld& World, ABuildingActor& Trigger, ZorvCreativeSignals::FDevice& Record,
                  const std::vector<ZorvCreativeSignals::FPlayer>& Players)
{
    const FSignalStepBox Box(Trigger);
    for (const ZorvCreativeSignals::FPlayer& Player : Players)
    {
        auto& Inside = Record.PawnsInside;
        const auto Found =
            std::find_if(Inside.begin(), Inside.end(), [&](const auto& Pawn) { return Pawn.Get() == Player.Pawn; });
        if (Box.Contains(Player.Location))
        {
            if (Found != Inside.end()) continue;
            Inside.emplace_back(Player.Pawn);
            ZorvCreativeSignals::Attempt(World, Trigger, Record, Player.Controller, "stepped on");
        }
        else if (Found != Inside.end())
        {
            Inside.erase(Found);
        }
    }
    if (Record.PawnsInside.empty()) return;
    std::erase_if(Record.PawnsInside, [](const TWeakObjectPtr<APawn>& Weak) {
        const APawn* Pawn = Weak.Get();
        const APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        return Pawn == nullptr || Pawn->bActorIsBeingDestroyed || PlayerState == nullptr || PlayerState->bEliminated;
    });
}

} // namespace

int32_t ZorvCreativeSignals::KindOf(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return 0;
    constexpr std::string_view Suffixes[] = {".bp_creative_trigger_c", ".bp_creative_button_c", ".bp_hudmessage_c",
                                             ".bp_creative_scoremanager_c"};
    for (size_t I = 0; I < std::size(Suffixes); ++I)
        if (SignalEndsWith(*ClassPath, Suffixes[I])) return int32_t(I + 1);
    return 0;
}

bool ZorvCreativeSignals::Gone(const AActor* Actor)
{
    if (Actor == nullptr || Actor->bActorIsBeingDestroyed) return true;
    const auto* Building = dynamic_cast<const ABuildingActor*>(Actor);
    return Building == nullptr || Building->bDestroyed;
}

// ---- Options ----------------------------------------------------------------------------

std::optional<std::string_view> ZorvCreativeSignals::Option(UWorld& World, const AActor& Device, std::string_view Name)
{
    if (const std::string* Stored = ZorvCreativeOptions::StoredText(World, Device, Name))
        return ZorvCreativeKnobs::Stored(Device, Name, *Stored);
    if (const ZorvCreativeKnobs::FDefaults* Defaults = ZorvCreativeKnobs::DefaultsFor(Device))
        if (const auto Found = Defaults->find(Name); Found != Defaults->end()) return Found->second;
    return std::nullopt;
}

std::optional<double> ZorvCreativeSignals::Number(UWorld& World, const AActor& Device, std::string_view Name)
{
    const std::optional<std::string_view> Text = Option(World, Device, Name);
    return Text ? FInvariantNumber::ParseDouble(*Text) : std::nullopt;
}

std::optional<int32_t> ZorvCreativeSignals::Whole(UWorld& World, const AActor& Device, std::string_view Name)
{
    const std::optional<double> Value = Number(World, Device, Name);
    if (!Value) return std::nullopt;
    if (std::isnan(*Value)) return 0;
    return int32_t(std::clamp(std::trunc(*Value), double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

bool ZorvCreativeSignals::Flag(UWorld& World, const AActor& Device, std::string_view Name, bool Default)
{
    const std::optional<std::string_view> Text = Option(World, Device, Name);
    if (!Text) return Default;
    const std::string_view Word = FInvariantNumber::Trim(*Text);
    if (FCaseFoldEqual{}(Word, "true") || Word == "1") return true;
    if (FCaseFoldEqual{}(Word, "false") || Word == "0") return false;
    return Default;
}

bool ZorvCreativeSignals::Limited(UWorld& World, const AActor& Device)
{
    const std::optional<int32_t> Times = Whole(World, Device, "TimesCanTrigger");
    return Times && *Times >= 1;
}

bool ZorvCreativeSignals::UsedUp(UWorld& World, const AActor& Device, const FDevice& Record)
{
    return Record.TriggersLeft <= 0 && Limited(World, Device);
}

// ---- The signal model -------------------------------------------------------------------

ZorvCreativeSignals::FDevice& ZorvCreativeSignals::Of(UWorld& World, ABuildingActor& Device)
{
    return World.GetSubsystem<FState>().Devices.try_emplace(TWeakObjectPtr<AActor>(&Device)).first->second;
}

void ZorvCreativeSignals::SetState(ABuildingActor& Device, uint8_t State)
{
    if (Device.DeviceCurrentState == State) return;
    Device.DeviceCurrentState = State;
    Device.FlushNetDormancy();
}

void ZorvCreativeSignals::GameStarted(UWorld& World, ABuildingActor& Device, FDevice& Record)
{
    Record.TriggersLeft = Whole(World, Device, "TimesCanTrigger").value_or(-1);
    Record.TriggerCount = 0;
    Record.bPending = false;
    Record.FireTime = Record.ResetTime = SignalNaN;
    Record.PawnsInside.clear();
    if (Flag(World, Device, "EnabledOnMinigameStart", true))
    {
        Record.bSignalEnabled = true;
        if (Record.bInGame) SetState(Device, Ready);
    }
    else
    {
        Record.bSignalEnabled = false;
        SetState(Device, NotReady);
    }
}

void ZorvCreativeSignals::GameEnded(ABuildingActor& Device, FDevice& Record)
{
    Record.FireTime = Record.ResetTime = SignalNaN;
    Record.bSignalEnabled = false;
    Record.bPending = false;
    Record.PawnsInside.clear();
    SetState(Device, Device.SignalKind() == Button ? Ready : NotReady);
}

void ZorvCreativeSignals::Attempt(UWorld& World, ABuildingActor& Device, FDevice& Record, APlayerController* Instigator,
                                  std::string_view Cause)
{
    if (!Record.bInGame || !Record.bSignalEnabled || Record.bPending) return;
    if (UsedUp(World, Device, Record)) return;
    Record.LastInstigator = Instigator;
    Record.bPending = true;
    const double Delay = Number(World, Device, "TriggerDelay").value_or(0.0);
    // A press arrives in its sender's datagram: within that peer's log budget.
    if (Log::WantsAnswerLine())
    {
        const std::string By = Instigator != nullptr ? ", " + Instigator->Name.ToString() : std::string();
        const std::string When = Delay > 0.0 ? " - fires in " + SignalSeconds(Delay) + "s" : std::string();
        Log::Line(fmt::format("ZorvCreativeSignals: {} is set off ({}{}){}.", Device.Name.ToString(), Cause, By, When));
    }
    if (Delay > 0.0)
    {
        Record.FireTime = World.TimeSeconds + float(Delay);
        SetState(Device, Waiting);
        return;
    }
    Fire(World, Device, Record);
}

void ZorvCreativeSignals::Fire(UWorld& World, ABuildingActor& Device, FDevice& Record)
{
    if (Limited(World, Device)) Record.TriggersLeft = int32_t(uint32_t(Record.TriggersLeft) - 1u);
    APlayerController* Instigator = Record.LastInstigator.Get();
    if (Device.SignalKind() == Trigger)
    {
        // Wraps as the client's 32-bit count would, rather than overflowing.
        Record.TriggerCount = int32_t(uint32_t(Record.TriggerCount) + 1u);
        const int32_t Every = std::max(Whole(World, Device, "TransmitEveryXTriggers").value_or(1), 1);
        const bool bTransmit = Record.TriggerCount % Every == 0;
        SendHit(World, Device, Record, bTransmit);
        if (bTransmit) ZorvCreativeMessages::Send(World, Device, "ChannelTrigger", Instigator);
    }
    else
    {
        ZorvCreativeMessages::Send(World, Device, "WhenInteractedWithTrigger", Instigator);
        SendHit(World, Device, Record, std::nullopt);
    }
    const double ResetDelay = Number(World, Device, "TriggerResetDelay").value_or(0.0);
    if (ResetDelay > 0.0)
    {
        Record.ResetTime = World.TimeSeconds + float(ResetDelay);
        SetState(Device, NotReady);
        return;
    }
    Record.bPending = false;
    SetState(Device, SignalRestingState(World, Device, Record));
}

void ZorvCreativeSignals::SendHit(UWorld& World, ABuildingActor& Device, FDevice& Record, std::optional<bool> Value)
{
    const float Now = World.TimeSeconds;
    if (Now < Record.NextHitTime) return;
    Record.NextHitTime = Now + HitInterval;
    if (World.NetDriver == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(&Device));
        if (Found == Connection->ActorChannels.end()) continue;
        if (auto* Channel = dynamic_cast<UActorChannel*>(Found->second)) SendSignalHit(*Channel, Value);
    }
}

void ZorvCreativeSignals::OnDamaged(UWorld& World, ABuildingActor& Device)
{
    if (Device.SignalKind() != Trigger) return;
    if (!Flag(World, Device, "TriggeredByDamage", false)) return;
    if (!Flag(World, Device, "VisibilityInGame", true) && !Flag(World, Device, "bReceiveDamageWhenInvisible", false))
        return;
    Attempt(World, Device, Of(World, Device), nullptr, "hit");
}

// ---- The tick ---------------------------------------------------------------------------

void ZorvCreativeSignals::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.bCreativeKnown)
    {
        State.bCreativeOn = ZorvCreative::Enabled(World);
        State.bCreativeKnown = true;
    }
    if (!State.bCreativeOn) return;
    if (Now >= State.NextScanTime)
    {
        State.NextScanTime = Now + ScanInterval;
        SignalScan(World, State);
    }
    if (!State.bTestDone && World.Options[CreativeSettings::TestSignals]) TestSpawn(World, State);
    if (State.Devices.empty()) return;

    // Transmissions during the walk may add records: those wait for the next tick.
    State.Snapshot.clear();
    for (auto& [Device, Record] : State.Devices) State.Snapshot.emplace_back(Device, &Record);
    bool bPlayersListed = false;
    const uint64_t Revision = ZorvCreativeOptions::Revision(World);
    for (const auto& [Weak, Record] : State.Snapshot)
    {
        AActor* Actor = Weak.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        // Only building actors get records (Of takes one, the scan keeps to them).
        auto& Device = static_cast<ABuildingActor&>(*Actor);
        const bool bInGame = ZorvCreativeMinigame::Playing(World, SignalLocationOf(Device));
        if (bInGame != Record->bInGame)
        {
            Record->bInGame = bInGame;
            if (bInGame)
                GameStarted(World, Device, *Record);
            else
                GameEnded(Device, *Record);
        }
        if (!bInGame) continue;
        if (Now >= Record->FireTime)
        {
            Record->FireTime = SignalNaN;
            Fire(World, Device, *Record);
        }
        if (Now >= Record->ResetTime)
        {
            Record->ResetTime = SignalNaN;
            Record->bPending = false;
            SetState(Device, SignalRestingState(World, Device, *Record));
        }
        if (Device.SignalKind() != Trigger) continue;
        if (Record->ByPlayerRevision != Revision)
        {
            Record->bByPlayer = Flag(World, Device, "TriggeredByPlayer", true);
            Record->ByPlayerRevision = Revision;
        }
        if (!Record->bByPlayer) continue;
        if (!bPlayersListed)
        {
            Players(World, State.PlayerList);
            bPlayersListed = true;
        }
        SignalStepOn(World, Device, *Record, State.PlayerList);
    }
}

void ZorvCreativeSignals::Players(UWorld& World, std::vector<FPlayer>& Into)
{
    Into.clear();
    if (World.NetDriver == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        const APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
        if (PlayerState == nullptr || PlayerState->bEliminated || !Pawn->bHasLocation) continue;
        Into.push_back({Controller, Pawn, Pawn->Location});
    }
}

bool ZorvCreativeSignals::OnStepBox(const AActor& Device, const FVector& Point)
{
    return FSignalStepBox(Device).Contains(Point);
}

void ZorvCreativeSignals::TestSpawn(UWorld& World, FState& State)
{
    Players(World, State.PlayerList);
    const auto Found = std::find_if(State.PlayerList.begin(), State.PlayerList.end(), [&](const FPlayer& Player) {
        return ZorvCreativeMinigame::Playing(World, Player.Location);
    });
    if (Found == State.PlayerList.end()) return;
    State.bTestDone = true;
    const FPlayer Player = *Found;
    const FVector At{Player.Location.X, Player.Location.Y, Player.Location.Z - 96.0f};
    constexpr std::string_view Paths[] = {"/Game/Creative/Devices/Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C",
                                          "/Game/Creative/Devices/Button/BP_Creative_Button.BP_Creative_Button_C"};
    for (const std::string_view Path : Paths)
    {
        UClass* Class = nullptr;
        ABuildingActor* Device = nullptr;
        try
        {
            Class = GUClassArray::StaticClassForPath<ABuildingActor>(Path);
            FActorSpawnParameters Parameters;
            Parameters.ObjectFlags = 64;
            Device = dynamic_cast<ABuildingActor*>(World.SpawnActor(Class, Parameters));
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvCreativeSignals: TEST - {} could not be spawned - {}", Path, ExceptionFullText(Error));
        }
        if (Device == nullptr) continue;
        Device->Role = ENetRole::Authority;
        Device->SetActorLocation(At);
        Device->InitializeFromClass(*Class);
        Device->SetReplicates(true);
        FDevice& Record = State.Devices.insert_or_assign(TWeakObjectPtr<AActor>(Device), FDevice{}).first->second;
        const int32_t Kind = Device->SignalKind();
        Log::Format("ZorvCreativeSignals: TEST - {} (kind {}) under {}.", Device->Name.ToString(), Kind,
                    Player.Controller->Name.ToString());
        if (Kind != Button) continue;
        Record.bInGame = true;
        GameStarted(World, *Device, Record);
        Attempt(World, *Device, Record, Player.Controller, "pressed");
        const bool bDamage = Device->ApplyDamage(50);
        Log::Format("ZorvCreativeSignals: TEST - the button's state is {}, the damage test says {}.",
                    Device->DeviceCurrentState, bDamage ? "True" : "False");
    }
}

// ---- Messages ---------------------------------------------------------------------------

bool ZorvCreativeSignals::OnMessage(UWorld& World, ABuildingActor& Device, std::string_view Name,
                                    APlayerController* Instigator)
{
    const int32_t Kind = Device.SignalKind();
    if (Kind == HudMessage) return OnHudMessage(World, Device, Name);
    if (Kind == ScoreManager) return ZorvCreativeScoreManagers::OnMessage(World, Device, Name, Instigator);
    FDevice& Record = Of(World, Device);
    const FCaseFoldEqual Is;
    if (Is(Name, "enablewhenreceived"))
    {
        Record.bSignalEnabled = true;
        if (!Record.bPending && Record.bInGame && !UsedUp(World, Device, Record)) SetState(Device, Ready);
    }
    else if (Is(Name, "disablewhenreceived"))
    {
        Record.bSignalEnabled = false;
        if (!Record.bPending) SetState(Device, NotReady);
    }
    else if (Is(Name, "triggerwhenreceived"))
    {
        if (Kind != Trigger) return false;
        // A trigger never sets itself off through its own transmission.
        const UZorvGameplayMessageComponent* Hears = ZorvCreativeMessages::Find(World, Device, "TriggerWhenReceived");
        const UZorvGameplayMessageComponent* Sends = ZorvCreativeMessages::Find(World, Device, "ChannelTrigger");
        if (Hears != nullptr && Sends != nullptr && ZorvCreativeMessages::ChannelsMatch(Hears->Channels, Sends->Channels))
            return true;
        Attempt(World, Device, Record, Instigator, "message");
    }
    else if (Is(Name, "resetwhenreceived"))
    {
        if (Kind != Trigger) return false;
        Record.TriggersLeft = Whole(World, Device, "TimesCanTrigger").value_or(-1);
        Record.TriggerCount = 0;
        if (Record.bInGame && Record.bSignalEnabled && !Record.bPending && !UsedUp(World, Device, Record))
            SetState(Device, Ready);
    }
    else
    {
        return false;
    }
    if (Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeSignals: {} heard {}.", Device.Name.ToString(), PeerText(Name)));
    return true;
}

bool ZorvCreativeSignals::OnHudMessage(UWorld& World, ABuildingActor& Device, std::string_view Name)
{
    const FCaseFoldEqual Is;
    if (Is(Name, "showwhenreceived"))
        Device.ShowReceiverFlashServerTime = World.TimeSeconds;
    else if (Is(Name, "hidewhenreceived"))
        Device.HideReceiverFlashCount = uint8_t(Device.HideReceiverFlashCount + 1);
    else
        return false;
    Device.FlushNetDormancy();
    if (Log::WantsAnswerLine())
        Log::Line(fmt::format("ZorvCreativeSignals: {} (HUD message) heard {}.", Device.Name.ToString(), PeerText(Name)));
    return true;
}

} // namespace vorel
