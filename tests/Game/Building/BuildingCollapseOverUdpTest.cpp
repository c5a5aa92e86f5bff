// A scripted client joined over loopback UDP watches a wall broken by
// damage bring down the two floors it held, one wave after the other, and
// each piece's channel close when its actor goes.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

class BuildingCollapseOverUdp : public FUdpJoinTest
{
protected:
    // The distance test and no slot test: the pieces hang in the air, where
    // only what holds the wall holds them. No dynamic foundations, floor loot,
    // llamas or foraged items: their first bunches would share the client's
    // bandwidth with the pieces and move the timings this test reads.
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"FLOOR_LOOT_ENABLED", "0"},
                {"LLAMAS_ENABLED", "0"},
                {"FORAGED_ITEMS", "0"},
                {"STRUCTURAL_CONNECTIVITY", "0"},
                {"STRUCTURAL_NATIVE_GROUND", "0"}, {"DYNAMIC_FOUNDATIONS", "0"}});
    }

    void Step(float Delta)
    {
        TickTalking(*Client, 1, Delta, [] {});
        for (const auto& [Piece, Index] : Channels)
            if (!Index)
                if (const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Piece));
                    Found != Connection->ActorChannels.end())
                    Channels[Piece] = uint32_t(Found->second->ChIndex);
        for (; ClosesRead < Client->ChannelBunches.size(); ++ClosesRead)
        {
            const FScriptedClient::FChannelBunch& Bunch = Client->ChannelBunches[ClosesRead];
            if (!Bunch.bClose) continue;
            for (const auto& [Piece, Index] : Channels)
                if (Index && *Index == Bunch.ChIndex && !Closed.contains(Piece)) Closed[Piece] = World->TimeSeconds;
        }
        // The watcher reads each bunch with its actor's layout, so it stops
        // before the pieces' actors go.
        if (bWatching) Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step(0.01f);
            if (Done()) return true;
        }
        return false;
    }
    // When the client first read the value 1 of a flag.
    std::optional<float> SetAt(const AActor* Piece, const std::string& Flag)
    {
        for (const FWatchedActors::FSeen& Seen : Watched.Seen(Piece, Flag))
            if (Seen.Value.Int == 1) return Seen.Time;
        return std::nullopt;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
    std::map<AActor*, std::optional<uint32_t>> Channels;
    std::map<AActor*, float> Closed;
    size_t ClosesRead = 0;
    bool bWatching = true;
};

TEST_F(BuildingCollapseOverUdp, AWallBrokenByDamageBringsDownItsFloorsInWaves)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();
    ClosesRead = Client->ChannelBunches.size();

    // Over the pawn, on the building grid: W held by the tool that placed
    // it, F1 a storey above W, F2 beside F1 and out of W's reach.
    const FVector P{std::round(Pawn->Location.X / 512.0f) * 512.0f + 512.0f, std::round(Pawn->Location.Y / 512.0f) * 512.0f,
                    std::round((Pawn->Location.Z + 3000.0f) / 384.0f) * 384.0f};
    ABuildingActor* W = PlacePiece(*World, PiecePath("W", 1, "Solid"), P);
    W->bPlacedByTool = true;
    ABuildingActor* F1 = PlacePiece(*World, PiecePath("W", 1, "Floor"), {P.X + 100.0f, P.Y, P.Z + 384.0f});
    ABuildingActor* F2 = PlacePiece(*World, PiecePath("W", 1, "Floor"), {P.X + 600.0f, P.Y, P.Z + 384.0f});
    for (ABuildingActor* Piece : {W, F1, F2})
    {
        Piece->SetReplicates(true);
        Watched.Watch(*Piece);
        Channels[Piece];
    }
    ASSERT_TRUE(StepUntil(300, [&] {
        return !Watched.Seen(W, "bDestroyed").empty() && !Watched.Seen(F1, "bDestroyed").empty() &&
               !Watched.Seen(F2, "bDestroyed").empty();
    })) << "the pieces never reached the client";
    EXPECT_EQ(Watched.Seen(F2, "bDestroyed").back().Value.Int, 0);

    const float Broken = World->TimeSeconds;
    World->GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(*W, 1000000);
    ASSERT_TRUE(StepUntil(200, [&] { return SetAt(F2, "bInstantDeath").has_value(); }))
        << "the second floor never fell on the client";
    ASSERT_TRUE(SetAt(W, "bDestroyed"));
    ASSERT_TRUE(SetAt(F1, "bInstantDeath"));
    EXPECT_NEAR(*SetAt(W, "bDestroyed") - Broken, 0.0f, 0.05f);
    EXPECT_FALSE(SetAt(W, "bInstantDeath")) << "damage is no collapse burst";
    // The first wave: the tick after the break rechecks, and F1 goes 0.35 s later.
    EXPECT_NEAR(*SetAt(F1, "bInstantDeath") - Broken, 0.36f, 0.05f);
    EXPECT_NEAR(*SetAt(F2, "bInstantDeath") - *SetAt(F1, "bInstantDeath"), 0.35f, 0.05f);
    EXPECT_TRUE(SetAt(F1, "bDestroyed"));
    EXPECT_TRUE(SetAt(F2, "bDestroyed"));

    bWatching = false;
    ASSERT_TRUE(StepUntil(700, [&] { return Closed.size() == 3; })) << "a piece's channel never closed";
    EXPECT_NEAR(Closed[W] - Broken, 5.0f, 0.05f);
    EXPECT_NEAR(Closed[F1] - *SetAt(F1, "bInstantDeath"), 5.0f, 0.05f);
    EXPECT_NEAR(Closed[F2] - *SetAt(F2, "bInstantDeath"), 5.0f, 0.05f);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
