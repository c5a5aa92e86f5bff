// The player controller's commands about the player's own body and
// connection: spectating, names, the inventory keys, emotes, suicide, leaving
// the bus, team choice, loading, leaving the match, the mech and the vehicle
// seats. Each checks its receiver, takes its arguments by position and type
// (another type counts as absent) and hands the work to the system it
// concerns; what changes reaches the clients through replication.

#include "Rpc/NativeRpcHandlers.h"

#include "Abilities/DamageSystem.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/PeerText.h"
#include "Game/Cosmetics/EmoteTicks.h"
#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/TeamChanges.h"
#include "GameModes/WelcomeMessage.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcReceiver.h"
#include "Rpc/RpcSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

namespace vorel
{

namespace
{

// Teams of players start here; below are the game's own.
constexpr int32_t FirstPlayerTeam = 3;
constexpr int32_t MaxSeatIndex = 255;

std::string ControllerNameOf(const UObject* Object)
{
    return Object != nullptr ? Object->Name.ToString() : std::string("None");
}

// The lower-case hyphenated text of an id (8-4-4-4-12 digits).
std::string GuidText(const FGuid& Guid)
{
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", Guid.A, Guid.B >> 16, Guid.B & 0xFFFFu, Guid.C >> 16,
                       Guid.C & 0xFFFFu, Guid.D);
}

// The controller's own open actor channel on its connection, or null.
UActorChannel* ControllerChannelOf(APlayerController& Controller)
{
    UNetConnection* Connection = RpcReceiver::ClientConnectionOf(Controller);
    if (Connection == nullptr) return nullptr;
    const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(&Controller));
    if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return nullptr;
    return dynamic_cast<UActorChannel*>(Found->second);
}

AGameState* GameStateOf(const UWorld* World)
{
    return World != nullptr && World->GameMode != nullptr ? World->GameMode->GameState : nullptr;
}

AZorvMechVehicle* MechOf(const APawn* Pawn)
{
    return Pawn != nullptr ? Cast<AZorvMechVehicle>(Pawn->VehicleStateRep.Vehicle.Get()) : nullptr;
}

int32_t RowIndexOf(const AZorvInventory& Inventory, const FGuid& Guid)
{
    const auto& Rows = Inventory.Inventory.Items;
    const auto Found =
        std::find_if(Rows.begin(), Rows.end(), [&](const FZorvItemEntry& Row) { return Row.ItemGuid == Guid; });
    return Found != Rows.end() ? int32_t(Found - Rows.begin()) : -1;
}

bool HoldsItem(const APawn* Pawn, const FGuid& Guid)
{
    const AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    return Weapon != nullptr && Weapon->ItemEntryGuid == Guid;
}
} // namespace

// ---- Spectating and names -------------------------------------------------------------------

void NativeRpcHandlers::ServerNotifyOstrichShieldOvercharge(const FRpcDef&, AActor& Receiver, const FRpcArgs&)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    if (APawn* Pawn = Controller->Pawn.Get()) ZorvMechSystem::OverchargeShield(*Pawn);
}

void NativeRpcHandlers::ServerSetSpectatorLocation(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (!RpcReceiver::IsExactly<APlayerController>(&Receiver) || !NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetSpectatorLocation on {} Loc={} Rot={}", Receiver.Name.ToString(),
                        RpcArgText(Args[0]), RpcArgText(Args[1]));
}

void NativeRpcHandlers::ServerSetSpectatorWaiting(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetSpectatorWaiting on {} bWaiting={}", Receiver.Name.ToString(),
                        RpcArgText(Args[0]));
}

void NativeRpcHandlers::ServerChangeName(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerChangeName on {} S={}", Receiver.Name.ToString(),
                        PeerText(RpcArgText(Args[0])));
}

// ---- Inventory keys -----------------------------------------------------------------------

void NativeRpcHandlers::ServerAttemptInventoryDrop(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    const FGuid* Guid = Args.Get<FGuid>(0);
    const int32_t* CountArg = Args.Get<int32_t>(1);
    if (Inventory == nullptr || Guid == nullptr) return;
    const int32_t Asked = CountArg != nullptr ? *CountArg : 0;
    const int32_t Index = RowIndexOf(*Inventory, *Guid);
    if (Index < 0)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop for unknown ItemGuid={}, ignoring",
                            GuidText(*Guid));
        return;
    }
    auto& Array = Inventory->Inventory;
    // The row as it was: what is dropped keeps its definition and state.
    const FZorvItemEntry Row = Array.Items[size_t(Index)];
    int32_t Amount = Asked;
    if (Asked <= 0 || Asked >= Row.Count)
    {
        Amount = Row.Count;
        Array.Items.erase(Array.Items.begin() + Index);
        Array.MarkArrayDirty();
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop removed ItemGuid={} (ReplicationId={}), {} "
                            "item(s) left, ArrayReplicationKey={}",
                            GuidText(*Guid), Row.ReplicationId, Array.Items.size(), Array.ArrayReplicationKey);
        APawn* Pawn = Controller->Pawn.Get();
        if (HoldsItem(Pawn, *Guid)) Pawn->UnequipCurrentWeapon();
    }
    else
    {
        FZorvItemEntry& Kept = Array.Items[size_t(Index)];
        Kept.Count -= Asked;
        Array.MarkItemDirty(Kept);
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop dropped {} of ItemGuid={}, {} left, "
                            "ArrayReplicationKey={}",
                            Amount, GuidText(*Guid), Kept.Count, Array.ArrayReplicationKey);
    }
    if (ZorvShadowForms::DestroysOnDrop(Row.ItemDefinition))
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInventoryDrop - {} is destroyed on drop",
                            ControllerNameOf(Row.ItemDefinition));
        return;
    }
    SpawnDroppedPickup(*Controller, Row, Amount, FTossOverride{}, false);
}

void NativeRpcHandlers::ServerExecuteInventoryItem(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
    const FGuid* Guid = Args.Get<FGuid>(0);
    if (Inventory == nullptr || Guid == nullptr) return;
    APawn* Pawn = Controller->Pawn.Get();
    if (Pawn == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem with no pawn to equip on, ignoring");
        return;
    }
    const int32_t Index = RowIndexOf(*Inventory, *Guid);
    if (Index < 0)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem for unknown ItemGuid={}, ignoring",
                            GuidText(*Guid));
        return;
    }
    const FZorvItemEntry& Row = Inventory->Inventory.Items[size_t(Index)];
    const AZorvWeapon* Held = Pawn->CurrentWeapon.Get();
    Log::FormatFromPeer("NativeRpcHandlers: ServerExecuteInventoryItem ItemGuid={} ('{}'), currently holding {}",
                        GuidText(*Guid), ControllerNameOf(Row.ItemDefinition),
                        Held != nullptr ? GuidText(Held->ItemEntryGuid) : std::string("nothing"));
    Pawn->EquipInventoryItem(Row);
}

void NativeRpcHandlers::ServerReleaseInventoryItemKey(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    const FGuid* Guid = Args.Get<FGuid>(0);
    Log::FormatFromPeer("NativeRpcHandlers: ServerReleaseInventoryItemKey on {} ItemGuid={}", Receiver.Name.ToString(),
                        Guid != nullptr ? GuidText(*Guid) : std::string("null"));
}

// ---- Emotes and suicide -----------------------------------------------------------------------

void NativeRpcHandlers::ServerPlayEmoteItem(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const std::string* Path = Args.Get<std::string>(0);
    if (Path == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerPlayEmoteItem named no asset this server can identify (no path "
                          "export), ignoring");
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerPlayEmoteItem on {} -> {}", Controller->Name.ToString(),
                        PeerText(*Path));
    const bool bMechEmotes = Controller->WorldOptions()[RpcSettings::MechEmote];
    APawn* Pawn = Controller->Pawn.Get();
    if (auto* Possessed = Cast<AZorvMechVehicle>(Pawn); Possessed != nullptr && Possessed->Driver.Get() != nullptr &&
                                                         bMechEmotes)
    {
        ZorvEmoteSystem::PlayMechEmote(*Controller, *Possessed, *Path);
        return;
    }
    if (AZorvMechVehicle* Ridden = MechOf(Pawn); Ridden != nullptr && bMechEmotes)
    {
        if (Ridden->Driver.Get() == Pawn)
        {
            ZorvEmoteSystem::PlayMechEmote(*Controller, *Ridden, *Path);
            return;
        }
        Log::FormatFromPeer("NativeRpcHandlers: ServerPlayEmoteItem - {} is the M.A.R.D.O.'s GUNNER, and a gunner has "
                            "no emote (both of the mech's seats declare bCanEmote = false). Ignoring.",
                            Pawn->Name.ToString());
        return;
    }
    ZorvEmoteSystem::PlayEmoteItem(*Controller, *Path);
}

void NativeRpcHandlers::ServerSuicide(APlayerController& Controller)
{
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
        ZorvDamageSystem::Kill(PlayerState, EDeathCause::Unspecified, nullptr);
}

// ---- The bus ----------------------------------------------------------------------------------

void NativeRpcHandlers::ServerAttemptAircraftJump(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    if (PlayerState == nullptr || !PlayerState->bInAircraft) return;
    if (const AGameState* GameState = GameStateOf(Controller->GetWorld());
        GameState != nullptr && GameState->bAircraftIsLocked)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptAircraftJump from {} REFUSED - the bus doors are still "
                            "shut",
                            PlayerState->Name.ToString());
        return;
    }
    const FRotator* Rotation = Args.Get<FRotator>(0);
    LeaveAircraft(*Controller, *PlayerState, fmt::format("jumped (ClientRotation={})", RpcArgText(Args[0])),
                  Rotation != nullptr ? std::optional<FRotator>(*Rotation) : std::nullopt);
}

void NativeRpcHandlers::LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                                      const std::optional<FRotator>& ClientRotation)
{
    PlayerState.bInAircraft = false;
    // A pawn that rode along is kept: it only lets go of the bus.
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn != nullptr) Pawn->SetAttachParent(nullptr);
    UWorld* World = Controller.GetWorld();
    const AZorvOrvaneAircraft* Bus = nullptr;
    if (const AGameState* GameState = GameStateOf(World))
        for (const TWeakObjectPtr<AZorvOrvaneAircraft>& Listed : GameState->Aircrafts)
            if (RpcReceiver::IsExactly<AZorvOrvaneAircraft>(Listed.Get()))
            {
                Bus = Listed.Get();
                break;
            }
    if (Pawn == nullptr && World != nullptr && Bus != nullptr)
    {
        const FVector Spawn = AZorvOrvaneAircraft::LocationAt(*Bus, World->TimeSeconds);
        if (APawn* Diver = AGameModeBase::SpawnAndPossessPawn(*World, Controller, Spawn))
        {
            Diver->bIsSkydivingFromBus = true;
            Diver->bFreshFromBus = true;
            Diver->LaunchTime = World->TimeSeconds;
            // Only the heading: the diver falls level whatever the client's pitch.
            if (ClientRotation && World->Options[RpcSettings::BusKeepView])
                Diver->Rotation = FRotator{0.0f, ClientRotation->Yaw, 0.0f};
            Log::Format("NativeRpcHandlers.LeaveAircraft: spawned {} at the bus {}", Diver->Name.ToString(),
                        Spawn.ToString());
        }
        else
            Log::Format("NativeRpcHandlers.LeaveAircraft: FAILED to spawn at the bus {}", Spawn.ToString());
    }
    Log::Format("NativeRpcHandlers.LeaveAircraft: {} left the aircraft - {}", PlayerState.Name.ToString(), Reason);
}

void NativeRpcHandlers::ServerThankBusDriver(APlayerController& Controller)
{
    APlayerState* PlayerState = Controller.PlayerState.Get();
    if (PlayerState == nullptr || !PlayerState->bInAircraft || PlayerState->bThankedBusDriver) return;
    PlayerState->bThankedBusDriver = true;
    PlayerState->FlushNetDormancy();
    Log::Format("NativeRpcHandlers: {} thanked the bus driver", PlayerState->Name.ToString());
}

// ---- Team, loading and leaving ----------------------------------------------------------------

void NativeRpcHandlers::ServerSetTeam(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
    UWorld* World = Controller != nullptr ? Controller->GetWorld() : nullptr;
    if (PlayerState == nullptr || World == nullptr) return;
    const uint8_t* Asked = Args.Get<uint8_t>(0);
    const uint8_t Team = Asked != nullptr ? *Asked : 0;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetTeam({}) from {}", Team, Controller->Name.ToString());
    if (World->GameMode == nullptr) return;
    // The client names any byte: only the match's own player teams are taken.
    const AGameState* GameState = World->GameMode->GameState;
    const int32_t Teams = GameState != nullptr ? std::max(GameState->TeamCount, 1) : 1;
    if (Team < FirstPlayerTeam || Team >= FirstPlayerTeam + Teams)
    {
        if (!Controller->bTeamRefusalLogged)
        {
            Controller->bTeamRefusalLogged = true;
            Log::Format("NativeRpcHandlers: ServerSetTeam({}) from {} refused - the match's teams are {} to {}", Team,
                        Controller->Name.ToString(), FirstPlayerTeam, FirstPlayerTeam + Teams - 1);
        }
        return;
    }
    if (Team != PlayerState->TeamIndex)
        if (const std::optional<std::string_view> Refusal = ZorvTeamChanges::Refusal(*World, *PlayerState, Team))
        {
            if (Controller->NetConnection != nullptr) ++Controller->NetConnection->RpcStats.TeamChangesRefused;
            if (!std::exchange(Controller->bTeamRefusalLogged, true))
                Log::FormatFromPeer("NativeRpcHandlers: ServerSetTeam({}) from {} refused - {}", Team,
                                    Controller->Name.ToString(), *Refusal);
            return;
        }
    World->GameMode->SetTeam(*World, *PlayerState, Team);
}

void NativeRpcHandlers::ServerLoadingScreenDropped(const FRpcDef&, AActor& Receiver, const FRpcArgs&)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr || Controller->bLoadingScreenDropped) return;
    Controller->bLoadingScreenDropped = true;
    Log::Format("NativeRpcHandlers: ServerLoadingScreenDropped - {} can see the world", Controller->Name.ToString());
    const std::optional<std::string>& Welcome = Controller->WorldOptions()[GameModeSettings::WelcomeMessage];
    if (!Welcome || Welcome->empty()) return;
    UActorChannel* Channel = ControllerChannelOf(*Controller);
    if (Channel == nullptr) return;
    Channel->SendClientSendMessage(*Welcome + " [FText/ClientSendMessage]");
    Channel->SendClientTeamMessage(Controller->PlayerState.Get(), *Welcome + " [FString/ClientTeamMessage]");
    const UWorld* World = Controller->GetWorld();
    ZorvWelcomeMessage::Schedule(*Controller, World != nullptr ? World->TimeSeconds : 0.0f);
    Log::Format("NativeRpcHandlers: sent ClientSendMessage(\"{}\") as an FText AND ClientTeamMessage as an FString, "
                "with resends queued. Which of the two appears - and whether a LATER one does - separates a wrong "
                "encoding from a channel nobody reads from a HUD that was not up yet.",
                *Welcome);
}

void NativeRpcHandlers::ServerReturnToMainMenu(APlayerController& Controller)
{
    UActorChannel* Channel = ControllerChannelOf(Controller);
    if (Channel == nullptr) return;
    Channel->SendClientReturnToMainMenuWithTextReason("");
    Log::FormatFromPeer("NativeRpcHandlers: ServerReturnToMainMenu from {} - sent "
                        "ClientReturnToMainMenuWithTextReason(\"\"); the client closes the connection next",
                        Controller.Name.ToString());
}

void NativeRpcHandlers::ServerClientPawnLoaded(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const bool* Loaded = Args.Get<bool>(0);
    const bool bLoaded = Loaded != nullptr && *Loaded;
    if (bLoaded == Controller->bClientPawnLoaded) return;
    Controller->bClientPawnLoaded = bLoaded;
    Log::FormatFromPeer("NativeRpcHandlers: ServerClientPawnLoaded on {} bIsPawnLoaded={} - the client has its pawn",
                        Controller->Name.ToString(), bLoaded ? "True" : "False");
}

void NativeRpcHandlers::ServerSetClientHasFinishedLoading(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const bool* Finished = Args.Get<bool>(0);
    const bool bFinished = Finished != nullptr && *Finished;
    if (bFinished == Controller->bClientFinishedLoading) return;
    Controller->bClientFinishedLoading = bFinished;
    if (APlayerState* PlayerState = Controller->PlayerState.Get())
    {
        // Only rises: other clients were already told this player is in.
        if (bFinished)
            PlayerState->bHasFinishedLoading = true;
        else if (PlayerState->bHasFinishedLoading)
            Log::LineFromPeer("NativeRpcHandlers: ServerSetClientHasFinishedLoading(false) while the server had it "
                              "TRUE - not lowering it, see the comment here.");
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetClientHasFinishedLoading on {} bInHasFinishedLoading={}",
                        Controller->Name.ToString(), bFinished ? "True" : "False");
}

// ---- The mech and the vehicles ----------------------------------------------------------------

void NativeRpcHandlers::ServerNotifyOstrichSelfDestruct(const FRpcDef&, AActor& Receiver, const FRpcArgs&)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    if (AZorvMechVehicle* Mech = MechOf(Controller->Pawn.Get()))
    {
        ZorvMechSystem::BeginSelfDestruct(*Mech, Controller->Name.ToString() + " asked for it");
        return;
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerNotifyOstrichSelfDestruct from {} but this server does not have them "
                        "in a M.A.R.D.O. - ignoring.",
                        Controller->Name.ToString());
}

void NativeRpcHandlers::ServerAttemptExitVehicle(const FRpcDef&, AActor& Receiver, const FRpcArgs&)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return;
    AActor* Vehicle = Pawn->VehicleStateRep.Vehicle.Get();
    if (auto* Mech = Cast<AZorvMechVehicle>(Vehicle))
        ZorvMechSystem::Exit(*Pawn, *Mech, "ServerAttemptExitVehicle");
    else if (auto* Car = RpcReceiver::AsExactly<AZorvOrvaneVehicle>(Vehicle))
        ZorvVehicleSystem::Exit(*Pawn, *Car, "ServerAttemptExitVehicle");
    else
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptExitVehicle - {} is not in a vehicle as far as this server "
                            "knows, ignoring",
                            Pawn->Name.ToString());
}

void NativeRpcHandlers::ServerRequestSeatChange(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return;
    const int32_t* Asked = Args.Get<int32_t>(0);
    const int32_t Target = Asked != nullptr ? *Asked : 0;
    AActor* Vehicle = Pawn->VehicleStateRep.Vehicle.Get();
    Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - {} asks for seat {} (its pawn here is {}, which "
                        "this server has in {} seat {})",
                        Controller->Name.ToString(), Target, Pawn->Name.ToString(),
                        Vehicle != nullptr ? Vehicle->Name.ToString() : std::string("no vehicle"),
                        Pawn->VehicleStateRep.SeatIndex);
    if (auto* Mech = Cast<AZorvMechVehicle>(Vehicle))
    {
        ZorvMechSystem::ChangeSeat(*Controller, *Pawn, *Mech, Target);
        return;
    }
    auto* Car = RpcReceiver::AsExactly<AZorvOrvaneVehicle>(Vehicle);
    if (Car == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerRequestSeatChange from a pawn this server does not have in a "
                          "vehicle, ignoring");
        return;
    }
    if (Target < 0 || Target > MaxSeatIndex) return;
    const uint8_t Seat = uint8_t(Target);
    if (const UZorvVehicleSeatComponent* Seats = Car->SeatComponent;
        Seats != nullptr && Seat < Seats->Seats.size())
    {
        const AActor* Occupant = Seats->Seats[Seat].Player.Get();
        if (Occupant != nullptr && Occupant != Pawn)
        {
            Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - seat {} of {} is taken by {}, refusing",
                                Seat, Car->Name.ToString(), Occupant->Name.ToString());
            return;
        }
    }
    const float EntryTime = Pawn->VehicleStateRep.EntryTime;
    if (UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Car))
        UZorvVehicleSeatComponent::Seat(*Seats, Pawn, Seat, EntryTime);
    Pawn->SetVehicleState(Car, Seat, EntryTime);

    if (Seat == 0)
        Car->Driver = Pawn;
    else if (Car->Driver.Get() == Pawn)
        Car->Driver = nullptr;
    const bool bDriver = Car->Driver.Get() == Pawn;
    const bool bHasDriver = Car->Driver.Get() != nullptr;
    ZorvVehicleSystem::SetDriverControl(*Car, bHasDriver);
    if (!Controller->WorldOptions()[RpcSettings::VehiclePassengerOwner])
    {
        if (bDriver)
            Car->Owner = Controller;
        else if (!bHasDriver)
            Car->Owner = nullptr;
    }
    if (bDriver)
        ZorvVehicleSystem::TrackDriver(*Car, *Pawn);
    else if (!bHasDriver)
        ZorvVehicleSystem::StopTrackingDriver(*Car);
    Car->FlushNetDormancy();
    ZorvVehicleSystem::ApplySeatWeapon(*Pawn, *Car, Seat, ZorvVehicleSystem::SeatWeaponFor(*Car, Seat));
    Log::FormatFromPeer("NativeRpcHandlers: ServerRequestSeatChange - {} moved to seat {} of {}", Pawn->Name.ToString(),
                        Seat, Car->Name.ToString());
}

} // namespace vorel
