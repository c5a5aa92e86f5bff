#pragma once

// A listening match world with synthetic players, for the vehicle tests:
// vehicles spawned as the spawners spawn them, players put where a test
// wants them.

#include "TestKit/MatchTestKit.h"

#include "Core/Level.h"
#include "Core/PeerLog.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "GameModes/GameModeBase.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace vorel::test
{

// The classes by their index in the spawners' table.
inline std::string_view VehicleClassPath(size_t Index) { return ZorvVehicleSpawns::ClassPaths().at(Index); }
inline constexpr size_t Hoverboard = 0, Quad = 1, ShoppingCart = 2, GolfCart = 3, Ball = 4, Biplane = 5,
                        PushCannon = 6;

class FVehicleWorld : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        Stop();
        FPeerLog::Reset();
        World = MakeMatchTestWorld(Settings);
    }
    void TearDown() override { Stop(); }
    void Stop()
    {
        if (World) World->DisposeAsync().get();
        World.reset();
    }

    APlayerController* AddPlayer(uint32_t Index, const FVector& Where)
    {
        APlayerController* Controller = AddMatchPlayer(*World, Index);
        EXPECT_NE(Controller, nullptr);
        if (Controller == nullptr) return nullptr;
        APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, Where);
        Pawn->SetActorLocation(Where);
        return Controller;
    }

    AZorvOrvaneVehicle* Vehicle(size_t Class, const FVector& Where, float Yaw = 0.0f)
    {
        AZorvOrvaneVehicle* Made = ZorvVehicleSpawns::SpawnAt(*World, VehicleClassPath(Class), Where, Yaw);
        EXPECT_NE(Made, nullptr);
        return Made;
    }

    // The world's vehicles not being destroyed, in spawn order.
    std::vector<AZorvOrvaneVehicle*> Vehicles() const
    {
        std::vector<AZorvOrvaneVehicle*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Found = dynamic_cast<AZorvOrvaneVehicle*>(Actor);
                    Found != nullptr && !Found->bActorIsBeingDestroyed)
                    Out.push_back(Found);
        return Out;
    }

    void SetTime(float Now) { World->TimeSeconds = Now; }

    std::unique_ptr<UWorld> World;
};

} // namespace vorel::test
