// The systems that read an island's settings where a player stands answer
// from the plot: reloads, building costs, fall damage and the respawn time.

#include "Game/Creative/CreativeWorldTestKit.h"
#include "Rpc/RpcHandlerCall.h"
#include "TestKit/BuildingHandleTableTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Weapons/ReloadSystem.h"
#include "GameModes/Respawn.h"
#include "Game/Building/PlayerBuilding.h"

namespace vorel::test
{
namespace
{

class CreativeIslandReaders : public FCreativeWorldTest
{
protected:
    void SetUp() override
    {
        Start({{"RESPAWN_DELAY", "3"}});
        Owner = Join(0);
        Tick();
        ASSERT_EQ(PlotOf(Owner), 0);
        std::vector<std::string> Keys{"bInfiniteAmmo", "bInfiniteResources", "zone:FallDamageMultiplier", "RespawnTime"};
        std::vector<std::string> Values{"True", " true ", "0", "7"};
        ZorvCreative::SetIslandOptions(*Owner, &Keys, &Values);
    }
    // Where the owner stands for each case: on the island, or on the hub.
    FVector Where(bool bOnIsland) const { return bOnIsland ? OnPlot(0, 1000.0f, 1000.0f, 200.0f) : ZorvCreative::HubSpawn(*World); }
};

TEST_F(CreativeIslandReaders, ReloadsAndTheRespawnTimeReadTheIsland)
{
    APawn& Pawn = *Owner->Pawn.Get();
    for (const bool bOnIsland : {true, false})
    {
        Pawn.SetActorLocation(Where(bOnIsland));
        EXPECT_EQ(ZorvReloadSystem::IslandInfiniteAmmo(Pawn), bOnIsland);
        EXPECT_EQ(ZorvRespawn::Delay(*World, Where(bOnIsland)), bOnIsland ? 7.0f : 3.0f);
    }
}

TEST_F(CreativeIslandReaders, FallDamageIsOffWhereTheIslandSaysSo)
{
    APawn& Pawn = *Owner->Pawn.Get();
    UZorvHealthSet& Health = *UZorvHealthSet::Of(Owner->PlayerState.Get());
    for (const bool bOnIsland : {true, false})
    {
        UZorvHealthSet::Set(Health, UZorvHealthSet::EAttribute::Health, 100.0f);
        const FVector Ground = Where(bOnIsland);
        const FVector Top{Ground.X, Ground.Y, Ground.Z + 1300.0f};
        Pawn.TrackFallDamage(Top, APawn::MoveWalking);
        Pawn.TrackFallDamage(Top, APawn::MoveFalling);
        Pawn.TrackFallDamage(Ground, APawn::MoveWalking);
        EXPECT_EQ(Health.Health, bOnIsland ? 100.0f : 90.0f) << (bOnIsland ? "island" : "hub");
    }
}

TEST_F(CreativeIslandReaders, BuildingOnTheIslandCostsNothing)
{
    APawn& Pawn = *Owner->Pawn.Get();
    UObject* Wood = UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::WoodItem);
    for (const bool bOnIsland : {true, false})
    {
        FZorvItemEntry* Row = nullptr;
        for (FZorvItemEntry& Entry : Owner->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == Wood) Row = &Entry;
        if (Row == nullptr)
        {
            FZorvItemEntry Made(World->Random);
            Made.ItemDefinition = Wood;
            Row = &Owner->WorldInventory->Inventory.Add(Made);
        }
        Row->Count = 50;
        Pawn.SetActorLocation(Where(bOnIsland));
        FCreateBuildingActorData Request;
        Request.BuildLoc = FVector{Pawn.Location.X + 300.0f, Pawn.Location.Y, Pawn.Location.Z};
        Request.BuildingClassHandle = WoodWallHandle;
        CallControllerRpc("ServerCreateBuildingActor", *Owner, {Request});
        for (const FZorvItemEntry& Entry : Owner->WorldInventory->Inventory.Items)
        {
            if (Entry.ItemDefinition == Wood)
            {
                EXPECT_EQ(Entry.Count, bOnIsland ? 50 : 40) << bOnIsland;
            }
        }
    }
}

} // namespace
} // namespace vorel::test
