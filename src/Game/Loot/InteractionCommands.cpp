// The interact key: what the player interacted with, handed to the
// interaction steps of its class's gameplay record (each kind of object's
// own area says what interacting with it does), or, for the path of a placed
// map actor, to the rules for paths (vending machines, campfires, doorbells,
// doors and containers). A path becomes a replicated level actor on first
// use.
//
// A target whose place the server knows must lie within the interaction
// reach of the player; level actors made from paths count against the
// world's cap of invented ones unless the map's content knows them.

#include "Game/Loot/InteractionCommands.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Data/MapWalls.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Loot/Interaction.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Weapons/ShooterFacts.h"
#include "Net/IpNetDriver.h"
#include "Rpc/RpcGates.h"
#include "Rpc/ServerRpcRow.h"
#include "World/GameplayRecord.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{

using H = ZorvInteractionCommands;

constexpr std::string_view DoorbellMarker = "Prop_Orvane_Doorbell_Interactable";

// The placed map actor of class T for a path, replicated from now on; null
// (after its line) when the registry refuses the path.
template <typename T>
T* LevelActorFor(FInteraction& Act, std::string_view Path, bool bKnownToContent, std::string_view Failure)
{
    if (!RpcGates::AdmitLevelActorPath(Act.World, Path, bKnownToContent)) return nullptr;
    T* Actor = nullptr;
    try
    {
        Actor = Act.World.MapActorRegistry.GetOrCreate<T>(Path);
        if (Actor == nullptr)
            throw std::runtime_error("UMapActorRegistry: '" + std::string(Path) + "' is registered with another class");
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract could not turn {} into a level actor - {}",
                            fmt::format(fmt::runtime(Failure), Path), Error.what());
        return nullptr;
    }
    Actor->bPlayerPlaced = false;
    if (!Act.Driver.GetNetworkObjects().Contains(Actor))
    {
        Actor->SetReplicates(true);
        Act.Driver.AddNetworkActor(*Actor);
    }
    return Actor;
}

void PathRules(FInteraction& Act)
{
    const std::string* PathArg = Act.ReceivingActor.Path;
    const std::string_view Path = PathArg != nullptr ? std::string_view(*PathArg) : std::string_view();
    if (Path.empty())
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named no actor this handler understands - the "
                            "reference resolved to {}, ignoring",
                            H::DescribeInteractTarget(Act.ReceivingActor.Object));
        return;
    }
    if (ZorvVendingMachines::TryClaim(Act.Controller, Path)) return;
    const bool bRegistered = Act.World.MapActorRegistry.Find(Path) != nullptr;
    if (ZorvEnvCampfires::IsCampfirePath(Path))
    {
        if (auto* Campfire = LevelActorFor<AZorvEnvCampfire>(Act, Path, bRegistered, "campfire '{}'"))
            ZorvEnvCampfires::Light(Act.World, *Campfire, Path, Act.Pawn);
        return;
    }
    if (ContainsCaseFold(Path, DoorbellMarker))
    {
        auto* Doorbell = LevelActorFor<AZorvDoorbell>(Act, Path, bRegistered, "doorbell '{}'");
        if (Doorbell != nullptr && Doorbell->Ring(Act.World, Act.Now))
            Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - doorbell '{}' rung ({}).", Path,
                                Doorbell->DoorbellRungNum);
        return;
    }
    if (ZorvMapWalls::IsBuildingWall(Path))
    {
        // A wall key names a level, not a copy of it: any package prefix
        // matches. The path is the content's only when this client has that
        // level loaded; an invented one counts against the cap.
        const bool bLoaded = LevelStandIns::ClientHasLevel(Act.World, &Act.Controller, Path);
        if (auto* Wall = LevelActorFor<ABuildingWall>(Act, Path, bRegistered || bLoaded, "door '{}'"))
            Interaction::ToggleDoor(Act, *Wall, ObjectNameOfPath(Path),
                                    fmt::format("'{}' (InteractType={})", Path, Act.TypeText()));
        return;
    }
    const std::optional<std::string_view> Group = ZorvLootDrops::ContainerTierGroupFor(Path);
    if (!Group)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on '{}' - neither a known door nor a container "
                            "this server knows, ignoring",
                            Path);
        return;
    }
    auto* Container =
        LevelActorFor<ABuildingContainer>(Act, Path, bRegistered || ZorvLootDrops::IsPlacedContainerPath(Path), "'{}'");
    if (Container != nullptr && Container->Search())
        ZorvLootDrops::DropContainerLoot(Act.Controller, *Group, fmt::format("'{}'", Path));
}

} // namespace

std::string FInteraction::TypeText() const { return InteractType ? std::to_string(*InteractType) : std::string("0"); }

std::string FInteraction::Described(const UObject* Object) const
{
    return ZorvInteractionCommands::DescribeInteractTarget(Object);
}

std::string FInteraction::PawnLocationText() const
{
    return Pawn != nullptr ? Pawn->Location.ToString() : std::string();
}

void Interaction::ToggleDoor(FInteraction& Act, ABuildingWall& Wall, std::string_view DoorName, std::string_view Named)
{
    const FVector At = Act.Pawn != nullptr ? Act.Pawn->Location : FVector{};
    const ABuildingWall::FToggleResult Result =
        Wall.ToggleDoor(DoorName, At, &Act.World, Act.Now, H::InteractorYaw(Act.Controller));
    if (!Result.bToggled) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - door {} is now {}, swing {:.0f} ({}), player at {}",
                        Named, Result.bOpen ? "OPEN" : "CLOSED", Wall.DoorDesiredRotOffset.Yaw, Wall.SwingNote,
                        Act.PawnLocationText());
}

std::string ZorvInteractionCommands::DescribeInteractTarget(const UObject* Object)
{
    if (Object == nullptr) return "nothing at all (an unresolved NetGUID, or a path this server never exported)";
    const std::string Type = ShooterFacts::ClassNameOf(*Object);
    if (dynamic_cast<const AActor*>(Object) != nullptr) return Type + " '" + Object->Name.ToString() + "'";
    return Type;
}

float ZorvInteractionCommands::InteractorYaw(const APlayerController& Controller)
{
    if (Controller.CameraRotation) return Controller.CameraRotation->Yaw;
    const APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return 0.0f;
    // The view of the latest accepted move; a pawn that never reported one
    // keeps the zero view, and its own rotation stands.
    if (Pawn->ViewRotation) return Pawn->ViewRotation->Yaw;
    return Pawn->Rotation.Yaw;
}

namespace
{

void ServerAttemptInteract(APlayerController& Receiver, FRpcObjectOrPathRef ReceivingActor, UObject* InteractComponent,
                           std::optional<uint8_t> InteractType, UObject* OptionalObjectData)
{
    APlayerController* Controller = &Receiver;
    UWorld* World = Controller->GetWorld();
    if (World == nullptr || World->NetDriver == nullptr) return;
    FInteraction Act{*Controller,      *World,           *World->NetDriver, Controller->Pawn.Get(), World->TimeSeconds,
                     ReceivingActor, InteractComponent, InteractType,       OptionalObjectData};
    UObject* Target = ReceivingActor.Object;
    if (auto* Actor = dynamic_cast<AActor*>(Target); Actor != nullptr && Actor->bHasLocation &&
                                                       !RpcGates::IsWithinInteractReach(*Controller, Actor->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} lies at {}, beyond {} of {}'s pawn, "
                            "refusing",
                            H::DescribeInteractTarget(Actor), Actor->Location.ToString(), RpcGates::InteractReach,
                            Controller->Name.ToString());
        return;
    }
    // What the target's class does, in its record's order; a target no step
    // takes (or none at all) is tried as a path.
    auto* Actor = dynamic_cast<AActor*>(Target);
    if (Actor == nullptr || !GameplayRecordOf(*Actor).Interacted(Act, *Actor)) PathRules(Act);
}

constexpr FRpcParamDef ServerAttemptInteractParams[] = {
    RpcParam("ReceivingActor", ERpcParamKind::ObjectOrPath), RpcParam("InteractComponent", ERpcParamKind::Object),
    RpcParam("InteractType", ERpcParamKind::Byte), RpcParam("OptionalObjectData", ERpcParamKind::Object)};

constexpr FServerRpcRow InteractionCommandRows[] = {
    ServerRpcRow<ServerAttemptInteractParams, &ServerAttemptInteract>(RpcTables::InteractionComponentRpcs,
                                                                "ServerAttemptInteract"),
};
const FServerRpcRegistrar InteractionCommands{InteractionCommandRows};

} // namespace

} // namespace vorel
