// Eight replication workers asking for the same devices' minigame components
// at once, first looks among them: every device gets one component, and
// every worker sees that one.

#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

TEST(CreativeDevicesThreads, EightWorkersShareEachDevicesOneComponent)
{
    Log::SetSilenced(true);
    {
        std::unique_ptr<UWorld> World = MakeWorldForTest({{"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)}});
        ZorvCreativeDevices::Tick(*World, 0.0f);
        ZorvCreativeMinigame::EnsurePlot(*World, 0, *World->SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>()));
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        constexpr int32_t Count = 64;
        std::vector<AActor*> Devices;
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            // Every fourth class has no row: remembered as none.
            const char* Path = Index % 4 == 3 ? "/Game/Creative/Devices/Unlisted.Unlisted_C"
                                              : "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C";
            AActor* Device = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
            Device->SetActorLocation(FVector{Centre.X + float(Index) * 40.0f, Centre.Y, Centre.Z + 100.0f});
            Devices.push_back(Device);
        }
        constexpr size_t Workers = 8;
        std::array<std::vector<UZorvMinigameLogicComponent*>, Workers> Seen;
        {
            std::vector<std::jthread> Threads;
            for (size_t Worker = 0; Worker < Workers; ++Worker)
                Threads.emplace_back([&, Worker] {
                    for (int Round = 0; Round < 3; ++Round)
                        for (size_t Step = 0; Step < Devices.size(); ++Step)
                        {
                            const size_t Index = (Step + Worker * 7) % Devices.size();
                            UZorvMinigameLogicComponent* Component = ZorvCreativeDevices::ComponentOf(*World, *Devices[Index]);
                            if (Round == 2) Seen[Worker].push_back(Component);
                        }
                });
        }
        const auto& State = World->GetSubsystem<ZorvCreativeDevices::FState>();
        EXPECT_EQ(State.MinigameComponents.size(), size_t(Count));
        for (size_t Worker = 0; Worker < Workers; ++Worker)
            for (size_t Step = 0; Step < Devices.size(); ++Step)
            {
                const size_t Index = (Step + Worker * 7) % Devices.size();
                UZorvMinigameLogicComponent* Expected = ZorvCreativeDevices::ComponentOf(*World, *Devices[Index]);
                EXPECT_EQ(Seen[Worker][Step], Expected) << Worker << " " << Index;
                EXPECT_EQ(Expected == nullptr, Index % 4 == 3) << Index;
            }
        World->DisposeAsync().get();
    }
    Log::SetSilenced(false);
}

} // namespace
} // namespace vorel::test
