#pragma once

// A match world for the damage, elimination and consumable tests: players
// logged in on socketless connections, the channels a client would have
// opened, and every call to a client recorded per connection.

#include "TestKit/MatchTestKit.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"
#include "World/PlayerState.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test
{

struct FDamageTestWorld
{
    explicit FDamageTestWorld(std::vector<FSettingPair> Settings, uint32_t PlayerCount = 2)
    {
        const bool bWarmup = std::any_of(Settings.begin(), Settings.end(),
                                         [](const FSettingPair& Pair) { return Pair.first == "WARMUP"; });
        World = MakeMatchTestWorld(Settings);
        World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
        for (uint32_t Index = 0; Index < PlayerCount; ++Index) Players.push_back(AddMatchPlayer(*World, Index));
        // Out of the warmup unless a case asks for it (WARMUP): the warm-up
        // floor would keep everyone alive.
        if (!bWarmup) World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
        Channels.OpenAll(*World);
    }
    ~FDamageTestWorld()
    {
        Channels.Clear(*World);
        World->DisposeAsync().get();
    }

    APlayerState& State(size_t Index) const { return *Players[Index]->PlayerState; }
    UZorvHealthSet& Health(size_t Index) const { return *State(Index).HealthSet; }
    void SetVitals(size_t Index, float Shield, float Health)
    {
        UZorvHealthSet::Set(this->Health(Index), UZorvHealthSet::EAttribute::Shield, Shield);
        UZorvHealthSet::Set(this->Health(Index), UZorvHealthSet::EAttribute::Health, Health);
    }
    UNetConnection& Connection(size_t Index) const { return *ZorvClientCalls::ConnectionOf(*World, Players[Index]); }
    // Every connection gets a channel for the actor.
    void OpenEverywhere(const AActor* Actor)
    {
        for (UNetConnection* Each : World->NetDriver->GetClientConnections()) Channels.Open(*Each, Actor);
    }

    // "Rpc" or "Rpc/Number" of each call recorded on the connection, in order.
    std::vector<std::string> Calls(size_t Index) const
    {
        std::vector<std::string> Out;
        for (const ZorvClientCalls::FRecordedCall& Call : World->GetSubsystem<ZorvClientCalls::FRecord>().Calls)
            if (Call.Connection == &Connection(Index))
                Out.push_back(Call.Number != 0 ? Call.Rpc + "/" + std::to_string(Call.Number) : Call.Rpc);
        return Out;
    }
    size_t CountCalls(size_t Index, std::string_view Rpc) const
    {
        size_t Count = 0;
        for (const std::string& Call : Calls(Index)) Count += Call == Rpc || Call.starts_with(std::string(Rpc) + "/");
        return Count;
    }
    void ClearCalls() { World->GetSubsystem<ZorvClientCalls::FRecord>().Calls.clear(); }
    void Tick(float Seconds = 0.1f) { World->Tick(Seconds); }

    FQuietLog Quiet;
    FMatchChannels Channels;
    std::unique_ptr<UWorld> World;
    std::vector<APlayerController*> Players;
};

// The batched damage cue's flags as a recorded call carries them.
namespace CueFlag
{
inline constexpr int32_t Fatal = 1 << 1;
inline constexpr int32_t Critical = 1 << 2;
inline constexpr int32_t ShieldHit = 1 << 3;
inline constexpr int32_t ShieldDestroyed = 1 << 4;
inline constexpr int32_t Weapon = 1 << 5;
} // namespace CueFlag

inline std::string BatchedCue(int32_t Flags)
{
    return Flags != 0 ? "NetMulticast_Orvane_BatchedDamageCues/" + std::to_string(Flags)
                      : "NetMulticast_Orvane_BatchedDamageCues";
}
inline const std::string HealthChangeCue = "NetMulticast_InvokeGameplayCueExecuted_FromSpec";

} // namespace vorel::test
