#include "TestKit/MatchTestKit.h"

#include "GameModes/ClientCalls.h"
#include "GameModes/WelcomeMessage.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{
size_t WelcomeCalls(UWorld& World, std::string_view Rpc)
{
    size_t Count = 0;
    for (const auto& Call : World.GetSubsystem<ZorvClientCalls::FRecord>().Calls) Count += Call.Rpc == Rpc ? 1 : 0;
    return Count;
}
} // namespace

TEST(WelcomeMessage, ResendsBothCallsAtTheIntervalAsOftenAsConfigured)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        size_t Resends;
        float LastAt;
    };
    const FCase Cases[] = {
        {{{"WELCOME_MESSAGE", "hi"}}, 3, 18.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_REPEATS", "1"}}, 1, 6.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_REPEATS", "0"}}, 0, 0.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_REPEATS", "-4"}}, 3, 18.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_INTERVAL", "0"}}, 3, 18.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_INTERVAL", "-2"}}, 3, 18.0f},
        {{{"WELCOME_MESSAGE", "hi"}, {"WELCOME_MESSAGE_INTERVAL", "2.5"}}, 3, 7.5f},
        {{{"WELCOME_MESSAGE", ""}}, 0, 0.0f},
        {{}, 0, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        FMatchChannels Channels;
        auto World = MakeMatchTestWorld(Case.Settings);
        World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
        APlayerController* Player = AddMatchPlayer(*World, 0);
        Channels.OpenAll(*World);
        ZorvWelcomeMessage::Schedule(*Player, World->TimeSeconds);
        float LastAt = 0.0f;
        size_t Seen = 0;
        for (int Tick = 0; Tick < 100; ++Tick)
        {
            World->Tick(0.25f);
            if (WelcomeCalls(*World, "ClientSendMessage") != Seen)
            {
                Seen = WelcomeCalls(*World, "ClientSendMessage");
                LastAt = World->TimeSeconds;
            }
        }
        EXPECT_EQ(Seen, Case.Resends);
        EXPECT_EQ(WelcomeCalls(*World, "ClientTeamMessage"), Case.Resends);
        EXPECT_FLOAT_EQ(LastAt, Case.LastAt);
        EXPECT_TRUE(World->GetSubsystem<ZorvWelcomeMessage::FWelcomeState>().Entries.empty());
        World->DisposeAsync().get();
    }
}

TEST(WelcomeMessage, APlayerWithoutAChannelAtTheDueTimeIsDroppedAndTwoSchedulesRunApart)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"WELCOME_MESSAGE", "hi"}});
    World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    APlayerController* Gone = AddMatchPlayer(*World, 0);
    APlayerController* Twice = AddMatchPlayer(*World, 1);
    // The first player's client has no channel for its controller.
    ZorvClientCalls::ConnectionOf(*World, Gone)->ActorChannels.erase(TWeakObjectPtr<UObject>(Gone));
    Channels.Open(*ZorvClientCalls::ConnectionOf(*World, Twice), Twice);
    ZorvWelcomeMessage::Schedule(*Gone, 0.0f);
    ZorvWelcomeMessage::Schedule(*Twice, 0.0f);
    ZorvWelcomeMessage::Schedule(*Twice, 3.0f);
    auto& State = World->GetSubsystem<ZorvWelcomeMessage::FWelcomeState>();
    ASSERT_EQ(State.Entries.size(), 3u);
    for (int Tick = 0; Tick < 100; ++Tick) World->Tick(0.25f);
    EXPECT_EQ(WelcomeCalls(*World, "ClientSendMessage"), 6u);
    EXPECT_TRUE(State.Entries.empty());
    World->DisposeAsync().get();
}
