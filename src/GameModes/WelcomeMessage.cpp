#include "GameModes/WelcomeMessage.h"

#include "Core/Log.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

void ZorvWelcomeMessage::FWelcomeState::Initialize()
{
    const float ParsedInterval = World->Options[GameModeSettings::WelcomeMessageInterval];
    Interval = ParsedInterval > 0.0f ? ParsedInterval : GameModeSettings::WelcomeMessageInterval.DefaultValue();
    Repeats = World->Options[GameModeSettings::WelcomeMessageRepeats];
}

std::optional<std::string> ZorvWelcomeMessage::FWelcomeState::Text() const
{
    const std::optional<std::string>& Value = World->Options[GameModeSettings::WelcomeMessage];
    if (!Value || Value->empty()) return std::nullopt;
    return Value;
}

void ZorvWelcomeMessage::Schedule(APlayerController& Controller, float Now)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    FWelcomeState& State = World->GetSubsystem<FWelcomeState>();
    if (!State.Text() || State.Repeats <= 0) return;
    State.Entries.push_back(FEntry{&Controller, Now + State.Interval, State.Repeats});
}

void ZorvWelcomeMessage::Tick(UWorld& World, float Now)
{
    FWelcomeState& State = World.GetSubsystem<FWelcomeState>();
    if (State.Entries.empty()) return;
    const std::optional<std::string> Text = State.Text();
    if (!Text) return;
    for (size_t Index = State.Entries.size(); Index-- > 0;)
    {
        FEntry& Entry = State.Entries[Index];
        if (Entry.Due > Now) continue;
        APlayerController* Controller = Entry.Controller.Get();
        UNetConnection* Connection = ZorvClientCalls::ConnectionOf(World, Controller);
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, Controller) : nullptr;
        if (Channel == nullptr)
        {
            State.Entries.erase(State.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
            continue;
        }
        ZorvClientCalls::SendMessage(*Channel, *Text + " [FText/ClientSendMessage]");
        ZorvClientCalls::TeamMessage(*Channel, Controller->PlayerState.Get(), *Text + " [FString/ClientTeamMessage]");
        Log::Line(fmt::format("ZorvWelcomeMessage: resent both message RPCs to {} ({} resend(s) left). If a LATER one "
                              "shows and the first did not, the HUD was simply not up yet.",
                              Controller->Name.ToString(), Entry.ResendsLeft - 1));
        if (Entry.ResendsLeft < 2)
            State.Entries.erase(State.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
        else
            Entry = FEntry{Entry.Controller, Now + State.Interval, Entry.ResendsLeft - 1};
    }
}

} // namespace vorel
