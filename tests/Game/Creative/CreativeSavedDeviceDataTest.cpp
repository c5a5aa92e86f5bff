// A device's item list and channels inside its saved options: the item-list
// text both ways, what a save keeps of a device, what a placement takes out,
// a copy's own list, and a client's reserved key never reaching a list.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePhone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::test
{
// Named: the creative tests share one unity file.
namespace saved_device_data
{

using Devices = ZorvCreativeDevices;
using FItem = ZorvCreativeDevices::FDeviceItem;
using FPairs = ZorvCreativeDevices::FOptionPairs;

constexpr std::string_view SpawnerPath = "/Game/Playset/Devices/Trap_Floor_Minigame_Spawner.Trap_Floor_Minigame_Spawner_C";
constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view Ammo = "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium";

std::vector<FItem> Decoded(std::string_view Text)
{
    std::vector<FItem> Items;
    for (const FItem& Item : Devices::DecodeItems(Text)) Items.push_back(Item);
    return Items;
}

TEST(CreativeSavedDeviceData, ItemTextRoundTripsAndPassesOverUnreadablePieces)
{
    const std::vector<FItem> List = {{std::string(Rifle), 1}, {std::string(Ammo), 30}, {std::string(Rifle), 2147483647}};
    const std::string Text = Devices::EncodeItems(List);
    EXPECT_EQ(Text, std::string(Rifle) + "*1|" + std::string(Ammo) + "*30|" + std::string(Rifle) + "*2147483647");
    EXPECT_EQ(Decoded(Text), List);
    EXPECT_EQ(Devices::EncodeItems({}), "");

    struct FCase
    {
        std::string Text;
        std::vector<FItem> Items;
    };
    const FCase Cases[] = {
        {"A.B*3||A.B*x|*4|NoStar.Here", {{"A.B", 3}}},
        {"/Game/A*B.C*2", {{"/Game/A*B.C", 2}}},
        {"A.B* 5 |A.B*+7|A.B*0|A.B*-1|A.B*2147483648", {{"A.B", 5}, {"A.B", 7}}},
        // A path the asset registry would refuse is unreadable like the rest.
        {"NoDot*3|A.B*1", {{"A.B", 1}}},
        {"", {}},
        {"|||", {}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Decoded(Case.Text), Case.Items) << Case.Text;

    // The range reads as it goes and starts over on a new walk.
    const Devices::FDecodedItems Range = Devices::DecodeItems("A.B*1|C.D*2");
    for (int Walk = 0; Walk < 2; ++Walk)
    {
        size_t Count = 0;
        for (const FItem& Item : Range) EXPECT_EQ(Item.Path, Count++ == 0 ? "A.B" : "C.D");
        EXPECT_EQ(Count, 2u);
    }
}

class CreativeSavedDevices : public FCreativeWorldTest
{
protected:
    void SetUp() override
    {
        // Islands are not saved: the shared test folder would hand this
        // test's devices to a later test's island.
        StartWithOwner({{"CREATIVE_SAVES", "0"}});
        Owner->Pawn->SetActorLocation(OnPlot(0));
        ZorvCreative::EnterIsland(*World, *Owner->Pawn.Get(), PlotState(0));
        Tick();
    }
    template <typename T = ABuildingTrap>
    T* Spawn(std::string_view Path = SpawnerPath)
    {
        T* Actor = static_cast<T*>(World->SpawnActor(GUClassArray::StaticClassForPath<T>(Path)));
        Actor->SetActorLocation(OnPlot(0));
        return Actor;
    }
};

TEST_F(CreativeSavedDevices, ASaveKeepsTheOptionsAndAnItemDevicesList)
{
    ABuildingTrap* Spawner = Spawn();
    EXPECT_EQ(Devices::SavedOptions(*World, *Spawner), std::nullopt) << "nothing to keep";

    ZorvCreativeOptions::Set(*World, *Spawner, FPairs{{"Speed", "2"}});
    EXPECT_EQ(Devices::SavedOptions(*World, *Spawner), (FPairs{{"Speed", "2"}})) << "options alone";
    // An empty list adds nothing.
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner);
    EXPECT_EQ(Devices::SavedOptions(*World, *Spawner), (FPairs{{"Speed", "2"}}));

    ABuildingTrap* Bare = Spawn();
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Bare) = {{std::string(Ammo), 30}};
    EXPECT_EQ(Devices::SavedOptions(*World, *Bare), (FPairs{{"__VorelItems", std::string(Ammo) + "*30"}}));

    // Only an item device keeps a list.
    ABuildingActor* Piece = Spawn<ABuildingActor>("/Game/Playset/Props/Crate.Crate_C");
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Piece) = {{std::string(Ammo), 30}};
    EXPECT_EQ(Devices::SavedOptions(*World, *Piece), std::nullopt);
}

TEST_F(CreativeSavedDevices, ChannelsTravelBesideTheItems)
{
    ABuildingTrap* Spawner = Spawn();
    ZorvCreativeOptions::Set(*World, *Spawner, FPairs{{"Speed", "2"}});
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner) = {{std::string(Ammo), 30}};
    ZorvCreativeMessages::Set(*World, *Spawner, "TriggerOnPickedUpItem", {"Picked"});
    const std::optional<FPairs> Saved = Devices::SavedOptions(*World, *Spawner);
    ASSERT_TRUE(Saved);
    ASSERT_EQ(Saved->size(), 3u);
    EXPECT_EQ((*Saved)[1], (std::pair<std::string, std::string>{"__VorelItems", std::string(Ammo) + "*30"}));
    EXPECT_EQ((*Saved)[2].first, "__VorelChannels");

    ABuildingTrap* Placed = Spawn();
    EXPECT_EQ(Devices::RestoreSaved(*World, *Placed, *Saved), (FPairs{{"Speed", "2"}}));
    EXPECT_EQ(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Placed), Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner));
    EXPECT_EQ(ZorvCreativeMessages::Encode(*World, *Placed), ZorvCreativeMessages::Encode(*World, *Spawner));
}

TEST_F(CreativeSavedDevices, APlacementRestoresTheFirstListAndKeepsTheRest)
{
    ABuildingTrap* Spawner = Spawn();
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner) = {{"Old.Item", 1}};
    const FPairs Rest = Devices::RestoreSaved(
        *World, *Spawner,
        {{"Speed", "2"}, {"__VorelItems", std::string(Rifle) + "*1|bad"}, {"__vorelitems", "A.B*1"}, {"__VorelItems", "C.D*2"}});
    EXPECT_EQ(Rest, (FPairs{{"Speed", "2"}, {"__vorelitems", "A.B*1"}, {"__VorelItems", "C.D*2"}}));
    EXPECT_EQ(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner), (std::vector<FItem>{{std::string(Rifle), 1}}));

    // A text that decodes to nothing empties the list.
    Devices::RestoreSaved(*World, *Spawner, {{"__VorelItems", "junk"}});
    EXPECT_TRUE(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner).empty());

    // Anyone else's saved list is dropped without effect.
    ABuildingActor* Piece = Spawn<ABuildingActor>("/Game/Playset/Props/Crate.Crate_C");
    EXPECT_EQ(Devices::RestoreSaved(*World, *Piece, {{"__VorelItems", "A.B*1"}, {"__VorelChannels", "x"}}), FPairs{});
    EXPECT_TRUE(World->GetSubsystem<Devices::FState>().ItemLists.find(TWeakObjectPtr<AActor>(Piece)) ==
                World->GetSubsystem<Devices::FState>().ItemLists.end());
}

TEST_F(CreativeSavedDevices, ACopyGetsAListOfItsOwn)
{
    ABuildingTrap* Source = Spawn();
    ABuildingTrap* Copy = Spawn();
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Source) = {{std::string(Rifle), 1}, {std::string(Ammo), 30}};
    ZorvCreativePhone::CopySettings(*World, *Source, *Copy);
    EXPECT_EQ(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Copy), Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Source));
    Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Source).pop_back();
    EXPECT_EQ(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Copy).size(), 2u);
    EXPECT_EQ(ZorvCreativeOptions::StoredText(*World, *Copy, "__VorelItems"), nullptr) << "the reserved key is no option";
}

// A client may not set the server's reserved keys: its "__VorelItems" never
// reaches a spawner's list, neither at once nor through a save and a reload.
TEST_F(CreativeSavedDevices, AClientsReservedKeyNeverReachesTheList)
{
    ABuildingTrap* Spawner = Spawn();
    std::vector<std::string> Keys = {"__VorelItems"};
    std::vector<std::string> Values = {std::string(Rifle) + "*999"};
    ZorvCreativeOptions::Update(*Owner, FRpcObjectOrPathRef{Spawner, nullptr}, &Keys, &Values);
    EXPECT_EQ(ZorvCreativeOptions::StoredText(*World, *Spawner, "__VorelItems"), nullptr);
    const std::optional<FPairs> Saved = Devices::SavedOptions(*World, *Spawner);
    ABuildingTrap* Reloaded = Spawn();
    if (Saved) ZorvCreativeOptions::Set(*World, *Reloaded, Devices::RestoreSaved(*World, *Reloaded, *Saved));
    EXPECT_TRUE(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Spawner).empty());
    EXPECT_TRUE(Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Reloaded).empty());
}

} // namespace saved_device_data
} // namespace vorel::test
