// The interact key: what the player interacted with, by exact class or by
// the path of a placed map actor, handed to the system that owns that kind
// of object (containers, supply drops and llamas, vending machines, doors
// and doorbells, campfires, creative buttons, foraged items, loot stars,
// mines, lit sticks, vehicles and the mech). A path becomes a replicated
// level actor on first use.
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
#include "Game/Creative/CreativeSignals.h"
#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Game/Zones/ZoneTicks.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Net/IpNetDriver.h"
#include "Rpc/HandlerFacts.h"
#include "Rpc/RpcReceiver.h"
#include "Rpc/RpcSettings.h"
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
using RpcReceiver::IsExactly;

constexpr std::string_view DoorbellMarker = "Prop_Orvane_Doorbell_Interactable";

std::string NameOrDash(const AActor* Actor) { return Actor != nullptr ? Actor->Name.ToString() : std::string("-"); }

struct FInteraction
{
    APlayerController& Controller;
    UWorld& World;
    UNetDriver& Driver;
    APawn* Pawn;
    float Now;
    const FRpcArgs& Args;

    std::string TypeText() const
    {
        const uint8_t* Type = Args.Get<uint8_t>(2);
        return Type != nullptr ? std::to_string(*Type) : std::string("0");
    }
    std::string Described(size_t Index) const
    {
        const auto* Object = Args.Get<UObject*>(Index);
        return H::DescribeInteractTarget(Object != nullptr ? *Object : nullptr);
    }
    std::string PawnLocationText() const { return Pawn != nullptr ? Pawn->Location.ToString() : std::string(); }
};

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

void ToggleDoor(FInteraction& Act, ABuildingWall& Wall, std::string_view DoorName, std::string_view Named)
{
    const FVector At = Act.Pawn != nullptr ? Act.Pawn->Location : FVector{};
    const ABuildingWall::FToggleResult Result =
        Wall.ToggleDoor(DoorName, At, &Act.World, Act.Now, H::InteractorYaw(Act.Controller));
    if (!Result.bToggled) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - door {} is now {}, swing {:.0f} ({}), player at {}",
                        Named, Result.bOpen ? "OPEN" : "CLOSED", Wall.DoorDesiredRotOffset.Yaw, Wall.SwingNote,
                        Act.PawnLocationText());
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
        if (auto* Wall = LevelActorFor<ABuildingWall>(Act, Path, true, "door '{}'"))
            ToggleDoor(Act, *Wall, ObjectNameOfPath(Path), fmt::format("'{}' (InteractType={})", Path, Act.TypeText()));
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

void BuildingRules(FInteraction& Act, ABuildingActor& Building)
{
    const std::string Name = Building.Name.ToString();
    if (Building.SignalKind() == 2)
    {
        ZorvCreativeSignals::Attempt(Act.World, Building, ZorvCreativeSignals::Of(Act.World, Building), Act.Controller,
                                     "pressed");
        return;
    }
    if (auto* Doorbell = AsExactly<AZorvDoorbell>(&Building))
    {
        if (Doorbell->Ring(Act.World, Act.Now))
            Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - doorbell {} (by id) rung ({}).", Name,
                                Doorbell->DoorbellRungNum);
        return;
    }
    if (auto* Wall = AsExactly<ABuildingWall>(&Building))
    {
        // A baked wall is a map actor: its door placement is named by the
        // last piece of its own object path.
        const std::string Path = H::ObjectPathOf(*Wall);
        ToggleDoor(Act, *Wall, ObjectNameOfPath(Path), fmt::format("{} (by id, InteractType={})", Name, Act.TypeText()));
        return;
    }
    if (auto* Machine = AsExactly<AZorvVendingMachine>(&Building))
    {
        // A machine's stand-in is a map actor, named by its own object path.
        ZorvVendingMachines::TryClaim(Act.Controller, H::ObjectPathOf(*Machine));
        return;
    }
    if (IsExactly<AZorvSleepyStar>(&Building))
    {
        ZorvSleepyStars::Open(Act.Controller, Building);
        return;
    }
    if (auto* Item = AsExactly<AZorvForagedItemActor>(&Building))
    {
        ZorvForagedItems::TryConsume(Act.Controller, *Item);
        return;
    }
    if (auto* Llama = AsExactly<AZorvOrvaneSupplyDropLlama>(&Building))
    {
        if (Llama->Search()) H::DropContainerLoot(Act.Controller, "Loot_OrvaneLlama", "llama " + Name);
        return;
    }
    if (auto* Crate = AsExactly<AZorvOrvaneSupplyDrop>(&Building))
    {
        if (Crate->Search())
        {
            H::DropContainerLoot(Act.Controller, "Loot_OrvaneSupplyDrop", "supply drop " + Name);
            if (UWorld* CrateWorld = Crate->GetWorld()) ZorvSupplyDrops::OnOpened(*CrateWorld, *Crate);
        }
        else if (!Crate->Landed)
            Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} is still falling, refusing to open it.",
                                Name);
        return;
    }
    if (auto* Container = AsExactly<ABuildingContainer>(&Building))
    {
        if (!Container->Search()) return;
        // A map chest is a map actor, which the asset registry never holds:
        // its tier group is named by its own object path.
        const std::optional<std::string_view> Group = H::ContainerTierGroupFor(H::ObjectPathOf(*Container));
        if (Group)
            H::DropContainerLoot(Act.Controller, *Group, Name + " (by id)");
        else
            Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - opened {} (by id) but its loot tier group "
                                "is unknown, so it drops nothing",
                                Name);
        return;
    }
    PathRules(Act);
}

void BoardVehicle(FInteraction& Act, AZorvOrvaneVehicle& Vehicle)
{
    const std::string Name = Vehicle.Name.ToString();
    if (!Act.Controller.WorldOptions()[RpcSettings::VehicleRide])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named vehicle {} ({}) but VEHICLE_RIDE is '0' - "
                            "unset VEHICLE_RIDE (or remove =0) to board it.",
                            Name, AZorvOrvaneVehicle::VehicleClassPath(Vehicle));
        return;
    }
    if (Act.Pawn == nullptr) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on vehicle {} - InteractComponent={} InteractType={} "
                        "OptionalObjectData={}",
                        Name, Act.Described(1), Act.TypeText(), Act.Described(3));
    if (Vehicle.bPendingDeath) return;
    if (Act.Pawn->ReplicatedBasedMovement.MovementBase.IsValid())
    {
        ZorvVehicleSystem::Exit(*Act.Pawn, Vehicle, "interacted again");
        return;
    }
    APawn* Driver = Vehicle.Driver.Get();
    if (Driver == nullptr)
    {
        if (!ZorvVehicleFlip::TryFlip(Vehicle, *Act.Pawn)) ZorvVehicleSystem::Board(Act.Controller, *Act.Pawn, Vehicle);
        return;
    }
    if (Driver == Act.Pawn)
    {
        ZorvVehicleSystem::Board(Act.Controller, *Act.Pawn, Vehicle);
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} already has a driver ({}), ignoring", Name,
                        Driver->Name.ToString());
}

void BoardMech(FInteraction& Act, AZorvMechVehicle& Mech)
{
    const std::string Name = Mech.Name.ToString();
    if (!Act.Controller.WorldOptions()[RpcSettings::MechRide])
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract named the M.A.R.D.O. {} but MECH_RIDE is '0' - "
                            "unset it to board.",
                            Name);
        return;
    }
    if (Act.Pawn == nullptr) return;
    if (Act.Pawn->VehicleStateRep.Vehicle.Get() == &Mech)
    {
        ZorvMechSystem::Exit(*Act.Pawn, Mech, "interacted again");
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract on {} - InteractComponent={} InteractType={} "
                        "OptionalObjectData={}",
                        Name, Act.Described(1), Act.TypeText(), Act.Described(3));
    if (!ZorvMechSystem::Board(Act.Controller, *Act.Pawn, Mech))
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - {} is full ({} driving, {} gunning).", Name,
                            NameOrDash(Mech.Driver.Get()), NameOrDash(Mech.Gunner.Get()));
}

} // namespace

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
    if (auto* Mine = AsExactly<AZorvDidodezoMine>(Target))
        ZorvDidodezo::PickUp(*World, *Mine, Act.Pawn);
    else if (auto* Campfire = AsExactly<AZorvEnvCampfire>(Target))
    {
        // A map campfire is a map actor: its own object path names its row.
        ZorvEnvCampfires::Light(*World, *Campfire, H::ObjectPathOf(*Campfire), Act.Pawn);
    }
    else if (auto* Building = dynamic_cast<ABuildingActor*>(Target))
        BuildingRules(Act, *Building);
    else if (auto* Vehicle = AsExactly<AZorvOrvaneVehicle>(Target))
        BoardVehicle(Act, *Vehicle);
    else if (auto* Mech = AsExactly<AZorvMechVehicle>(Target))
        BoardMech(Act, *Mech);
    else if (IsExactly<AZorvProjectileBase>(Target))
        ZorvProjectileSystem::TryPickUp(Act.Pawn, *static_cast<AZorvProjectileBase*>(Target));
    else
        PathRules(Act);
}

} // namespace vorel
