// A scripted client over loopback UDP on its own plot: holding a rifle it
// steps into a no-weapon zone, and its client is told to end the rifle's
// abilities while its player carries the zone's effect, which goes once it
// has stepped out; during a game it stands in a damage-over-time zone, and
// the health its client decodes drops by the zone's damage once a period;
// and having touched a checkpoint pad during a game, it is eliminated in an
// elimination zone and comes back at the pad.

#include "Channels/Actor/DecodedHealth.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test
{
namespace
{

constexpr std::string_view UdpZoneRiflePath = "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common";

std::string UdpZonePath(std::string_view Stem)
{
    return "/Game/Orvane/Creative/Devices/" + std::string(Stem) + "/" + std::string(Stem) + "." + std::string(Stem) + "_C";
}

class CreativeZonesOverUdp : public FUdpJoinTest
{
protected:
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        ClearCreativeIslandCollision();
    }
    void Step() { StepTalking({Player.Client.get()}); }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        return StepTalkingUntil(*Player.Client, MaxSteps, std::forward<FDone>(Done));
    }
    // The player joined, given its plot, and standing on it; the plot's
    // game. An eliminated player is back 0.2 s later.
    ZorvCreativeMinigame::FGame* JoinOnPlot(const FVector& Standing)
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"CREATIVE_SAVES", "0"}, {"RESPAWN_DELAY", "0.2"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)}, {"CREATIVE_ASSUME_LEVEL", "1"}});
        JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
                   FScriptedClient::FLoginId{"QUAR", "0123456789abcdef0123456789abcdef"});
        EXPECT_NE(Player.State, nullptr);
        if (Player.State == nullptr) return nullptr;
        EXPECT_TRUE(StepUntil(300, [&] { return Player.Controller->OwnedPortal.IsValid(); })) << "no plot was given";
        Player.Pawn->SetActorLocation(Standing);
        return ZorvCreativeMinigame::GameOf(*World, *Player.Controller);
    }
    static FVector OnPlot(float X = 0.0f)
    {
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        return {Centre.X + X, Centre.Y, Centre.Z + 200.0f};
    }
    // The zone, placed as a prefab would place it, with the pawn standing
    // 100 units above its box's floor.
    ABuildingTrap* PlaceZone(std::string_view Stem, const FVector& Pawn, std::vector<ZorvCreativeOptions::FPair> Options = {})
    {
        ABuildingTrap* Zone = nullptr;
        const FVector At{Pawn.X, Pawn.Y - 256.0f, Pawn.Z - 100.0f};
        EXPECT_TRUE(ZorvTrapSystem::PlaceLevelTrap(*World, Player.State, UdpZonePath(Stem), At, FRotator{}, nullptr, Zone));
        EXPECT_NE(Zone, nullptr) << Stem;
        if (Zone != nullptr && !Options.empty()) ZorvCreativeOptions::Set(*World, *Zone, Options);
        return Zone;
    }
    size_t NoWeaponEffects() const
    {
        const UObject* Definition = UAssetRegistry::GetOrCreate(ZorvCreativeDevices::NoWeaponEffectPath);
        const auto& Effects = Player.State->AbilitySystemComponent->ActiveGameplayEffects.Items;
        return size_t(std::count_if(Effects.begin(), Effects.end(),
                                    [&](const FActiveGameplayEffect& Effect) { return Effect.Spec.Def == Definition; }));
    }

    FUdpPlayer Player;
};

TEST_F(CreativeZonesOverUdp, ANoWeaponZoneEndsTheRifleAndADamageZoneTakesHealthDuringPlay)
{
    const FVector Standing = OnPlot();
    ZorvCreativeMinigame::FGame* Game = JoinOnPlot(Standing);
    ASSERT_NE(Game, nullptr);
    UZorvAbilitySystemComponent* Abilities = Player.State->AbilitySystemComponent;
    ASSERT_NE(Abilities, nullptr);
    APlayerController& Controller = *Player.Controller;
    APawn& Pawn = *Player.Pawn;

    // The rifle in hand, and the ability component known to the client.
    FZorvItemEntry Rifle;
    Rifle.ItemDefinition = UAssetRegistry::GetOrCreate(UdpZoneRiflePath);
    Rifle.LoadedAmmo = 10;
    Controller.WorldInventory->Inventory.Add(Rifle);
    Pawn.EquipInventoryItem(Rifle);
    const AZorvWeapon* Weapon = Pawn.CurrentWeapon.Get();
    ASSERT_NE(Weapon, nullptr);
    ASSERT_TRUE(StepUntil(300, [&] {
        return ChannelOf(*Player.Connection, Player.State) && World->NetDriver->GuidCache.GetNetGUID(Abilities).IsValid();
    }));
    const uint32_t StateChannel = *ChannelOf(*Player.Connection, Player.State);
    const uint32_t AscGuid = World->NetDriver->GuidCache.GetNetGUID(Abilities).Value;
    const FClassNetCache& AscChain = NativeClassNetCache::ZorvAbilitySystemLevel();
    const uint32_t EndIndex = uint32_t(AscChain.GetFromName("ClientEndAbility")->FieldNetIndex);
    const auto EndsSent = [&] { return CountSentRpcFields(*Player.Client, StateChannel, AscChain, EndIndex, AscGuid); };
    // What the rifle was granted beyond its reload.
    std::vector<int32_t> Granted = Weapon->ExtraAbilityHandles;
    Granted.push_back(Weapon->PrimaryAbilitySpecHandle);
    Granted.push_back(Weapon->SecondaryAbilitySpecHandle);
    const size_t Ending = size_t(std::count_if(
        Abilities->ActivatableAbilities.Items.begin(), Abilities->ActivatableAbilities.Items.end(),
        [&](const FGameplayAbilitySpec& Spec) {
            return Spec.Ability != nullptr && std::find(Granted.begin(), Granted.end(), Spec.Handle) != Granted.end();
        }));
    ASSERT_GT(Ending, 0u);
    ASSERT_EQ(EndsSent(), 0u);

    // Into the no-weapon zone, with no game on the plot.
    PlaceZone("Device_Floor_NoWeaponZone", Standing);
    ASSERT_TRUE(StepUntil(300, [&] { return EndsSent() >= Ending; })) << "the rifle's abilities were never ended";
    EXPECT_EQ(NoWeaponEffects(), 1u);
    for (int Round = 0; Round < 50; ++Round) Step();
    EXPECT_EQ(EndsSent(), Ending) << "once, on entry";
    EXPECT_EQ(NoWeaponEffects(), 1u);
    // Out, and the effect goes after half a second.
    Pawn.SetActorLocation(OnPlot(3000.0f));
    const float Left = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(300, [&] { return NoWeaponEffects() == 0; }));
    EXPECT_GE(World->TimeSeconds - Left, 0.5f);

    // A damage-over-time zone during play: 25 a second off the health the
    // client decodes.
    const FVector Elsewhere = OnPlot(-3000.0f);
    Pawn.SetActorLocation(Elsewhere);
    PlaceZone("Device_Floor_EliminationZone", Elsewhere, {{"ZoneDamageType", "Damage Over Time"}, {"ZoneDamage", "25"}});
    UZorvHealthSet& Health = *UZorvHealthSet::Of(Player.State);
    UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Shield, 0.0f);
    UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Health, 100.0f);
    const FNetworkGUID SetGuid = World->NetDriver->GuidCache.GetNetGUID(Player.State->HealthSet);
    ASSERT_TRUE(StepUntil(300, [&] { return DecodedHealthOn(*Player.Client, StateChannel, SetGuid) == 100.0f; }));
    for (int Round = 0; Round < 30; ++Round) Step();
    EXPECT_EQ(Health.Health, 100.0f) << "no game in progress";
    ZorvCreativeMinigame::SetState(*World, *Game, ZorvCreativeMinigame::InProgress, 0.0f);
    ASSERT_TRUE(StepUntil(300, [&] { return DecodedHealthOn(*Player.Client, StateChannel, SetGuid) == 75.0f; }))
        << "the first pulse never reached the client: server health " << Health.Health;
    const float First = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(300, [&] { return DecodedHealthOn(*Player.Client, StateChannel, SetGuid) == 50.0f; }))
        << "server health " << Health.Health;
    EXPECT_GE(World->TimeSeconds - First, 0.9f) << "one pulse a second";
    EXPECT_FALSE(Player.State->bEliminated);
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

TEST_F(CreativeZonesOverUdp, AnEliminatedPlayerComesBackAtItsCheckpoint)
{
    const FVector OnPad = OnPlot();
    ZorvCreativeMinigame::FGame* Game = JoinOnPlot(OnPad);
    ASSERT_NE(Game, nullptr);
    APlayerController& Controller = *Player.Controller;
    APawn& Pawn = *Player.Pawn;
    ABuildingTrap* Pad = nullptr;
    const FVector PadAt{OnPad.X, OnPad.Y - 256.0f, OnPad.Z - 100.0f};
    ASSERT_TRUE(ZorvTrapSystem::PlaceLevelTrap(*World, Player.State, UdpZonePath("Device_Floor_PlayerCheckpoint"), PadAt,
                                               FRotator{}, nullptr, Pad));
    ASSERT_NE(Pad, nullptr);
    for (int Round = 0; Round < 30; ++Round) Step();
    EXPECT_EQ(ZorvCreativeDevices::CheckpointOf(*World, Controller), std::nullopt) << "no game yet";

    ZorvCreativeMinigame::SetState(*World, *Game, ZorvCreativeMinigame::InProgress, 0.0f);
    ASSERT_TRUE(StepUntil(100, [&] { return ZorvCreativeDevices::CheckpointOf(*World, Controller).has_value(); }));
    // Into an elimination zone elsewhere on the plot.
    const FVector Elsewhere = OnPlot(3000.0f);
    Pawn.SetActorLocation(Elsewhere);
    PlaceZone("Device_Floor_EliminationZone", Elsewhere);
    ASSERT_TRUE(StepUntil(100, [&] { return Player.State->bEliminated; }));
    const FVector Back{PadAt.X, PadAt.Y + 256.0f, PadAt.Z + 130.0f};
    APawn* Respawned = nullptr;
    ASSERT_TRUE(StepUntil(600, [&] {
        Respawned = Controller.Pawn.Get();
        return Respawned != nullptr && Respawned != &Pawn && !Player.State->bEliminated &&
               ChannelOf(*Player.Connection, Respawned).has_value();
    })) << "never respawned where the client sees it";
    EXPECT_EQ(Respawned->Location, Back);
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test
