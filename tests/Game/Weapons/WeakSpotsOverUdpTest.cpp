// A scripted client joined over loopback UDP strikes a wall it built: the
// server places the weak spot and sends the client its place on the
// player controller's channel; a plain hit soon after sends nothing, a hit
// on the spot moves it and sends again, and so does a plain hit once the
// spot has outlived its timeout; each placement's line gives its reason.

#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"
#include "TestKit/BuildingSupportTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Weapons/WeakSpots.h"
#include "GameModes/GameModeBase.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

class WeakSpotsOverUdp : public FUdpJoinTest
{
};

TEST_F(WeakSpotsOverUdp, TheStrikersClientHearsWhereTheSpotIs)
{
    // Seeded, so that the world's cone draws repeat.
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}}, 21);
    FUdpPlayer Harvester;
    JoinPlayer(Harvester, "Harvester", FVector{0.0f, 0.0f, 0.0f}, "/Game/Maps/Athena");
    if (HasFatalFailure()) return;
    FScriptedClient& Client = *Harvester.Client;
    UNetConnection* Connection = Harvester.Connection;
    APlayerController* Controller = Harvester.Controller;
    APlayerState* State = Harvester.State;
    APawn* Pawn = Harvester.Pawn;
    Pawn->Rotation = FRotator{};
    Pawn->ViewRotation = FRotator{};
    ABuildingActor* Wall = SpawnPiece(*World, PiecePath("W", 1, "Solid"), FVector{200.0f, 35.0f, 0.0f}, 90.0f);

    for (int Round = 0; Round < 300 && !ChannelOf(*Connection, Controller); ++Round) TickTalking(Client, 1);
    ASSERT_TRUE(ChannelOf(*Connection, Controller));
    TickTalking(Client, 10);
    const uint32_t ControllerChannel = *ChannelOf(*Connection, Controller);
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
    const uint32_t Spawn = uint32_t(Chain.GetFromName("ClientSpawnWeakSpotOnBuildingActor")->FieldNetIndex);
    const auto Sent = [&] { return CountSentRpcFields(Client, ControllerChannel, Chain, Spawn); };

    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.ImpactPoint = FVector{192.0f, 35.0f, 60.0f};
    Hit.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
    Hit.Actor = Wall;
    struct FStep
    {
        const char* What;
        bool bOnSpot;
        float Later;
        size_t SentAfter;
        // The line the placement logs: its reason word, and whether it says
        // how far the spot moved; none when nothing is sent.
        const char* Reason;
        bool bMoved;
    };
    const std::string Line = "ZorvWeakSpots: weak spot on '" + Wall->Name.ToString() +
                             "' at \\(-?\\d+\\.\\d\\d, -?\\d+\\.\\d\\d, -?\\d+\\.\\d\\d\\) \\(";
    for (const FStep& Step : {FStep{"the first hit", false, 0.0f, 1, "first", false},
                              FStep{"a plain hit right after", false, 0.0f, 1, nullptr, false},
                              FStep{"a hit on the spot", true, 0.0f, 2, "struck", true},
                              FStep{"a plain hit once the spot is older than its timeout", false, 6.0f, 3, "expired",
                                    true}})
    {
        World->TimeSeconds += Step.Later;
        FLogCapture Capture;
        ZorvWeakSpots::OnMeleeHit(*World, *State, *Wall, Hit, Step.bOnSpot, std::nullopt);
        TickTalking(Client, 20);
        EXPECT_EQ(Sent(), Step.SentAfter) << Step.What << "; " << Connection->RpcStats.ToString();
        const std::string Said = Capture.Text();
        if (Step.Reason == nullptr)
        {
            EXPECT_EQ(Said.find("ZorvWeakSpots: weak spot on"), std::string::npos) << Step.What << "\n" << Said;
            continue;
        }
        // Whole units after the reason word; the move from the spot before.
        const std::regex Expected(Line + Step.Reason + ", try \\d+, pitch 0, \\d+ away" +
                                  (Step.bMoved ? ", moved \\d+" : "") + "\\)\\.");
        EXPECT_TRUE(std::regex_search(Said, Expected)) << Step.What << "\n" << Said;
    }
}

} // namespace
