#pragma once

// A match world for the zone systems: players on counting connections, each
// with a channel for its controller and pawn so that the calls to clients
// are recorded, and the zone ticks driven by hand at chosen world times.

#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "GameModes/ClientCalls.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

// Far above the map, in no zone, vent or sign.
inline const FVector Nowhere{0.0f, 0.0f, 100000.0f};

class FZoneWorldTest : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings, 83);
        World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
    }
    void TearDown() override
    {
        if (World) Channels.Clear(*World);
    }

    // A player whose pawn stands at Where, its channels open.
    APawn* AddPlayer(const FVector& Where)
    {
        APlayerController* Controller = AddMatchPlayer(*World, NextPlayer++);
        EXPECT_NE(Controller, nullptr);
        if (Controller == nullptr) return nullptr;
        APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, Where);
        EXPECT_NE(Pawn, nullptr);
        if (Pawn == nullptr) return nullptr;
        Pawn->SetActorLocation(Where);
        Channels.OpenAll(*World);
        return Pawn;
    }

    UNetConnection* ConnectionOf(const APawn& Pawn)
    {
        return ZorvClientCalls::ConnectionOf(*World, static_cast<APlayerController*>(Pawn.Controller.Get()));
    }

    static UZorvAbilitySystemComponent& AbilitiesOf(const APawn& Pawn)
    {
        return *Pawn.PlayerState->AbilitySystemComponent;
    }
    // Active effects of that definition path on the pawn's component.
    static size_t EffectsOf(const APawn& Pawn, std::string_view Path)
    {
        const UObject* Definition = UAssetRegistry::GetOrCreate(Path);
        const auto& Effects = AbilitiesOf(Pawn).ActiveGameplayEffects.Items;
        return static_cast<size_t>(std::count_if(Effects.begin(), Effects.end(),
                                                 [&](const auto& Effect) { return Effect.Spec.Def == Definition; }));
    }

    // Calls recorded to clients, of that RPC (and, when given, number).
    size_t Calls(std::string_view Rpc, std::optional<int32_t> Number = std::nullopt)
    {
        const auto& Recorded = World->GetSubsystem<ZorvClientCalls::FRecord>().Calls;
        return static_cast<size_t>(std::count_if(Recorded.begin(), Recorded.end(), [&](const auto& Call) {
            return Call.Rpc == Rpc && (!Number || Call.Number == *Number);
        }));
    }

    void At(float Now) { World->TimeSeconds = Now; }

    std::unique_ptr<UWorld> World;
    FMatchChannels Channels;
    uint32_t NextPlayer = 0;
};

} // namespace vorel::test
