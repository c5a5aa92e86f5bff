// The player's building commands: placing a piece, editing one (the map's
// own wall, floor, stair and roof pieces included, through a server-side
// stand-in), ending an edit, repairing and the material choice. Pieces are
// spawned, registered with structural support and replicated here; what
// they cost comes out of the player's inventory.
//
// A client names where it builds and what it edits: a target the server
// can place is refused when it lies beyond the interaction reach of the
// player, and placements draw on a per-player budget, so that no client can
// fill a match with pieces faster than a player builds.

#include "Abilities/OnlookerMontages.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingClassHandles.h"
#include "Game/Building/BuildingCommandSettings.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/ClientCalls.h"
#include "Rpc/RpcGates.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

using H = ZorvPlayerBuilding;

std::string BuildingNameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }

std::string ClassPathOf(const UClass& Class)
{
    return Class.ClassPath ? *Class.ClassPath : Class.Name.ToString();
}

// The text after the last '.' or ':' of a path.
std::string_view ShortNameOf(std::string_view Path)
{
    const size_t At = Path.find_last_of(".:");
    return At == std::string_view::npos ? Path : Path.substr(At + 1);
}

// The first row of the item, or null.
FZorvItemEntry* RowOf(AZorvInventory& Inventory, std::string_view ItemPath)
{
    const UObject* Item = UAssetRegistry::GetOrCreate(ItemPath);
    for (FZorvItemEntry& Row : Inventory.Inventory.Items)
        if (Row.ItemDefinition == Item) return &Row;
    return nullptr;
}

// The piece a building command names: the object itself, or for a path the
// stand-in of the map piece (made on the edit start, found afterwards).
ABuildingActor* PieceNamed(APlayerController& Controller, APawn* Pawn, FRpcObjectOrPathRef Named, bool bMakeStandIn)
{
    if (Named.Object != nullptr) return dynamic_cast<ABuildingActor*>(Named.Object);
    const std::string* Path = Named.Path;
    if (Path == nullptr) return nullptr;
    if (bMakeStandIn) return H::MapPieceForEdit(Controller, Pawn, *Path);
    UWorld* World = Controller.GetWorld();
    return World != nullptr ? dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(*Path)) : nullptr;
}

// A client-named target the server knows the place of, beyond reach: one
// line, the command goes no further.
bool RefusedAsOutOfReach(const APlayerController& Controller, const AActor& Target, std::string_view RpcName)
{
    if (!Target.bHasLocation || RpcGates::IsWithinInteractReach(Controller, Target.Location)) return false;
    Log::FormatFromPeer("NativeRpcHandlers: {} - {} lies at {}, beyond {} of {}'s pawn, refusing", RpcName,
                        Target.Name.ToString(), Target.Location.ToString(), RpcGates::InteractReach,
                        Controller.Name.ToString());
    return true;
}

void ClearEditTarget(APawn* Pawn)
{
    if (AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr) Weapon->EditTarget = nullptr;
}

// ---- Placement ----------------------------------------------------------------------------

void ServerCreateBuildingActor(APlayerController& Controller, const FCreateBuildingActorData& CreateBuildingData)
{
    const FCreateBuildingActorData* Request = &CreateBuildingData;
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Controller.GetWorld();
    if (Pawn == nullptr || World == nullptr) return;
    ZorvOnlookerMontages::PlayAbilityMontage(*Pawn, H::PlacementMontage, H::PlacementMontageBlend);
    if (!RpcGates::IsWithinInteractReach(*Pawn, Request->BuildLoc))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - {} lies beyond {} of {}'s pawn at {}, "
                            "refusing",
                            Request->BuildLoc.ToString(), RpcGates::InteractReach, Controller.Name.ToString(),
                            Pawn->Location.ToString());
        return;
    }

    const uint32_t Handle = Request->BuildingClassHandle;
    UClass* Class = BuildingClassHandles::ClassFor(Handle);
    if (Class == nullptr)
    {
        const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
        if (Pawn->BuildableClassPath)
            Class = H::KnownBuildingClassFor(*Pawn->BuildableClassPath);
        else if (Weapon != nullptr)
            Class = ZorvWeaponActorClasses::BuildingActorClassFor(Weapon->WeaponData);
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - BuildingClassHandle {} is not in the handle "
                            "table, falling back to '{}'. If that is not the piece you just placed, add a line '{} = "
                            "<Material>:<Piece>' (e.g. Wood:Stair) to BuildingClassHandles.txt - it is re-read live, no "
                            "restart needed.",
                            Handle, Class != nullptr ? ClassPathOf(*Class) : std::string("(nothing)"), Handle);
        if (Class == nullptr)
        {
            Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - handle {} is uncalibrated and "
                                "CurrentWeapon '{}' has no known building actor class, ignoring",
                                Handle, Weapon != nullptr ? BuildingNameOf(Weapon->WeaponData) : std::string());
            return;
        }
    }
    const std::string ClassPath = ClassPathOf(*Class);
    const uint8_t Type = uint8_t(ABuildingActor::BuildingTypeFromClassPath(ClassPath));
    const float Yaw = Request->BuildRot.Yaw;
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    if (Support.FindAt(Request->BuildLoc, Type, Yaw) != nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - a {} is already standing at {},{}, ignoring "
                            "(duplicate send)",
                            Type, Request->BuildLoc.ToString(), Yaw);
        return;
    }
    if (Controller.WorldOptions()[BuildingCommandSettings::SkipBuildingSpawn])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - SKIP_BUILDING_SPAWN=1, not spawning (class "
                            "would have been {}, {})",
                            ClassPath, Request->ToString());
        return;
    }
    if (!RpcGates::TakePlacementBudget(Controller))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - {} places faster than {} pieces a second, "
                            "refusing {}",
                            Controller.Name.ToString(), RpcGates::PlacementsPerSecond, Request->ToString());
        return;
    }

    ABuildingActor* Piece = H::SpawnBuildingPiece(*World, *Class);
    if (Piece == nullptr) return;
    H::PlaceAt(*Piece, Request->BuildLoc, Yaw);
    Piece->SetMirrored(Request->bMirrored);
    Piece->InitializeFromClass(*Class);
    const APlayerState* PlayerState = Controller.PlayerState.Get();
    Piece->Team = PlayerState != nullptr ? std::optional<uint8_t>(PlayerState->TeamIndex) : std::nullopt;
    Support.Register(*Piece, true, false);
    Support.CheckPlacedOverPawns(*Piece);
    World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, ZorvClientCalls::ConnectionOf(*World, &Controller));
    Piece->SetReplicates(true);

    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    const std::optional<std::string_view> Resource = H::BuildingResourcePathFor(ClassPath);
    if (!ZorvCreative::SettingFlag(*World, Pawn->Location, "bInfiniteResources") && Inventory != nullptr && Resource)
        if (FZorvItemEntry* Row = RowOf(*Inventory, *Resource))
        {
            Row->Count = std::max(0, Row->Count - H::PieceCost);
            Inventory->Inventory.MarkItemDirty(*Row);
            Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - deducted {} x {} -> {}", H::PieceCost,
                                ShortNameOf(*Resource), Row->Count);
        }
    Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - spawned {} at {}", ClassPath,
                        Request->ToString());
}

// ---- Editing --------------------------------------------------------------------------------

void ServerBeginEditingBuildingActor(APlayerController& Controller, FRpcObjectOrPathRef BuildingActorToEdit)
{
    APawn* Pawn = Controller.Pawn.Get();
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Piece = PieceNamed(Controller, Pawn, BuildingActorToEdit, true);
    if (Piece == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor named no building actor this server "
                            "can resolve ({}), ignoring",
                            BuildingActorToEdit.IsAbsent() ? std::string("nothing") : BuildingActorToEdit.ToString());
        return;
    }
    const std::string PieceName = Piece->Name.ToString();
    if ((!Piece->bPlayerPlaced && !Piece->bMapPieceForEdit) || Piece->bDestroyed)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor - {} - not a live player-placed piece, "
                            "ignoring",
                            PieceName);
        return;
    }
    if (RefusedAsOutOfReach(Controller, *Piece, "ServerBeginEditingBuildingActor")) return;
    if (!H::MayEdit(Controller, *PlayerState, *Piece))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor - {} - team {}'s build, {} is team {}; "
                            "refused (EDIT_ENEMY_BUILDS=1 allows)",
                            PieceName, Piece->Team ? std::to_string(*Piece->Team) : std::string(),
                            PlayerState->Name.ToString(), PlayerState->TeamIndex);
        return;
    }
    if (const APlayerState* Holder = Piece->EditingPlayer.Get(); Holder != nullptr && Holder != PlayerState)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor - {} - already locked to {}, ignoring",
                            PieceName, Holder->Name.ToString());
        return;
    }
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    const FZorvItemEntry* Tool = RowOf(*Inventory, H::EditToolItem);
    if (Tool == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor - no EditTool in this player's inventory, "
                          "ignoring");
        return;
    }
    Pawn->EquipInventoryItem(*Tool);
    if (AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get()) Weapon->EditTarget = Piece;
    Piece->EditingPlayer = PlayerState;
    Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor on {} began editing {}",
                        PlayerState->Name.ToString(), PieceName);
}

void ServerEditBuildingActor(APlayerController& Controller, FRpcObjectOrPathRef BuildingActorToEdit,
                             const std::string* NewBuildingClass, std::optional<uint8_t> RotationIterations,
                             bool bMirrored)
{
    APawn* Pawn = Controller.Pawn.Get();
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Old = PieceNamed(Controller, Pawn, BuildingActorToEdit, false);
    if (Old == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerEditBuildingActor named no building actor this server can resolve, "
                          "ignoring");
        return;
    }
    const std::string* NewClassPath = NewBuildingClass;
    if (NewClassPath == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerEditBuildingActor named no resolvable NewBuildingClass path, "
                          "ignoring");
        return;
    }
    if (Old->bDestroyed || Old->EditingPlayer.Get() != PlayerState)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerEditBuildingActor on {} - not this player's edit lock, ignoring",
                            Old->Name.ToString());
        return;
    }
    UWorld* World = Old->GetWorld();
    if (World == nullptr) World = Controller.GetWorld();
    if (World == nullptr) return;
    UClass* Class = H::KnownBuildingClassFor(*NewClassPath);
    if (Class == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerEditBuildingActor - '{}' is not a known building class, ignoring",
                            *NewClassPath);
        return;
    }
    const int32_t Rot = RotationIterations.value_or(0);
    const EZorvBuildingType Type = Old->BuildingType;
    const float OldYaw = Old->Rotation.Yaw;
    const float NewYaw = H::NormalizeYaw(OldYaw + float(Rot) * H::EditRotationStep);
    const FVector OldPivot = Old->Location;
    const FVector Centroid = FBuildingSupportCellIndex::CentroidOf(OldPivot, uint8_t(Type), OldYaw);
    const FVector NewPivot = FBuildingSupportCellIndex::PivotForCentroid(Centroid, uint8_t(Type), NewYaw);

    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    Old->EditingPlayer = nullptr;
    const FBuildingTrust Trust = Support.TakeTrust(*Old);
    const std::string OldName = Old->Name.ToString();
    const std::optional<uint8_t> Team = Old->Team;
    // A destroyed actor's memory lasts to the end of the tick: the
    // replacement reads the old piece's health after it is gone.
    if (Old->bMapPieceForEdit)
        H::RemoveMapPieceForEdit(*World, *Old, OldPivot);
    else
        Old->Destroy();

    ABuildingActor* Piece = H::SpawnBuildingPiece(*World, *Class);
    if (Piece == nullptr) return;
    H::PlaceAt(*Piece, NewPivot, NewYaw);
    Piece->SetMirrored(bMirrored);
    Piece->InitializeFromClass(*Class);
    Piece->BuildingType = Type;
    Piece->Team = Team;
    const bool bKeepHealth = Controller.WorldOptions()[BuildingCommandSettings::EditKeepHealth];
    Support.Register(*Piece, !bKeepHealth, true);
    if (Controller.WorldOptions()[BuildingCommandSettings::EditKeepTrust])
        Support.GrantTrust(*Piece, Trust.Links, Trust.Trusters);
    if (bKeepHealth && Piece->InheritEditedHealth(*Old, World->TimeSeconds))
    {
        const bool bListed = std::any_of(Support.Constructing.begin(), Support.Constructing.end(),
                                         [&](const TWeakObjectPtr<ABuildingActor>& Entry) { return Entry.Get() == Piece; });
        if (!bListed) Support.Constructing.emplace_back(Piece);
    }
    Piece->SetReplicates(true);
    Support.CheckPlacedOverPawns(*Piece);
    World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, ZorvClientCalls::ConnectionOf(*World, &Controller));
    ClearEditTarget(Pawn);
    Log::FormatFromPeer("NativeRpcHandlers: ServerEditBuildingActor - replaced {} with {} ({}) at {} Yaw={} "
                        "(RotationIterations={}, from={}/{}, centroid={}, base={}), bMirrored={}",
                        OldName, ClassPathOf(*Class), int(Type), NewPivot.ToString(), NewYaw, Rot, OldPivot.ToString(),
                        OldYaw, Centroid.ToString(), FBuildingSupportCellIndex::BaseLocationOf(NewPivot, NewYaw).ToString(),
                        bMirrored ? "True" : "False");
}

void ServerEndEditingBuildingActor(APlayerController& Controller, FRpcObjectOrPathRef BuildingActorToStopEditing)
{
    APawn* Pawn = Controller.Pawn.Get();
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Piece = PieceNamed(Controller, Pawn, BuildingActorToStopEditing, false);
    if (Piece == nullptr || Piece->EditingPlayer.Get() != PlayerState) return;
    Piece->EditingPlayer = nullptr;
    ClearEditTarget(Pawn);
    Log::FormatFromPeer("NativeRpcHandlers: ServerEndEditingBuildingActor - {} stopped editing {}",
                        PlayerState->Name.ToString(), Piece->Name.ToString());
}

// ---- Repair and material ------------------------------------------------------------------

void ServerRepairBuildingActor(APlayerController& Controller, UObject* BuildingActorToRepair)
{
    auto* Piece = dynamic_cast<ABuildingActor*>(BuildingActorToRepair);
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Piece == nullptr || !Piece->bPlayerPlaced || Piece->bDestroyed || Inventory == nullptr) return;
    const int32_t Missing = Piece->MaxHealth - Piece->Health;
    const std::optional<std::string_view> Resource = H::BuildingResourcePathFor(uint8_t(Piece->Material));
    if (Missing <= 0 || !Resource) return;
    if (RefusedAsOutOfReach(Controller, *Piece, "ServerRepairBuildingActor")) return;
    FZorvItemEntry* Stack = RowOf(*Inventory, *Resource);
    if (Stack == nullptr || Stack->Count <= 0)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerRepairBuildingActor - no {} to repair {} with, ignoring",
                            ShortNameOf(*Resource), Piece->Name.ToString());
        return;
    }
    UWorld* World = Piece->GetWorld();
    if (World == nullptr) return;
    const double MaxHealth = double(Piece->MaxHealth);
    const int32_t Cost = std::max(1, int32_t(std::ceil(double(Missing) / MaxHealth * 10.0)));
    const int32_t Heal = std::max(1, Missing * std::min(Cost, Stack->Count) / Cost);
    const int32_t Target = Piece->Health + Heal;
    const int32_t HealthBefore = Piece->Health;
    if (!World->GetSubsystem<BuildingStructuralSupportSystem>().BeginRepair(*Piece, Target)) return;
    const int32_t Gain = std::min(Target, Piece->MaxHealth) - HealthBefore;
    const int32_t Paid = std::max(1, int32_t(std::ceil(double(Gain) / MaxHealth * 10.0)));
    Stack->Count = std::max(0, Stack->Count - Paid);
    Inventory->Inventory.MarkItemDirty(*Stack);
    Log::FormatFromPeer("NativeRpcHandlers: ServerRepairBuildingActor - {} +{} HP hardening from {}/{} for {} x {} -> {}",
                        Piece->Name.ToString(), Gain, HealthBefore, Piece->MaxHealth, Paid, ShortNameOf(*Resource),
                        Stack->Count);
}

void ServerOnMaterialSelection(AActor& Receiver, std::optional<uint8_t> NewResourceType,
                               std::optional<uint8_t> NewResourceLevel)
{
    const uint8_t Type = NewResourceType.value_or(0);
    Log::FormatFromPeer("NativeRpcHandlers: ServerOnMaterialSelection - {} selected ResourceType={} ({}) Level={}",
                        Receiver.Name.ToString(), Type, H::ResourceNameFor(Type), NewResourceLevel.value_or(0));
}

// ---- The building class the client shows ----------------------------------------------------

void ServerSetPlayerBuildableClass(AZorvBroadcastRemoteClientInfo& Info, const std::string* BuildableClass)
{
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetPlayerBuildableClass on {} -> {}", Info.Name.ToString(),
                        BuildableClass != nullptr ? *BuildableClass : std::string("(no path)"));
    if (BuildableClass == nullptr) return;
    auto* Controller = ExactClass::AsExactly<APlayerController>(Info.Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return;
    // Only a piece class the server's content knows: a client path never
    // makes a class object of its own.
    if (H::KnownBuildingClassFor(*BuildableClass) == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerSetPlayerBuildableClass - '{}' is not a known building class, "
                            "keeping {}",
                            *BuildableClass, Pawn->BuildableClassPath.value_or("none"));
        return;
    }
    Pawn->BuildableClassPath = *BuildableClass;
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerCreateBuildingActorParams[] = {RpcParam("CreateBuildingData", K::CreateBuildingActorData)};
constexpr FRpcParamDef ServerBeginEditingBuildingActorParams[] = {RpcParam("BuildingActorToEdit", K::ObjectOrPath)};
constexpr FRpcParamDef ServerEditBuildingActorParams[] = {RpcParam("BuildingActorToEdit", K::ObjectOrPath),
                                       RpcParam("NewBuildingClass", K::ObjectPath),
                                       RpcParam("RotationIterations", K::Byte), RpcParam("bMirrored", K::Bool)};
constexpr FRpcParamDef ServerEndEditingBuildingActorParams[] = {RpcParam("BuildingActorToStopEditing", K::ObjectOrPath)};
constexpr FRpcParamDef ServerRepairBuildingActorParams[] = {RpcParam("BuildingActorToRepair", K::Object)};
constexpr FRpcParamDef ServerOnMaterialSelectionParams[] = {RpcParam("NewResourceType", K::Byte),
                                                    RpcParam("NewResourceLevel", K::Byte)};
constexpr FRpcParamDef ServerSetPlayerBuildableClassParams[] = {RpcParam("BuildableClass", K::ObjectPath)};

using RpcTables::PlayerControllerRpcs;

constexpr FServerRpcRow BuildingCommandRows[] = {
    ServerRpcRow<ServerCreateBuildingActorParams, &ServerCreateBuildingActor>(PlayerControllerRpcs, "ServerCreateBuildingActor"),
    ServerRpcRow<ServerBeginEditingBuildingActorParams, &ServerBeginEditingBuildingActor>(PlayerControllerRpcs,
                                                                        "ServerBeginEditingBuildingActor"),
    ServerRpcRow<ServerEditBuildingActorParams, &ServerEditBuildingActor>(PlayerControllerRpcs, "ServerEditBuildingActor"),
    ServerRpcRow<ServerEndEditingBuildingActorParams, &ServerEndEditingBuildingActor>(PlayerControllerRpcs,
                                                                    "ServerEndEditingBuildingActor"),
    ServerRpcRow<ServerRepairBuildingActorParams, &ServerRepairBuildingActor>(PlayerControllerRpcs, "ServerRepairBuildingActor"),
    ServerRpcRow<ServerOnMaterialSelectionParams, &ServerOnMaterialSelection>(PlayerControllerRpcs,
                                                                      "ServerOnMaterialSelection"),
    ServerRpcRow<ServerSetPlayerBuildableClassParams, &ServerSetPlayerBuildableClass>(RpcTables::BroadcastRemoteClientInfoRpcs,
                                                                        "ServerSetPlayerBuildableClass"),
};
const FServerRpcRegistrar BuildingCommands{BuildingCommandRows};

} // namespace

} // namespace vorel
