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

#include "Rpc/NativeRpcHandlers.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingClassHandles.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/ZorvBuildingAttributes.h"
#include "Game/Creative/Creative.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/PackageMapClient.h"
#include "Rpc/RpcReceiver.h"
#include "Rpc/RpcSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

using H = NativeRpcHandlers;

constexpr size_t PruneBudgetsAbove = 256;

std::string NameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }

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

// The spawn every piece here goes through: default parameters, object flags 64.
ABuildingActor* SpawnPiece(UWorld& World, UClass& Class)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    return dynamic_cast<ABuildingActor*>(World.TrySpawnActor(&Class, Params, "NativeRpcHandlers.SpawnBuildingPiece"));
}

void PlaceAt(ABuildingActor& Piece, const FVector& Location, float Yaw)
{
    Piece.Role = ENetRole::Authority;
    Piece.SetActorLocation(Location);
    Piece.Rotation = FRotator{0.0f, Yaw, 0.0f};
}

// The piece a building command names: the object itself, or for a path the
// stand-in of the map piece (made on the edit start, found afterwards).
ABuildingActor* PieceNamed(APlayerController& Controller, APawn* Pawn, const FRpcArg& Arg, bool bMakeStandIn)
{
    if (const auto* Object = std::get_if<UObject*>(&Arg)) return dynamic_cast<ABuildingActor*>(*Object);
    const auto* Path = std::get_if<std::string>(&Arg);
    if (Path == nullptr) return nullptr;
    if (bMakeStandIn) return H::MapPieceForEdit(Controller, Pawn, *Path);
    UWorld* World = Controller.GetWorld();
    return World != nullptr ? dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(*Path)) : nullptr;
}

// A client-named target the server knows the place of, beyond reach: one
// line, the command goes no further.
bool RefusedAsOutOfReach(const APlayerController& Controller, const AActor& Target, std::string_view RpcName)
{
    if (!Target.bHasLocation || H::IsWithinInteractReach(Controller, Target.Location)) return false;
    Log::FormatFromPeer("NativeRpcHandlers: {} - {} lies at {}, beyond {} of {}'s pawn, refusing", RpcName,
                        Target.Name.ToString(), Target.Location.ToString(), H::InteractReach,
                        Controller.Name.ToString());
    return true;
}

void ClearEditTarget(APawn* Pawn)
{
    if (AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr) Weapon->EditTarget = nullptr;
}

} // namespace

// ---- Reach and rate ---------------------------------------------------------------------

bool NativeRpcHandlers::IsWithinInteractReach(const APawn& Pawn, const FVector& Point)
{
    const float Reach2 = InteractReach * InteractReach;
    if (FVector::DistSquared(Pawn.Location, Point) <= Reach2) return true;
    // A rider is left where it boarded while what it rides moves on.
    for (const AActor* Ridden : {Pawn.MovementBaseActor(), Pawn.VehicleStateRep.Vehicle.Get()})
        if (Ridden != nullptr && FVector::DistSquared(Ridden->Location, Point) <= Reach2) return true;
    return false;
}

bool NativeRpcHandlers::IsWithinInteractReach(const APlayerController& Controller, const FVector& Point)
{
    const APawn* Pawn = Controller.Pawn.Get();
    return Pawn != nullptr && IsWithinInteractReach(*Pawn, Point);
}

bool NativeRpcHandlers::TakePlacementBudget(APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return true;
    auto& Budgets = World->GetSubsystem<FRpcHandlerState>().PlacementBudgets;
    if (Budgets.size() > PruneBudgetsAbove)
        std::erase_if(Budgets, [](const auto& Entry) { return !Entry.first.IsValid(); });
    const float Now = World->TimeSeconds;
    const auto [Found, bNew] =
        Budgets.try_emplace(TWeakObjectPtr<APlayerController>(&Controller), FRpcHandlerState::FPlacementBudget{PlacementBurst, Now});
    FRpcHandlerState::FPlacementBudget& Budget = Found->second;
    if (!bNew)
    {
        Budget.Left = std::min(PlacementBurst, Budget.Left + std::max(0.0f, Now - Budget.RefilledAt) * PlacementsPerSecond);
        Budget.RefilledAt = Now;
    }
    if (Budget.Left < 1.0f) return false;
    Budget.Left -= 1.0f;
    return true;
}

// ---- Operations ---------------------------------------------------------------------------

std::optional<std::string_view> NativeRpcHandlers::BuildingResourcePathFor(std::string_view ClassPath)
{
    if (ContainsCaseFold(ClassPath, "/Wood/")) return WoodItem;
    if (ContainsCaseFold(ClassPath, "/Stone/")) return StoneItem;
    if (ContainsCaseFold(ClassPath, "/Metal/")) return MetalItem;
    return std::nullopt;
}

std::optional<std::string_view> NativeRpcHandlers::BuildingResourcePathFor(uint8_t Material)
{
    switch (Material)
    {
    case 1: return WoodItem;
    case 2: return StoneItem;
    case 3: return MetalItem;
    default: return std::nullopt;
    }
}

UClass* NativeRpcHandlers::KnownBuildingClassFor(std::string_view ClassPath)
{
    const std::string_view Short = ShortNameOf(ClassPath);
    if (ClassPath.find('.') == std::string_view::npos || ZorvBuildingAttributes::Find(Short) == nullptr) return nullptr;
    return ABuildingActor::ClassForPath(ClassPath);
}

ABuildingActor* NativeRpcHandlers::SpawnBuildingPiece(UWorld& World, UClass& Class) { return SpawnPiece(World, Class); }

ABuildingActor* NativeRpcHandlers::PlacePlayerBuilding(UWorld& World, UClass& Class, const FVector& Location,
                                                       bool bStartConstruction, float Yaw)
{
    ABuildingActor* Piece = SpawnBuildingPiece(World, Class);
    if (Piece == nullptr) return nullptr;
    PlaceAt(*Piece, Location, Yaw);
    Piece->InitializeFromClass(Class);
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    Support.Register(*Piece, bStartConstruction, false);
    Support.CheckPlacedOverPawns(*Piece);
    World.GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, nullptr);
    Piece->SetReplicates(true);
    return Piece;
}

float NativeRpcHandlers::NormalizeYaw(float Degrees)
{
    float Result = std::fmod(Degrees, 360.0f);
    if (Result > 180.0f) Result -= 360.0f;
    if (Result <= -180.0f) Result += 360.0f;
    return Result;
}

bool NativeRpcHandlers::MayEdit(const APlayerController& Controller, const APlayerState& PlayerState,
                                const ABuildingActor& Piece)
{
    if (!Piece.Team || *Piece.Team == PlayerState.TeamIndex) return true;
    return Controller.WorldOptions()[RpcSettings::EditEnemyBuilds];
}

ABuildingActor* NativeRpcHandlers::MapPieceForEdit(APlayerController& Controller, APawn* Pawn, std::string_view Path)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr || !Controller.WorldOptions()[RpcSettings::EditMapBuilds])
        return nullptr;
    const std::string_view Name = ShortNameOf(Path);
    if (Name.size() < EditableMapPiecePrefix.size() ||
        !FCaseFoldEqual{}(Name.substr(0, EditableMapPiecePrefix.size()), EditableMapPiecePrefix))
        return nullptr;
    const FVector Near = Pawn != nullptr ? Pawn->Location : FVector{};
    const ZorvMapProps::FMapProp* Prop = ZorvMapStructures::FindProp(Path, Near);
    const ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    if (Prop == nullptr || Prop->Kind < EMapPieceKind::Wall || Prop->Kind > EMapPieceKind::Pillar ||
        Structures.IsGone(Prop->Index))
    {
        Log::FormatFromPeer("NativeRpcHandlers: map piece '{}' is not a standing kit piece in the props bake - not "
                            "editable",
                            Path);
        return nullptr;
    }
    EZorvBuildingType Type = EZorvBuildingType::Wall;
    switch (Prop->Kind)
    {
    case EMapPieceKind::Wall: Type = EZorvBuildingType::Wall; break;
    case EMapPieceKind::Floor: Type = EZorvBuildingType::Floor; break;
    case EMapPieceKind::Stairs: Type = EZorvBuildingType::Stairs; break;
    case EMapPieceKind::Roof: Type = EZorvBuildingType::Roof; break;
    default: return nullptr; // a pillar
    }
    // The stand-in must be near the player before anything is made for it.
    if (!IsWithinInteractReach(Controller, Prop->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: map piece '{}' at {} lies beyond {} of {}'s pawn, refusing", Path,
                            Prop->Location.ToString(), InteractReach, Controller.Name.ToString());
        return nullptr;
    }
    ABuildingActor* Proxy = nullptr;
    try
    {
        Proxy = dynamic_cast<ABuildingActor*>(World->MapActorRegistry.Find(Path));
        if (Proxy == nullptr)
        {
            Proxy = Type == EZorvBuildingType::Wall
                        ? static_cast<ABuildingActor*>(World->MapActorRegistry.GetOrCreate<ABuildingWall>(Path))
                        : World->MapActorRegistry.GetOrCreate<ABuildingActor>(Path);
            if (Proxy == nullptr)
                throw std::runtime_error("UMapActorRegistry: '" + std::string(Path) +
                                         "' is registered with another class");
        }
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("NativeRpcHandlers: map piece '{}' has no stand-in - {}", Path, Error.what());
        return nullptr;
    }
    if (Proxy->bDestroyed) return nullptr;
    Proxy->bPlayerPlaced = false;
    Proxy->bMapPieceForEdit = true;
    PlaceAt(*Proxy, Prop->Location, Prop->Yaw);
    Proxy->BuildingType = Type;
    UNetDriver& Driver = *World->NetDriver;
    if (!Driver.GetNetworkObjects().Contains(Proxy))
    {
        if (const std::optional<int32_t> MaxHealth = ZorvHarvestResources::MaxHealthFor(Path))
            Proxy->InitializeLevelActorHitPoints(*MaxHealth);
        Proxy->SetReplicates(true);
        Driver.AddNetworkActor(*Proxy);
    }
    Log::FormatFromPeer("NativeRpcHandlers: map piece '{}' ({}) at {} Yaw={} is up for editing", Name, int(Type),
                        Proxy->Location.ToString(), Proxy->Rotation.Yaw);
    return Proxy;
}

std::string NativeRpcHandlers::ObjectPathOf(const UObject& Object)
{
    const std::optional<std::string_view> AssetPath = UAssetRegistry::PathOf(&Object);
    return AssetPath ? std::string(*AssetPath) : UPackageMapClient::FullPathOf(&Object);
}

void NativeRpcHandlers::RemoveMapPieceForEdit(UWorld& World, ABuildingActor& Proxy, const FVector& Location)
{
    // A stand-in is a map actor: its own object path names the baked piece.
    const std::string Path = ObjectPathOf(Proxy);
    if (!Path.empty())
        if (const ZorvMapProps::FMapProp* Prop = ZorvMapStructures::FindProp(Path, Location))
        {
            const bool bNew = World.GetSubsystem<ZorvMapStructures>().Destroyed.insert(Prop->Index).second;
            BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
            if (bNew && !Support.Registered.IsEmpty()) Support.SupportDirty = true;
        }
    // Clients that never had a channel for the stand-in still show the baked
    // piece from their own level: tell them it is gone.
    if (World.NetDriver != nullptr)
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            if (Connection == nullptr || Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(&Proxy))) continue;
            UChannel* Channel = Connection->CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1);
            if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) ActorChannel->SendDestructionInfo(Proxy);
        }
    Proxy.Destroy();
}

// ---- Placement ----------------------------------------------------------------------------

void NativeRpcHandlers::ServerCreateBuildingActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    APawn* Pawn = Controller->Pawn.Get();
    const auto* Request = Args.Get<FCreateBuildingActorData>(0);
    UWorld* World = Controller->GetWorld();
    if (Pawn == nullptr || Request == nullptr || World == nullptr) return;
    PlayAbilityMontage(*Pawn, PlacementMontage, PlacementMontageBlend);
    if (!IsWithinInteractReach(*Pawn, Request->BuildLoc))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - {} lies beyond {} of {}'s pawn at {}, "
                            "refusing",
                            Request->BuildLoc.ToString(), InteractReach, Controller->Name.ToString(),
                            Pawn->Location.ToString());
        return;
    }

    const uint32_t Handle = Request->BuildingClassHandle;
    UClass* Class = BuildingClassHandles::ClassFor(Handle);
    if (Class == nullptr)
    {
        const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
        if (Pawn->BuildableClassPath)
            Class = KnownBuildingClassFor(*Pawn->BuildableClassPath);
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
                                Handle, Weapon != nullptr ? NameOf(Weapon->WeaponData) : std::string());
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
    if (Controller->WorldOptions()[RpcSettings::SkipBuildingSpawn])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - SKIP_BUILDING_SPAWN=1, not spawning (class "
                            "would have been {}, {})",
                            ClassPath, Request->ToString());
        return;
    }
    if (!TakePlacementBudget(*Controller))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - {} places faster than {} pieces a second, "
                            "refusing {}",
                            Controller->Name.ToString(), PlacementsPerSecond, Request->ToString());
        return;
    }

    ABuildingActor* Piece = SpawnBuildingPiece(*World, *Class);
    if (Piece == nullptr) return;
    PlaceAt(*Piece, Request->BuildLoc, Yaw);
    Piece->SetMirrored(Request->bMirrored);
    Piece->InitializeFromClass(*Class);
    const APlayerState* PlayerState = Controller->PlayerState.Get();
    Piece->Team = PlayerState != nullptr ? std::optional<uint8_t>(PlayerState->TeamIndex) : std::nullopt;
    Support.Register(*Piece, true, false);
    Support.CheckPlacedOverPawns(*Piece);
    World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, RpcReceiver::ClientConnectionOf(*Controller));
    Piece->SetReplicates(true);

    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    const std::optional<std::string_view> Resource = BuildingResourcePathFor(ClassPath);
    if (!ZorvCreative::SettingFlag(*World, Pawn->Location, "bInfiniteResources") && Inventory != nullptr && Resource)
        if (FZorvItemEntry* Row = RowOf(*Inventory, *Resource))
        {
            Row->Count = std::max(0, Row->Count - PieceCost);
            Inventory->Inventory.MarkItemDirty(*Row);
            Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - deducted {} x {} -> {}", PieceCost,
                                ShortNameOf(*Resource), Row->Count);
        }
    Log::FormatFromPeer("NativeRpcHandlers: ServerCreateBuildingActor - spawned {} at {}", ClassPath,
                        Request->ToString());
}

// ---- Editing --------------------------------------------------------------------------------

void NativeRpcHandlers::ServerBeginEditingBuildingActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    APawn* Pawn = Controller->Pawn.Get();
    APlayerState* PlayerState = Controller->PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Piece = PieceNamed(*Controller, Pawn, Args[0], true);
    if (Piece == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerBeginEditingBuildingActor named no building actor this server "
                            "can resolve ({}), ignoring",
                            std::holds_alternative<std::monostate>(Args[0]) ? std::string("nothing") : RpcArgText(Args[0]));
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
    if (RefusedAsOutOfReach(*Controller, *Piece, "ServerBeginEditingBuildingActor")) return;
    if (!MayEdit(*Controller, *PlayerState, *Piece))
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
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    if (Inventory == nullptr) return;
    const FZorvItemEntry* Tool = RowOf(*Inventory, EditToolItem);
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

void NativeRpcHandlers::ServerEditBuildingActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    APawn* Pawn = Controller->Pawn.Get();
    APlayerState* PlayerState = Controller->PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Old = PieceNamed(*Controller, Pawn, Args[0], false);
    if (Old == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerEditBuildingActor named no building actor this server can resolve, "
                          "ignoring");
        return;
    }
    const auto* NewClassPath = Args.Get<std::string>(1);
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
    if (World == nullptr) World = Controller->GetWorld();
    if (World == nullptr) return;
    UClass* Class = KnownBuildingClassFor(*NewClassPath);
    if (Class == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerEditBuildingActor - '{}' is not a known building class, ignoring",
                            *NewClassPath);
        return;
    }
    const uint8_t* RotArg = Args.Get<uint8_t>(2);
    const bool* MirroredArg = Args.Get<bool>(3);
    const int32_t Rot = RotArg != nullptr ? *RotArg : 0;
    const bool bMirrored = MirroredArg != nullptr && *MirroredArg;
    const EZorvBuildingType Type = Old->BuildingType;
    const float OldYaw = Old->Rotation.Yaw;
    const float NewYaw = NormalizeYaw(OldYaw + float(Rot) * EditRotationStep);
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
        RemoveMapPieceForEdit(*World, *Old, OldPivot);
    else
        Old->Destroy();

    ABuildingActor* Piece = SpawnBuildingPiece(*World, *Class);
    if (Piece == nullptr) return;
    PlaceAt(*Piece, NewPivot, NewYaw);
    Piece->SetMirrored(bMirrored);
    Piece->InitializeFromClass(*Class);
    Piece->BuildingType = Type;
    Piece->Team = Team;
    const bool bKeepHealth = Controller->WorldOptions()[RpcSettings::EditKeepHealth];
    Support.Register(*Piece, !bKeepHealth, true);
    if (Controller->WorldOptions()[RpcSettings::EditKeepTrust]) Support.GrantTrust(*Piece, Trust.Links, Trust.Trusters);
    if (bKeepHealth && Piece->InheritEditedHealth(*Old, World->TimeSeconds))
    {
        const bool bListed = std::any_of(Support.Constructing.begin(), Support.Constructing.end(),
                                         [&](const TWeakObjectPtr<ABuildingActor>& Entry) { return Entry.Get() == Piece; });
        if (!bListed) Support.Constructing.emplace_back(Piece);
    }
    Piece->SetReplicates(true);
    Support.CheckPlacedOverPawns(*Piece);
    World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, RpcReceiver::ClientConnectionOf(*Controller));
    ClearEditTarget(Pawn);
    Log::FormatFromPeer("NativeRpcHandlers: ServerEditBuildingActor - replaced {} with {} ({}) at {} Yaw={} "
                        "(RotationIterations={}, from={}/{}, centroid={}, base={}), bMirrored={}",
                        OldName, ClassPathOf(*Class), int(Type), NewPivot.ToString(), NewYaw, Rot, OldPivot.ToString(),
                        OldYaw, Centroid.ToString(), FBuildingSupportCellIndex::BaseLocationOf(NewPivot, NewYaw).ToString(),
                        bMirrored ? "True" : "False");
}

void NativeRpcHandlers::ServerEndEditingBuildingActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    APawn* Pawn = Controller->Pawn.Get();
    APlayerState* PlayerState = Controller->PlayerState.Get();
    if (Pawn == nullptr || PlayerState == nullptr) return;
    ABuildingActor* Piece = PieceNamed(*Controller, Pawn, Args[0], false);
    if (Piece == nullptr || Piece->EditingPlayer.Get() != PlayerState) return;
    Piece->EditingPlayer = nullptr;
    ClearEditTarget(Pawn);
    Log::FormatFromPeer("NativeRpcHandlers: ServerEndEditingBuildingActor - {} stopped editing {}",
                        PlayerState->Name.ToString(), Piece->Name.ToString());
}

// ---- Repair and material ------------------------------------------------------------------

void NativeRpcHandlers::ServerRepairBuildingActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const auto* Object = Args.Get<UObject*>(0);
    auto* Piece = Object != nullptr ? dynamic_cast<ABuildingActor*>(*Object) : nullptr;
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    if (Piece == nullptr || !Piece->bPlayerPlaced || Piece->bDestroyed || Inventory == nullptr) return;
    const int32_t Missing = Piece->MaxHealth - Piece->Health;
    const std::optional<std::string_view> Resource = BuildingResourcePathFor(uint8_t(Piece->Material));
    if (Missing <= 0 || !Resource) return;
    if (RefusedAsOutOfReach(*Controller, *Piece, "ServerRepairBuildingActor")) return;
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

void NativeRpcHandlers::ServerOnMaterialSelection(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    const uint8_t* TypeArg = Args.Get<uint8_t>(0);
    const uint8_t* LevelArg = Args.Get<uint8_t>(1);
    const uint8_t Type = TypeArg != nullptr ? *TypeArg : 0;
    Log::FormatFromPeer("NativeRpcHandlers: ServerOnMaterialSelection - {} selected ResourceType={} ({}) Level={}",
                        Receiver.Name.ToString(), Type, ResourceNameFor(Type), LevelArg != nullptr ? *LevelArg : 0);
}

std::string_view NativeRpcHandlers::ResourceNameFor(uint8_t Material)
{
    switch (Material)
    {
    case 0: return "Wood";
    case 1: return "Stone";
    case 2: return "Metal";
    case 3: return "Permanite";
    default: return "None";
    }
}

} // namespace vorel
