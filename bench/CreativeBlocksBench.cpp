#include "ChannelBenchRig.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Creative/CreativeBlocks.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "TestKit/CreativeOptionsTestKit.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvGameplayMessageComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// One connection holding the channels of 100 building walls: plain walls, or
// creative devices each with options, a minigame and a message component.
// What the creative writers cost a building actor's due update once
// everything has been sent.
struct FCreativeBenchMatch
{
    static constexpr int32_t Walls = 100;

    explicit FCreativeBenchMatch(bool bDevices)
    {
        UWorld& World = *Rig.World;
        AZorvMinigame* Minigame = nullptr;
        if (bDevices)
        {
            Minigame = World.SpawnActor<AZorvMinigame>(GUClassArray::StaticClass<AZorvMinigame>());
            Rig.Open(*Minigame);
        }
        const std::string Channel(ZorvGameplayTags::NameOf(5).value_or("Creative.Bench"));
        for (int32_t Index = 0; Index < Walls; ++Index)
        {
            auto* Wall = World.SpawnActor<ABuildingWall>(GUClassArray::StaticClass<ABuildingWall>());
            if (bDevices)
            {
                TestKit::PublishedOptionsComponent(World, *Wall).OptionIds = {1, 2, uint64_t(Index)};
                ZorvCreativeDevices::AddMinigameLogic(World, *Wall).CurrentMinigame = Minigame;
                ZorvCreativeMessages::AddComponent(World, *Wall).ChannelNames = {Channel};
            }
            Channels.push_back(Rig.Open(*Wall));
        }
        Pass();
    }

    // The four creative writers of every wall's channel.
    int32_t Pass()
    {
        int32_t Sent = 0;
        for (UActorChannel* Channel : Channels)
        {
            Sent += Channel->ReplicateComponentBlock(CreativeBlocks::OptionsRow()) ? 1 : 0;
            Sent += Channel->ReplicateComponentBlock(CreativeBlocks::MinigameRow()) ? 1 : 0;
            Sent += Channel->ReplicateComponentBlock(CreativeBlocks::SpawnerRow()) ? 1 : 0;
            Sent += Channel->ReplicateComponentBlock(CreativeBlocks::MessagesRow()) ? 1 : 0;
        }
        Rig.Settle();
        return Sent;
    }

    bench::FChannelBenchRig Rig;
    std::vector<UActorChannel*> Channels;
};

void BM_CreativeWritersOnPlainWalls(benchmark::State& State)
{
    FCreativeBenchMatch Match(false);
    bench::TimePasses(State, Match);
}
BENCHMARK(BM_CreativeWritersOnPlainWalls)->Unit(benchmark::kMicrosecond);

void BM_CreativeWritersOnDevicesNothingChanged(benchmark::State& State)
{
    FCreativeBenchMatch Match(true);
    bench::TimePasses(State, Match);
}
BENCHMARK(BM_CreativeWritersOnDevicesNothingChanged)->Unit(benchmark::kMicrosecond);

} // namespace
