// A scripted client joined over loopback UDP eats a foraged item lying by its
// pawn, naming it by its net GUID in the interaction RPC: its client is told
// to play the consume ability under the server's key 16384, the health set's
// new value arrives, and the item's channel closes a second after the
// interaction.

#include "../../Channels/Actor/AbilitySystemBlockReader.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Net/Channels/Bunch.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

class ForagingOverUdp : public FUdpJoinTest
{
protected:
    // Only the item a test puts by the pawn: nothing grows on its own.
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Forager", "Forager");
        ASSERT_NE(Connection, nullptr);
        Controller = Connection->PlayerController.Get();
        Controller->bClientPawnLoaded = true;
        ASSERT_NE(Controller->Pawn.Get(), nullptr);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Controller) && ChannelOf(*Controller->PlayerState); }));
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Client, 1);
            if (Done()) return true;
        }
        return false;
    }
    std::optional<uint32_t> ChannelOf(const AActor& Actor) const
    {
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return std::nullopt;
        return uint32_t(Found->second->ChIndex);
    }
    size_t Opens(uint32_t ChIndex) const
    {
        size_t Count = 0;
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
            Count += Bunch.ChIndex == ChIndex && Bunch.bOpen;
        return Count;
    }
    // Closing bunches of the channel and why each closed it.
    std::vector<uint32_t> CloseReasons(uint32_t ChIndex) const
    {
        std::vector<uint32_t> Reasons;
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bClose) Reasons.push_back(Bunch.CloseReason);
        return Reasons;
    }

    // The keys of every ClientActivateAbilitySucceed the client read on the
    // player state's channel, for the ability component's sub-object.
    std::vector<FPredictionKey> ActivationKeys() const
    {
        return ActivationKeysOn(*Client, *ChannelOf(*Controller->PlayerState),
                                World->NetDriver->GuidCache.GetNetGUID(Controller->PlayerState->AbilitySystemComponent).Value);
    }

    // The last current health the client decoded from the health set.
    std::optional<float> LastHealthSeen() const
    {
        const FNetworkGUID SetGuid = World->NetDriver->GuidCache.GetNetGUID(Controller->PlayerState->HealthSet);
        const FRepLayout* SetLayout = NativeRepLayouts::Find("HealthSet");
        std::optional<float> Last;
        bool bOpening = true;
        for (const FJoinedChannelBunch& Bunch :
             JoinedBunchesOn(*ChannelOf(*Controller->PlayerState), Client->ChannelBunches))
        {
            if (std::exchange(bOpening, false)) continue;
            FAbilityBlockRead Read;
            try
            {
                Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, *SetLayout, SetGuid);
            }
            catch (const std::exception&)
            {
                continue;
            }
            if (Read.bIsActor || Read.Guid != SetGuid || !Read.bHasRepLayout) continue;
            if (const RepTest::FDecodedCommand* Health = FindDecodedCommand(Read, "Health.CurrentValue"))
                Last = Health->Value.Float;
        }
        return Last;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
};

TEST_F(ForagingOverUdp, AFoodEatenByThePawnHealsItAndLeavesTheClientASecondLater)
{
    UZorvHealthSet& Health = *Controller->PlayerState->HealthSet;
    UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Health, Health.MaxHealth - 20.0f);
    const float Hurt = Health.Health;
    ASSERT_TRUE(StepUntil(300, [&] { return LastHealthSeen() == std::optional<float>(Hurt); }))
        << "the lowered health reached the client";

    FSubtractiveRandom Random(9);
    const FVector Beside{Controller->Pawn->Location.X + 100.0f, Controller->Pawn->Location.Y,
                         Controller->Pawn->Location.Z};
    AZorvForagedItemActor* Food = ZorvForagedItems::SpawnItem(
        *World, ZorvForagedItems::ClassPathFor("CBGA_HealthSmall_C"), Beside, Random);
    ASSERT_NE(Food, nullptr);
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Food) && Opens(*ChannelOf(*Food)) > 0; }))
        << "the item never opened on the client";
    const uint32_t ItemChannel = *ChannelOf(*Food);

    // ServerAttemptInteract on the interaction component: the item by its
    // GUID, no component, type 0, no data.
    const FClassNetCache& Chain = NativeClassNetCache::InteractionComponentLevel();
    const FClientBits Interact = InteractionParams(World->NetDriver->GuidCache.GetNetGUID(Food).Value);
    FClientField Field{uint32_t(Chain.GetFromName("ServerAttemptInteract")->FieldNetIndex), Interact, {}};
    FClientBits Ref;
    Ref.ObjectPath(Controller->Name.ToString() + ".InteractionComp");
    FClientBits Bits;
    AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    Client->SendActorBunch(*ChannelOf(*Controller), Bytes.data(), Bits.Num(), true);
    ASSERT_TRUE(StepUntil(300, [&] { return Food->bConsumed; })) << Connection->RpcStats.ToString();
    const float Interacted = World->TimeSeconds;

    ASSERT_TRUE(StepUntil(300, [&] { return !ActivationKeys().empty(); })) << "no consume ability activated";
    const std::vector<FPredictionKey> Keys = ActivationKeys();
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].Current, 16384);
    EXPECT_TRUE(Keys[0].ServerInitiated);

    ASSERT_TRUE(StepUntil(400, [&] { return LastHealthSeen() == std::optional<float>(Hurt + 5.0f); }))
        << "the healed health never reached the client";
    const auto Destroyed = [&] {
        for (const uint32_t Reason : CloseReasons(ItemChannel))
            if (Reason == uint32_t(EChannelCloseReason::Destroyed)) return true;
        return false;
    };
    ASSERT_TRUE(StepUntil(400, Destroyed)) << "the item stayed on the client";
    EXPECT_NEAR(World->TimeSeconds - Interacted, 1.0f, 0.05f) << "half a second to the bite, half to the removal";
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
