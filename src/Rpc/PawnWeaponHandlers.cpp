// The commands whose receiver is not the player controller itself: the map
// pins of its marker component, the pawn's pickups and zipline reports, the
// player state's creative edit rights, the held weapon or tool (the mech's
// rockets, the creative phone, the trap tool, the push cannon, a released
// ability) and the broadcast-info actor's building class. Most pass the
// decoded arguments to the system that owns the matter; the pickup and the
// pins carry their own rules.

#include "Rpc/NativeRpcHandlers.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Building/BuildingTicks.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativePhone.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/InfinityGauntlet.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleRpcs.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/VehicleTicks.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcReceiver.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace vorel
{

namespace
{

using H = NativeRpcHandlers;
using RpcReceiver::AsExactly;

std::string NameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }

std::string GuidText(const FGuid& Guid)
{
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", Guid.A, Guid.B >> 16, Guid.B & 0xFFFFu, Guid.C >> 16,
                       Guid.C & 0xFFFFu, Guid.D);
}

bool BoolArg(const FRpcArgs& Args, size_t Index)
{
    const bool* Value = Args.Get<bool>(Index);
    return Value != nullptr && *Value;
}
FVector VectorArg(const FRpcArgs& Args, size_t Index)
{
    const FVector* Value = Args.Get<FVector>(Index);
    return Value != nullptr ? *Value : FVector{};
}
FRotator RotatorArg(const FRpcArgs& Args, size_t Index)
{
    const FRotator* Value = Args.Get<FRotator>(Index);
    return Value != nullptr ? *Value : FRotator{};
}
uint8_t ByteArg(const FRpcArgs& Args, size_t Index)
{
    const uint8_t* Value = Args.Get<uint8_t>(Index);
    return Value != nullptr ? *Value : 0;
}

// A trap tool's attachment from the wire: a byte past the last kind names
// none, and the placement is refused.
std::optional<EBuildingAttachmentType> AttachmentArg(const FRpcArgs& Args, size_t Index)
{
    const uint8_t Value = ByteArg(Args, Index);
    if (Value > static_cast<uint8_t>(EBuildingAttachmentType::ATTACH_None))
    {
        Log::FormatFromPeer("NativeRpcHandlers: trap attachment {} is not a kind - nothing placed", int(Value));
        return std::nullopt;
    }
    return static_cast<EBuildingAttachmentType>(Value);
}
// An object-or-path argument as the creative phone takes it.
FRpcObjectOrPath ObjectOrPathArg(const FRpcArgs& Args, size_t Index)
{
    if (const auto* Object = Args.Get<UObject*>(Index)) return *Object;
    if (const auto* Path = Args.Get<std::string>(Index)) return *Path;
    return std::monostate{};
}

UOrvaneMarkerComponent* MarkersOf(AActor& Receiver)
{
    auto* Controller = AsExactly<APlayerController>(&Receiver);
    return Controller != nullptr ? Controller->MarkerComponent : nullptr;
}

// The mech that mounts the weapon a gunner's command came on.
AZorvMechVehicle* MechOfWeapon(AActor& Receiver)
{
    auto* Weapon = dynamic_cast<AZorvWeapon*>(&Receiver);
    return Weapon != nullptr ? AsExactly<AZorvMechVehicle>(Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor.Get()) : nullptr;
}

// What the arrival of a collected pickup needs, kept from the request.
struct FPickupArrival
{
    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<APlayerController> Controller;
    TWeakObjectPtr<AZorvInventory> Inventory;
    FZorvItemEntry Row;
    UObject* Definition = nullptr;

    void operator()() const;
};

void FPickupArrival::operator()() const
{
    APawn* PawnNow = Pawn.Get();
    APlayerController* ControllerNow = Controller.Get();
    AZorvInventory* InventoryNow = Inventory.Get();
    if (PawnNow == nullptr || ControllerNow == nullptr || InventoryNow == nullptr) return;
    auto& Rows = InventoryNow->Inventory;
    std::optional<FZorvItemEntry> Swapped;
    if (ZorvItemStacks::Give(*InventoryNow, Row, Row.Count, true) >= Row.Count)
        if (const FZorvItemEntry* Candidate = ZorvItemStacks::SwapCandidate(*InventoryNow, *PawnNow, *Definition))
            Swapped = *Candidate;
    if (Swapped)
    {
        const auto Found = std::find_if(Rows.Items.begin(), Rows.Items.end(),
                                        [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Swapped->ItemGuid; });
        if (Found != Rows.Items.end())
        {
            Rows.Items.erase(Found);
            Rows.MarkArrayDirty();
        }
        if (const AZorvWeapon* Held = PawnNow->CurrentWeapon.Get(); Held != nullptr && Held->ItemEntryGuid == Swapped->ItemGuid)
            PawnNow->UnequipCurrentWeapon();
        H::SpawnDroppedPickup(*ControllerNow, *Swapped, Swapped->Count, H::FTossOverride{}, false);
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup swapped out {} x{} for {}",
                            NameOf(Swapped->ItemDefinition), Swapped->Count, NameOf(Definition));
    }
    // An inventory holds a handful of rows: a list is the cheapest set.
    std::vector<FGuid> Before;
    Before.reserve(Rows.Items.size());
    for (const FZorvItemEntry& Entry : Rows.Items) Before.push_back(Entry.ItemGuid);
    const int32_t Leftover = ZorvItemStacks::Give(*InventoryNow, Row, Row.Count, false);
    if (Swapped && PawnNow->CurrentWeapon.Get() == nullptr)
    {
        const auto Added = std::find_if(Rows.Items.begin(), Rows.Items.end(),
                                        [&](const FZorvItemEntry& Entry) {
                                            return std::find(Before.begin(), Before.end(), Entry.ItemGuid) == Before.end();
                                        });
        if (Added != Rows.Items.end())
        {
            const FZorvItemEntry Equip = *Added;
            PawnNow->EquipInventoryItem(Equip);
        }
    }
    if (Leftover > 0)
    {
        UWorld* World = PawnNow->GetWorld();
        FZorvItemEntry Back = World != nullptr ? FZorvItemEntry(World->Random) : FZorvItemEntry();
        Back.ItemDefinition = Row.ItemDefinition;
        H::SpawnDroppedPickup(*ControllerNow, Back, Leftover, H::FTossOverride{}, false);
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} x {} did not fit in the stack and went back on "
                            "the ground",
                            Leftover, NameOf(Definition));
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup landed guid={} count={} -> inventory now {} item(s), "
                        "ArrayReplicationKey={}",
                        GuidText(Row.ItemGuid), Row.Count, Rows.Items.size(), Rows.ArrayReplicationKey);
}

} // namespace

// ---- Map pins -------------------------------------------------------------------------------

void NativeRpcHandlers::ServerAddMapMarker(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    UOrvaneMarkerComponent* Markers = MarkersOf(Receiver);
    if (Markers == nullptr) return;
    const auto* Request = Args.Get<FZorvClientMarkerRequest>(0);
    if (Request == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAddMapMarker from {} with no request (its presence bit was 0) - "
                            "nothing to place",
                            Receiver.Name.ToString());
        return;
    }
    // One pin of each type per player.
    std::vector<int32_t> Replaced;
    for (auto It = Markers->Markers.begin(); It != Markers->Markers.end();)
        if (It->second.MarkerType == Request->MarkerType && It->first != Request->InstanceId)
        {
            Replaced.push_back(It->first);
            It = Markers->Markers.erase(It);
        }
        else
            ++It;
    UOrvaneMarkerComponent::FMarker Pin;
    Pin.InstanceId = Request->InstanceId;
    Pin.MarkerType = Request->MarkerType;
    Pin.WorldPosition = Request->WorldPosition;
    Pin.WorldPositionOffset = Request->WorldPositionOffset;
    Pin.WorldNormal = Request->WorldNormal;
    if (const auto* Object = std::get_if<UObject*>(&Request->MarkedActor)) Pin.MarkedActor = *Object;
    if (const auto* Path = std::get_if<std::string>(&Request->MarkedActor)) Pin.MarkedActorPath = *Path;
    const UWorld* World = Receiver.GetWorld();
    Pin.PlacedAt = World != nullptr ? World->TimeSeconds : 0.0f;
    Markers->Markers.insert_or_assign(Request->InstanceId, std::move(Pin));
    if (!Log::WantsPeerLine()) return;
    std::string Line = fmt::format("NativeRpcHandlers: ServerAddMapMarker - {} placed pin {} ", Receiver.Name.ToString(),
                                   Request->ToString());
    if (!Replaced.empty())
    {
        Line += fmt::format("replacing its previous {} pin", FZorvClientMarkerRequest::TypeName(Request->MarkerType));
        for (size_t Index = 0; Index < Replaced.size(); ++Index)
            Line += fmt::format("{}#{}", Index == 0 ? " " : ", ", Replaced[Index]);
        Line += " ";
    }
    Line += fmt::format("({} live)", Markers->Markers.size());
    Log::Line(Line);
}

void NativeRpcHandlers::ServerRemoveMapMarker(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    UOrvaneMarkerComponent* Markers = MarkersOf(Receiver);
    if (Markers == nullptr) return;
    const auto* Id = Args.Get<FRpcMarkerId>(0);
    const int32_t PlayerId = Id != nullptr ? Id->First : 0;
    const int32_t InstanceId = Id != nullptr ? Id->Second : 0;
    const std::string_view Reason = ByteArg(Args, 1) == 1 ? "MapOrDeath" : "Ping";
    const bool bRemoved = Markers->Markers.erase(InstanceId) != 0;
    Log::FormatFromPeer("NativeRpcHandlers: ServerRemoveMapMarker - {} took down pin #{} (PlayerID {}, {}) - {}{} live",
                        Receiver.Name.ToString(), InstanceId, PlayerId, Reason,
                        bRemoved ? "" : "not one this server had, ", Markers->Markers.size());
}

// ---- The mech -------------------------------------------------------------------------------

void NativeRpcHandlers::ServerNotifyDriverInput(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Mech = AsExactly<AZorvMechVehicle>(&Receiver);
    if (Mech == nullptr) return;
    const bool bPrimary = BoolArg(Args, 0);
    if (!Mech->SetDriverFiring(bPrimary)) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerNotifyDriverInput - {}'s driver is firing the {}; multicasting it so "
                        "every other client sees the shot.",
                        Mech->Name.ToString(), bPrimary ? "primary" : "secondary");
    UWorld* World = Mech->GetWorld();
    if (World == nullptr || World->NetDriver == nullptr) return;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Mech));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr || Found->second->Closing) continue;
        if (auto* Channel = dynamic_cast<UActorChannel*>(Found->second)) SendMulticastDriverInput(*Channel, bPrimary);
    }
}

void NativeRpcHandlers::ServerSetJumpCharging(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Mech = AsExactly<AZorvMechVehicle>(&Receiver);
    if (Mech == nullptr) return;
    const bool bCharging = BoolArg(Args, 0);
    if (!Mech->SetChargingJump(bCharging)) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetJumpCharging - {} {}", Mech->Name.ToString(),
                        bCharging ? "is charging its jump" : "is done charging");
}

void NativeRpcHandlers::ServerSetCharging(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    AZorvMechVehicle* Mech = MechOfWeapon(Receiver);
    if (Mech == nullptr) return;
    const bool bCharging = BoolArg(Args, 0);
    if (!Mech->SetChargingRockets(bCharging)) return;
    Mech->FlushNetDormancy();
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetCharging - {}'s gunner {}", Mech->Name.ToString(),
                        bCharging ? "is charging the rockets" : "is done charging");
}

void NativeRpcHandlers::ServerSetFiringRockets(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    AZorvMechVehicle* Mech = MechOfWeapon(Receiver);
    if (Mech == nullptr) return;
    auto& Weapon = static_cast<AZorvWeapon&>(Receiver);
    if (Mech->bChargingRockets)
    {
        Mech->bChargingRockets = false;
        Mech->FlushNetDormancy();
    }
    const bool bFiring = BoolArg(Args, 0);
    if (!bFiring)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerSetFiringRockets - {}'s gunner stopped firing.",
                            Mech->Name.ToString());
        return;
    }
    // The salvo is the mech's: a client asks for at most what it fires.
    const int32_t* Asked = Args.Get<int32_t>(1);
    const int32_t Count = std::clamp(Asked != nullptr ? *Asked : 0, 0, ZorvVehicleShots::LargestRocketSalvo);
    ZorvVehicleShots::BeginRocketCooldown(Weapon, Count);
    ZorvVehicleShots::BeginRocketSalvo(Weapon, *Mech, Count);
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetFiringRockets - {}'s gunner let {} rocket(s) go.",
                        Mech->Name.ToString(), Count);
}

// ---- Pickups and ziplines ---------------------------------------------------------------------

void NativeRpcHandlers::ServerHandlePickup(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Pawn = dynamic_cast<APawn*>(&Receiver);
    if (Pawn == nullptr) return;
    const auto* Object = Args.Get<UObject*>(0);
    auto* Pickup = AsExactly<AZorvPickup>(Object != nullptr ? *Object : nullptr);
    if (Pickup == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerHandlePickup named an object that is not a pickup, ignoring");
        return;
    }
    if (Pickup->bPickedUp) return;
    auto* Controller = AsExactly<APlayerController>(Pawn->Controller.Get());
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    if (Inventory == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerHandlePickup - pawn has no controller with an inventory, ignoring");
        return;
    }
    if (!Pickup->PrimaryPickupItemEntry || Pickup->PrimaryPickupItemEntry->ItemDefinition == nullptr) return;
    const FZorvItemEntry& Row = *Pickup->PrimaryPickupItemEntry;
    UObject* Definition = Row.ItemDefinition;
    if (Pickup->bHasLocation && !IsWithinInteractReach(*Pawn, Pickup->Location))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} lies at {}, beyond {} of {}'s pawn, refusing",
                            NameOf(Definition), Pickup->Location.ToString(), InteractReach, Controller->Name.ToString());
        return;
    }
    if (ZorvGadgetSystem::IsWieldingBlade(Controller->PlayerState.Get()))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} wields the Duskbrand/Gauntlet or is shrouded, "
                            "refusing {}",
                            Controller->Name.ToString(), NameOf(Definition));
        return;
    }
    if (ZorvItemStacks::Give(*Inventory, Row, Row.Count, true) >= Row.Count &&
        ZorvItemStacks::SwapCandidate(*Inventory, *Pawn, *Definition) == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup - {} has no room for {} and nothing it can trade for "
                            "it, leaving it on the ground",
                            Controller->Name.ToString(), NameOf(Definition));
        return;
    }
    UWorld* World = Pawn->GetWorld();
    const float* Asked = Args.Get<float>(1);
    const float FlyTime = World != nullptr ? World->GetSubsystem<FPickupFlightState>().FlyTime : 0.0f;
    const int32_t Count = Row.Count;
    ZorvPickupFlightSystem::Begin(*Pickup, *Pawn, VectorArg(Args, 2), BoolArg(Args, 3),
                                  FPickupArrival{Pawn, Controller, Inventory, Row, Definition},
                                  World != nullptr ? World->TimeSeconds : 0.0f);
    Log::FormatFromPeer("NativeRpcHandlers: ServerHandlePickup {} x{} flying to {} for {:.2f}s (client asked for "
                        "{:.2f}s)",
                        NameOf(Definition), Count, Controller->Name.ToString(), FlyTime,
                        Asked != nullptr ? *Asked : 0.0f);
}

void NativeRpcHandlers::ServerSendZiplineState(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Pawn = dynamic_cast<APawn*>(&Receiver);
    if (Pawn == nullptr) return;
    ZorvZiplineSystem::OnStateReported(*Pawn, Args.Get<FZiplinePawnStateParam>(0));
}

// ---- Creative island and phone --------------------------------------------------------------

void NativeRpcHandlers::Server_SetCanEditCreativeIsland(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* PlayerState = AsExactly<APlayerState>(&Receiver);
    if (PlayerState == nullptr) return;
    ZorvCreative::SetCanEdit(*PlayerState, BoolArg(Args, 0), Args.Get<std::vector<std::string>>(1));
}

void NativeRpcHandlers::ServerSetAllowGravity(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver);
    if (Tool == nullptr) return;
    Tool->bAllowGravityOnPlace = BoolArg(Args, 0);
    Tool->FlushNetDormancy();
}

void NativeRpcHandlers::ServerStartInteracting(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::StartInteracting(*Tool, Args.Get<std::vector<FRpcObjectOrPath>>(0),
                                            Args.Get<FTransformParam>(1), false);
}

void NativeRpcHandlers::ServerDuplicateStartInteracting(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::StartInteracting(*Tool, Args.Get<std::vector<FRpcObjectOrPath>>(0),
                                            Args.Get<FTransformParam>(1), true);
}

void NativeRpcHandlers::ServerMoveSelectionSet(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::MoveSelectionSet(*Tool, Args.Get<FTransformParam>(0), BoolArg(Args, 1));
}

void NativeRpcHandlers::ServerPlaceActorsAndClearMovementMode(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::PlaceAndClear(*Tool, Args.Get<FTransformParam>(0));
}

void NativeRpcHandlers::ServerClearMovementMode(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver)) ZorvCreativePhone::ClearMovementMode(*Tool, BoolArg(Args, 0));
}

void NativeRpcHandlers::ServerDestroyActor(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::DestroyActor(*Tool, ObjectOrPathArg(Args, 0));
}

void NativeRpcHandlers::ServerSpawnActorWithTransform(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    // bAllowOverlap, bAllowGravity and bIgnoreStructuralIssues (2 to 4) are
    // the client's own business.
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::SpawnActorWithTransform(*Tool, ObjectOrPathArg(Args, 0), Args.Get<FTransformParam>(1),
                                                   BoolArg(Args, 5));
}

void NativeRpcHandlers::ServerSpawnSelectedActorsWithTransform(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Tool = AsExactly<AZorvCreativeMoveTool>(&Receiver))
        ZorvCreativePhone::SpawnSelectedActors(*Tool, BoolArg(Args, 3));
}

// ---- Traps, release, cannon, muzzle and the building class -----------------------------------

void NativeRpcHandlers::ServerSpawnDeco(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Tool = AsExactly<AZorvDecoTool>(&Receiver);
    if (Tool == nullptr) return;
    const auto* Attached = Args.Get<UObject*>(2);
    const std::optional<EBuildingAttachmentType> Attachment = AttachmentArg(Args, 3);
    if (!Attachment) return;
    ZorvTrapSystem::SpawnDeco(*Tool, VectorArg(Args, 0), RotatorArg(Args, 1),
                              Attached != nullptr ? dynamic_cast<AActor*>(*Attached) : nullptr, *Attachment);
}

void NativeRpcHandlers::ServerCreateBuildingAndSpawnDeco(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Tool = AsExactly<AZorvDecoTool>(&Receiver);
    if (Tool == nullptr) return;
    const std::optional<EBuildingAttachmentType> Attachment = AttachmentArg(Args, 4);
    if (!Attachment) return;
    ZorvTrapSystem::CreateBuildingAndSpawnDeco(*Tool, VectorArg(Args, 0), RotatorArg(Args, 1), VectorArg(Args, 2),
                                               RotatorArg(Args, 3), *Attachment);
}

void NativeRpcHandlers::ServerReleaseWeaponAbility(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    const int32_t* Handle = Args.Get<int32_t>(0);
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: ServerReleaseWeaponAbility on {} SpecHandle={}", Receiver.Name.ToString(),
                            Handle != nullptr ? std::to_string(*Handle) : std::string("null"));
    ZorvInfinityGauntlet::OnWeaponReleased(Receiver);
    auto* Weapon = dynamic_cast<AZorvWeapon*>(&Receiver);
    auto* Pawn = Weapon != nullptr ? dynamic_cast<APawn*>(Weapon->Owner.Get()) : nullptr;
    if (Pawn != nullptr && Handle != nullptr) StopAbilityMontageForOnlookers(*Pawn, *Handle, false);
}

void NativeRpcHandlers::ServerFireActorInCannon(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Weapon = dynamic_cast<AZorvWeapon*>(&Receiver))
        ZorvVehicleSystem::FireActorInCannon(*Weapon, VectorArg(Args, 0));
}

void NativeRpcHandlers::ServerSetMuzzleTraceNearWall(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetMuzzleTraceNearWall on {} bIsNearWall={}", Receiver.Name.ToString(),
                        BoolArg(Args, 0) ? "True" : "False");
}

void NativeRpcHandlers::ServerSetPlayerBuildableClass(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Info = AsExactly<AZorvBroadcastRemoteClientInfo>(&Receiver);
    if (Info == nullptr) return;
    const auto* Path = Args.Get<std::string>(0);
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetPlayerBuildableClass on {} -> {}", Receiver.Name.ToString(),
                        Path != nullptr ? *Path : std::string("(no path)"));
    if (Path == nullptr) return;
    auto* Controller = AsExactly<APlayerController>(Info->Owner.Get());
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return;
    // Only a piece class the server's content knows: a client path never
    // makes a class object of its own.
    if (KnownBuildingClassFor(*Path) == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerSetPlayerBuildableClass - '{}' is not a known building class, "
                            "keeping {}",
                            *Path, Pawn->BuildableClassPath.value_or("none"));
        return;
    }
    Pawn->BuildableClassPath = *Path;
}

} // namespace vorel
