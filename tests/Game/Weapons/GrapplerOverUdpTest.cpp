// A scripted client joined over loopback UDP fires its grappler at a wall:
// the hook flies, bites, and the client decodes the hook's "Travel" event
// with the point it holds; the bite spends one charge from the weapon and its
// inventory row, and the user's rope lock ends half a second later.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vorel::GrapplerOverUdpTests
{
namespace
{

using namespace vorel::test;

constexpr std::string_view Grappler = "WID_Hook_Gun_Vorel";

class GrapplerOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [] {});
        if (bCollecting) Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (HasFailure()) return false;
            if (Done()) return true;
        }
        return false;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
    // The watched actors are read while they live: off before the hook goes.
    bool bCollecting = true;
};

TEST_F(GrapplerOverUdp, AHookThatBitesIsToldToTheClientAndSpendsOneCharge)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Climber", "Climber");
    ASSERT_NE(Connection, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    Controller->bClientPawnLoaded = true;
    APlayerState* State = Controller->PlayerState.Get();
    ASSERT_NE(State, nullptr);
    APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr) Pawn = AGameModeBase::SpawnAndPossessPawn(*World, *Controller, FVector{0, 0, 200});
    ASSERT_NE(Pawn, nullptr);
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);

    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/" + std::string(Grappler) + "." +
                                                       std::string(Grappler));
    Entry.LoadedAmmo = 2;
    Inventory->Inventory.Add(Entry);
    Pawn->EquipInventoryItem(Entry);
    AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    ASSERT_NE(Weapon, nullptr);
    ASSERT_TRUE(ZorvWeaponProjectiles::SpendsAmmoOnArrival(*Weapon));
    Watched.Watch(*Pawn);
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Bunches(Pawn) > 0; })) << "the pawn's channel never opened";

    // The shot as the client reports it: from the pawn to a wall 2500 units out.
    const FWeaponStats* Stats = ZorvWeaponStats::For(Grappler);
    ASSERT_NE(Stats, nullptr);
    ASSERT_TRUE(Stats->ProjectileClass.has_value());
    const std::string ClassPath = *Stats->ProjectileClass;
    const ZorvWeaponProjectiles::FProfile* Profile =
        ZorvWeaponProjectiles::ProfileFor(std::string_view(ClassPath).substr(ClassPath.rfind('.') + 1));
    ASSERT_NE(Profile, nullptr);
    ASSERT_EQ(Profile->Kind, ZorvWeaponProjectiles::EKind::Hook);
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.TraceStart = Pawn->Location;
    Hit.Location = FVector{Pawn->Location.X + 2500.0f, Pawn->Location.Y, Pawn->Location.Z + 50.0f};
    Hit.ImpactPoint = Hit.Location;
    Hit.TraceEnd = Hit.Location;
    const size_t ShotsBefore = ZorvVehicleShots::StateOf(*World).Shots.size();
    ZorvWeaponProjectiles::Launch(*World, *Pawn, *State, Grappler, ClassPath, *Profile, *Stats, Hit);
    ASSERT_EQ(ZorvVehicleShots::StateOf(*World).Shots.size(), ShotsBefore + 1) << "the hook flies";
    AZorvProjectileBase* Hook = ZorvVehicleShots::StateOf(*World).Shots.back().Projectile.Get();
    ASSERT_NE(Hook, nullptr);
    const TWeakObjectPtr<AZorvProjectileBase> WeakHook(Hook);
    EXPECT_TRUE(ZorvWeaponProjectiles::HasRopeLock(*World, *Pawn));
    EXPECT_EQ(Weapon->AmmoCount, 2) << "nothing is spent on the shot";
    const float ShotAt = World->TimeSeconds;
    Watched.Watch(*Hook);

    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Hook));
    const FFieldNetCache* Travel = Cache.GetFromName("Travel");
    ASSERT_NE(Travel, nullptr);
    const auto TravelFrames = [&] {
        std::vector<FRpcFrame> Frames;
        for (const FRpcFrame& Frame : Watched.Rpcs(Hook))
            if (int32_t(Frame.FieldIndex) == Travel->FieldNetIndex) Frames.push_back(Frame);
        return Frames;
    };
    ASSERT_TRUE(StepUntil(200, [&] { return !TravelFrames().empty(); })) << "the client never heard the hook travel";
    // 2500 units at 5000 u/s.
    EXPECT_NEAR(World->TimeSeconds - ShotAt, 0.5f, 0.05f);
    std::vector<FRpcFrame> Frames = TravelFrames();
    ASSERT_EQ(Frames.size(), 1u);
    ASSERT_EQ(Frames[0].ParameterBits, 1u + 96);
    FBitReader Parameters = Frames[0].ParameterReader();
    EXPECT_TRUE(Parameters.ReadBit()) << "TargetLocation is sent";
    EXPECT_EQ(ReadRpcVector(Parameters), Hit.Location);
    EXPECT_FALSE(Parameters.IsError);
    EXPECT_EQ(Client->Unreadable, 0);

    bCollecting = false;
    EXPECT_EQ(Weapon->AmmoCount, 1) << "one charge spent on the bite";
    const auto Row = std::find_if(Inventory->Inventory.Items.begin(), Inventory->Inventory.Items.end(),
                                  [&](const FZorvItemEntry& Each) { return Each.ItemGuid == Weapon->ItemEntryGuid; });
    ASSERT_NE(Row, Inventory->Inventory.Items.end());
    EXPECT_EQ(Row->LoadedAmmo, 1);

    // The plain hook holds for half a second; its user is freed with it.
    const float BitAt = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(100, [&] { return !ZorvWeaponProjectiles::HasRopeLock(*World, *Pawn); }));
    EXPECT_NEAR(World->TimeSeconds - BitAt, 0.5f, 0.03f);
    ASSERT_TRUE(StepUntil(100, [&] { return !WeakHook.IsValid(); })) << "the hook goes after its lifespan";
}

} // namespace
} // namespace vorel::GrapplerOverUdpTests
