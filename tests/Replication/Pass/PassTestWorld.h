#pragma once

// The replication pass's test world: a listening match world with synthetic
// players whose connections keep a digest of every byte they send, and a
// way to run a world in a fresh copy of the test binary.

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ZorvInventory.h"
#include "Core/Log.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorel::test
{

// A connection without a socket that keeps a digest of every byte it sends.
class UPassTestConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits&) override
    {
        if (CountBits <= 0) return;
        if (FailSends > 0)
        {
            --FailSends;
            throw std::runtime_error("the test connection refused a packet");
        }
        ++Packets;
        Bits += CountBits;
        LastSendThread = std::this_thread::get_id();
        const size_t Bytes = static_cast<size_t>((CountBits + 7) / 8);
        for (size_t Index = 0; Index < Bytes && Index < Data.size(); ++Index)
            Digest = (Digest ^ Data[Index]) * 1099511628211ull;
    }

    int64_t Packets = 0;
    int64_t Bits = 0;
    uint64_t Digest = 14695981039346656037ull;
    // The next this many packets throw instead of going out.
    int FailSends = 0;
    // The thread that handed over the last packet.
    std::thread::id LastSendThread;
};

// A listening world with a game mode and Players synthetic players, each
// with its controller's channel open (the join's first channel) and its pawn
// taken, ticked at 30 Hz with every packet acknowledged at once.
class FPassWorld
{
public:
    explicit FPassWorld(std::initializer_list<FSettingPair> Settings, int Players = 1,
                        std::optional<uint64_t> Seed = std::nullopt)
    {
        RErederIzuravi Options(Settings);
        // The connections take no packets, so a slow run (a sanitizer under
        // load) must not time them out and free them under the test.
        for (const char* Timeout : {"NET_CONNECTION_TIMEOUT", "NET_INITIAL_CONNECT_TIMEOUT"})
            if (!Options.Contains(Timeout)) Options = Options.With({{Timeout, "0"}});
        // Nor close them for the acknowledgements the test holds back: a
        // connection that acknowledges nothing for a minute outlasts the
        // transport's bound on packets in flight.
        if (!Options.Contains("NET_MAX_UNACKED_PACKETS"))
            Options = Options.With({{"NET_MAX_UNACKED_PACKETS", "2147483647"}});
        // Foraged items are placed from the clock unless seeded, and two
        // worlds compared bit for bit must grow the same ones.
        if (!Options.Contains("FORAGED_SEED")) Options = Options.With({{"FORAGED_SEED", "57"}});
        World = std::make_unique<UWorld>(Seed);
        EXPECT_TRUE(StartMatchWorld(*World, std::move(Options), LoopbackUrlForTest(), true));
        for (int Index = 0; Index < Players; ++Index) AddPlayer();
    }

    ~FPassWorld() { World->DisposeAsync().get(); }

    UPassTestConnection& AddPlayer()
    {
        // Each player its own address and id, also after others left.
        const uint32_t Index = NextPlayer++;
        auto Owned = std::make_unique<UPassTestConnection>();
        Owned->InitSequence(100, 200);
        Owned->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Owned->RemoteAddr =
            FIpEndpoint::V4(10, 0, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index), 40000);
        // No handshake runs on it, so its chain would never be ready to send;
        // the raw packets are what the test compares.
        Owned->Handler.reset();
        Owned->StatelessConnectComponent = nullptr;
        Owned->InitSendBuffer();
        // As if the client's first control bunch had arrived: a connection
        // sends nothing before that.
        Owned->InReliable[0] = Owned->InitInReliable + 1;
        Owned->ClientLoginState = LoginStateLoggingIn;
        Owned->ExpectedClientLoginMsgType = 0;
        auto& Connection = static_cast<UPassTestConnection&>(*World->NetDriver->AddClientConnection(std::move(Owned)));
        Connections.push_back(&Connection);
        const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index));
        APlayerController* Controller = World->LoginSyntheticPlayer(Connection, Id, fmt::format("?Name=Pass{}", Index));
        EXPECT_NE(Controller, nullptr);
        if (Controller == nullptr) return Connection;
        Controller->bClientPawnLoaded = true;
        if (!HasChannel(Connection, *Controller)) OpenChannel(Connection, *Controller);
        return Connection;
    }

    static UActorChannel* OpenChannel(UNetConnection& Connection, AActor& Actor)
    {
        auto* Channel = static_cast<UActorChannel*>(
            Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
        Channel->SetChannelActor(Actor);
        Channel->ReplicateActor();
        return Channel;
    }

    static UActorChannel* ChannelFor(const UNetConnection& Connection, const AActor& Actor)
    {
        const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Actor));
        return Found == Connection.ActorChannels.end() ? nullptr : static_cast<UActorChannel*>(Found->second);
    }
    static bool HasChannel(const UNetConnection& Connection, const AActor& Actor)
    {
        return ChannelFor(Connection, Actor) != nullptr;
    }

    APlayerController& Controller(size_t Index) const { return *Connections[Index]->PlayerController.Get(); }
    UIpNetDriver& Driver() const { return *World->NetDriver; }

    void Tick()
    {
        World->Tick(1.0f / 30.0f);
        for (UPassTestConnection* Connection : Connections) Connection->AcknowledgeEverythingSent();
    }
    // Ticks until a pass opens nothing on any connection (the players' own
    // actors and the match actors have their channels), at most Limit ticks.
    void Settle(int Limit = 200)
    {
        for (int Tick = 0; Tick < Limit; ++Tick)
        {
            this->Tick();
            if (Driver().GetLastPassStats().ChannelsOpened == 0 && Tick > 2) return;
        }
    }

    // A replicating actor that every connection finds relevant.
    AActor* SpawnAlwaysRelevant(std::string_view Name = {})
    {
        FActorSpawnParameters Params;
        if (!Name.empty()) Params.Name = FName(Name);
        AActor* Actor = World->SpawnActor(GUClassArray::StaticClass<AActor>(), Params);
        Actor->bAlwaysRelevant = true;
        Actor->SetReplicates(true);
        return Actor;
    }

    std::unique_ptr<UWorld> World;
    std::vector<UPassTestConnection*> Connections;
    uint32_t NextPlayer = 0;
};

// Whether the controller's opening bunch reached the connection and was
// acknowledged: the close paths act only on acknowledged opens.
// Tiny reliable bunches on Channel until Unacked of them wait for an
// acknowledgement (the test connections' clients decode nothing).
inline void FillReliableBuffer(UChannel& Channel, int32_t Unacked)
{
    while (Channel.NumOutRec < Unacked)
    {
        FOutBunch Bunch(Channel, false);
        Bunch.bReliable = true;
        uint8_t Byte = 0x5A;
        Bunch.Serialize(&Byte, 1);
        if (Channel.SendBunch(Bunch, false).First == -1) return;
    }
}

// Count rows of items new to the process (named after Prefix) in the
// inventory at once: the next update writes them in one reliable bunch
// too large for a packet, behind an export of each new definition.
inline void GiveNewItems(UWorld& World, AZorvInventory& Inventory, int32_t Count, std::string_view Prefix)
{
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        FZorvItemEntry Row(World.Random);
        Row.ItemDefinition = UAssetRegistry::GetOrCreate(
            fmt::format("/Game/Items/Test/{0}_{1}.{0}_{1}", Prefix, Index));
        Row.Count = 1 + Index;
        Inventory.Inventory.Add(Row);
    }
}

inline bool ChannelsOpenForReal(const FPassWorld& Pass)
{
    const UActorChannel* Own = FPassWorld::ChannelFor(*Pass.Connections[0], Pass.Controller(0));
    return Own != nullptr && Own->OpenAcked;
}
// Runs Body in a fresh copy of the test binary (a threadsafe death test) and
// returns the line it printed, from Marker on, or nothing when it printed
// none. Such a death test runs the test again up to its statement, so the
// caller checks what this returns only after its last call. The copy ends
// as a program does, through exit: what the process holds is torn down, and
// in the AddressSanitizer tree LeakSanitizer then checks that everything
// Body made was freed (a leak it reports ends the copy with another code,
// which fails the test).
template <typename FBody>
std::string LineFromFreshBinary(const std::string& Marker, const FBody& Body, const std::string& What)
{
    std::string Output;
    EXPECT_EXIT(
        {
            {
                FQuietLog Quiet;
                std::fprintf(stderr, "%s %s\n", Marker.c_str(), Body().c_str());
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly([&](const std::string& Text) {
            Output = Text;
            return Text.find(Marker + " ") != std::string::npos;
        }))
        << What;
    const size_t Start = Output.find(Marker + " ");
    if (Start == std::string::npos) return {};
    return Output.substr(Start, Output.find('\n', Start) - Start);
}

} // namespace vorel::test
