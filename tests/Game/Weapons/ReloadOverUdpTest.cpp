// A scripted client joined over loopback UDP reloads its rifle as a game
// client does: it activates the weapon's reload ability, and the server
// loads on its own clock and ends the client's ability; a reload it cannot
// load, and one the client ends well before its time, load nothing.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/GameModeBase.h"
#include "Net/ClassNetCache.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

// A timed rifle: 1 s, a magazine of 10.
constexpr std::string_view RiflePath = "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common";

class ReloadOverUdp : public FUdpJoinTest
{
protected:
    void SetUpPlayer(int32_t Loaded, int32_t Reserve)
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        FUdpPlayer Loader;
        JoinPlayer(Loader, "Loader", FVector{0, 0, 200}, "/Game/Maps/Athena");
        if (HasFatalFailure()) return;
        Client = std::move(Loader.Client);
        Connection = Loader.Connection;
        Controller = Loader.Controller;
        State = Loader.State;
        Pawn = Loader.Pawn;
        ASSERT_NE(State->AbilitySystemComponent, nullptr);
        AZorvInventory* Inventory = Controller->WorldInventory.Get();
        ASSERT_NE(Inventory, nullptr);

        FZorvItemEntry Rifle;
        Rifle.ItemDefinition = UAssetRegistry::GetOrCreate(RiflePath);
        Rifle.LoadedAmmo = Loaded;
        Inventory->Inventory.Add(Rifle);
        if (Reserve > 0)
        {
            FZorvItemEntry Ammo;
            Ammo.ItemDefinition = ZorvWeaponActorClasses::AmmoItemFor(Rifle.ItemDefinition);
            Ammo.Count = Reserve;
            Inventory->Inventory.Add(Ammo);
        }
        Pawn->EquipInventoryItem(Rifle);
        Weapon = Pawn->CurrentWeapon.Get();
        ASSERT_NE(Weapon, nullptr);
        ASSERT_NE(Weapon->ReloadAbilitySpecHandle, -1);

        for (int Round = 0; Round < 300 && !(ChannelOf(*Connection, State) &&
                                             World->NetDriver->GuidCache.GetNetGUID(State->AbilitySystemComponent).IsValid());
             ++Round)
            TickTalking(*Client, 1);
        ASSERT_TRUE(ChannelOf(*Connection, State));
        TickTalking(*Client, 20);
        StateChannel = *ChannelOf(*Connection, State);
        AscGuid = World->NetDriver->GuidCache.GetNetGUID(State->AbilitySystemComponent).Value;
    }

    void SendOnAbilitySystem(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientBits Ref;
        Ref.ObjectId(AscGuid);
        FClientField Field{uint32_t(Asc.GetFromName(Rpc)->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Asc.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client->SendActorBunch(StateChannel, Bytes.data(), Bits.Num(), true);
    }

    // ServerTryActivateAbility on the reload grant, InputPressed, key 9.
    void ActivateReload()
    {
        FClientBits Params;
        Params.Bit(true).I32(Weapon->ReloadAbilitySpecHandle).Bit(true);
        Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(9);
        SendOnAbilitySystem("ServerTryActivateAbility", Params);
    }

    void EndReload()
    {
        FClientBits Params;
        Params.Bit(true).I32(Weapon->ReloadAbilitySpecHandle);
        SendOnAbilitySystem("ServerEndAbility", Params);
    }

    size_t EndsSent() const
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        return CountSentRpcFields(*Client, StateChannel, Asc, uint32_t(Asc.GetFromName("ClientEndAbility")->FieldNetIndex), AscGuid);
    }

    // World ticks of 50 ms, in lockstep with the client.
    void Seconds(float Length) { TickTalking(*Client, int(Length / 0.05f + 0.5f), 0.05f, [] {}); }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
    AZorvWeapon* Weapon = nullptr;
    uint32_t StateChannel = 0;
    uint32_t AscGuid = 0;
};

TEST_F(ReloadOverUdp, TheServerLoadsOnItsClockAndEndsTheClientsAbility)
{
    SetUpPlayer(2, 50);
    ActivateReload();
    Seconds(0.5f);
    EXPECT_TRUE(Weapon->bIsReloadingWeapon);
    EXPECT_EQ(Weapon->AmmoCount, 2) << "not before the reload time";
    EXPECT_EQ(EndsSent(), 0u);
    Seconds(0.8f);
    EXPECT_FALSE(Weapon->bIsReloadingWeapon);
    EXPECT_EQ(Weapon->AmmoCount, 10);
    Seconds(0.3f);
    EXPECT_EQ(EndsSent(), 1u) << Connection->RpcStats.ToString();
}

TEST_F(ReloadOverUdp, AFullMagazineIsRefusedAtOnce)
{
    SetUpPlayer(10, 50);
    ActivateReload();
    Seconds(0.3f);
    EXPECT_FALSE(Weapon->bIsReloadingWeapon);
    EXPECT_EQ(Weapon->AmmoCount, 10);
    EXPECT_EQ(EndsSent(), 1u) << "the client's reload ability is ended at once";
}

TEST_F(ReloadOverUdp, AClientEndingItsReloadEarlyLoadsNothing)
{
    SetUpPlayer(2, 50);
    ActivateReload();
    Seconds(0.3f);
    ASSERT_TRUE(Weapon->bIsReloadingWeapon);
    EndReload();
    Seconds(1.5f);
    EXPECT_FALSE(Weapon->bIsReloadingWeapon);
    EXPECT_EQ(Weapon->AmmoCount, 2) << "ended after 0.3 s of a 1 s reload";
    EXPECT_EQ(EndsSent(), 0u) << "the client ended it itself";
}

} // namespace
