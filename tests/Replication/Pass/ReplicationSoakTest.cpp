// The replication pass soaked: matches side by side in one process, each on a
// thread of its own with its passes over the process's one pool, through
// everything a match's actors and players do to their channels (joins and
// leaves mid-match, actors spawned, destroyed, torn off, made dormant and
// woken, forced updates and immediate flushes, clients that acknowledge one
// tick in four, reliable buffers that overflow and close their connection,
// worlds disposed and made again), against the same matches with every pass
// on its tick thread: every connection must be sent the same bytes. Run by
// the ThreadSanitizer and AddressSanitizer trees too, where any report ends
// the run that made it, and so fails the test; each run ends as a program
// does, so in the AddressSanitizer tree LeakSanitizer checks that it freed
// everything its matches made.

#include "Replication/Pass/PassTestWorld.h"

#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

// A sanitizer makes a tick ten to thirty times as costly: there each match
// lives under two seconds of match time in each of its worlds, which
// keeps the soak to a few tens of seconds on two cores.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SoakTicksPerWorld = 100;
#else
constexpr int SoakTicksPerWorld = 420;
#endif
constexpr int SoakWorldsPerMatch = 2;
constexpr int SoakMatches = 3;
constexpr int SoakPlayers = 6;

std::string SoakDigestOf(const UPassTestConnection& Connection)
{
    return fmt::format("{}:{}:{:016X}/{} ", Connection.Packets, Connection.Bits, Connection.Digest,
                       Connection.Stats.ReliableOverflows);
}

// One match: its worlds one after another, each disposed before the next is
// made; the digests of every connection it had, in the order they left or,
// for those still there, joined.
std::string SoakMatchDigests(uint64_t Seed, bool bPool, int* ParallelPasses)
{
    std::string Digests;
    for (int Life = 0; Life < SoakWorldsPerMatch; ++Life)
    {
        std::initializer_list<FSettingPair> Pool = {
            {"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "4"}, {"NET_STRICT_CLOSE", "1"}};
        std::initializer_list<FSettingPair> TickThread = {{"REP_PARALLEL", "0"}, {"NET_STRICT_CLOSE", "1"}};
        FPassWorld Pass(bPool ? Pool : TickThread, SoakPlayers, Seed + uint64_t(Life) * 977);
        std::vector<AActor*> Live;
        AActor* Sleeper = nullptr;
        const auto Gone = [&](UPassTestConnection* Connection) {
            Digests += "gone " + SoakDigestOf(*Connection);
            Pass.Connections.erase(std::find(Pass.Connections.begin(), Pass.Connections.end(), Connection));
        };
        for (int Tick = 0; Tick < SoakTicksPerWorld; ++Tick)
        {
            for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
            {
                APawn* Pawn = Pass.Controller(Index).Pawn.Get();
                if (Pawn == nullptr || (Tick / 30 + int(Index)) % 4 == 0) continue;
                const float Angle = 0.03f * static_cast<float>(Tick + 13 * int(Index));
                Pawn->SetActorLocation(FVector{900.0f * std::cos(Angle) + 60.0f * static_cast<float>(Index),
                                               900.0f * std::sin(Angle), 3900.0f + static_cast<float>(Tick % 70)});
                Pawn->Rotation.Yaw = static_cast<float>((Tick * 5 + int(Index) * 37) % 360);
            }
            // The actors' lives.
            if (Tick % 9 == 3) Live.push_back(Pass.SpawnAlwaysRelevant());
            if (Tick % 23 == 11 && Live.size() > 3)
            {
                Live.front()->Destroy();
                Live.erase(Live.begin());
            }
            if (Tick % 31 == 17 && Live.size() > 3)
            {
                Live[1]->TearOff();
                Live.erase(Live.begin() + 1);
            }
            if (Tick % 27 == 5 && Sleeper == nullptr && Live.size() > 2)
            {
                Sleeper = Live.back();
                Sleeper->NetDormancy = 1;
            }
            if (Tick % 27 == 20 && Sleeper != nullptr)
            {
                Sleeper->FlushNetDormancy();
                Sleeper = nullptr;
            }
            // Gameplay pushing changes out at once, past the update gates.
            if (Tick % 7 == 2 && !Live.empty())
            {
                AActor* Moved = Live[size_t(Tick) % Live.size()];
                Moved->SetActorLocation(FVector{float(Tick) * 10.0f, 200.0f, 3900.0f});
                Pass.Driver().FlushActorProperties(*Moved);
            }
            if (Tick % 11 == 4 && !Pass.Connections.empty())
                if (APawn* Pawn = Pass.Controller(size_t(Tick) % Pass.Connections.size()).Pawn.Get())
                {
                    Pass.Driver().FlushActorProperties(*Pawn);
                    Pass.Driver().FlushAbilitySystemComponent(*Pawn);
                }
            // Players join and leave mid-match.
            if (Tick == SoakTicksPerWorld / 4 || Tick == SoakTicksPerWorld * 3 / 5) Pass.AddPlayer();
            if (Tick == SoakTicksPerWorld / 3 && Pass.Connections.size() > 2)
            {
                UPassTestConnection* Leaving = Pass.Connections[1];
                Leaving->Close("the soak's player left");
                Gone(Leaving);
            }
            // A client that stops acknowledging while its inventory fills the
            // reliable buffer: the pass's update of it overflows, and the
            // (strict) close follows the pass.
            if (Tick == SoakTicksPerWorld / 2 && Pass.Connections.size() > 3)
            {
                UPassTestConnection& Victim = *Pass.Connections[3];
                if (AZorvInventory* Inventory = Pass.Controller(3).WorldInventory.Get())
                    if (UActorChannel* Channel = FPassWorld::ChannelFor(Victim, *Inventory))
                    {
                        FillReliableBuffer(*Channel, UChannel::ReliableLimitFor(false) - 2);
                        GiveNewItems(*Pass.World, *Inventory, 40, fmt::format("SoakItem{}_{}", Seed, Life));
                    }
            }

            Pass.World->Tick(1.0f / 60.0f);
            if (ParallelPasses != nullptr && Pass.Driver().GetLastPassStats().bParallel) ++*ParallelPasses;

            // A third of the clients acknowledge one tick in four; a closed
            // connection leaves before the next dispatch frees it.
            for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
            {
                UPassTestConnection& Connection = *Pass.Connections[Index];
                if (Connection.State == EConnectionState::Closed) continue;
                if (Index % 3 != 2 || Tick % 4 == 0) Connection.AcknowledgeEverythingSent();
            }
            for (size_t Index = Pass.Connections.size(); Index-- > 0;)
                if (Pass.Connections[Index]->State == EConnectionState::Closed) Gone(Pass.Connections[Index]);
        }
        for (const UPassTestConnection* Connection : Pass.Connections) Digests += SoakDigestOf(*Connection);
        Digests += "| ";
    }
    return Digests;
}

TEST(ReplicationSoak, MatchesSideBySideSendTheSameBytesOverThePoolAsOnTheirTickThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto RunMatches = [](bool bPool) {
        std::vector<std::string> Digests(SoakMatches);
        std::vector<int> Parallel(SoakMatches, 0);
        std::vector<std::thread> Threads;
        for (int Index = 0; Index < SoakMatches; ++Index)
            Threads.emplace_back([&, Index] {
                Digests[size_t(Index)] = SoakMatchDigests(0x50A4 + uint64_t(Index) * 31, bPool, &Parallel[size_t(Index)]);
            });
        for (std::thread& Thread : Threads) Thread.join();
        std::string Line;
        int Passes = 0;
        for (int Index = 0; Index < SoakMatches; ++Index)
        {
            Line += Digests[size_t(Index)] + "# ";
            Passes += Parallel[size_t(Index)];
        }
        return fmt::format("{}PARALLEL {}", Line, Passes);
    };
    std::vector<std::string> Lines;
    for (const bool bPool : {false, true})
        Lines.push_back(LineFromFreshBinary("SOAK", [&] { return RunMatches(bPool); },
                                            bPool ? "over the pool" : "on the tick threads"));
    std::vector<std::string> Digests;
    std::vector<int> Passes;
    for (const std::string& Line : Lines)
    {
        ASSERT_FALSE(Line.empty());
        const size_t At = Line.find("PARALLEL ");
        ASSERT_NE(At, std::string::npos) << Line;
        Digests.push_back(Line.substr(5, At - 5));
        Passes.push_back(std::stoi(Line.substr(At + 9)));
    }
    EXPECT_EQ(Digests[1], Digests[0]);
    EXPECT_EQ(Passes[0], 0);
    // Every pass of the pool's way ran there (each world has two or more
    // connections throughout).
    EXPECT_EQ(Passes[1], SoakMatches * SoakWorldsPerMatch * SoakTicksPerWorld);
    // Each world's leaver and overflowed client left, the overflow counted,
    // and every connection was sent something.
    EXPECT_EQ(Digests[0].find(" 0:"), std::string::npos) << Digests[0];
    size_t Overflowed = 0;
    for (size_t At = Digests[0].find("gone "); At != std::string::npos; At = Digests[0].find("gone ", At + 1))
        Overflowed += Digests[0].compare(Digests[0].find(' ', At + 5) - 2, 2, "/1") == 0 ? 1 : 0;
    EXPECT_EQ(Overflowed, size_t(SoakMatches * SoakWorldsPerMatch)) << Digests[0];
    EXPECT_EQ(std::count(Digests[0].begin(), Digests[0].end(), '#'), SoakMatches) << Digests[0];
}

} // namespace
} // namespace vorel::test
