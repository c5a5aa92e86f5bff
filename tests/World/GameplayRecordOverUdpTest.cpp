// A class from outside the gameplay areas with a gameplay record of its own,
// declared and registered in this file: its steps are all that interaction
// needs to reach it. A scripted client joins over UDP and presses the
// interact key on it; the steps run in their order, a class without a record
// of its own takes its parent's, and the reach gate still stands before them.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Loot/Interaction.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/ReplicatedClass.h"
#include "Rpc/RpcParamRecords.h"
#include "World/GameplayRecord.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{

// A lever: pulled by one kind of interaction, pressed by any other.
class ATestLever : public AActor
{
    VOREL_CLASS(ATestLever)

public:
    int32_t Pulls = 0;
    int32_t Presses = 0;
    const APlayerController* LastBy = nullptr;
};

// A lever of another make, with no gameplay record of its own.
class ATestRustyLever : public ATestLever
{
    VOREL_CLASS(ATestRustyLever)
};

namespace
{

constexpr uint8_t PullType = 7;

// ---- The class's gameplay record: everything a new class adds to interaction --------------

// Ahead of the press: takes only a pull, and leaves the rest to the next step.
bool PullLever(FInteraction& Act, AActor& Target)
{
    if (Act.InteractType != PullType) return false;
    auto& Lever = static_cast<ATestLever&>(Target);
    ++Lever.Pulls;
    Lever.LastBy = &Act.Controller;
    return true;
}

bool PressLever(FInteraction& Act, AActor& Target)
{
    auto& Lever = static_cast<ATestLever&>(Target);
    ++Lever.Presses;
    Lever.LastBy = &Act.Controller;
    return true;
}

const FGameplayRecordRegistrar TestLeverRecord(GameplayRecordDecl<ATestLever, AActor>({
    .Interact = {300, &PressLever},
}));
// A second declaration of the same class, as another area would give it: its
// step joins the first by order.
const FGameplayRecordRegistrar TestLeverPullRecord(GameplayRecordDecl<ATestLever, AActor>({
    .Interact = {100, &PullLever},
}));

// What the channel needs to replicate the lever to the client, which names it
// by its network GUID.
const FReplicatedClassRegistrar TestLeverClass(ReplicatedClassDecl<ATestLever, AActor>({}));
const FReplicatedClassRegistrar TestRustyLeverClass(ReplicatedClassDecl<ATestRustyLever, ATestLever>({}));

// ---- The client's side ----------------------------------------------------------------------

class GameplayRecordOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        JoinPlayer(Player, "Lever", FVector{0.0f, 0.0f, 100.0f});
        ASSERT_NE(Player.Pawn, nullptr);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Controller).has_value(); }));
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Player.Client, 1);
            if (Done()) return true;
        }
        return false;
    }

    std::optional<uint32_t> ChannelOf(const AActor& Actor) const
    {
        const auto Found =
            Player.Connection->ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        if (Found == Player.Connection->ActorChannels.end() || Found->second == nullptr) return std::nullopt;
        return uint32_t(Found->second->ChIndex);
    }

    // A lever of class T at Where, replicated to the client until it has a
    // channel, and so a network GUID the client may name.
    template <typename T>
    T* LeverAt(const FVector& Where)
    {
        T* Lever = World->SpawnActor<T>(GUClassArray::StaticClass<T>());
        Lever->SetActorLocation(Where);
        Lever->SetReplicates(true);
        World->NetDriver->AddNetworkActor(*Lever);
        EXPECT_TRUE(StepUntil(300, [&] { return ChannelOf(*Lever).has_value(); }));
        return Lever;
    }

    // ServerAttemptInteract on the controller's interaction component: the
    // target by GUID, no component, the type, no data.
    void Interact(const AActor& Target, uint8_t Type)
    {
        const uint32_t Guid = World->NetDriver->GuidCache.GetNetGUID(&Target).Value;
        ASSERT_NE(Guid, 0u);
        FClientBits Params;
        Params.Bit(true).ObjectId(Guid).Bit(true).ObjectId(0).Bit(true).U8(Type).Bit(true).ObjectId(0);
        const FClassNetCache& Chain = NativeClassNetCache::InteractionComponentLevel();
        FClientField Field{uint32_t(Chain.GetFromName("ServerAttemptInteract")->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectPath(Player.Controller->Name.ToString() + ".InteractionComp");
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Controller), Bytes.data(), Bits.Num(), true);
    }

    FUdpPlayer Player;
};

TEST_F(GameplayRecordOverUdp, TheStepsOfANewClassTakeTheInteractKeyInTheirOrder)
{
    const struct
    {
        const char* What;
        bool bRusty;
        uint8_t Type;
        int32_t Pulls, Presses;
    } Cases[] = {
        {"a pull is taken by the step ahead", false, PullType, 1, 0},
        {"any other type passes it to the press", false, 0, 0, 1},
        {"a class without a record takes its parent's steps: pulled", true, PullType, 1, 0},
        {"a class without a record takes its parent's steps: pressed", true, 3, 0, 1},
    };
    float Y = 0.0f;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const FVector Where{300.0f, Y += 200.0f, 100.0f};
        ATestLever* Lever = Case.bRusty ? LeverAt<ATestRustyLever>(Where) : LeverAt<ATestLever>(Where);
        ASSERT_NE(Lever, nullptr);
        Interact(*Lever, Case.Type);
        EXPECT_TRUE(StepUntil(300, [&] { return Lever->Pulls + Lever->Presses > 0; }))
            << Player.Connection->RpcStats.ToString();
        StepUntil(5, [] { return false; });
        EXPECT_EQ(Lever->Pulls, Case.Pulls);
        EXPECT_EQ(Lever->Presses, Case.Presses);
        EXPECT_EQ(Lever->LastBy, Player.Controller);
    }
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

TEST_F(GameplayRecordOverUdp, ALeverBeyondTheReachIsRefusedBeforeItsSteps)
{
    ATestLever* Far = LeverAt<ATestLever>(FVector{5000.0f, 0.0f, 100.0f});
    ATestLever* Near = LeverAt<ATestLever>(FVector{300.0f, 0.0f, 100.0f});
    ASSERT_NE(Far, nullptr);
    ASSERT_NE(Near, nullptr);
    Interact(*Far, 0);
    Interact(*Near, 0);
    // The near one, sent after, is taken: so the far one's command has
    // arrived and been refused by then.
    EXPECT_TRUE(StepUntil(300, [&] { return Near->Presses > 0; })) << Player.Connection->RpcStats.ToString();
    EXPECT_EQ(Far->Presses + Far->Pulls, 0);
}

} // namespace

} // namespace vorel::test
