#pragma once

// Scripted clients that join a listening match world over real UDP, ticked
// together with it.

#include "TestKit/ChannelLookup.h"
#include "TestKit/ScriptedClient.h"
#include "TestKit/ListeningWorldTestKit.h"

#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/ReceiveThreadRunnable.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vorel::test
{

// A scripted client joined as a player, with what the server made for it.
struct FUdpPlayer
{
    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
};

class FUdpJoinTest : public FListeningWorldTest
{
protected:
    // Ticks the world and polls the client until Done holds; false
    // after 15 seconds. With bKeepAliveWhilePumping the client also sends a
    // keep-alive each round, so that a slow (sanitized, loaded) run never
    // looks silent to a short connection timeout.
    template <typename FDone>
    bool PumpUntil(FScriptedClient& Client, FDone&& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;)
        {
            World->Tick(0.01f);
            Client.Poll();
            if (bKeepAliveWhilePumping) Client.SendKeepAlive();
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > Deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // Ticks of a client that keeps talking, as a real one does, and reads
    // what the server sends meanwhile. A tick here takes microseconds where a
    // real one is apart by far more than a loopback round trip, so each tick
    // waits until the server's receive thread has taken every datagram the
    // client sent (AwaitDatagramsTaken): a loaded machine that keeps that
    // thread off the CPU for the whole run would otherwise leave the server
    // without one acknowledgement, and it holds back every actor update until
    // its channel's opening is acknowledged.
    void TickTalking(FScriptedClient& Client, int Ticks) { TickTalking(Client, Ticks, 0.01f, [] {}); }

    // The same with the tick's length and what the test does between the
    // world's tick and the client's poll (a system the test drives by hand).
    template <typename FAfterTick>
    void TickTalking(FScriptedClient& Client, int Ticks, float Delta, FAfterTick&& AfterTick)
    {
        for (int Tick = 0; Tick < Ticks; ++Tick)
        {
            World->Tick(Delta);
            AfterTick();
            Client.Poll();
            Client.SendKeepAlive();
            if (!AwaitDatagramsTaken()) return;
        }
    }

    // Waits until the server's receive thread has taken every datagram a
    // scripted client sent it since it began to listen, so that what was
    // sent before the next tick is taken in that tick; false, with a failure,
    // after 15 s. Both counts are whole-life ones: counts taken at the start
    // of a lockstep would be taken while datagrams of the join (or of an
    // earlier pump) may still be on their way, and every wait would then end
    // that many datagrams early, a move landing a tick late.
    bool AwaitDatagramsTaken()
    {
        const FReceiveThreadRunnable& Receiver = World->NetDriver->GetReceiveRunnable();
        const FIpEndpoint Server = World->NetDriver->GetLocalAddr();
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (Receiver.GetReceivedCount() + Receiver.GetDroppedCount() < FScriptedClient::SentTo(Server))
        {
            if (std::chrono::steady_clock::now() > Deadline)
            {
                ADD_FAILURE() << "the server's receive thread took " << Receiver.GetReceivedCount() << " and dropped "
                              << Receiver.GetDroppedCount() << " of the " << FScriptedClient::SentTo(Server)
                              << " datagrams scripted clients sent it, in 15 s";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

    // Handshake, Hello, Login and Join, each answered; the connection the
    // server made and gave a controller, or null (with a failure naming the
    // step that went unanswered).
    UNetConnection* JoinOverUdp(FScriptedClient& Client, std::string_view RequestUrl, std::string_view PlayerName,
                                const std::optional<FScriptedClient::FLoginId>& UniqueId = std::nullopt)
    {
        World->Tick(0.01f);
        Client.SendInitialConnect();
        if (!PumpUntil(Client, [&] { return Client.HasChallenge(); })) return JoinFailed("no handshake challenge");
        Client.SendChallengeResponse();
        if (!PumpUntil(Client, [&] { return Client.IsAcknowledged(); })) return JoinFailed("no handshake ack");
        Client.SendHello();
        if (!PumpUntil(Client, [&] { return !Client.Challenges.empty(); })) return JoinFailed("no NMT_Challenge");
        Client.SendLogin(RequestUrl, PlayerName, UniqueId);
        if (!PumpUntil(Client, [&] { return !Client.Welcomes.empty(); })) return JoinFailed("no NMT_Welcome");
        UNetConnection* Connection = World->NetDriver->FindConnection(Client.GetLocalEndpoint());
        if (Connection == nullptr) return JoinFailed("no server connection for the client");
        Client.SendJoin();
        if (!PumpUntil(Client, [&] { return Connection->PlayerController.IsValid(); }))
            return JoinFailed("no player controller after NMT_Join");
        return Connection;
    }

    // A new client joined as Name on Map (with the account id, when given,
    // and from the loopback address From, when given), its pawn loaded and
    // standing at Where (spawned there when the join gave it none). A step
    // that fails leaves the rest of Player empty, with the failure recorded.
    void JoinPlayer(FUdpPlayer& Player, std::string_view Name, const FVector& Where, std::string_view Map = "Foo",
                    const std::optional<FScriptedClient::FLoginId>& UniqueId = std::nullopt,
                    const std::optional<FIpEndpoint>& From = std::nullopt)
    {
        Player.Client = From ? std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr(), *From)
                             : std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        const std::string Url = std::string(Map) + "?Name=" + std::string(Name);
        Player.Connection = JoinOverUdp(*Player.Client, Url, Name, UniqueId);
        ASSERT_NE(Player.Connection, nullptr);
        Player.Controller = Player.Connection->PlayerController.Get();
        ASSERT_NE(Player.Controller, nullptr);
        Player.Controller->bClientPawnLoaded = true;
        Player.State = Player.Controller->PlayerState.Get();
        ASSERT_NE(Player.State, nullptr);
        Player.Pawn = Player.Controller->Pawn.Get();
        if (Player.Pawn == nullptr) Player.Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Player.Controller, Where);
        ASSERT_NE(Player.Pawn, nullptr);
        Player.Pawn->SetActorLocation(Where);
    }

    // One world tick in lockstep with several clients: each reads what came
    // and sends a keep-alive, and the tick waits until the server's receive
    // thread has taken every datagram any of them sent (AwaitDatagramsTaken).
    void StepTalking(std::initializer_list<FScriptedClient*> Clients, float Delta = 0.01f)
    {
        World->Tick(Delta);
        for (FScriptedClient* Client : Clients)
        {
            Client->Poll();
            Client->SendKeepAlive();
        }
        AwaitDatagramsTaken();
    }

    // Steps of StepTalking with one client until Done holds; false after
    // MaxSteps of them.
    template <typename FDone>
    bool StepTalkingUntil(FScriptedClient& Client, int MaxSteps, FDone&& Done)
    {
        for (int Step = 0; Step < MaxSteps; ++Step)
        {
            StepTalking({&Client});
            if (Done()) return true;
        }
        return false;
    }

    bool bKeepAliveWhilePumping = false;

private:
    // Says, beside the step that went unanswered, how far the server's
    // receive thread had got with what the clients sent it: a datagram lost
    // on the way and one the tick never read look alike from the client.
    UNetConnection* JoinFailed(const char* What) const
    {
        const FReceiveThreadRunnable& Receiver = World->NetDriver->GetReceiveRunnable();
        ADD_FAILURE() << "joining over UDP: " << What << " (the server's receive thread took "
                      << Receiver.GetReceivedCount() << " and dropped " << Receiver.GetDroppedCount() << " of the "
                      << FScriptedClient::SentTo(World->NetDriver->GetLocalAddr())
                      << " datagrams scripted clients sent it)";
        return nullptr;
    }
};

} // namespace vorel::test
