// Worlds tick on threads of their own: each keeps its riders' inputs and
// in-vehicle effects to itself, and the physics block's bound, learnt per
// vehicle class for the whole process, is shared without a race.

#include "TestKit/VehicleStateBlock.h"
#include "TestKit/WorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ZorvWeapon.h"
#include "Core/Log.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

struct FRiderWorld
{
    std::unique_ptr<UWorld> World = MakeWorldForTest();
    APawn* Pawn = nullptr;
    AZorvOrvaneVehicle* Car = nullptr;
};

// Count worlds, each with a pawn and a vehicle of that class.
std::vector<FRiderWorld> RiderWorlds(int Count, std::string_view VehicleClassPath)
{
    std::vector<FRiderWorld> Rigs(static_cast<size_t>(Count));
    for (FRiderWorld& Rig : Rigs)
    {
        Rig.Pawn = Rig.World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Rig.Car = Rig.World->SpawnActor<AZorvOrvaneVehicle>(
            GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(VehicleClassPath));
    }
    return Rigs;
}

TEST(VehicleThreads, WorldsKeepTheirRidersApartAndShareTheLearntBounds)
{
    Log::SetSilenced(true);
    constexpr int Worlds = 2;
    constexpr int Rounds = 2000;
    std::vector<FRiderWorld> Rigs = RiderWorlds(Worlds, "/Game/Tests/ThreadCart.ThreadCart_C");
    // One class, two layouts: the physics field alone (it parses under every
    // bound from 18 to 49) in one world, and behind an empty field of handle
    // 18 (it parses under 19, and not under 18) in the other. Whichever bound
    // the other world stored last, each finds its states: the first by the
    // kept bound, the second by searching again when 18 fails.
    FVehicleState State;
    State.Location = FVector{1.0f, 2.0f, 3.0f};
    const FClientBits Layouts[Worlds] = {
        VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18),
        VehicleBlockPayload({{18, FClientBits{}}, {17, VehicleStateBits(State)}}, 19),
    };
    const std::vector<uint8_t> Blocks[Worlds] = {Layouts[0].Bytes(), Layouts[1].Bytes()};
    std::latch Start(Worlds);
    {
        std::vector<std::jthread> Threads;
        for (int Index = 0; Index < Worlds; ++Index)
            Threads.emplace_back([&, Index] {
                FRiderWorld& Rig = Rigs[size_t(Index)];
                Start.arrive_and_wait();
                for (int Round = 0; Round < Rounds; ++Round)
                {
                    ZorvVehicleSystem::OnReliableInput(*Rig.Pawn, uint8_t(Round * (Index + 1)), 9);
                    ZorvVehicleFlip::ReadBlock(*Rig.Car, Blocks[Index], 0, Layouts[Index].Num());
                }
            });
    }
    for (int Index = 0; Index < Worlds; ++Index)
    {
        const FRiderWorld& Rig = Rigs[size_t(Index)];
        EXPECT_EQ(ZorvVehicleSystem::ReliableInputOf(*Rig.Pawn), uint8_t((Rounds - 1) * (Index + 1))) << Index;
        EXPECT_EQ(Rig.World->GetSubsystem<ZorvVehicleSystem::FState>().ReliableInputs.size(), 1u);
        EXPECT_EQ(Rig.Car->ReportedLocation, State.Location) << Index;
    }
    for (const FRiderWorld& Rig : Rigs) EXPECT_EQ(Rig.Car->StateCount, Rounds);
    Log::SetSilenced(false);
}

// What riders held before their seat weapons is each world's own: two worlds
// hand out and take back seat weapons at once, each finding its own records.
TEST(VehicleThreads, WorldsKeepTheirRidersHeldWeaponsApart)
{
    Log::SetSilenced(true);
    constexpr int Worlds = 2;
    constexpr int Rounds = 300;
    std::vector<FRiderWorld> Rigs = RiderWorlds(Worlds, "/Game/Tests/ThreadCannon.PushCannon_C");
    const std::string Weapons[Worlds] = {"/Game/Orvane/Items/Weapons/Ferret_Weapon.Ferret_Weapon",
                                         "/Game/Orvane/Items/Weapons/Vehicles/ShipCannon_Weapon.ShipCannon_Weapon"};
    std::latch Start(Worlds);
    {
        std::vector<std::jthread> Threads;
        for (int Index = 0; Index < Worlds; ++Index)
            Threads.emplace_back([&, Index] {
                FRiderWorld& Rig = Rigs[size_t(Index)];
                Start.arrive_and_wait();
                for (int Round = 0; Round < Rounds; ++Round)
                {
                    ZorvVehicleSystem::ApplySeatWeapon(*Rig.Pawn, *Rig.Car, 0, Weapons[Index]);
                    if (Round + 1 < Rounds) ZorvVehicleSystem::RestoreHeldWeapon(*Rig.Pawn);
                }
            });
    }
    for (int Index = 0; Index < Worlds; ++Index)
    {
        const FRiderWorld& Rig = Rigs[size_t(Index)];
        const auto& Held = Rig.World->GetSubsystem<ZorvVehicleSystem::FState>().HeldWeapons;
        ASSERT_EQ(Held.size(), 1u) << Index;
        EXPECT_EQ(Held.begin()->first.Get(), Rig.Pawn) << Index;
        ASSERT_NE(Rig.Pawn->CurrentWeapon.Get(), nullptr) << Index;
        EXPECT_EQ(Rig.Pawn->CurrentWeapon->WeaponData, UAssetRegistry::GetOrCreate(Weapons[Index])) << Index;
    }
    Log::SetSilenced(false);
}

} // namespace
} // namespace vorel::test
