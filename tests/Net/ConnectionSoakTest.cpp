// Bounded soaks of the transport: random and mutated datagrams before and
// after the client joined must leave the server's heap flat and the connection
// usable (deterministic: one seed fixes the run); and players joining and
// leaving a listening world over loopback UDP, cycle after cycle, must leave
// its GUID cache, objects and network actors at their size. Each reports the
// heap before and after; the sanitizer build runs them shorter.

#include "TestKit/QuietLog.h"
#include "World/PlayerController.h"
#include "Net/AllocationCounter.h"
#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/UdpJoinTestKit.h"

#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"

#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "Game/Zones/ZoneSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr int SoakDatagrams = 100000;
constexpr int JoinAndLeaveCycles = 400;
#else
constexpr int SoakDatagrams = 1000000;
constexpr int JoinAndLeaveCycles = 500;
#endif

class FSoakGenerator
{
public:
    explicit FSoakGenerator(uint32_t Seed) : Random(Seed) {}

    uint32_t Next(uint32_t Bound) { return static_cast<uint32_t>(Random() % Bound); }

    // Bits written after a packet header: a random bunch header, a plausible one
    // (a reliable bunch on a low index, ahead of its sequence, with a hard-coded
    // name), or raw random bits.
    void WriteBody(FPipeConnection& Client)
    {
        FBitWriter Body(1600, /*bAllowResize=*/false, /*bUsePool=*/true);
        const uint32_t Kind = Next(4);
        if (Kind == 0)
        {
            Body.WriteBit(Next(4) == 0);         // open or close
            if (Next(2)) Body.WriteBit(Next(2)); // sometimes one more flag
            Body.WriteBit(false);                // replication not paused
            Body.WriteBit(true);                 // reliable
            // Not the control channel: a reliable bunch there with the next sequence
            // would take the real client's place in its control stream, which no
            // receiver can tell from the client's own (the soak checks the client
            // afterwards).
            Body.WriteIntPacked(Next(8) == 0 ? 1 + Next(40000) : 1 + Next(12));
            Body.WriteBit(false);
            Body.WriteBit(Next(8) == 0);
            Body.WriteBit(Next(6) == 0);
            Body.WriteIntWrapped(Next(1024), UNetConnection::MaxChSequence);
            static constexpr uint32_t Names[] = {255, 256, 102, 0, 7};
            Body.WriteBit(true);
            Body.WriteIntPacked(Names[Next(5)]);
            const uint32_t Bits = Next(200);
            Body.WriteIntWrapped(Bits, static_cast<uint32_t>(Client.MaxPacket) * 8);
            for (uint32_t Bit = 0; Bit < Bits; ++Bit) Body.WriteBit(Next(2));
        }
        else
        {
            const uint32_t Bits = Next(Kind == 1 ? 64 : 900);
            for (uint32_t Bit = 0; Bit < Bits; ++Bit) Body.WriteBit(Next(2));
        }
        if (Body.GetNumBits() == 0) return;
        Client.PrepareWriteBitsToSendBuffer(Body.GetNumBits(), 0);
        Client.WriteBitsToSendBufferInternal(Body.GetData(), Body.GetNumBits(), nullptr, 0, EWriteBitsDataType::Bunch);
    }

    // Flips, cuts or extends a datagram.
    void Mutate(std::vector<uint8_t>& Bytes)
    {
        const uint32_t Kind = Next(4);
        if (Kind == 0 && Bytes.size() > 1) Bytes.resize(1 + Next(static_cast<uint32_t>(Bytes.size() - 1)));
        if (Kind == 1)
            for (uint32_t Extra = Next(16); Extra > 0; --Extra) Bytes.push_back(static_cast<uint8_t>(Random()));
        for (uint32_t Flips = 1 + Next(4); Flips > 0; --Flips)
        {
            // Mostly past the 32-bit packed header word, so the packet is still taken as new.
            const auto Bits = static_cast<uint32_t>(Bytes.size() * 8);
            const uint32_t Bit = Bits > 40 && Next(8) != 0 ? 32 + Next(Bits - 32) : Next(Bits);
            Bytes[Bit / 8] ^= static_cast<uint8_t>(1u << (Bit % 8));
        }
    }

    void RandomDatagram(std::vector<uint8_t>& Bytes)
    {
        Bytes.resize(1 + Next(80));
        for (uint8_t& Byte : Bytes) Byte = static_cast<uint8_t>(Random());
    }

private:
    std::mt19937 Random;
};

struct FSoakFigures
{
    int64_t HeapAtTenth = 0;
    int64_t HeapAtEnd = 0;
    double FirstTenthNsPerDatagram = 0.0;
    double LastTenthNsPerDatagram = 0.0;
};

TEST(ConnectionSoak, RandomAndMutatedDatagramsLeaveHeapAndConnectionBounded)
{
    FQuietLog Quiet;
    FObjectArena Arena;
    APlayerController* PlayerController = UObjectGlobals::NewObject<APlayerController>(
        nullptr, GUClassArray::StaticClass<APlayerController>(), FName(EName::None), EObjectFlags::NoFlags, &Arena);

    // The client may close its control channel, which closes the connection as the
    // protocol says (a damaged packet can carry such a close): the soak then goes on
    // with a fresh connection and counts it.
    std::unique_ptr<FConnectionPair> Holder;
    int ClientCloses = 0;
    auto Establish = [&](bool bJoined) {
        Holder.reset();
        Holder = std::make_unique<FConnectionPair>();
        Holder->OpenControl();
        Holder->ServerDriver.bInClientList = true;
        Holder->Client.Out = nullptr; // the soak takes the client's packets itself
        Holder->Server.Out = nullptr;
        if (bJoined) Holder->Server.PlayerController = PlayerController;
    };
    Establish(false);
    FSoakGenerator Generator(20261217);
    std::vector<uint8_t> Datagram;
    Datagram.reserve(2048);

    FSoakFigures Figures;
    // The server's heap only: what its receive path and its ticks keep (the client
    // side of the pair shares this thread).
    int64_t ServerHeap = 0;
    const int Tenth = SoakDatagrams / 10;
    auto TenthStart = std::chrono::steady_clock::now();
    for (int Index = 0; Index < SoakDatagrams; ++Index)
    {
        FConnectionPair& Pair = *Holder;
        // The second half runs after the client joined.
        if (Index == SoakDatagrams / 2) Pair.Server.PlayerController = PlayerController;
        if (Pair.Server.State == EConnectionState::Closed)
        {
            ++ClientCloses;
            Establish(Index >= SoakDatagrams / 2);
            continue;
        }
        if (Generator.Next(2) == 0)
        {
            Generator.RandomDatagram(Datagram);
        }
        else
        {
            // A packet the client really built (fresh sequence, valid acknowledgements),
            // damaged on the way.
            Generator.WriteBody(Pair.Client);
            Pair.Client.FlushNet();
            if (Pair.Client.Sent.empty()) continue; // nothing was written, so nothing went out
            Datagram.assign(Pair.Client.Sent.back().begin(), Pair.Client.Sent.back().end());
            Pair.Client.Sent.clear();
            Pair.Client.SentBits.clear();
            Generator.Mutate(Datagram);
        }
        FReceivedPacketView View;
        View.Data = std::span<const uint8_t>(Datagram.data(), Datagram.size());
        View.CountBytes = static_cast<int>(Datagram.size());
        View.CountBits = View.CountBytes * 8;
        {
            const FAllocationScope Server;
            Pair.Server.ReceivedRawPacket(View);
            ServerHeap += Server.LiveBytes();
        }

        // Now and then a tick on both sides, and the server's packets reach the client.
        if (Index % 64 == 63)
        {
            Pair.ServerDriver.Advance(0.02f);
            Pair.ClientDriver.Advance(0.02f);
            {
                const FAllocationScope Server;
                Pair.Server.Tick(0.02f);
                ServerHeap += Server.LiveBytes();
            }
            for (const std::vector<uint8_t>& Sent : Pair.Server.Sent) Deliver(Pair.Client, Sent);
            {
                // The test connection's record of what it sent goes with its tick.
                const FAllocationScope Server;
                Pair.Server.Sent.clear();
                Pair.Server.SentBits.clear();
                ServerHeap += Server.LiveBytes();
            }
        }
        if ((Index + 1) % Tenth == 0)
        {
            const auto Now = std::chrono::steady_clock::now();
            const double Ns = std::chrono::duration<double, std::nano>(Now - TenthStart).count() / Tenth;
            if (Index + 1 == Tenth)
            {
                Figures.HeapAtTenth = ServerHeap;
                Figures.FirstTenthNsPerDatagram = Ns;
            }
            Figures.LastTenthNsPerDatagram = Ns;
            TenthStart = Now;
        }
    }
    Figures.HeapAtEnd = ServerHeap;
    FConnectionPair& Pair = *Holder;
    std::printf("soak of %d datagrams: server heap +%lld bytes after the first tenth, +%lld at the end; "
                "%.0f ns per datagram in the first tenth, %.0f ns in the last\n",
                SoakDatagrams, static_cast<long long>(Figures.HeapAtTenth), static_cast<long long>(Figures.HeapAtEnd),
                Figures.FirstTenthNsPerDatagram, Figures.LastTenthNsPerDatagram);
    std::printf("connections closed by a client's control-channel close: %d; last %s\n", ClientCloses,
                Pair.Server.Stats.ToString().c_str());

    // Flat: what the first tenth grew may not keep growing (pooled buffers and the
    // receive scratch settle early).
    EXPECT_LT(Figures.HeapAtEnd - Figures.HeapAtTenth, 256 * 1024);
    for (const std::unique_ptr<UChannel>& Channel : Pair.Server.OpenChannels)
        EXPECT_LT(Channel->NumInRec, UNetConnection::ReliableBufferSize) << Channel->ChIndex;
    EXPECT_LE(Pair.Server.OpenChannels.size(), 3u) << "control, and what the definitions let a client open";
    EXPECT_LE(Pair.Server.Channels.Num(), 2u);
    EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
    EXPECT_GT(Pair.Server.Stats.ReasonlessCloseRequests, 0);

    // The client's traffic still gets through: its next control message arrives. A
    // damaged header may have moved the server's packet sequence ahead of the
    // client's (the soak damages the client's own fresh packets), so the client may
    // need up to half the sequence space of packets to catch up, as a real one would.
    // The peer here is a server-side connection playing the client: a damaged packet
    // may have had it ask for the server's frame time, which makes the server add a
    // frame-time byte that the peer then echoes; a real client never sends it.
    Pair.ServerDriver.ControlMessages.clear();
    for (int Attempt = 0; Attempt < 20000 && Pair.ServerDriver.ControlMessages.empty(); ++Attempt)
    {
        Pair.Client.bHasServerFrameTime = false;
        FOutBunch Join(*Pair.ClientControl, false);
        Join.bReliable = true;
        Join.ChSequence = Pair.Server.InReliable.Get(0) + 1;
        const uint8_t JoinType = 9;
        Join.Serialize(&JoinType, 1);
        Pair.Client.SendRawBunch(Join, false);
        Pair.Client.FlushNet();
        Deliver(Pair.Server, Pair.Client.Sent.back());
        Pair.Client.Sent.clear();
        Pair.Client.SentBits.clear();
    }
    EXPECT_FALSE(Pair.ServerDriver.ControlMessages.empty()) << Pair.Server.Stats.ToString();
    EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
}


TEST(ConnectionSoak, PartialBunchesWithoutAnEndAreBoundedAndCloseTheirConnection)
{
    // A client that sends the first part of a reliable bunch on its control
    // channel and then only ever more parts, 960 bytes each: every connection
    // it holds is closed, with the reason, at the first part past the limit,
    // and it goes on with a new one.
    constexpr int Datagrams = 100000;
    constexpr size_t PartBytes = 960;
    FQuietLog Quiet;
    std::unique_ptr<FConnectionPair> Holder;
    int32_t Sequence = 0;
    int Closed = 0;
    int PartsOnOneConnection = 0;
    int MostPartsOnOneConnection = 0;
    auto Establish = [&] {
        Holder.reset();
        Holder = std::make_unique<FConnectionPair>();
        Holder->OpenControl();
        Sequence = Holder->Server.InReliable[0];
        PartsOnOneConnection = 0;
    };
    const std::vector<uint8_t> Part(PartBytes, 9);
    int64_t HeapAtTenth = 0;
    const FAllocationScope Heap;
    Establish();
    for (int Index = 0; Index < Datagrams; ++Index)
    {
        if (Holder->Server.State == EConnectionState::Closed)
        {
            ++Closed;
            Establish();
        }
        FConnectionPair& Pair = *Holder;
        FOutBunch Bunch(*Pair.ClientControl, false);
        Bunch.bReliable = true;
        Bunch.ChSequence = ++Sequence;
        Bunch.bPartial = true;
        Bunch.bPartialInitial = PartsOnOneConnection == 0;
        Bunch.Serialize(Part.data(), static_cast<int64_t>(Part.size()));
        Pair.Client.SendRawBunch(Bunch, false);
        Pair.Client.FlushNet();
        Pair.Client.Sent.clear();
        Pair.Client.SentBits.clear();
        while (!Pair.ToServer.Empty()) Deliver(Pair.Server, Pair.ToServer.Pop());
        Pair.ToClient.Clear();
        Pair.Server.Sent.clear();
        Pair.Server.SentBits.clear();
        MostPartsOnOneConnection = std::max(MostPartsOnOneConnection, ++PartsOnOneConnection);
        if (Index + 1 == Datagrams / 10) HeapAtTenth = Heap.LiveBytes();
    }
    const int64_t HeapAtEnd = Heap.LiveBytes();
    std::printf("partial-bunch soak of %d datagrams of %zu bytes: heap +%lld bytes after the first tenth, +%lld at the "
                "end; %d connections closed, at most %d parts on one\n",
                Datagrams, PartBytes, static_cast<long long>(HeapAtTenth), static_cast<long long>(HeapAtEnd), Closed,
                MostPartsOnOneConnection);

    EXPECT_LT(HeapAtEnd - HeapAtTenth, 256 * 1024);
    // 65536 bytes hold 68 parts of 960; the 69th closes the connection.
    EXPECT_EQ(MostPartsOnOneConnection, 69);
    EXPECT_EQ(Closed, Datagrams / 69);
    const UChannel* Control = Holder->Server.Channels.Get(0);
    ASSERT_NE(Control, nullptr);
    EXPECT_LE(Control->InPartialBunch ? Control->InPartialBunch->Num / 8 : 0, FPartialBunchLimits::DefaultBytes);
}

class ConnectionSoakJoinAndLeave : public FUdpJoinTest
{
protected:
    // The warmup outlasts the soak, so the match stays in one phase and every
    // visitor gets the same objects; no map event drops actors on its own
    // clock (the dance pulse's food, the loot stars), so what the world holds
    // is what the visitors leave.
    void SetUp() override
    {
        Listen({{"WARMUP_SECONDS", "86400"}, {ZoneSettings::GreenGlopTacos.Key(), "0"},
                {ZoneSettings::SleepyStars.Key(), "0"}});
    }

    struct FWorldSizes
    {
        size_t GuidCacheEntries = 0;
        size_t Objects = 0;
        size_t NetworkActors = 0;
        size_t TeamPrivateInfos = 0;
    };
    FWorldSizes Sizes() const
    {
        return FWorldSizes{World->NetDriver->GuidCache.NumEntries(), World->NumLiveObjects(),
                           World->NetDriver->GetNetworkObjects().Num(), World->GameMode->TeamPrivateInfos.size()};
    }

    // One visitor: joins over UDP, stays a few ticks, closes its control channel
    // and is gone once the server has cleaned its connection up. The first
    // stays until the server has sent it everything a visitor is sent (the
    // cache stops growing): what that names for the first time (item and
    // class assets, which live on) is what the world keeps from then on.
    void Visit(int Cycle, bool bStayUntilEverythingIsSent = false)
    {
        FScriptedClient Client(World->NetDriver->GetLocalAddr());
        const std::string Name = "Visitor" + std::to_string(Cycle);
        ASSERT_NE(JoinOverUdp(Client, "?Name=" + Name, Name), nullptr) << Cycle;
        TickTalking(Client, 20);
        for (int Round = 0, Unchanged = 0; bStayUntilEverythingIsSent && Round < 100 && Unchanged < 3; ++Round)
        {
            const size_t Before = World->NetDriver->GuidCache.NumEntries();
            TickTalking(Client, 20);
            Unchanged = World->NetDriver->GuidCache.NumEntries() == Before ? Unchanged + 1 : 0;
        }
        Client.SendLeave();
        ASSERT_TRUE(PumpUntil(Client, [&] { return World->NetDriver->GetClientConnections().empty(); })) << Cycle;
    }

    // Ticks enough for the GUID cache's sweep of destroyed objects to go round.
    void Settle()
    {
        for (int Tick = 0; Tick < 150; ++Tick) World->Tick(0.01f);
    }
};

TEST_F(ConnectionSoakJoinAndLeave, VisitorsLeaveTheGuidCacheObjectsAndNetworkActorsAtTheirSize)
{
    Visit(0, /*bStayUntilEverythingIsSent=*/true);
    Settle();
    const FWorldSizes AfterFirst = Sizes();
    const int64_t HeapAfterFirst = ProcessHeapBytes();
    // Team indices run out at 255 (below): from then on nothing may grow.
    constexpr int TeamsFull = 260;
    int64_t HeapTeamsFull = 0;
    for (int Cycle = 1; Cycle < JoinAndLeaveCycles && !HasFatalFailure(); ++Cycle)
    {
        Visit(Cycle);
        if (Cycle == TeamsFull)
        {
            Settle();
            HeapTeamsFull = ProcessHeapBytes();
        }
    }
    Settle();
    const FWorldSizes AtEnd = Sizes();
    const int64_t HeapAtEnd = ProcessHeapBytes();
    std::printf("%d join-and-leave cycles: GUID cache %zu -> %zu entries, objects %zu -> %zu, network actors %zu -> "
                "%zu, team private infos %zu -> %zu; process heap %.2f MiB after the first, %.2f after %d, %.2f at "
                "the end\n",
                JoinAndLeaveCycles, AfterFirst.GuidCacheEntries, AtEnd.GuidCacheEntries, AfterFirst.Objects,
                AtEnd.Objects, AfterFirst.NetworkActors, AtEnd.NetworkActors, AfterFirst.TeamPrivateInfos,
                AtEnd.TeamPrivateInfos, HeapAfterFirst / 1048576.0, HeapTeamsFull / 1048576.0, TeamsFull,
                HeapAtEnd / 1048576.0);
    if (JoinAndLeaveCycles > TeamsFull + 100)
    {
        EXPECT_LT(HeapAtEnd - HeapTeamsFull, 256 * 1024) << "flat once every team index is taken";
    }

    // What stays on purpose: a team keeps its private info for the rest of the
    // match, one per team index, and team indices stop at 255 (each visitor
    // gets the next, from 3): at most 253, each one object, one network actor
    // and one GUID entry.
    const size_t KeptTeams = AtEnd.TeamPrivateInfos - AfterFirst.TeamPrivateInfos;
    EXPECT_EQ(AtEnd.TeamPrivateInfos, std::min<size_t>(JoinAndLeaveCycles, 253));
    EXPECT_EQ(AtEnd.GuidCacheEntries, AfterFirst.GuidCacheEntries + KeptTeams);
    EXPECT_EQ(AtEnd.Objects, AfterFirst.Objects + KeptTeams);
    EXPECT_EQ(AtEnd.NetworkActors, AfterFirst.NetworkActors + KeptTeams);
}

} // namespace
} // namespace vorel::test
