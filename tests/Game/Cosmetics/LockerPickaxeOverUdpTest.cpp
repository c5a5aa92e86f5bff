// A scripted client over loopback UDP logs in with an account whose locker
// picks a cosmetic pickaxe: its inventory holds that pickaxe's harvesting
// tool, the client equips it by its item guid as a game client does, and a
// swing at a tree of the map brings wood into its inventory.

#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/CosmeticLoadoutRows.h"
#include "Game/Building/MapProps.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace LockerPickaxeOverUdpTests
{

constexpr std::string_view WoodPath = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";

class LockerPickaxeOverUdp : public FUdpJoinTest, public ::testing::WithParamInterface<size_t>
{
protected:
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Player.Client, 1);
            if (Done()) return true;
        }
        return false;
    }
    void SendOnController(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Player.Controller));
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.Controller), Bytes.data(), Bits.Num(), true);
    }
    void SendOnAbilities(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Asc.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).Value);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Asc.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.State), Bytes.data(), Bits.Num(), true);
    }
    const FZorvItemEntry* RowOf(const UObject* Definition) const
    {
        for (const FZorvItemEntry& Entry : Player.Controller->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == Definition) return &Entry;
        return nullptr;
    }

    FUdpPlayer Player;
};

// Pickaxes of the table by their place in it, the first and one further on:
// whichever a locker picks, the login gives its tool, the client equips it
// and it harvests.
TEST_P(LockerPickaxeOverUdp, ALockersPickaxeIsEquippedByTheClientAndHarvestsATree)
{
    const auto Rows = CosmeticLoadoutRowData::Pickaxes();
    const size_t Pick = GetParam();
    ASSERT_LT(Pick, Rows.size());
    {
        SCOPED_TRACE(std::string(Rows[Pick].Id));
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
        // The locker service names the pickaxe with its type, as lockers do.
        FLockerSelection Locker;
        Locker.PickaxeId = "AthenaPickaxe:" + std::string(Rows[Pick].Id);
        World->LockerProvider = [Locker](std::string_view) -> std::optional<FLockerSelection> { return Locker; };
        const ZorvCosmeticLoadout::FPickaxe* Chosen = ZorvCosmeticLoadout::Pickaxes().Find(Rows[Pick].Id);
        ASSERT_NE(Chosen, nullptr);
        ASSERT_TRUE(Chosen->WeaponPath.has_value());
        const UObject* Tool = UAssetRegistry::GetOrCreate(*Chosen->WeaponPath);

        const ZorvMapProps::FMapProp* Tree = nullptr;
        for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
            if (Prop.Name.starts_with("Tree_") && !Prop.Name.starts_with("Tree_Shrub") &&
                !Prop.Name.starts_with("Tree_Bush"))
            {
                Tree = &Prop;
                break;
            }
        ASSERT_NE(Tree, nullptr);
        JoinPlayer(Player, "Woodcutter", FVector{Tree->Location.X + 120.0f, Tree->Location.Y, Tree->Location.Z}, "Foo",
                   FScriptedClient::FLoginId{"QTL", "acc-pickaxe"});
        ASSERT_FALSE(HasFailure());
        AZorvInventory* Inventory = Player.Controller->WorldInventory.Get();
        ASSERT_NE(Inventory, nullptr);

        // The locker's tool, and no other harvesting tool, is in the
        // inventory.
        const FZorvItemEntry* Pickaxe = RowOf(Tool);
        ASSERT_NE(Pickaxe, nullptr) << "the login did not give " << *Chosen->WeaponPath;
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        {
            if (Entry.ItemDefinition != nullptr && ZorvItemStacks::IsPickaxe(*Entry.ItemDefinition))
            {
                EXPECT_EQ(Entry.ItemDefinition, Tool);
            }
        }
        UObject* Wood = UAssetRegistry::GetOrCreate(WoodPath);
        std::erase_if(Inventory->Inventory.Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == Wood; });
        Inventory->Inventory.MarkArrayDirty();
        Pickaxe = RowOf(Tool);
        ASSERT_TRUE(StepUntil(300, [&] {
            return ChannelOf(*Player.Connection, Player.Controller) && ChannelOf(*Player.Connection, Player.State) &&
                   ChannelOf(*Player.Connection, Inventory) &&
                   World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).IsValid();
        }));
        TickTalking(*Player.Client, 10);

        // ServerExecuteInventoryItem with the row's guid: the pawn holds a
        // weapon of the tool.
        const FGuid Guid = Pickaxe->ItemGuid;
        FClientBits Execute;
        Execute.Bit(true).U32(Guid.A).U32(Guid.B).U32(Guid.C).U32(Guid.D);
        SendOnController("ServerExecuteInventoryItem", Execute);
        ASSERT_TRUE(StepUntil(300, [&] {
            const AZorvWeapon* Held = Player.Pawn->CurrentWeapon.Get();
            return Held != nullptr && Held->WeaponData == Tool;
        })) << "the pawn never held " << *Chosen->WeaponPath << "; " << Player.Connection->RpcStats.ToString();
        const AZorvWeapon* Held = Player.Pawn->CurrentWeapon.Get();
        const int32_t Swing = Held->PrimaryAbilitySpecHandle;
        ASSERT_NE(Swing, -1) << "the tool has no swing";

        FClientBits Activate;
        Activate.Bit(true).I32(Swing).Bit(true);
        Activate.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
        SendOnAbilities("ServerTryActivateAbility", Activate);
        TickTalking(*Player.Client, 20);

        // One hit on the tree: wood arrives.
        ASSERT_EQ(RowOf(Wood), nullptr);
        FClientBits Batch;
        Batch.Bit(true).I32(Swing);
        Batch.Bit(true).Bit(false).Bit(false).U16(8);
        Batch.U8(0).U8(1);
        Batch.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
        Batch.HitResultOnPath(Tree->Location, Player.Pawn->Location, Tree->CookedPath());
        Batch.Bit(true).Bit(false);
        SendOnAbilities("ServerAbilityRPCBatch", Batch);
        ASSERT_TRUE(StepUntil(300, [&] { return RowOf(Wood) != nullptr; })) << Player.Connection->RpcStats.ToString();
        EXPECT_GE(RowOf(Wood)->Count, 1);
        EXPECT_EQ(Player.Client->Unreadable, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Picks, LockerPickaxeOverUdp, ::testing::Values(size_t(0), size_t(200)));

} // namespace LockerPickaxeOverUdpTests
