// A scripted client joined over loopback UDP on a creative world, in island
// editing on its plot: it takes the launch pad from the creative inventory
// (five of them), holds one (the server spawns the trap tool for it) and
// places it with ServerSpawnDeco; the pad stands as a launch pad, one of the
// five is used up, and the pawn stepping into its box is launched.

#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvInventory.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace vorel::test
{
namespace
{

constexpr std::string_view LaunchPad =
    "/Game/Orvane/Items/Traps/TID_Floor_Player_Launch_Pad_Orvane.TID_Floor_Player_Launch_Pad_Orvane";

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

class CreativeTrapsOverUdp : public FUdpJoinTest
{
protected:
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        ClearCreativeIslandCollision();
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            StepTalking({Player.Client.get()});
            if (Done()) return true;
        }
        return false;
    }

    void Send(const AActor& Actor, const FClientField& Field)
    {
        const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, &Actor);
        ASSERT_TRUE(Channel.has_value()) << "no channel for " << Actor.Name.ToString();
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(ChainOf(Actor).GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*Channel, Bytes.data(), Bits.Num(), true);
    }

    FClientField Rpc(const AActor& Actor, std::string_view Name)
    {
        const FFieldNetCache* Field = ChainOf(Actor).GetFromName(Name);
        EXPECT_NE(Field, nullptr) << Name;
        return FClientField{uint32_t(Field != nullptr ? Field->FieldNetIndex : 0), {}, {}};
    }

    // The unbased move onto the plot's portal, which starts island editing.
    void MoveOntoThePortal(const APawn& Pawn)
    {
        const FVector At = ZorvCreative::Plots()[0].PortalAt;
        FClientField Move = Rpc(Pawn, "ServerMoveNoBase");
        Move.Params.Bit(true).F32(0.5f);
        Move.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Move.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(At.X * 100.0f)), int32_t(std::lround(At.Y * 100.0f)),
                                        int32_t(std::lround((At.Z + 90.0f) * 100.0f)));
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U32(0);
        Move.Params.Bit(true).U8(APawn::MoveWalking);
        Send(Pawn, Move);
    }

    const FZorvItemEntry* Held(std::string_view Path) const
    {
        for (const FZorvItemEntry& Entry : Player.Controller->WorldInventory.Get()->Inventory.Items)
            if (Entry.ItemDefinition != nullptr && UAssetRegistry::PathOf(Entry.ItemDefinition) == Path) return &Entry;
        return nullptr;
    }

    FUdpPlayer Player;
};

TEST_F(CreativeTrapsOverUdp, ALaunchPadTakenFromTheCreativeInventoryIsHeldPlacedAndLaunches)
{
    bKeepAliveWhilePumping = true;
    Listen({{"NET_CONNECTION_TIMEOUT", "60"},
            {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
            {"CREATIVE_ASSUME_LEVEL", "1"},
            {"TRAP_SERVER_LAUNCH", "server"}});
    JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
               FScriptedClient::FLoginId{"QUAR", "0123456789abcdef0123456789abcdef"});
    ASSERT_NE(Player.State, nullptr);
    APlayerController& Controller = *Player.Controller;
    APawn& Pawn = *Player.Pawn;
    ASSERT_TRUE(StepUntil(300, [&] { return Controller.OwnedPortal.IsValid(); })) << "no plot was given";
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, &Pawn).has_value(); }));
    MoveOntoThePortal(Pawn);
    ASSERT_TRUE(StepUntil(300, [&] { return Controller.bIsCreativeModeEnabled; })) << "not in island editing";

    // Five pads from the creative inventory, whatever count the client asks.
    FLogCapture Log;
    FClientField Give = Rpc(Controller, "ServerGiveCreativeItem");
    Give.Params.Bit(true).I32(1).ObjectPath(LaunchPad);
    Send(Controller, Give);
    ASSERT_TRUE(StepUntil(300, [&] { return Held(LaunchPad) != nullptr; })) << Log.Text();
    EXPECT_EQ(Held(LaunchPad)->Count, 5);
    EXPECT_TRUE(Log.Contains(fmt::format(" took 5/5 x {} (Devices; the client asked for 1).", LaunchPad)));

    // Held: the server spawns the trap tool with the pad in it.
    const FGuid ItemGuid = Held(LaunchPad)->ItemGuid;
    FClientField Execute = Rpc(Controller, "ServerExecuteInventoryItem");
    Execute.Params.Bit(true).U32(ItemGuid.A).U32(ItemGuid.B).U32(ItemGuid.C).U32(ItemGuid.D);
    Send(Controller, Execute);
    // Island editing hands the player the phone as well, so the pad's tool
    // is the weapon that holds the pad's row, whenever the phone came.
    ASSERT_TRUE(StepUntil(300, [&] {
        const AZorvWeapon* Held = Pawn.CurrentWeapon.Get();
        return Held != nullptr && Held->ItemEntryGuid == ItemGuid;
    })) << Log.Text();
    AZorvWeapon& Tool = *Pawn.CurrentWeapon.Get();
    EXPECT_EQ(typeid(Tool), typeid(AZorvDecoTool));
    EXPECT_FALSE(Log.Contains("no WeaponActorClass known")) << Log.Text();
    EXPECT_EQ(*Tool.Class->ClassPath, *ZorvTraps::ToolClassFor("TID_Floor_Player_Launch_Pad_Orvane"));
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, &Tool).has_value(); }))
        << "the tool's channel never opened";

    // Placed on the island beside the pawn, on no piece.
    const FVector PadAt{Pawn.Location.X + 1200.0f, Pawn.Location.Y, Pawn.Location.Z - 90.0f};
    FClientField Deco = Rpc(Tool, "ServerSpawnDeco");
    Deco.Params.Bit(true).Vector(PadAt.X, PadAt.Y, PadAt.Z).Bit(true).Rotator({}, {}, {}).Bit(true).ObjectId(0);
    Deco.Params.Bit(true).Bits(uint8_t(EBuildingAttachmentType::ATTACH_Floor), 4);
    Send(Tool, Deco);
    ZorvTrapSystem::FState& Traps = World->GetSubsystem<ZorvTrapSystem::FState>();
    ASSERT_TRUE(StepUntil(300, [&] { return !Traps.Traps.empty(); })) << Log.Text();
    ABuildingTrap* Pad = Traps.Traps[0]->Actor.Get();
    ASSERT_NE(Pad, nullptr);
    EXPECT_FALSE(Log.Contains("which is not in the trap table")) << Log.Text();
    EXPECT_EQ(*Pad->Class->ClassPath, ZorvTraps::ForPath(LaunchPad)->ActorClass);
    EXPECT_EQ(Pad->TrapData, UAssetRegistry::GetOrCreate(LaunchPad));
    EXPECT_EQ(Pad->TrapKind, ETrapKind::LaunchPad);
    EXPECT_TRUE(Log.Contains("- behaves as LaunchPad")) << Log.Text();
    ASSERT_NE(Held(LaunchPad), nullptr);
    EXPECT_EQ(Held(LaunchPad)->Count, 4) << "placing uses one pad";

    // Armed, the pad launches the pawn that steps into its box.
    ASSERT_TRUE(StepUntil(300, [&] { return World->TimeSeconds > Traps.Traps[0]->ArmedAt; }));
    Pawn.SetActorLocation(FVector{PadAt.X, PadAt.Y + 256.0f, PadAt.Z + 48.0f});
    ASSERT_TRUE(StepUntil(300, [&] { return Pawn.bMovementModeCorrectionPending; })) << Log.Text();
    EXPECT_EQ(Pawn.CorrectionMovementMode, APawn::MoveFalling);
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test
