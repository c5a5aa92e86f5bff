// A scripted client over loopback UDP that keeps talking but acknowledges
// nothing for a minute while another player's pawn changes on every tick:
// the server's record of what each packet carried stays within its bound on
// every channel, and when the client at last reports the whole minute lost,
// every property any of those packets carried reaches it again.

#include "WatchedActors.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>

using namespace vorel;
using namespace vorel::test;

namespace
{

// A minute of 30 Hz ticks; under a sanitizer a tick costs ten to thirty
// times as much, so there twenty seconds, still far more updates than the
// record keeps entries.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SilentTicks = 600;
#else
constexpr int SilentTicks = 1800;
#endif
constexpr float TickSeconds = 1.0f / 30.0f;

class UnacknowledgingClientOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    void Step()
    {
        StepTalking({Watcher.Client.get(), Mover.Client.get()}, TickSeconds);
        Watched.Collect(*Watcher.Connection, *Watcher.Client, World->TimeSeconds);
    }

    // The names the watcher decoded of the mover's pawn with an arrival time
    // in (From, To].
    std::set<std::string> NamesSeen(float From, float To)
    {
        std::set<std::string> Names;
        for (const char* Name : {"bIsCrouched", "bIsTargeting", "RemoteViewPitch", "ReplicatedMovement"})
            for (const FWatchedActors::FSeen& Seen : Watched.Seen(Mover.Pawn, Name))
                if (Seen.Time > From && Seen.Time <= To) Names.insert(Name);
        return Names;
    }

    bool StillConnected()
    {
        return World->NetDriver->FindConnection(Watcher.Client->GetLocalEndpoint()) == Watcher.Connection &&
               Watcher.Connection->State != EConnectionState::Closed;
    }

    FUdpPlayer Watcher;
    FUdpPlayer Mover;
    FWatchedActors Watched;
};

TEST_F(UnacknowledgingClientOverUdp, TheSentChangesStayBoundedAndALateLossResendsEveryProperty)
{
    JoinPlayer(Watcher, "Watcher", FVector{0.0f, 0.0f, 200.0f});
    JoinPlayer(Mover, "Mover", FVector{300.0f, 0.0f, 200.0f});
    ASSERT_FALSE(HasFailure());
    Watched.Watch(*Mover.Pawn);
    for (int Round = 0; Round < 3000 && !ChannelOf(*Watcher.Connection, Mover.Pawn); ++Round) Step();
    ASSERT_TRUE(ChannelOf(*Watcher.Connection, Mover.Pawn)) << "the watcher is shown the mover";
    for (int Round = 0; Round < 30; ++Round) Step();
    ASSERT_FALSE(HasFailure());

    using FMap = UActorChannel::FSentChangesMap;
    const auto ActorChannels = [&] {
        std::vector<const UActorChannel*> Found;
        for (const auto& [Actor, Channel] : Watcher.Connection->ActorChannels)
            if (const auto* Actor = dynamic_cast<const UActorChannel*>(Channel)) Found.push_back(Actor);
        return Found;
    };
    const auto* MoverChannel =
        dynamic_cast<const UActorChannel*>(Watcher.Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Mover.Pawn)));
    ASSERT_NE(MoverChannel, nullptr);
    const int32_t FirstSilentPacket = Watcher.Connection->OutPacketId;

    Watcher.Client->bAcknowledges = false;
    const float SilentFrom = World->TimeSeconds;
    for (int Tick = 0; Tick < SilentTicks; ++Tick)
    {
        // A change on every tick, and two made once, early and halfway.
        ++Mover.Pawn->RemoteViewPitch;
        if (Tick == 20) Mover.Pawn->bIsCrouched = !Mover.Pawn->bIsCrouched;
        if (Tick == SilentTicks / 2) Mover.Pawn->bIsTargeting = !Mover.Pawn->bIsTargeting;
        Step();
        ASSERT_FALSE(HasFailure()) << Tick;
    }
    const float SilentUntil = World->TimeSeconds;
    ASSERT_TRUE(StillConnected()) << "a client that talks stays connected";

    // Every channel's record within its bound; the mover's, which sent on
    // every tick, full, and its names each held once per entry.
    for (const UActorChannel* Channel : ActorChannels())
        EXPECT_LE(Channel->NumSentChanges(), int32_t(FMap::MaxEntries)) << "channel " << Channel->ChIndex;
    EXPECT_EQ(MoverChannel->NumSentChanges(), int32_t(FMap::MaxEntries));
    const std::set<std::string> Lost = NamesSeen(SilentFrom, SilentUntil);
    ASSERT_TRUE(Lost.contains("bIsCrouched") && Lost.contains("bIsTargeting") && Lost.contains("RemoteViewPitch"))
        << "the client read the minute's changes (it only did not say so)";
    std::unordered_set<const UActorChannel::FSentChanges*> Entries;
    size_t NamesHeld = 0;
    for (int32_t PacketId = FirstSilentPacket; PacketId <= Watcher.Connection->OutPacketId; ++PacketId)
        if (const UActorChannel::FSentChanges* Entry = MoverChannel->FindSentChanges(PacketId);
            Entry != nullptr && Entries.insert(Entry).second)
            NamesHeld += Entry->Names.size();
    EXPECT_EQ(Entries.size(), FMap::MaxEntries);
    EXPECT_LE(NamesHeld, FMap::MaxEntries * Lost.size());

    // The client acknowledges again: its next header reports every packet of
    // the minute but the newest as not received. Nothing changes any more.
    Watcher.Client->bAcknowledges = true;
    for (int Round = 0; Round < 30; ++Round) Step();
    const std::set<std::string> Again = NamesSeen(SilentUntil, World->TimeSeconds);
    for (const std::string& Name : Lost) EXPECT_TRUE(Again.contains(Name)) << Name << " was not sent again";
    EXPECT_TRUE(StillConnected());
}

} // namespace
