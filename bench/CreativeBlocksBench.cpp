#include "ChannelBenchRig.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBlocks.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvVolume.h"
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
        : RigStore(bDevices ? std::make_unique<bench::FChannelBenchRig>(std::initializer_list<FSettingPair>{
                                  {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)}})
                            : std::make_unique<bench::FChannelBenchRig>()),
          Rig(*RigStore)
    {
        UWorld& World = *Rig.World;
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        ZorvCreativeDevices::Tick(World, 0.0f);
        if (bDevices)
        {
            // Plot 1's game, which the devices on the plot join.
            ZorvCreativeMinigame::EnsurePlot(World, 0, *World.SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>()));
            Rig.Open(*ZorvCreativeMinigame::GameOfPlot(World, 0)->Minigame.Get());
        }
        const std::string Channel(ZorvGameplayTags::NameOf(5).value_or("Creative.Bench"));
        for (int32_t Index = 0; Index < Walls; ++Index)
        {
            auto* Wall = World.SpawnActor<ABuildingWall>(
                bDevices ? GUClassArray::StaticClassForPath<ABuildingWall>(
                               "/Game/Creative/Devices/PG_Cube_ColorChanging.PG_Cube_ColorChanging_C")
                         : GUClassArray::StaticClass<ABuildingWall>());
            if (bDevices)
            {
                Wall->SetActorLocation(FVector{Centre.X + float(Index) * 10.0f, Centre.Y, Centre.Z + 100.0f});
                TestKit::PublishedOptionsComponent(World, *Wall).OptionIds = {1, 2, uint64_t(Index)};
                ZorvCreativeDevices::ComponentOf(World, *Wall);
                ZorvCreativeMessages::Set(World, *Wall, "ChannelTrigger", {Channel});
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

    // The creative hub's world for the devices, whose devices get their
    // components; a plain match's for the walls.
    std::unique_ptr<bench::FChannelBenchRig> RigStore;
    bench::FChannelBenchRig& Rig;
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
