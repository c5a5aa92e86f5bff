#pragma once

// A listening driver on 127.0.0.1 with an ephemeral port, ticked on the test
// thread by real elapsed time, and helpers that pump the driver and scripted
// clients together. The driver listens for a real world (its settings come
// from it); the join messages are answered by a small stand-in that the test
// driver asks instead, because these tests are about the transport, not the
// game mode.

#include "Core/ErederIzuravi.h"
#include "Net/Channels/Bunch.h"
#include "Net/Channels/Channel.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/World.h"

#include "TestKit/ScriptedClient.h"

#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{

// What a test driver asks instead of the world.
class FTestNotify
{
public:
    virtual ~FTestNotify() = default;
    virtual bool NotifyAcceptingChannel(UChannel& Channel) = 0;
    virtual void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch) = 0;
    virtual void Logout(UObject& PlayerController, UNetConnection& Connection) = 0;
};

// The world's side of a join as far as the network needs it: Hello is
// answered with the challenge, Login with the welcome; Join is only counted
// (there is no game mode to spawn a player).
class FTestWorld final : public FTestNotify
{
public:
    bool NotifyAcceptingChannel(UChannel&) override { return true; }

    void NotifyControlMessage(UNetConnection& Connection, uint8_t Type, FInBunch& Bunch) override
    {
        Messages.push_back(Type);
        if (!Connection.IsClientMsgTypeValid(Type))
        {
            Bunch.IsError = true;
            return;
        }
        if (Type == NMT_Hello::Type)
        {
            uint8_t LittleEndian = 0;
            int32_t Version = 0;
            std::string Token;
            if (NMT_Hello::Receive(Bunch, LittleEndian, Version, Token)) Connection.SendChallengeControlMessage();
        }
        else if (Type == NMT_Login::Type)
        {
            std::string Response, Url, Name;
            FUniqueNetIdRepl Id;
            if (!NMT_Login::Receive(Bunch, Response, Url, Id, Name))
            {
                Connection.ClientResponse.clear();
                return;
            }
            Connection.ClientResponse = Response;
            Connection.RequestURL = Url;
            NMT_Welcome::Send(Connection, "VideRuvid", "", "");
            Connection.FlushNet();
            Connection.ClientLoginState = LoginStateWelcomed;
        }
        else if (Type == static_cast<uint8_t>(NMT::Join))
        {
            ++Joins;
        }
    }

    void Logout(UObject&, UNetConnection&) override { ++Logouts; }

    std::vector<uint8_t> Messages;
    int Joins = 0;
    int Logouts = 0;
};

// The driver with a clock the test can move forward, whose world questions
// go to Answers when it is set.
class FTestIpNetDriver final : public UIpNetDriver
{
public:
    using UIpNetDriver::UIpNetDriver;
    double MonotonicSeconds() const override { return UIpNetDriver::MonotonicSeconds() + ClockOffset; }

    bool NotifyAcceptingChannel(UChannel& Channel) override
    {
        return Answers ? Answers->NotifyAcceptingChannel(Channel) : UIpNetDriver::NotifyAcceptingChannel(Channel);
    }
    void NotifyControlMessage(UNetConnection& Connection, uint8_t Type, FInBunch& Bunch) override
    {
        if (Answers) Answers->NotifyControlMessage(Connection, Type, Bunch);
        else UIpNetDriver::NotifyControlMessage(Connection, Type, Bunch);
    }
    void Logout(UObject& Controller, UNetConnection& Connection) override
    {
        if (Answers) Answers->Logout(Controller, Connection);
        else UIpNetDriver::Logout(Controller, Connection);
    }

    double ClockOffset = 0.0;
    FTestNotify* Answers = nullptr;
};

struct FDriverHarness
{
    explicit FDriverHarness(std::initializer_list<FSettingOverride> Overrides = {})
        : Driver(std::make_unique<FTestIpNetDriver>(FIpEndpoint::V4(127, 0, 0, 1, 0)))
    {
        HostWorld.Options = RErederIzuravi().With(Overrides);
        Driver->World = &HostWorld;
        Driver->Answers = &World;
        Driver->Listen(HostWorld);
        LastTick = std::chrono::steady_clock::now();
    }

    // Replaces the world's settings of the running driver.
    void SetWorldOptions(RErederIzuravi Options) { HostWorld.Options = std::move(Options); }

    ~FDriverHarness()
    {
        if (Driver) Driver->DisposeAsync();
    }

    // One world tick's network work, by the real time since the last tick.
    void Tick()
    {
        const auto Now = std::chrono::steady_clock::now();
        const float Delta = std::chrono::duration<float>(Now - LastTick).count();
        LastTick = Now;
        Driver->TickDispatch(Delta);
        Driver->PostTickDispatch();
        Driver->TickFlush(Delta);
    }

    // Ticks and polls the clients until Done() holds or Seconds have passed.
    // Returns as soon as Done holds; the deadline only bounds a failing test,
    // so it is generous for loaded machines.
    template <typename FDone>
    bool PumpUntil(FDone&& Done, std::initializer_list<FScriptedClient*> Clients, double Seconds = 15.0)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
        for (;;)
        {
            Tick();
            for (FScriptedClient* Client : Clients) Client->Poll();
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > Deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // The handshake: initial connect, the challenge, the response, the ack.
    bool Handshake(FScriptedClient& Client)
    {
        // A challenge made while the driver clock reads 0.0 would echo as a new
        // initial connect packet; one tick moves the clock on.
        Tick();
        Client.SendInitialConnect();
        if (!PumpUntil([&] { return Client.HasChallenge(); }, {&Client})) return false;
        Client.SendChallengeResponse();
        return PumpUntil([&] { return Client.IsAcknowledged(); }, {&Client});
    }

    // Handshake, then Hello until the challenge text arrives.
    bool ConnectAndHello(FScriptedClient& Client)
    {
        if (!Handshake(Client)) return false;
        Client.SendHello();
        return PumpUntil([&] { return !Client.Challenges.empty(); }, {&Client});
    }

    FIpEndpoint Endpoint() const { return Driver->GetLocalAddr(); }

    FTestWorld World;
    // The match world the driver reads its settings from; it outlives the driver.
    UWorld HostWorld;
    std::unique_ptr<FTestIpNetDriver> Driver;
    std::chrono::steady_clock::time_point LastTick;
};

} // namespace vorel::test
