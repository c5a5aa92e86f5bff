// The building commands as the reception hands them over: placement (its
// class fall-backs, duplicate sends, cost, reach and rate), edit start,
// edit and end (teams, locks, rotation, health), repair, the material line,
// map pieces and their stand-ins, and the known-class rule of the client's
// building class.

#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/MatchTestKit.h"
#include "RpcHandlerCall.h"

#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

using H = NativeRpcHandlers;

constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
constexpr std::string_view WoodFloor = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C";
constexpr std::string_view StoneWall = "/Game/Building/ActorBlueprints/Player/Stone/L1/PBWA_S1_Solid.PBWA_S1_Solid_C";

class BuildingHandlers : public ::testing::Test
{
protected:
    APlayerController* Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        Player = AddMatchPlayer(*World, 0);
        Player->Pawn->SetActorLocation(FVector{1000.0f, 2000.0f, 500.0f});
        return Player;
    }
    APlayerController* Other()
    {
        APlayerController* Second = AddMatchPlayer(*World, 1);
        Second->Pawn->SetActorLocation(FVector{1100.0f, 2000.0f, 500.0f});
        return Second;
    }
    // Sets the player's stack of the item (players start with resources).
    FZorvItemEntry& Give(APlayerController& Who, std::string_view Item, int32_t Count)
    {
        for (FZorvItemEntry& Row : Who.WorldInventory->Inventory.Items)
            if (Row.ItemDefinition == UAssetRegistry::GetOrCreate(Item))
            {
                Row.Count = Count;
                return Row;
            }
        FZorvItemEntry Row(World->Random);
        Row.ItemDefinition = UAssetRegistry::GetOrCreate(Item);
        Row.Count = Count;
        return Who.WorldInventory->Inventory.Add(Row);
    }
    int32_t CountOf(APlayerController& Who, std::string_view Item)
    {
        for (const FZorvItemEntry& Row : Who.WorldInventory->Inventory.Items)
            if (Row.ItemDefinition == UAssetRegistry::GetOrCreate(Item)) return Row.Count;
        return -1;
    }
    void Place(APlayerController& Who, uint32_t Handle, const FVector& Where, float Yaw = 0.0f)
    {
        FCreateBuildingActorData Request;
        Request.BuildLoc = Where;
        Request.BuildRot = FRotator{0.0f, Yaw, 0.0f};
        Request.BuildingClassHandle = Handle;
        CallControllerRpc("ServerCreateBuildingActor", Who, {Request});
    }
    std::vector<ABuildingActor*> Pieces() const
    {
        std::vector<ABuildingActor*> Out;
        for (ABuildingActor* Piece : World->GetSubsystem<BuildingStructuralSupportSystem>().Registered)
            if (Piece->bPlayerPlaced) Out.push_back(Piece);
        return Out;
    }
    ABuildingActor* PlaceOne(std::string_view ClassPath, const FVector& Where, float Yaw = 0.0f)
    {
        return H::PlacePlayerBuilding(*World, *H::KnownBuildingClassFor(ClassPath), Where, false, Yaw);
    }
    void BeginEdit(APlayerController& Who, ABuildingActor& Piece)
    {
        CallControllerRpc("ServerBeginEditingBuildingActor", Who, {static_cast<UObject*>(&Piece)});
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player = nullptr;
};

TEST_F(BuildingHandlers, APlacementSpawnsRegistersAndCharges7WoodDownTo0AndARepeatIsADuplicate)
{
    Start();
    Give(*Player, H::WoodItem, 7);
    FLogCapture Log;
    const FVector Where{1200.0f, 2000.0f, 500.0f};
    Place(*Player, WoodWallHandle, Where, 90.0f);
    ASSERT_EQ(Pieces().size(), 1u) << Log.Text();
    ABuildingActor& Wall = *Pieces()[0];
    EXPECT_EQ(Wall.Location, Where);
    EXPECT_EQ(Wall.Rotation, (FRotator{0.0f, 90.0f, 0.0f}));
    EXPECT_EQ(Wall.BuildingType, EZorvBuildingType::Wall);
    EXPECT_EQ(Wall.Team, std::optional<uint8_t>(Player->PlayerState->TeamIndex));
    EXPECT_EQ(Wall.Role, ENetRole::Authority);
    EXPECT_TRUE(Wall.bUnderConstruction);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(&Wall));
    EXPECT_EQ(CountOf(*Player, H::WoodItem), 0) << "the piece is built whatever the player holds";
    EXPECT_TRUE(Log.Contains("deducted 10 x WoodItemData -> 0"));
    EXPECT_EQ(Player->Pawn->RepAnimMontageInfo.AnimMontage, UAssetRegistry::GetOrCreate(H::PlacementMontage));

    Give(*Player, H::StoneItem, 30);
    Place(*Player, WoodWallHandle, Where, 90.0f);
    EXPECT_EQ(Pieces().size(), 1u);
    EXPECT_TRUE(Log.Contains("a 0 is already standing at (1200.00, 2000.00, 500.00),90, ignoring (duplicate send)"));
    EXPECT_EQ(CountOf(*Player, H::StoneItem), 30);
}

TEST_F(BuildingHandlers, AnUnknownHandleFallsBackToTheClientsBuildingClassElseIsUncalibrated)
{
    Start();
    FLogCapture Log;
    Place(*Player, UnknownHandle, FVector{1200.0f, 2000.0f, 500.0f});
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(Log.Contains("BuildingClassHandle 509 is not in the handle table, falling back to '(nothing)'"));
    EXPECT_TRUE(Log.Contains("handle 509 is uncalibrated and CurrentWeapon '' has no known building actor class, "
                             "ignoring"));

    // The client names its class on the broadcast-info actor first.
    auto* Info = Player->BroadcastRemoteClientInfo.Get();
    ASSERT_NE(Info, nullptr);
    const FRpcDef& Set = H::BroadcastRemoteClientInfoRpcs().at("ServerSetPlayerBuildableClass");
    FRpcArgs Args(1);
    Args[0] = std::string(WoodFloor);
    Set.Handler(Set, *Info, Args);
    ASSERT_EQ(Player->Pawn->BuildableClassPath, std::optional<std::string>(WoodFloor));
    Place(*Player, UnknownHandle, FVector{1200.0f, 2000.0f, 500.0f});
    ASSERT_EQ(Pieces().size(), 1u);
    EXPECT_EQ(Pieces()[0]->BuildingType, EZorvBuildingType::Floor);
    EXPECT_TRUE(Log.Contains(std::string("falling back to '") + std::string(WoodFloor) + "'"));

    // A path no content knows makes no class and leaves the choice as it was.
    for (const std::string Path : {"/Game/Invented/Thing.Thing_C", "/Game/Building/X/PBWA_W1_Solid_Bogus.Nope_C",
                                   "no-dot-at-all"})
    {
        Args[0] = Path;
        Set.Handler(Set, *Info, Args);
        EXPECT_EQ(Player->Pawn->BuildableClassPath, std::optional<std::string>(WoodFloor)) << Path;
    }
    Args[0] = std::monostate{};
    Set.Handler(Set, *Info, Args);
    EXPECT_TRUE(Log.Contains("-> (no path)"));
    EXPECT_EQ(Player->Pawn->BuildableClassPath, std::optional<std::string>(WoodFloor));
}

TEST_F(BuildingHandlers, SkipBuildingSpawnStillPlaysTheMontageAndSpawnsNothing)
{
    Start({{"SKIP_BUILDING_SPAWN", "1"}});
    FLogCapture Log;
    Place(*Player, WoodWallHandle, FVector{1200.0f, 2000.0f, 500.0f});
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(Log.Contains(std::string("SKIP_BUILDING_SPAWN=1, not spawning (class would have been ") +
                             std::string(WoodWall)));
    EXPECT_EQ(Player->Pawn->RepAnimMontageInfo.AnimMontage, UAssetRegistry::GetOrCreate(H::PlacementMontage));
}

TEST_F(BuildingHandlers, APlacementFarFromThePawnOrFasterThanAPlayerBuildsIsRefused)
{
    Start();
    FLogCapture Log;
    Place(*Player, WoodWallHandle, FVector{1000.0f + H::InteractReach + 10.0f, 2000.0f, 500.0f});
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(Log.Contains("beyond 2500 of " + Player->Name.ToString() + "'s pawn"));
    // The edge of the reach is in.
    Place(*Player, WoodWallHandle, FVector{1000.0f + H::InteractReach, 2000.0f, 500.0f});
    EXPECT_EQ(Pieces().size(), 1u);

    // A burst of distinct placements within one instant: the budget runs
    // out after the burst, then refills with time.
    const FVector At = Player->Pawn->Location;
    for (int Index = 0; Index < 60; ++Index)
        Place(*Player, WoodWallHandle, FVector{At.X, At.Y, At.Z + 8.0f * float(Index)});
    EXPECT_EQ(Pieces().size(), size_t(H::PlacementBurst));
    World->TimeSeconds += 0.5f;
    Place(*Player, WoodWallHandle, FVector{At.X, At.Y + 600.0f, At.Z});
    EXPECT_EQ(Pieces().size(), size_t(H::PlacementBurst) + 1);
}

TEST_F(BuildingHandlers, EditingOtherTeamsPiecesAndLockedPiecesIsRefused)
{
    struct FCase
    {
        std::optional<uint8_t> PieceTeam;
        const char* EnemyBuilds;
        bool bBegins;
    } Cases[] = {{4, nullptr, false}, {4, "1", true}, {4, "true", false}, {3, nullptr, true}, {std::nullopt, nullptr, true}};
    for (const FCase& Case : Cases)
    {
        std::vector<FSettingPair> Settings;
        if (Case.EnemyBuilds != nullptr) Settings.push_back({"EDIT_ENEMY_BUILDS", Case.EnemyBuilds});
        Start(Settings);
        Player->PlayerState->TeamIndex = 3;
        Give(*Player, H::EditToolItem, 1);
        ABuildingActor* Piece = PlaceOne(WoodWall, FVector{1200.0f, 2000.0f, 500.0f});
        Piece->Team = Case.PieceTeam;
        FLogCapture Log;
        BeginEdit(*Player, *Piece);
        EXPECT_EQ(Piece->EditingPlayer.Get() == Player->PlayerState.Get(), Case.bBegins) << Log.Text();
        if (!Case.bBegins)
        {
            EXPECT_TRUE(Log.Contains("- team 4's build, " + Player->PlayerState->Name.ToString() +
                                     " is team 3; refused (EDIT_ENEMY_BUILDS=1 allows)"))
                << Log.Text();
            continue;
        }
        AZorvWeapon* Tool = Player->Pawn->CurrentWeapon.Get();
        ASSERT_NE(Tool, nullptr);
        EXPECT_EQ(Tool->EditTarget.Get(), Piece);
        // The lock is this player's: another player is refused, the holder may begin again.
        APlayerController* Second = Other();
        Second->PlayerState->TeamIndex = 3;
        Give(*Second, H::EditToolItem, 1);
        BeginEdit(*Second, *Piece);
        EXPECT_EQ(Piece->EditingPlayer.Get(), Player->PlayerState.Get());
        EXPECT_TRUE(Log.Contains("- already locked to ")) << Log.Text();
        BeginEdit(*Player, *Piece);
        EXPECT_EQ(Piece->EditingPlayer.Get(), Player->PlayerState.Get());
        // The end gives it up.
        CallControllerRpc("ServerEndEditingBuildingActor", *Player, {static_cast<UObject*>(Piece)});
        EXPECT_EQ(Piece->EditingPlayer.Get(), nullptr);
        EXPECT_EQ(Tool->EditTarget.Get(), nullptr);
    }
}

TEST_F(BuildingHandlers, AnEditWithoutTheEditToolOrFarAwayDoesNotBegin)
{
    Start();
    ABuildingActor* Piece = PlaceOne(WoodWall, FVector{1200.0f, 2000.0f, 500.0f});
    FLogCapture Log;
    BeginEdit(*Player, *Piece);
    EXPECT_EQ(Piece->EditingPlayer.Get(), nullptr);
    EXPECT_TRUE(Log.Contains("no EditTool in this player's inventory, ignoring"));
    Give(*Player, H::EditToolItem, 1);
    ABuildingActor* Far = PlaceOne(WoodWall, FVector{9000.0f, 2000.0f, 500.0f});
    BeginEdit(*Player, *Far);
    EXPECT_EQ(Far->EditingPlayer.Get(), nullptr);
    EXPECT_TRUE(Log.Contains("beyond 2500 of " + Player->Name.ToString() + "'s pawn, refusing"));
}

TEST_F(BuildingHandlers, AnEditTurnsThePieceAboutItsCentroidAndKeepsOrRebuildsItsHealth)
{
    for (const char* KeepHealth : {"1", "0"})
    {
        Start({{"EDIT_KEEP_HEALTH", KeepHealth}});
        Give(*Player, H::EditToolItem, 1);
        ABuildingActor* Old = PlaceOne(WoodWall, FVector{1200.0f, 2000.0f, 500.0f}, 90.0f);
        Old->Team = Player->PlayerState->TeamIndex;
        Old->Health = Old->MaxHealth / 2;
        const FVector Centroid = FBuildingSupportCellIndex::CentroidOf(Old->Location, 0, 90.0f);
        BeginEdit(*Player, *Old);
        ASSERT_EQ(Old->EditingPlayer.Get(), Player->PlayerState.Get());
        FLogCapture Log;
        CallControllerRpc("ServerEditBuildingActor", *Player,
                          {static_cast<UObject*>(Old), std::string(StoneWall), uint8_t(3), true});
        EXPECT_TRUE(Old->bActorIsBeingDestroyed);
        std::vector<ABuildingActor*> Now = Pieces();
        ASSERT_EQ(Now.size(), 1u) << Log.Text();
        ABuildingActor& New = *Now[0];
        EXPECT_EQ(New.Rotation.Yaw, 0.0f) << "90 + 3 x 90 is 360, which is 0";
        EXPECT_EQ(FBuildingSupportCellIndex::CentroidOf(New.Location, 0, 0.0f), Centroid);
        EXPECT_EQ(New.Material, EBuildingMaterial::Stone);
        EXPECT_TRUE(New.bMirrored);
        EXPECT_EQ(New.Team, std::optional<uint8_t>(Player->PlayerState->TeamIndex));
        EXPECT_EQ(New.EditingPlayer.Get(), nullptr);
        EXPECT_EQ(Player->Pawn->CurrentWeapon->EditTarget.Get(), nullptr);
        EXPECT_TRUE(New.bUnderConstruction);
        if (std::string_view(KeepHealth) == "1")
            EXPECT_NEAR(New.RampTargetHealth, New.MaxHealth / 2, 1) << "it hardens back to half of its own maximum";
        else
            EXPECT_EQ(New.RampTargetHealth, New.MaxHealth) << "it builds in like a new piece";
        EXPECT_TRUE(Log.Contains("(RotationIterations=3, from=(1200.00, 2000.00, 500.00)/90")) << Log.Text();
    }
}

TEST_F(BuildingHandlers, AnEditNeedsTheLockAndAClassTheContentKnows)
{
    Start();
    Give(*Player, H::EditToolItem, 1);
    ABuildingActor* Old = PlaceOne(WoodWall, FVector{1200.0f, 2000.0f, 500.0f});
    FLogCapture Log;
    CallControllerRpc("ServerEditBuildingActor", *Player, {static_cast<UObject*>(Old), std::string(StoneWall)});
    EXPECT_TRUE(Log.Contains("not this player's edit lock, ignoring"));
    BeginEdit(*Player, *Old);
    CallControllerRpc("ServerEditBuildingActor", *Player, {static_cast<UObject*>(Old), std::string("/Game/X/Made_Up.Made_Up_C")});
    EXPECT_TRUE(Log.Contains("'/Game/X/Made_Up.Made_Up_C' is not a known building class, ignoring"));
    CallControllerRpc("ServerEditBuildingActor", *Player, {static_cast<UObject*>(Old)});
    EXPECT_TRUE(Log.Contains("named no resolvable NewBuildingClass path, ignoring"));
    EXPECT_FALSE(Old->bActorIsBeingDestroyed);
}

TEST_F(BuildingHandlers, ARepairCostsItsShareOfTenAndHealsWhatTheStackPaysFor)
{
    struct FCase
    {
        int32_t Stone;
        int32_t Target;
        int32_t Left;
    } Cases[] = {{1, 166, 0}, {10, 200, 7}};
    for (const FCase& Case : Cases)
    {
        Start();
        ABuildingActor* Piece = PlaceOne(StoneWall, FVector{1200.0f, 2000.0f, 500.0f});
        Piece->bUnderConstruction = false;
        Piece->MaxHealth = 200;
        Piece->Health = 150;
        Give(*Player, H::StoneItem, Case.Stone);
        FLogCapture Log;
        CallControllerRpc("ServerRepairBuildingActor", *Player, {static_cast<UObject*>(Piece)});
        EXPECT_EQ(Piece->RampTargetHealth, Case.Target) << Log.Text();
        EXPECT_EQ(CountOf(*Player, H::StoneItem), Case.Left);
    }
    // Nothing to pay with.
    Start();
    Give(*Player, H::StoneItem, 0);
    ABuildingActor* Piece = PlaceOne(StoneWall, FVector{1200.0f, 2000.0f, 500.0f});
    Piece->Health = Piece->MaxHealth - 10;
    FLogCapture Log;
    CallControllerRpc("ServerRepairBuildingActor", *Player, {static_cast<UObject*>(Piece)});
    EXPECT_TRUE(Log.Contains("no StoneItemData to repair"));
}

TEST_F(BuildingHandlers, TheMaterialLineNamesTheResourceAndMapPathsMustBeStandingKitPieces)
{
    Start();
    FLogCapture Log;
    CallControllerRpc("ServerOnMaterialSelection", *Player, {uint8_t(3), uint8_t(2)});
    CallControllerRpc("ServerOnMaterialSelection", *Player, {uint8_t(9)});
    EXPECT_TRUE(Log.Contains("ServerOnMaterialSelection - " + Player->Name.ToString() + " selected ResourceType=3 (Permanite) Level=2"));
    EXPECT_TRUE(Log.Contains("ServerOnMaterialSelection - " + Player->Name.ToString() + " selected ResourceType=9 (None) Level=0"));

    // A map path that is not a "PBWA_" kit piece, or not in the prop bake.
    for (const std::string Path : {"/Game/Maps/Town.Town:PersistentLevel.Barrel_3",
                                   "/Game/Maps/Town.Town:PersistentLevel.pbwa_W1_Solid_12"})
    {
        CallControllerRpc("ServerBeginEditingBuildingActor", *Player, {Path});
        EXPECT_TRUE(Log.Contains("named no building actor this server can resolve (")) << Path;
        EXPECT_TRUE(Log.Contains(Path)) << Path;
        EXPECT_EQ(World->MapActorRegistry.Find(Path), nullptr) << "no stand-in is made";
    }
    EXPECT_EQ(Log.CountOf("is not a standing kit piece in the props bake - not editable"), 1u);
    EXPECT_EQ(H::MapPieceForEdit(*Player, Player->Pawn.Get(), "/Game/Maps/Town.Town:PersistentLevel.PBWA_"), nullptr)
        << "the prefix alone is no piece";
}

TEST_F(BuildingHandlers, RemovingAStandInTellsTheClientsWithoutAChannelForIt)
{
    Start();
    APlayerController* Second = Other();
    const std::string Path = "/Game/Maps/Town.Town:PersistentLevel.PBWA_W1_Solid_3";
    auto* Proxy = World->MapActorRegistry.GetOrCreate<ABuildingActor>(Path);
    ASSERT_NE(Proxy, nullptr);
    Proxy->bMapPieceForEdit = true;
    Proxy->SetReplicates(true);
    World->NetDriver->AddNetworkActor(*Proxy);
    FMatchChannels Channels;
    Channels.Open(*World->NetDriver->GetClientConnections()[0], Proxy);
    FLogCapture Log;
    H::RemoveMapPieceForEdit(*World, *Proxy, FVector{});
    EXPECT_EQ(Log.CountOf("UActorChannel.SendDestructionInfo: ChIndex="), 1u) << Log.Text();
    EXPECT_TRUE(Proxy->bActorIsBeingDestroyed);
    ASSERT_NE(Second, nullptr);
    Channels.Clear(*World);
}

TEST(BuildingOperations, YawsResourcesAndNames)
{
    const struct
    {
        float In;
        float Out;
    } Yaws[] = {{360.0f, 0.0f}, {180.0f, 180.0f}, {-180.0f, 180.0f}, {270.0f, -90.0f}, {-450.0f, -90.0f}, {540.0f, 180.0f}};
    for (const auto& Yaw : Yaws) EXPECT_EQ(H::NormalizeYaw(Yaw.In), Yaw.Out) << Yaw.In;
    EXPECT_EQ(H::BuildingResourcePathFor("/Game/B/WOOD/x.y"), std::optional<std::string_view>(H::WoodItem));
    EXPECT_EQ(H::BuildingResourcePathFor("/Game/B/Stone/Metal/x.y"), std::optional<std::string_view>(H::StoneItem));
    EXPECT_EQ(H::BuildingResourcePathFor("/Game/B/x.y"), std::nullopt);
    EXPECT_EQ(H::BuildingResourcePathFor(uint8_t(3)), std::optional<std::string_view>(H::MetalItem));
    EXPECT_EQ(H::BuildingResourcePathFor(uint8_t(0)), std::nullopt);
    EXPECT_EQ(H::ResourceNameFor(0), "Wood");
    EXPECT_EQ(H::ResourceNameFor(4), "None");
    EXPECT_NE(H::KnownBuildingClassFor(WoodWall), nullptr);
    EXPECT_EQ(H::KnownBuildingClassFor("/Game/Made/Up.Up_C"), nullptr);
}

} // namespace
