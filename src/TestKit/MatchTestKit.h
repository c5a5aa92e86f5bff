#pragma once

// Match worlds for tests: a listening world with its game mode, synthetic
// players on connections without sockets, and the actor channels a client
// would have, handed out the way the replication pass opens them.

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Net/Channels/Channel.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetSettings.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace vorel::test
{

// A connection without a socket; every packet is only counted.
class UMatchTestConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override
    {
        if (CountBits > 0) ++PacketsSent;
    }
    int PacketsSent = 0;
};

// What the replication pass opens for an actor, as far as the match flow
// looks: a channel that exists. It carries nothing.
class UMatchTestChannel final : public UChannel
{
public:
    void ReceivedBunch(FInBunch&) override {}
};

// Synthetic players time out without traffic and the replication pass is
// not what these tests look at, so both are off unless a test says so. A
// seed makes the world's random draws repeat.
inline std::unique_ptr<UWorld> MakeMatchTestWorld(const std::vector<FSettingPair>& Settings = {},
                                                  std::optional<uint64_t> RandomSeed = std::nullopt)
{
    std::vector<FSettingPair> All{{NetSettings::ConnectionTimeout.Key(), "0"},
                                  {NetSettings::InitialConnectTimeout.Key(), "0"},
                                  {NetSettings::RepTick.Key(), "0"}};
    All.insert(All.end(), Settings.begin(), Settings.end());
    RErederIzuravi::FMap Map;
    for (const FSettingPair& Pair : All) Map[Pair.first] = Pair.second;
    auto World = std::make_unique<UWorld>(RandomSeed);
    EXPECT_TRUE(StartMatchWorld(*World, RErederIzuravi(std::move(Map)), LoopbackUrlForTest(), true));
    return World;
}

inline APlayerController* AddMatchPlayer(UWorld& World, uint32_t Index)
{
    auto Connection = std::make_unique<UMatchTestConnection>();
    Connection->InitSequence(100, 200);
    Connection->InitBase(*World.NetDriver, nullptr, World.URL, EConnectionState::Open, 1024, 28);
    Connection->RemoteAddr = FIpEndpoint::V4(10, 1, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index), 41000);
    Connection->InitSendBuffer();
    Connection->ClientLoginState = LoginStateLoggingIn;
    Connection->ExpectedClientLoginMsgType = 0;
    UNetConnection& Added = *World.NetDriver->AddClientConnection(std::move(Connection));
    const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index + 1));
    return World.LoginSyntheticPlayer(Added, Id, fmt::format("?Name=Flow{}", Index));
}

// Stands in for the replication pass's channel opening: each call gives
// every connection a channel for its controller, its pawn and the bus.
class FMatchChannels
{
public:
    void Open(UNetConnection& Connection, const AActor* Actor)
    {
        if (Actor == nullptr) return;
        const TWeakObjectPtr<UObject> Key(Actor);
        if (Connection.ActorChannels.contains(Key)) return;
        auto Channel = std::make_unique<UMatchTestChannel>();
        Channel->Connection = &Connection;
        Channel->ChIndex = static_cast<int32_t>(Made.size()) + 3;
        Connection.ActorChannels[Key] = Channel.get();
        Made.push_back(std::move(Channel));
    }
    void OpenAll(UWorld& World)
    {
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection->PlayerController.Get();
            if (Controller == nullptr) continue;
            Open(*Connection, Controller);
            Open(*Connection, Controller->Pawn.Get());
            if (World.GameMode != nullptr) Open(*Connection, World.GameMode->Aircraft.Get());
        }
    }
    // Channels must go before the connections that point at them.
    void Clear(UWorld& World)
    {
        if (World.NetDriver)
            for (UNetConnection* Connection : World.NetDriver->GetClientConnections()) Connection->ActorChannels.clear();
        Made.clear();
    }

private:
    std::vector<std::unique_ptr<UMatchTestChannel>> Made;
};

} // namespace vorel::test
