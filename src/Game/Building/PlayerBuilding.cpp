#include "Game/Building/PlayerBuilding.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingCommandSettings.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/ZorvBuildingAttributes.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/PackageMapClient.h"
#include "Rpc/RpcGates.h"
#include "World/ActorSpawnParameters.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{

// The text after the last '.' or ':' of a path.
std::string_view BuildingShortNameOf(std::string_view Path)
{
    const size_t At = Path.find_last_of(".:");
    return At == std::string_view::npos ? Path : Path.substr(At + 1);
}

} // namespace

std::optional<std::string_view> ZorvPlayerBuilding::BuildingResourcePathFor(std::string_view ClassPath)
{
    if (ContainsCaseFold(ClassPath, "/Wood/")) return WoodItem;
    if (ContainsCaseFold(ClassPath, "/Stone/")) return StoneItem;
    if (ContainsCaseFold(ClassPath, "/Metal/")) return MetalItem;
    return std::nullopt;
}

std::optional<std::string_view> ZorvPlayerBuilding::BuildingResourcePathFor(uint8_t Material)
{
    switch (Material)
    {
    case 1: return WoodItem;
    case 2: return StoneItem;
    case 3: return MetalItem;
    default: return std::nullopt;
    }
}

UClass* ZorvPlayerBuilding::KnownBuildingClassFor(std::string_view ClassPath)
{
    const std::string_view Short = BuildingShortNameOf(ClassPath);
    if (ClassPath.find('.') == std::string_view::npos || ZorvBuildingAttributes::Find(Short) == nullptr) return nullptr;
    return ABuildingActor::ClassForPath(ClassPath);
}

ABuildingActor* ZorvPlayerBuilding::SpawnBuildingPiece(UWorld& World, UClass& Class)
{
    // The spawn every piece goes through: default parameters, object flags 64.
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    return dynamic_cast<ABuildingActor*>(World.TrySpawnActor(&Class, Params, "NativeRpcHandlers.SpawnBuildingPiece"));
}

void ZorvPlayerBuilding::PlaceAt(ABuildingActor& Piece, const FVector& Location, float Yaw)
{
    Piece.Role = ENetRole::Authority;
    Piece.SetActorLocation(Location);
    Piece.Rotation = FRotator{0.0f, Yaw, 0.0f};
}

ABuildingActor* ZorvPlayerBuilding::PlacePlayerBuilding(UWorld& World, UClass& Class, const FVector& Location,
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

float ZorvPlayerBuilding::NormalizeYaw(float Degrees)
{
    float Result = std::fmod(Degrees, 360.0f);
    if (Result > 180.0f) Result -= 360.0f;
    if (Result <= -180.0f) Result += 360.0f;
    return Result;
}

bool ZorvPlayerBuilding::MayEdit(const APlayerController& Controller, const APlayerState& PlayerState,
                                const ABuildingActor& Piece)
{
    if (!Piece.Team || *Piece.Team == PlayerState.TeamIndex) return true;
    return Controller.WorldOptions()[BuildingCommandSettings::EditEnemyBuilds];
}

ABuildingActor* ZorvPlayerBuilding::MapPieceForEdit(APlayerController& Controller, APawn* Pawn, std::string_view Path)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || World->NetDriver == nullptr || !Controller.WorldOptions()[BuildingCommandSettings::EditMapBuilds])
        return nullptr;
    const std::string_view Name = BuildingShortNameOf(Path);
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
    if (!RpcGates::IsWithinInteractReach(Controller, Prop->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: map piece '{}' at {} lies beyond {} of {}'s pawn, refusing", Path,
                            Prop->Location.ToString(), RpcGates::InteractReach, Controller.Name.ToString());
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

void ZorvPlayerBuilding::RemoveMapPieceForEdit(UWorld& World, ABuildingActor& Proxy, const FVector& Location)
{
    // A stand-in is a map actor: its own object path names the baked piece.
    const std::string Path = UPackageMapClient::ObjectPathOf(Proxy);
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

std::string_view ZorvPlayerBuilding::ResourceNameFor(uint8_t Material)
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
