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

#include "Rpc/NativeRpcHandlers.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Data/MapWalls.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Net/IpNetDriver.h"
#include "Rpc/HandlerFacts.h"
#include "Rpc/Interaction.h"
#include "Rpc/RpcReceiver.h"
#include "World/GameplayRecord.h"
#include "World/LevelStandIns.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

namespace
{

using H = NativeRpcHandlers;
using RpcReceiver::AsExactly;

constexpr std::string_view DoorbellMarker = "Prop_Orvane_Doorbell_Interactable";


// The placed map actor of class T for a path, replicated from now on; null
// (after its line) when the registry refuses the path.
template <typename T>
T* LevelActorFor(FInteraction& Act, std::string_view Path, bool bKnownToContent, std::string_view Failure)
{
    if (!H::AdmitLevelActorPath(Act.World, Path, bKnownToContent)) return nullptr;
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
    const auto* PathArg = Act.Args.Get<std::string>(0);
    const std::string_view Path = PathArg != nullptr ? std::string_view(*PathArg) : std::string_view();
    if (Path.empty())
    {
        const auto* Object = Act.Args.Get<UObject*>(0);
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named no actor this handler understands - the "
                            "reference resolved to {}, ignoring",
                            H::DescribeInteractTarget(Object != nullptr ? *Object : nullptr));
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
    const std::optional<std::string_view> Group = H::ContainerTierGroupFor(Path);
    if (!Group)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on '{}' - neither a known door nor a container "
                            "this server knows, ignoring",
                            Path);
        return;
    }
    auto* Container =
        LevelActorFor<ABuildingContainer>(Act, Path, bRegistered || H::IsPlacedContainerPath(Path), "'{}'");
    if (Container != nullptr && Container->Search())
        H::DropContainerLoot(Act.Controller, *Group, fmt::format("'{}'", Path));
}

} // namespace

std::string FInteraction::TypeText() const
{
    const uint8_t* Type = Args.Get<uint8_t>(2);
    return Type != nullptr ? std::to_string(*Type) : std::string("0");
}

std::string FInteraction::Described(size_t Index) const
{
    const auto* Object = Args.Get<UObject*>(Index);
    return H::DescribeInteractTarget(Object != nullptr ? *Object : nullptr);
}

std::string FInteraction::PawnLocationText() const { return Pawn != nullptr ? Pawn->Location.ToString() : std::string(); }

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

std::string NativeRpcHandlers::DescribeInteractTarget(const UObject* Object)
{
    if (Object == nullptr) return "nothing at all (an unresolved NetGUID, or a path this server never exported)";
    const std::string Type = HandlerFacts::ClassNameOf(*Object);
    if (dynamic_cast<const AActor*>(Object) != nullptr) return Type + " '" + Object->Name.ToString() + "'";
    return Type;
}

float NativeRpcHandlers::InteractorYaw(const APlayerController& Controller)
{
    if (Controller.CameraRotation) return Controller.CameraRotation->Yaw;
    const APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return 0.0f;
    // The view of the latest accepted move; a pawn that never reported one
    // keeps the zero view, and its own rotation stands.
    if (Pawn->ViewRotation) return Pawn->ViewRotation->Yaw;
    return Pawn->Rotation.Yaw;
}

void NativeRpcHandlers::ServerAttemptInteract(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = AsExactly<APlayerController>(&Receiver);
    UWorld* World = Controller != nullptr ? Controller->GetWorld() : nullptr;
    if (World == nullptr || World->NetDriver == nullptr) return;
    FInteraction Act{*Controller, *World, *World->NetDriver, Controller->Pawn.Get(), World->TimeSeconds, Args};
    const auto* Object = Args.Get<UObject*>(0);
    UObject* Target = Object != nullptr ? *Object : nullptr;
    if (auto* Actor = dynamic_cast<AActor*>(Target); Actor != nullptr && Actor->bHasLocation &&
                                                       !IsWithinInteractReach(*Controller, Actor->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} lies at {}, beyond {} of {}'s pawn, "
                            "refusing",
                            DescribeInteractTarget(Actor), Actor->Location.ToString(), InteractReach,
                            Controller->Name.ToString());
        return;
    }
    // What the target's class does, in its record's order; a target no step
    // takes (or none at all) is tried as a path.
    auto* Actor = dynamic_cast<AActor*>(Target);
    if (Actor == nullptr || !GameplayRecordOf(*Actor).Interacted(Act, *Actor)) PathRules(Act);
}

} // namespace vorel
