// Two connections of one world replicate the same item spawner on two
// threads at once, as the replication workers do: each client's preview of
// the spawner's list is its own, and nothing the threads share is written.

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/CreativeBlocks.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Replication/RepLayout.h"
#include "Replication/SharedCompareFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <thread>

namespace vorel::test
{
namespace
{

// How many entries of the spawner's list the channel's client has been shown.
int32_t SpawnerSentCount(const UActorChannel& Channel)
{
    const auto* State =
        Channel.ComponentBlockStateAs<std::unique_ptr<CreativeBlocks::FSpawnerState>>(CreativeBlocks::SpawnerRow());
    return State != nullptr && *State ? (*State)->SentCount : 0;
}

TEST(CreativeSpawnerThreads, TwoConnectionsPreviewOneSpawnerAtOnce)
{
    Log::SetSilenced(true);
    std::array<std::unique_ptr<FConnectionPair>, 2> Pairs;
    for (auto& Pair : Pairs)
    {
        Pair = std::make_unique<FConnectionPair>();
        Pair->ServerDriver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        Pair->OpenControl();
    }
    {
        std::unique_ptr<UWorld> World =
            MakeWorldForTest({{"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                              {"CREATIVE_SPAWNER_PREVIEW_DELAY", "0"},
                              {"CREATIVE_SPAWNER_PREVIEW_STEP", "0.5"}});
        auto* Trap = World->SpawnActor<ABuildingTrap>(GUClassArray::StaticClass<ABuildingTrap>());
        Trap->TrapKind = ETrapKind::ItemSpawner;
        constexpr int32_t Entries = 6;
        auto& Items = ZorvCreativeDevices::ItemsOf(World->GetSubsystem<ZorvCreativeDevices::FState>(), *Trap);
        for (int32_t Index = 0; Index < Entries; ++Index) Items.push_back({"Pickup", Index + 1});
        // The workers make the component themselves on their first look.

        std::array<UActorChannel*, 2> Channels{};
        for (size_t Side = 0; Side < Pairs.size(); ++Side)
        {
            Channels[Side] = dynamic_cast<UActorChannel*>(
                Pairs[Side]->Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
            ASSERT_NE(Channels[Side], nullptr);
            Channels[Side]->SetChannelActor(*Trap);
            Channels[Side]->ReplicateActor();
            Channels[Side]->OpenAcked = true;
        }

        // The second client first looks two steps after the first.
        constexpr int32_t SecondStartsAt = 2;
        for (int32_t Pass = 0; Pass < 10; ++Pass)
        {
            const int32_t Frame = FRepLayout::NewSharedFrame();
            for (auto& Pair : Pairs) Pair->ServerDriver.Time = 0.5f * float(Pass);
            {
                std::jthread First([&] {
                    FSharedPassScope Scope(Frame);
                    Channels[0]->ReplicateActorUpdate(true);
                });
                std::jthread Second([&] {
                    if (Pass < SecondStartsAt) return;
                    FSharedPassScope Scope(Frame);
                    Channels[1]->ReplicateActorUpdate(true);
                });
            }
            EXPECT_EQ(SpawnerSentCount(*Channels[0]), std::min(Pass + 1, Entries)) << Pass;
            EXPECT_EQ(SpawnerSentCount(*Channels[1]), std::clamp(Pass - SecondStartsAt + 1, 0, Entries)) << Pass;
            UZorvMinigameSpawnerComponent* Spawner = ZorvCreativeDevices::SpawnerComponentOf(*World, *Trap);
            ASSERT_NE(Spawner, nullptr);
            EXPECT_EQ(Spawner->VisibleLength(), std::numeric_limits<int32_t>::max());
        }
        for (auto& Pair : Pairs)
        {
            Pair->Server.CleanUp();
            Pair->Client.CleanUp();
        }
    }
    Log::SetSilenced(false);
}

} // namespace
} // namespace vorel::test
