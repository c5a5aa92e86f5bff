#pragma once

// A creative match world for the hub's tests: the group-master level among
// the additional levels, synthetic players on connections without sockets,
// and the creative tick run by hand at a clock the test moves. Every plot's
// island collision is taken out again afterwards, since the collision layers
// are the process's.

#include "TestKit/MatchTestKit.h"

#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Items/ZorvInventory.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test
{

// How many phones the player's inventory holds.
inline size_t CreativePhonesOf(const APlayerController& Controller)
{
    const auto& Items = Controller.WorldInventory->Inventory.Items;
    return size_t(std::count_if(Items.begin(), Items.end(), [](const auto& Entry) { return ZorvCreative::IsPhone(Entry); }));
}

// Takes every plot's island collision out again: the collision layers are
// the process's, and a test's plots must not outlive it.
inline void ClearCreativeIslandCollision()
{
    for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
        ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
}

class FCreativeWorldTest : public ::testing::Test
{
protected:
    // With CREATIVE_ASSUME_LEVEL "1" unless the settings say otherwise.
    void Start(std::vector<FSettingPair> Settings = {}, bool bAssumeLevel = true)
    {
        Settings.insert(Settings.begin(), {"ADDITIONAL_LEVELS", "/Game/Maps/Other," + std::string(ZorvCreative::GroupMasterPath)});
        if (bAssumeLevel) Settings.insert(Settings.begin(), {"CREATIVE_ASSUME_LEVEL", "1"});
        World = MakeMatchTestWorld(Settings);
        World->TimeSeconds = 100.0f;
    }

    void TearDown() override
    {
        if (World)
        {
            Channels.Clear(*World);
            World->DisposeAsync().get();
        }
        ClearCreativeIslandCollision();
    }

    // A player on the hub, at the hub spawn.
    APlayerController* Join(uint32_t Index)
    {
        APlayerController* Controller = AddMatchPlayer(*World, Index);
        EXPECT_NE(Controller, nullptr);
        if (Controller != nullptr && Controller->Pawn.IsValid())
            Controller->Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
        return Controller;
    }

    // Two players: the owner of plot 1 and a visitor (who owns plot 2),
    // both on the hub.
    void StartWithOwner(std::vector<FSettingPair> Settings = {})
    {
        Start(std::move(Settings));
        Owner = Join(0);
        Visitor = Join(1);
        Tick();
        ASSERT_EQ(PlotOf(Owner), 0);
    }

    // Moves the clock and runs the creative tick.
    void Tick(float Seconds = 0.1f)
    {
        World->TimeSeconds += Seconds;
        ZorvCreative::Tick(*World);
    }

    UNetConnection* ConnectionOf(const APlayerController* Controller) const
    {
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
            if (Connection->PlayerController.Get() == Controller) return Connection;
        return nullptr;
    }

    ZorvCreative::FState& State() { return World->GetSubsystem<ZorvCreative::FState>(); }
    ZorvCreative::FPlotState& PlotState(int32_t Plot) { return State().Plots[size_t(Plot)]; }
    static FVector Centre(int32_t Plot) { return ZorvCreative::Plots()[size_t(Plot)].VolumeAt; }
    static FVector OnPlot(int32_t Plot, float X = 0.0f, float Y = 0.0f, float Z = 200.0f)
    {
        const FVector C = Centre(Plot);
        return {C.X + X, C.Y + Y, C.Z + Z};
    }
    // The plot index the controller was given, or -1.
    int32_t PlotOf(const APlayerController* Controller)
    {
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            if (PlotState(Plot).Portal.IsValid() &&
                static_cast<AActor*>(PlotState(Plot).Portal.Get()) == Controller->OwnedPortal.Get())
                return Plot;
        return -1;
    }
    static std::string IdOf(const APlayerController* Controller)
    {
        return Controller->PlayerState->UniqueId.ToDebugString();
    }

    std::unique_ptr<UWorld> World;
    FMatchChannels Channels;
    APlayerController* Owner = nullptr;
    APlayerController* Visitor = nullptr;
};

} // namespace vorel::test
