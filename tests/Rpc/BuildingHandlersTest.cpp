// The building commands as the reception hands them over: placement (its
// class fall-backs, duplicate sends, cost, reach and rate), edit start,
// edit and end (teams, locks, rotation, health), repair, the material line,
// map pieces and their stand-ins, and the known-class rule of the client's
// building class.

#include "RpcHandlerCall.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcGates.h"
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

namespace H = NativeRpcHandlers;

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
        return ZorvPlayerBuilding::PlacePlayerBuilding(*World, *ZorvPlayerBuilding::KnownBuildingClassFor(ClassPath), Where, false, Yaw);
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
    Give(*Player, ZorvPlayerBuilding::WoodItem, 7);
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
    EXPECT_EQ(CountOf(*Player, ZorvPlayerBuilding::WoodItem), 0) << "the piece is built whatever the player holds";
    EXPECT_TRUE(Log.Contains("deducted 10 x WoodItemData -> 0"));
    EXPECT_EQ(Player->Pawn->RepAnimMontageInfo.AnimMontage, UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::PlacementMontage));

    Give(*Player, ZorvPlayerBuilding::StoneItem, 30);
    Place(*Player, WoodWallHandle, Where, 90.0f);
    EXPECT_EQ(Pieces().size(), 1u);
    EXPECT_TRUE(Log.Contains("a 0 is already standing at (1200.00, 2000.00, 500.00),90, ignoring (duplicate send)"));
    EXPECT_EQ(CountOf(*Player, ZorvPlayerBuilding::StoneItem), 30);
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
    EXPECT_EQ(Player->Pawn->RepAnimMontageInfo.AnimMontage, UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::PlacementMontage));
}

TEST_F(BuildingHandlers, APlacementFarFromThePawnOrFasterThanAPlayerBuildsIsRefused)
{
    Start();
    FLogCapture Log;
    Place(*Player, WoodWallHandle, FVector{1000.0f + RpcGates::InteractReach + 10.0f, 2000.0f, 500.0f});
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(Log.Contains("beyond 2500 of " + Player->Name.ToString() + "'s pawn"));
    // The edge of the reach is in.
    Place(*Player, WoodWallHandle, FVector{1000.0f + RpcGates::InteractReach, 2000.0f, 500.0f});
    EXPECT_EQ(Pieces().size(), 1u);

    // A burst of distinct placements within one instant: the budget runs
    // out after the burst, then refills with time.
    const FVector At = Player->Pawn->Location;
    for (int Index = 0; Index < 60; ++Index)
        Place(*Player, WoodWallHandle, FVector{At.X, At.Y, At.Z + 8.0f * float(Index)});
    EXPECT_EQ(Pieces().size(), size_t(RpcGates::PlacementBurst));
    World->TimeSeconds += 0.5f;
    Place(*Player, WoodWallHandle, FVector{At.X, At.Y + 600.0f, At.Z});
    EXPECT_EQ(Pieces().size(), size_t(RpcGates::PlacementBurst) + 1);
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
        Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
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
        Give(*Second, ZorvPlayerBuilding::EditToolItem, 1);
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
    // Every player logs in with the edit tool: take it away.
    std::vector<FZorvItemEntry>& Rows = Player->WorldInventory->Inventory.Items;
    std::erase_if(Rows, [](const FZorvItemEntry& Row) { return Row.ItemDefinition == UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::EditToolItem); });
    Player->WorldInventory->Inventory.MarkArrayDirty();
    ABuildingActor* Piece = PlaceOne(WoodWall, FVector{1200.0f, 2000.0f, 500.0f});
    FLogCapture Log;
    BeginEdit(*Player, *Piece);
    EXPECT_EQ(Piece->EditingPlayer.Get(), nullptr);
    EXPECT_TRUE(Log.Contains("no EditTool in this player's inventory, ignoring"));
    Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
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
        Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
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
    Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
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
        Give(*Player, ZorvPlayerBuilding::StoneItem, Case.Stone);
        FLogCapture Log;
        CallControllerRpc("ServerRepairBuildingActor", *Player, {static_cast<UObject*>(Piece)});
        EXPECT_EQ(Piece->RampTargetHealth, Case.Target) << Log.Text();
        EXPECT_EQ(CountOf(*Player, ZorvPlayerBuilding::StoneItem), Case.Left);
    }
    // Nothing to pay with.
    Start();
    Give(*Player, ZorvPlayerBuilding::StoneItem, 0);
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
    EXPECT_EQ(ZorvPlayerBuilding::MapPieceForEdit(*Player, Player->Pawn.Get(), "/Game/Maps/Town.Town:PersistentLevel.PBWA_"), nullptr)
        << "the prefix alone is no piece";
}

TEST_F(BuildingHandlers, AMapPieceNameIsTheTextAfterTheLastSeparatorAndStartsWithTheKitPrefix)
{
    Start();
    // A name that passes goes on to the prop bake, which knows none of
    // these, and says so; one that fails is dropped without a word.
    struct FCase
    {
        const char* Path;
        bool bNamePasses;
    } Cases[] = {
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA_", true},
        {"/Game/Maps/Town.Town:PersistentLevel.pBwA_", true},
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA_Invented_9", true},
        {"PBWA_", true},
        {"/Game/Maps/Town.Town:PersistentLevel.PBWA", false},
        {"/Game/Maps/Town.Town:PersistentLevel.PBW_Solid", false},
        {"/Game/Maps/PBWA_Town.Town:PersistentLevel.Barrel_3", false},
        {"/Game/Maps/Town.PBWA_Solid:Barrel_3", false},
        {"", false},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Log;
        EXPECT_EQ(ZorvPlayerBuilding::MapPieceForEdit(*Player, Player->Pawn.Get(), Case.Path), nullptr) << Case.Path;
        EXPECT_EQ(Log.CountOf("is not a standing kit piece in the props bake - not editable"), Case.bNamePasses ? 1u : 0u)
            << Case.Path << "\n" << Log.Text();
    }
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
    ZorvPlayerBuilding::RemoveMapPieceForEdit(*World, *Proxy, FVector{});
    EXPECT_EQ(Log.CountOf("UActorChannel.SendDestructionInfo: ChIndex="), 1u) << Log.Text();
    EXPECT_TRUE(Proxy->bActorIsBeingDestroyed);
    ASSERT_NE(Second, nullptr);
    Channels.Clear(*World);
}

// The baked map's own props, un-instanced, picked by kind: the Which-th with
// a "PBWA_" name (or, for Other, the Which-th prop without one).
const ZorvMapProps::FMapProp& BakedProp(EMapPieceKind Kind, size_t Which = 0)
{
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        if (Prop.Instance || Prop.Kind != Kind) continue;
        if (Prop.Name.starts_with("PBWA_") != (Kind != EMapPieceKind::Other)) continue;
        if (Which-- == 0) return Prop;
    }
    ADD_FAILURE() << "the small map bakes too few props of kind " << ToString(Kind);
    return ZorvMapProps::All().front();
}

TEST_F(BuildingHandlers, BakedKitPiecesGetAStandInOfTheirTypeAndTheRestAreRefused)
{
    Start();
    Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
    ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    enum class EBefore { Nothing, Destroyed, Scheduled, OutOfReach };
    constexpr std::string_view Unresolved = "named no building actor this server can resolve (";
    constexpr std::string_view NotStanding = "is not a standing kit piece in the props bake - not editable";
    const struct
    {
        EMapPieceKind Kind;
        size_t Which;
        EBefore Before;
        std::optional<EZorvBuildingType> Type; // none: refused
        std::string_view Line;
    } Cases[] = {
        {EMapPieceKind::Wall, 0, EBefore::Nothing, EZorvBuildingType::Wall, "is up for editing"},
        {EMapPieceKind::Floor, 0, EBefore::Nothing, EZorvBuildingType::Floor, "is up for editing"},
        {EMapPieceKind::Stairs, 0, EBefore::Nothing, EZorvBuildingType::Stairs, "is up for editing"},
        {EMapPieceKind::Roof, 0, EBefore::Nothing, EZorvBuildingType::Roof, "is up for editing"},
        {EMapPieceKind::Pillar, 0, EBefore::Nothing, std::nullopt, Unresolved},
        {EMapPieceKind::Other, 0, EBefore::Nothing, std::nullopt, Unresolved},
        {EMapPieceKind::Wall, 1, EBefore::Destroyed, std::nullopt, NotStanding},
        {EMapPieceKind::Wall, 2, EBefore::Scheduled, std::nullopt, NotStanding},
        {EMapPieceKind::Floor, 1, EBefore::OutOfReach, std::nullopt, "lies beyond 2500 of"},
    };
    for (const auto& Case : Cases)
    {
        const ZorvMapProps::FMapProp& Prop = BakedProp(Case.Kind, Case.Which);
        const std::string Path = Prop.CookedPath();
        SCOPED_TRACE(Path);
        const float Away = Case.Before == EBefore::OutOfReach ? 3000.0f : 100.0f;
        Player->Pawn->SetActorLocation(FVector{Prop.Location.X + Away, Prop.Location.Y, Prop.Location.Z});
        if (Case.Before == EBefore::Destroyed) Structures.Destroyed.insert(Prop.Index);
        if (Case.Before == EBefore::Scheduled) Structures.Scheduled.insert(Prop.Index);
        const size_t Networked = World->NetDriver->GetNetworkObjects().Num();
        FLogCapture Log;
        CallControllerRpc("ServerBeginEditingBuildingActor", *Player, {Path});
        EXPECT_TRUE(Log.Contains(Case.Line)) << Log.Text();
        auto* Proxy = dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(Path));
        if (!Case.Type)
        {
            EXPECT_EQ(Proxy, nullptr) << "no stand-in is made";
            EXPECT_EQ(Log.CountOf(NotStanding), size_t(Case.Line == NotStanding)) << Log.Text();
            EXPECT_EQ(World->NetDriver->GetNetworkObjects().Num(), Networked);
            continue;
        }
        ASSERT_NE(Proxy, nullptr) << Log.Text();
        EXPECT_EQ(Proxy->BuildingType, *Case.Type);
        EXPECT_EQ(dynamic_cast<ABuildingWall*>(Proxy) != nullptr, Case.Kind == EMapPieceKind::Wall);
        EXPECT_EQ(Proxy->Location, Prop.Location);
        EXPECT_EQ(Proxy->Rotation.Yaw, Prop.Yaw);
        EXPECT_TRUE(Proxy->bMapPieceForEdit);
        EXPECT_FALSE(Proxy->bPlayerPlaced);
        EXPECT_EQ(Proxy->Team, std::nullopt);
        const std::optional<int32_t> HitPoints = ZorvHarvestResources::MaxHealthFor(Path);
        ASSERT_TRUE(HitPoints.has_value()) << "every kit material has hit points";
        EXPECT_EQ(Proxy->MaxHealth, *HitPoints);
        EXPECT_EQ(Proxy->Health, *HitPoints);
        EXPECT_TRUE(Proxy->bReplicates);
        EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Proxy));
        EXPECT_EQ(Proxy->EditingPlayer.Get(), Player->PlayerState.Get());
        // The edit end gives the lock back; a second start finds the same stand-in.
        CallControllerRpc("ServerEndEditingBuildingActor", *Player, {Path});
        EXPECT_EQ(Proxy->EditingPlayer.Get(), nullptr);
        EXPECT_EQ(ZorvPlayerBuilding::MapPieceForEdit(*Player, Player->Pawn.Get(), Path), Proxy);
    }
}

TEST_F(BuildingHandlers, EditingABakedPieceRemovesItFromTheMapAndTellsClientsWithoutAChannel)
{
    Start();
    APlayerController* Second = Other();
    ASSERT_NE(Second, nullptr);
    Give(*Player, ZorvPlayerBuilding::EditToolItem, 1);
    const ZorvMapProps::FMapProp& Prop = BakedProp(EMapPieceKind::Wall);
    const std::string Path = Prop.CookedPath();
    Player->Pawn->SetActorLocation(FVector{Prop.Location.X + 100.0f, Prop.Location.Y, Prop.Location.Z});
    CallControllerRpc("ServerBeginEditingBuildingActor", *Player, {Path});
    auto* Proxy = dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(Path));
    ASSERT_NE(Proxy, nullptr);
    // One client already replicates the stand-in; the other still shows the baked wall.
    const std::vector<UNetConnection*> Connections = World->NetDriver->GetClientConnections();
    ASSERT_EQ(Connections.size(), 2u);
    FMatchChannels Channels;
    Channels.Open(*Connections[0], Proxy);
    const ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    const uint64_t Version = Structures.Version();
    EXPECT_FALSE(Structures.Destroyed.contains(Prop.Index));

    FLogCapture Log;
    CallControllerRpc("ServerEditBuildingActor", *Player, {Path, std::string(WoodWall), uint8_t(0), false});
    EXPECT_TRUE(Log.Contains("ServerEditBuildingActor - replaced")) << Log.Text();
    EXPECT_TRUE(Proxy->bActorIsBeingDestroyed);
    EXPECT_TRUE(Structures.Destroyed.contains(Prop.Index));
    EXPECT_NE(Structures.Version(), Version);
    EXPECT_EQ(Log.CountOf("UActorChannel.SendDestructionInfo: ChIndex="), 1u) << Log.Text();
    EXPECT_FALSE(Connections[1]->ActorChannels.empty()) << "the client without a channel got one for the news";
    // The replacement is an ordinary piece of no team where the baked wall stood.
    std::vector<ABuildingActor*> Now = Pieces();
    ASSERT_EQ(Now.size(), 1u);
    EXPECT_FALSE(Now[0]->bMapPieceForEdit);
    EXPECT_EQ(Now[0]->Team, std::nullopt);
    EXPECT_EQ(Now[0]->Location, Prop.Location);
    // The prop now counts as destroyed: its path is editable no more.
    FLogCapture Again;
    CallControllerRpc("ServerBeginEditingBuildingActor", *Player, {Path});
    EXPECT_TRUE(Again.Contains("is not a standing kit piece in the props bake - not editable")) << Again.Text();
    Channels.Clear(*World);
}

TEST(BuildingOperations, YawsResourcesAndNames)
{
    const struct
    {
        float In;
        float Out;
    } Yaws[] = {{360.0f, 0.0f}, {180.0f, 180.0f}, {-180.0f, 180.0f}, {270.0f, -90.0f}, {-450.0f, -90.0f}, {540.0f, 180.0f}};
    for (const auto& Yaw : Yaws) EXPECT_EQ(ZorvPlayerBuilding::NormalizeYaw(Yaw.In), Yaw.Out) << Yaw.In;
    EXPECT_EQ(ZorvPlayerBuilding::BuildingResourcePathFor("/Game/B/WOOD/x.y"), std::optional<std::string_view>(ZorvPlayerBuilding::WoodItem));
    EXPECT_EQ(ZorvPlayerBuilding::BuildingResourcePathFor("/Game/B/Stone/Metal/x.y"), std::optional<std::string_view>(ZorvPlayerBuilding::StoneItem));
    EXPECT_EQ(ZorvPlayerBuilding::BuildingResourcePathFor("/Game/B/x.y"), std::nullopt);
    EXPECT_EQ(ZorvPlayerBuilding::BuildingResourcePathFor(uint8_t(3)), std::optional<std::string_view>(ZorvPlayerBuilding::MetalItem));
    EXPECT_EQ(ZorvPlayerBuilding::BuildingResourcePathFor(uint8_t(0)), std::nullopt);
    EXPECT_EQ(ZorvPlayerBuilding::ResourceNameFor(0), "Wood");
    EXPECT_EQ(ZorvPlayerBuilding::ResourceNameFor(4), "None");
    EXPECT_NE(ZorvPlayerBuilding::KnownBuildingClassFor(WoodWall), nullptr);
    EXPECT_EQ(ZorvPlayerBuilding::KnownBuildingClassFor("/Game/Made/Up.Up_C"), nullptr);
}

} // namespace
