#include "Game/Creative/CreativeSpeedPads.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vorel
{

namespace
{

using FChoice = ZorvCreativeOptions::FChoice;

constexpr FChoice PresetChoices[] = {{"Super Slow", 0.0f}, {"Very Slow", 1.0f}, {"Slow", 2.0f},     {"Normal", 3.0f},
                                     {"Fast", 4.0f},       {"Very Fast", 5.0f}, {"Super Fast", 6.0f}};
// "Infinite" is five hours: longer than any match.
constexpr FChoice DurationChoices[] = {{"3", 3.0f},   {"5", 5.0f},   {"10", 10.0f},  {"20", 20.0f},
                                       {"30", 30.0f}, {"60", 60.0f}, {"120", 120.0f}, {"Infinite", 18000.0f}};
// A pad without options: "Fast" for three seconds.
constexpr float DefaultPreset = 4.0f;
constexpr float DefaultSeconds = 3.0f;

// Up to two decimals, without trailing zeros ("1.5", "3", "0.75").
std::string FormatFactor(float Value)
{
    std::string Text = FormatFixed(Value, 2);
    if (Text.find('.') == std::string::npos) return Text;
    while (Text.back() == '0') Text.pop_back();
    if (Text.back() == '.') Text.pop_back();
    return Text;
}

float PresetMultiplier(float Preset)
{
    // Truncated toward zero, then clamped; NaN reads as the slowest.
    const float Index = std::isnan(Preset) ? 0.0f : std::clamp(std::trunc(Preset), 0.0f, 6.0f);
    return ZorvCreativeSpeedPads::SpeedPresetMultipliers[size_t(Index)];
}

bool Running(const ZorvCreativeSpeedPads::FBoost& Boost, float Now) { return Boost.Until > Now; }

} // namespace

std::atomic<int64_t> ZorvCreativeSpeedPads::BoostsInProcess{0};

ZorvCreativeSpeedPads::FState::~FState()
{
    BoostsInProcess.fetch_sub(int64_t(Boosts.size()), std::memory_order_relaxed);
}

void ZorvCreativeSpeedPads::Store(FState& State, const TWeakObjectPtr<APlayerState>& Player, const FBoost& Boost)
{
    if (State.Boosts.insert_or_assign(Player, Boost).second) BoostsInProcess.fetch_add(1, std::memory_order_relaxed);
}

void ZorvCreativeSpeedPads::Forget(FState& State, const TWeakObjectPtr<APlayerState>& Player)
{
    if (State.Boosts.erase(Player) != 0) BoostsInProcess.fetch_sub(1, std::memory_order_relaxed);
}

std::string ZorvCreativeSpeedPads::FBoost::ToString() const
{
    return fmt::format("FBoost {{ Multiplier = {}, Until = {}, CueShown = {} }}", FormatShortest(Multiplier),
                       FormatShortest(Until), CueShown);
}

void ZorvCreativeSpeedPads::Apply(UWorld& World, AActor& Pad, APawn& Pawn)
{
    APlayerState* Player = Pawn.PlayerState.Get();
    if (Player == nullptr || Player->bEliminated) return;
    const float Multiplier =
        PresetMultiplier(ZorvCreativeOptions::GetChoice(World, Pad, "SpeedPresetIndex", PresetChoices).value_or(DefaultPreset));
    const float Seconds = ZorvCreativeOptions::GetChoice(World, Pad, "DurationValue", DurationChoices).value_or(DefaultSeconds);
    const float Now = World.TimeSeconds;

    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<APlayerState> Key(Player);
    const auto Found = State.Boosts.find(Key);
    const FBoost Current = Found != State.Boosts.end() ? Found->second : FBoost{};
    const bool bRepeat = Running(Current, Now) && Current.Multiplier == Multiplier;
    Store(State, Key, FBoost{Multiplier, Now + Seconds, Current.CueShown});
    // Standing on the pad fires it again and again: a repeat only pushes the
    // end forward.
    if (bRepeat) return;
    Log::Format("ZorvCreativeSpeedPads: {} runs at x{} for {}s ({}).", Pawn.Name.ToString(), FormatFactor(Multiplier),
                FormatFixed(Seconds, 0), Pad.Name.ToString());
    Refresh(World, *Player);
}

float ZorvCreativeSpeedPads::Multiplier(UWorld& World, const APlayerState& Player)
{
    // Most matches have no pad: every speed recompute stops here.
    if (BoostsInProcess.load(std::memory_order_relaxed) == 0 || Player.bEliminated) return 1.0f;
    const FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Boosts.find(TWeakObjectPtr<APlayerState>(const_cast<APlayerState*>(&Player)));
    return Found != State.Boosts.end() && Running(Found->second, World.TimeSeconds) ? Found->second.Multiplier : 1.0f;
}

void ZorvCreativeSpeedPads::Refresh(UWorld& World, APlayerState& Player)
{
    FState& State = World.GetSubsystem<FState>();
    const TWeakObjectPtr<APlayerState> Key(&Player);
    const auto Found = State.Boosts.find(Key);
    FBoost Boost = Found != State.Boosts.end() ? Found->second : FBoost{};
    const bool bGone = Player.bActorIsBeingDestroyed;
    const bool bActive = Running(Boost, World.TimeSeconds) && !Player.bEliminated && !bGone;

    if (!bGone)
    {
        ZorvChill::ApplySpeeds(World, Player);
        const bool bWanted = bActive && Boost.Multiplier != 1.0f;
        if (UZorvAbilitySystemComponent* Component = Player.AbilitySystemComponent; bWanted != Boost.CueShown && Component)
        {
            if (bWanted)
            {
                if (UZorvAbilitySystemComponent::AddGameplayCue(*Component, SpeedCue))
                    if (const APawn* Pawn = Player.GetOwningPawn()) GadgetClients::SendCueAdded(World, *Pawn, SpeedCue);
            }
            else
                UZorvAbilitySystemComponent::RemoveGameplayCue(*Component, SpeedCue);
            Boost.CueShown = bWanted;
        }
        if (World.NetDriver)
        {
            World.NetDriver->FlushActorProperties(Player);
            World.NetDriver->FlushAbilitySystemComponent(Player);
        }
    }

    if (bActive)
    {
        Store(State, Key, Boost);
        return;
    }
    Forget(State, Key);
    Log::Format("ZorvCreativeSpeedPads: {} runs at their own speed again.", Player.Name.ToString());
}

void ZorvCreativeSpeedPads::Tick(UWorld& World)
{
    FState& State = World.GetSubsystem<FState>();
    if (State.Boosts.empty()) return;
    const float Now = World.TimeSeconds;
    State.TickSnapshot.assign(State.Boosts.begin(), State.Boosts.end());
    for (const auto& [Key, Boost] : State.TickSnapshot)
    {
        APlayerState* Player = Key.Get();
        if (Player == nullptr)
            Forget(State, Key);
        else if (!Running(Boost, Now) || Player->bEliminated || Player->bActorIsBeingDestroyed)
            Refresh(World, *Player);
    }
    State.TickSnapshot.clear();
}

} // namespace vorel
