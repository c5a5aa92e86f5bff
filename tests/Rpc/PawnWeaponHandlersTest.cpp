// The commands on the marker component, the pawn, the mech and the held
// weapon: one pin per type, removals, the pickup's room check at request
// and on arrival (swap and leftover), the server's flight time, the mech's
// jump, charging and salvo, and the rocket count bound.

#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcGates.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

namespace H = NativeRpcHandlers;

constexpr std::string_view MediumAmmo = "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium";
constexpr std::string_view Guns[] = {
    "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common",
    "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Rare.WID_Assault_Vorel_Rare",
    "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Common.WID_Shotgun_Vorel_Common",
    "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Rare.WID_Shotgun_Vorel_Rare",
    "/Game/Orvane/Items/Weapons/WID_Sniper_Vorel_Bolt.WID_Sniper_Vorel_Bolt",
    "/Game/Orvane/Items/Weapons/WID_Pistol_Vorel_Common.WID_Pistol_Vorel_Common",
};

class PawnWeaponHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = MakeMatchTestWorld();
        Player = AddMatchPlayer(*World, 0);
        Player->Pawn->SetActorLocation(FVector{1000.0f, 2000.0f, 500.0f});
    }
    void Call(const FRpcTable& Table, std::string_view Name, AActor& Receiver, const std::vector<FRpcArg>& Values)
    {
        const FRpcDef& Def = Table.at(std::string(Name));
        FRpcArgs Args(Def.Params.size());
        for (size_t Index = 0; Index < Values.size(); ++Index) Args[Index] = Values[Index];
        Def.Handler(Def, Receiver, Args);
    }
    void Pin(int32_t Id, uint8_t Type)
    {
        FZorvClientMarkerRequest Request;
        Request.InstanceId = Id;
        Request.MarkerType = Type;
        Call(H::MarkerComponentRpcs(), "ServerAddMapMarker", *Player, {Request});
    }
    FZorvItemEntry Row(std::string_view Item, int32_t Count)
    {
        FZorvItemEntry Entry(World->Random);
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Item);
        Entry.Count = Count;
        return Entry;
    }
    AZorvPickup* PickupOf(std::string_view Item, int32_t Count)
    {
        auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        Pickup->PrimaryPickupItemEntry = Row(Item, Count);
        Pickup->SetActorLocation(FVector{1100.0f, 2000.0f, 500.0f});
        return Pickup;
    }
    void Collect(AZorvPickup& Pickup, float AskedFlyTime = 0.1f)
    {
        Call(H::PawnRpcs(), "ServerHandlePickup", *Player->Pawn, {static_cast<UObject*>(&Pickup), AskedFlyTime});
    }
    void Arrive() { ZorvPickupFlightSystem::Tick(*World, World->TimeSeconds + 5.0f); }
    std::vector<AZorvPickup*> Pickups(std::string_view Item) const
    {
        std::vector<AZorvPickup*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && !Pickup->bActorIsBeingDestroyed &&
                    Pickup->PrimaryPickupItemEntry &&
                    Pickup->PrimaryPickupItemEntry->ItemDefinition == UAssetRegistry::GetOrCreate(Item))
                    Out.push_back(Pickup);
        return Out;
    }
    int32_t CountOf(std::string_view Item) const
    {
        int32_t Count = 0;
        for (const FZorvItemEntry& Entry : Player->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == UAssetRegistry::GetOrCreate(Item)) Count += Entry.Count;
        return Count;
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player = nullptr;
};

TEST_F(PawnWeaponHandlers, APinOfATypeReplacesThePreviousPinOfThatTypeOnly)
{
    FLogCapture Log;
    Pin(1, 2);
    Pin(2, 1);
    Pin(3, 2);
    auto& Markers = Player->MarkerComponent->Markers;
    ASSERT_EQ(Markers.size(), 2u);
    EXPECT_TRUE(Markers.contains(2));
    EXPECT_TRUE(Markers.contains(3));
    EXPECT_TRUE(Log.Contains("replacing its previous Enemy pin #1 (2 live)")) << Log.Text();
    Pin(3, 2);
    EXPECT_EQ(Markers.size(), 2u) << "the same id is overwritten, not replaced";

    const FRpcTable& Table = H::MarkerComponentRpcs();
    Call(Table, "ServerRemoveMapMarker", *Player, {FRpcMarkerId{9, 3}, uint8_t(1)});
    EXPECT_TRUE(Log.Contains("took down pin #3 (PlayerID 9, MapOrDeath) - 1 live"));
    Call(Table, "ServerRemoveMapMarker", *Player, {FRpcMarkerId{9, 42}});
    EXPECT_TRUE(Log.Contains("took down pin #42 (PlayerID 9, Ping) - not one this server had, 1 live"));
    Call(Table, "ServerAddMapMarker", *Player, {});
    EXPECT_TRUE(Log.Contains("with no request (its presence bit was 0) - nothing to place"));
}

TEST_F(PawnWeaponHandlers, AFullQuickbarSwapsTheHeldWeaponForThePickedUpOne)
{
    auto& Rows = Player->WorldInventory->Inventory;
    Rows.Items.clear();
    for (size_t Index = 0; Index < 5; ++Index) Rows.Add(Row(Guns[Index], 1));
    Player->Pawn->EquipInventoryItem(Rows.Items[0]);
    ASSERT_NE(Player->Pawn->CurrentWeapon.Get(), nullptr);
    AZorvPickup* Pickup = PickupOf(Guns[5], 1);
    FLogCapture Log;
    Collect(*Pickup);
    EXPECT_TRUE(Log.Contains("flying to " + Player->Name.ToString() + " for 0.40s (client asked for 0.10s)"))
        << Log.Text();
    Arrive();
    EXPECT_EQ(CountOf(Guns[0]), 0) << Log.Text();
    EXPECT_EQ(CountOf(Guns[5]), 1);
    EXPECT_EQ(Pickups(Guns[0]).size(), 1u) << "the rifle goes down in front of the pawn";
    ASSERT_NE(Player->Pawn->CurrentWeapon.Get(), nullptr);
    EXPECT_EQ(Player->Pawn->CurrentWeapon->WeaponData, UAssetRegistry::GetOrCreate(Guns[5]));
    EXPECT_TRUE(Log.Contains("swapped out WID_Assault_Vorel_Common x1 for WID_Pistol_Vorel_Common"));
}

TEST_F(PawnWeaponHandlers, AmmoThatPartlyFitsLeavesTheRestAsANewPickup)
{
    auto& Rows = Player->WorldInventory->Inventory;
    Rows.Items.clear();
    Rows.Add(Row(MediumAmmo, 990));
    AZorvPickup* Pickup = PickupOf(MediumAmmo, 30);
    FLogCapture Log;
    Collect(*Pickup);
    Arrive();
    EXPECT_EQ(CountOf(MediumAmmo), 999);
    const std::vector<AZorvPickup*> Back = Pickups(MediumAmmo);
    ASSERT_EQ(Back.size(), 1u) << Log.Text();
    EXPECT_EQ(Back[0]->PrimaryPickupItemEntry->Count, 21);
    EXPECT_TRUE(Log.Contains("21 x AmmoDataBulletsMedium did not fit in the stack and went back on the ground"));

    // Nothing fits and nothing can be traded: the pickup stays.
    AZorvPickup* More = PickupOf(MediumAmmo, 5);
    Collect(*More);
    EXPECT_TRUE(Log.Contains("has no room for AmmoDataBulletsMedium and nothing it can trade for it"));
    EXPECT_FALSE(More->bActorIsBeingDestroyed);
}

TEST_F(PawnWeaponHandlers, APickupMustBeAPickupWithinReach)
{
    FLogCapture Log;
    Call(H::PawnRpcs(), "ServerHandlePickup", *Player->Pawn, {static_cast<UObject*>(Player)});
    Call(H::PawnRpcs(), "ServerHandlePickup", *Player->Pawn, {});
    EXPECT_EQ(Log.CountOf("ServerHandlePickup named an object that is not a pickup, ignoring"), 2u);
    AZorvPickup* Far = PickupOf(MediumAmmo, 5);
    Far->SetActorLocation(FVector{1000.0f, 2000.0f + RpcGates::InteractReach + 1.0f, 500.0f});
    Collect(*Far);
    EXPECT_TRUE(Log.Contains("beyond 2500"));
    EXPECT_TRUE(World->GetSubsystem<FPickupFlightState>().Flights.empty());
}

TEST_F(PawnWeaponHandlers, TheMechsJumpChargeRocketsAndSalvoFollowTheirFlags)
{
    auto* Mech = World->SpawnActor<AZorvMechVehicle>(GUClassArray::StaticClass<AZorvMechVehicle>());
    auto* Gun = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Gun->MountedWeaponInfoRepped.HostVehicleCachedActor = Mech;
    FLogCapture Log;
    Call(H::PawnRpcs(), "ServerSetJumpCharging", *Mech, {true});
    Call(H::PawnRpcs(), "ServerSetJumpCharging", *Mech, {true});
    EXPECT_EQ(Log.CountOf("is charging its jump"), 1u) << "an unchanged charge prints nothing";

    Call(H::WeaponRpcs(), "ServerSetCharging", *Gun, {true});
    EXPECT_TRUE(Mech->bChargingRockets);
    Call(H::WeaponRpcs(), "ServerSetFiringRockets", *Gun, {false, int32_t(4)});
    EXPECT_FALSE(Mech->bChargingRockets);
    EXPECT_FALSE(Gun->bRocketsOnCooldown);
    EXPECT_TRUE(Log.Contains("'s gunner stopped firing."));
    Call(H::WeaponRpcs(), "ServerSetFiringRockets", *Gun, {true, int32_t(100000)});
    EXPECT_TRUE(Log.Contains("'s gunner let 10 rocket(s) go.")) << "the salvo is the mech's largest";
    EXPECT_TRUE(Gun->bRocketsOnCooldown);
    // A new salvo during the cooldown (10 rockets: 5.86 s) replaces the old
    // and starts the cooldown again; a third in the same instant is one more
    // than the requests' burst.
    Call(H::WeaponRpcs(), "ServerSetFiringRockets", *Gun, {true, int32_t(3)});
    EXPECT_TRUE(Log.Contains("'s gunner let 3 rocket(s) go."));
    EXPECT_TRUE(Log.Contains("'s launcher is on cooldown for 3.86s (3 rocket(s) at 3.5/s, then 3s)"));
    Call(H::WeaponRpcs(), "ServerSetFiringRockets", *Gun, {true, int32_t(2)});
    EXPECT_TRUE(Log.Contains("'s gunner asks for salvos faster than 3.5 a second, refusing this one."));
    EXPECT_FALSE(Log.Contains("'s gunner let 2 rocket(s) go."));
    World->TimeSeconds += 3.9f;
    ZorvVehicleShots::Tick(*World);
    EXPECT_FALSE(Gun->bRocketsOnCooldown);
    Call(H::WeaponRpcs(), "ServerSetFiringRockets", *Gun, {true, int32_t(-5)});
    EXPECT_TRUE(Log.Contains("'s gunner let 0 rocket(s) go."));

    // A weapon no mech mounts does nothing.
    auto* Loose = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Call(H::WeaponRpcs(), "ServerSetCharging", *Loose, {true});
    EXPECT_EQ(Log.CountOf("is charging the rockets"), 1u);

    Call(H::PawnRpcs(), "ServerNotifyDriverInput", *Mech, {true});
    Call(H::PawnRpcs(), "ServerNotifyDriverInput", *Mech, {true});
    Call(H::PawnRpcs(), "ServerNotifyDriverInput", *Mech, {false});
    EXPECT_EQ(Log.CountOf("'s driver is firing the primary"), 1u);
    EXPECT_EQ(Log.CountOf("'s driver is firing the secondary"), 1u);
}

} // namespace
