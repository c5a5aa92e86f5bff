#include "Game/Creative/CreativePhone.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/BitWriter.h"
#include "Core/ClassArray.h"
#include "Core/CoreSettings.h"
#include "Core/ExactClass.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetDriver.h"
#include "Physics/PhysicsWorld.h"
#include "Replication/RepWriter.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

constexpr float PhoneSmallNumber = 1.1920929e-7f;

APlayerController* PhoneController(const AZorvCreativeMoveTool& Phone)
{
    const auto* Pawn = dynamic_cast<const APawn*>(Phone.Owner.Get());
    return Pawn != nullptr ? ExactClass::AsExactly<APlayerController>(Pawn->Controller.Get()) : nullptr;
}

UActorChannel* PhoneChannelOf(UNetConnection& Connection, const AZorvCreativeMoveTool& Phone)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Phone));
    return Found != Connection.ActorChannels.end() ? dynamic_cast<UActorChannel*>(Found->second) : nullptr;
}

// The action on the phone's channel of the owner's connection; nothing is
// queued for a connection without one.
template <typename TAction>
void SendToOwner(UWorld& World, AZorvCreativeMoveTool& Phone, TAction&& Action)
{
    const APlayerController* Owner = PhoneController(Phone);
    if (World.NetDriver == nullptr || Owner == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection->PlayerController.Get() == Owner)
            if (UActorChannel* Channel = PhoneChannelOf(*Connection, Phone)) Action(*Channel);
}

template <typename TAction>
void SendToAll(UWorld& World, AZorvCreativeMoveTool& Phone, TAction&& Action)
{
    if (World.NetDriver == nullptr) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (UActorChannel* Channel = PhoneChannelOf(*Connection, Phone)) Action(*Channel);
}

bool IsLivePhonePiece(const ABuildingActor* Actor)
{
    return Actor != nullptr && !Actor->bDestroyed && !Actor->bActorIsBeingDestroyed;
}

std::optional<FVector> PhonePieceLocation(const AActor& Actor)
{
    return Actor.bHasLocation ? std::optional(Actor.Location) : std::nullopt;
}

// Every held piece would stand where the phone's holder may edit with the
// selection at this frame: a frame that carries one off the island (onto
// another plot, into its save) is refused whole.
bool FrameStaysOnIsland(UWorld& World, const APlayerController& Controller, const AZorvCreativeMoveTool& Phone,
                        const FCreativeTransform& Frame)
{
    for (const FCreativeSelectedActor& Entry : Phone.Selection)
    {
        const ABuildingActor* Actor = Entry.Actor.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        const FCreativeTransform Placed = FCreativeTransform::Then(Entry.Relative, Frame);
        if (!ZorvCreative::OwnIslandContains(World, Controller, FCreativeTransform::Location(Placed))) return false;
    }
    return true;
}

std::string HeldNames(const std::vector<ABuildingActor*>& Actors)
{
    std::string Names;
    for (size_t I = 0; I < Actors.size() && I < 4; ++I)
    {
        if (I > 0) Names += ", ";
        Names += Actors[I]->Name.ToString();
    }
    if (Actors.size() > 4) Names += ", ...";
    return Names;
}

} // namespace

// ---- Checks and texts -----------------------------------------------------------------------

bool ZorvCreativePhone::Authorize(AZorvCreativeMoveTool& Phone, std::string_view Rpc, APlayerController*& OutController,
                                  UWorld*& OutWorld)
{
    UWorld* World = Phone.GetWorld();
    if (World == nullptr) return false;
    APlayerController* Controller = PhoneController(Phone);
    if (Controller == nullptr) return false;
    if (!Controller->bIsCreativeModeEnabled)
    {
        Log::FormatFromPeer("ZorvCreativePhone: {} from {}, who is not on their own island - refused.", Rpc,
                            Controller->Name.ToString());
        return false;
    }
    OutController = Controller;
    OutWorld = World;
    return true;
}

bool ZorvCreativePhone::IsFinite(const FCreativeTransform& T)
{
    return std::isfinite(T.Translation.X) && std::isfinite(T.Translation.Y) && std::isfinite(T.Translation.Z) &&
           std::isfinite(T.Rotation[0]) && std::isfinite(T.Rotation[1]) && std::isfinite(T.Rotation[2]) &&
           std::isfinite(T.Rotation[3]);
}

bool ZorvCreativePhone::IsUsable(const FCreativeTransform& T)
{
    if (!IsFinite(T)) return false;
    const auto& Q = T.Rotation;
    return Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3] > PhoneSmallNumber;
}

std::string ZorvCreativePhone::Describe(const UObject* Object)
{
    if (Object == nullptr) return "nothing (an actor this server has no id for)";
    const std::string ClassName = Object->Class != nullptr ? std::string(Object->Class->Name.ToString()) : "UObject";
    if (dynamic_cast<const AActor*>(Object) != nullptr) return fmt::format("{} '{}'", ClassName, Object->Name.ToString());
    return ClassName;
}

std::string ZorvCreativePhone::Describe(const FRpcObjectOrPath& Object)
{
    if (const auto* Path = std::get_if<std::string>(&Object)) return PeerText(*Path);
    if (const auto* Resolved = std::get_if<UObject*>(&Object)) return Describe(*Resolved);
    return Describe(static_cast<const UObject*>(nullptr));
}

// ---- Starting, moving and ending ------------------------------------------------------------

void ZorvCreativePhone::StartInteracting(AZorvCreativeMoveTool& Phone, const std::vector<FRpcObjectOrPath>* Actors,
                                         const FTransformParam* DragStart, bool bCopy)
{
    const std::string_view Rpc = bCopy ? "ServerDuplicateStartInteracting" : "ServerStartInteracting";
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, Rpc, Controller, World)) return;
    if (Phone.ActiveBehavior != nullptr) End(*World, Phone, true, false, "superseded by a new start");
    std::vector<ABuildingActor*> Candidates;
    if (Actors != nullptr)
        for (const FRpcObjectOrPath& Named : *Actors)
        {
            if (const auto* Path = std::get_if<std::string>(&Named))
            {
                Log::FormatFromPeer("ZorvCreativePhone: {} - {} is a level actor (a prefab's or the island's own); "
                                    "only player-built pieces can be held yet.",
                                    Rpc, PeerText(*Path));
                continue;
            }
            const auto* Object = std::get_if<UObject*>(&Named);
            auto* Piece = Object != nullptr ? dynamic_cast<ABuildingActor*>(*Object) : nullptr;
            if (!IsLivePhonePiece(Piece))
            {
                Log::FormatFromPeer("ZorvCreativePhone: {} - cannot hold {}.", Rpc, Describe(Named));
                continue;
            }
            if (!ZorvCreative::OwnIslandContains(*World, *Controller, PhonePieceLocation(*Piece)))
            {
                Log::FormatFromPeer("ZorvCreativePhone: {} - {} is not on {}'s island, skipped.", Rpc,
                                    Piece->Name.ToString(), Controller->Name.ToString());
                continue;
            }
            if (Candidates.size() < MaxHeld && std::find(Candidates.begin(), Candidates.end(), Piece) == Candidates.end())
                Candidates.push_back(Piece);
        }
    const std::string DragText =
        DragStart != nullptr ? FCreativeTransform::From(*DragStart).ToString() : std::string("(default)");
    if (Candidates.empty())
    {
        Log::FormatFromPeer("ZorvCreativePhone: {} from {} named {} actor(s), none holdable; DragStart {}.", Rpc,
                            Controller->Name.ToString(), Actors != nullptr ? Actors->size() : 0, DragText);
        return;
    }
    if (bCopy)
    {
        std::vector<ABuildingActor*> Copies;
        for (ABuildingActor* Source : Candidates)
            if (ABuildingActor* Copy = Clone(*World, *Source, FCreativeTransform::Of(*Source))) Copies.push_back(Copy);
        if (Copies.empty()) return;
        Candidates = std::move(Copies);
    }
    const FCreativeTransform Origin = FCreativeTransform::Of(*Candidates.front());
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    Phone.Selection.clear();
    for (ABuildingActor* Actor : Candidates)
    {
        const FCreativeTransform Placed = FCreativeTransform::Of(*Actor);
        Phone.Selection.push_back({Actor, false, FCreativeTransform::RelativeTo(Placed, Origin), Placed});
        Support.Unregister(*Actor);
    }
    Phone.SelectionFrame = Origin;
    const bool bTyped = std::any_of(Candidates.begin(), Candidates.end(), [](const ABuildingActor* Actor) {
        return Actor->BuildingType != EZorvBuildingType::None;
    });
    Phone.ActiveBehavior = bTyped ? AZorvCreativeMoveTool::MoveBuildingsOnGrid(Phone)
                                  : AZorvCreativeMoveTool::MoveObjectsFreely(Phone);
    Phone.bCopying = bCopy;
    Phone.DragStart = DragStart != nullptr ? std::optional(DragStart->Translation) : std::nullopt;
    Phone.MovesReceived = 0;
    Phone.bStamped = false;
    Phone.LastStamp = FCreativeTransform{{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Log::FormatFromPeer("ZorvCreativePhone: {} {} {} piece(s) [{}]; selection frame {}; DragStart (the view) {}.",
                        Controller->Name.ToString(), bCopy ? "copied" : "picked up", Candidates.size(),
                        HeldNames(Candidates), Origin.ToString(), DragText);
    if (!bCopy)
    {
        SendStart(*World, Phone);
        return;
    }
    // The copies reach the clients as new actors first; the start message
    // that names them follows.
    Phone.StartSendTime = World->TimeSeconds + CopyStartDelay;
    World->GetSubsystem<FState>().PendingStarts.emplace_back(&Phone);
}

void ZorvCreativePhone::Tick(UWorld& World)
{
    auto& Pending = World.GetSubsystem<FState>().PendingStarts;
    for (size_t I = Pending.size(); I-- > 0;)
    {
        AZorvCreativeMoveTool* Phone = Pending[I].Get();
        if (Phone == nullptr || Phone->bActorIsBeingDestroyed || Phone->ActiveBehavior == nullptr)
        {
            Pending.erase(Pending.begin() + std::ptrdiff_t(I));
            continue;
        }
        if (Phone->StartSendTime > World.TimeSeconds) continue;
        Pending.erase(Pending.begin() + std::ptrdiff_t(I));
        Phone->StartSendTime = 0.0f;
        SendStart(World, *Phone);
    }
}

void ZorvCreativePhone::Apply(AZorvCreativeMoveTool& Phone, const FCreativeTransform& Frame)
{
    Phone.SelectionFrame = Frame;
    for (const FCreativeSelectedActor& Entry : Phone.Selection)
    {
        ABuildingActor* Actor = Entry.Actor.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        const FCreativeTransform Placed = FCreativeTransform::Then(Entry.Relative, Frame);
        Actor->SetActorLocation(FCreativeTransform::Location(Placed));
        Actor->Rotation = FCreativeTransform::Rotator(Placed);
    }
}

void ZorvCreativePhone::MoveSelectionSet(AZorvCreativeMoveTool& Phone, const FTransformParam* Transform,
                                         bool bUpdateOwningClient)
{
    if (Transform == nullptr || Phone.ActiveBehavior == nullptr) return;
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerMoveSelectionSet", Controller, World)) return;
    const FCreativeTransform Frame = FCreativeTransform::From(*Transform);
    if (!IsUsable(Frame) || !FrameStaysOnIsland(*World, *Controller, Phone, Frame)) return;
    Apply(Phone, Frame);
    ++Phone.MovesReceived;
    if (World->Options[CoreSettings::NetVerbose] || World->Options[CreativeSettings::PhoneDebug])
        Log::FormatFromPeer("ZorvCreativePhone: move -> {} (update owner {})", Frame.ToString(),
                            bUpdateOwningClient ? "True" : "False");
}

void ZorvCreativePhone::PlaceAndClear(AZorvCreativeMoveTool& Phone, const FTransformParam* Transform)
{
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerPlaceActorsAndClearMovementMode", Controller, World)) return;
    if (Phone.ActiveBehavior == nullptr)
    {
        SendToOwner(*World, Phone, [](UActorChannel& Channel) { SendStopInteracting(Channel); });
        return;
    }
    const FCreativeTransform Last = Phone.SelectionFrame;
    const size_t Count = Phone.Selection.size();
    if (Transform != nullptr)
    {
        const FCreativeTransform Target = FCreativeTransform::From(*Transform);
        const FVector& S = Target.Scale3D;
        if (IsUsable(Target) && !(S.X == 0.0f && S.Y == 0.0f && S.Z == 0.0f) &&
            FrameStaysOnIsland(*World, *Controller, Phone, Target))
            Apply(Phone, Target);
        Log::FormatFromPeer("ZorvCreativePhone: {} places {} piece(s); last move {}, TargetTransformForBuildings {}.",
                            Controller->Name.ToString(), Count, Last.ToString(), Target.ToString());
    }
    else
        Log::FormatFromPeer("ZorvCreativePhone: {} places {} piece(s) at the last move {} (no target sent).",
                            Controller->Name.ToString(), Count, Last.ToString());
    End(*World, Phone, false, true, "placed");
}

void ZorvCreativePhone::ClearMovementMode(AZorvCreativeMoveTool& Phone, bool bExited)
{
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerClearMovementMode", Controller, World) || Phone.ActiveBehavior == nullptr) return;
    End(*World, Phone, true, true, bExited ? "cleared (exited True)" : "cleared (exited False)");
}

void ZorvCreativePhone::End(UWorld& World, AZorvCreativeMoveTool& Phone, bool bPutBack, bool bNotify,
                            std::string_view Reason)
{
    const bool bDestroyCopies = bPutBack && Phone.bCopying;
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    // Taken out first: putting pieces back can reach no phone request, but
    // the list is the phone's and the loop must not see it change.
    const std::vector<FCreativeSelectedActor> Held = std::move(Phone.Selection);
    Phone.Selection.clear();
    for (const FCreativeSelectedActor& Entry : Held)
    {
        ABuildingActor* Actor = Entry.Actor.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        if (bDestroyCopies)
        {
            Actor->Destroy();
            continue;
        }
        if (!bPutBack) DropToGround(World, Phone, *Actor);
        if (bPutBack && !Entry.bPlaced)
        {
            Actor->SetActorLocation(FCreativeTransform::Location(Entry.TakenFrom));
            Actor->Rotation = FCreativeTransform::Rotator(Entry.TakenFrom);
        }
        const FCreativeTransform Current = FCreativeTransform::Of(*Actor);
        Actor->bPlacedByTool = true;
        if (Actor->BuildingType != EZorvBuildingType::None)
        {
            Actor->PlacedLocation = FCreativeTransform::Location(Current);
            Actor->PlacedYaw = Actor->Rotation.Yaw;
            Support.Register(*Actor, false, false);
        }
        SendToAll(World, Phone, [&](UActorChannel& Channel) { SendForceMove(Channel, *Actor, Current); });
        SendToAll(World, Phone, [&](UActorChannel& Channel) { SendSetCollision(Channel, *Actor); });
    }
    const std::string Outcome = bDestroyCopies ? std::string("destroyed (unplaced copies)")
                                : bPutBack     ? std::string("put back")
                                               : "left at " + Phone.SelectionFrame.ToString();
    Log::Format("ZorvCreativePhone: interaction ended - {}; {} piece(s) {}.", Reason, Held.size(), Outcome);
    Phone.ActiveBehavior = nullptr;
    Phone.bCopying = false;
    Phone.StartSendTime = 0.0f;
    if (bNotify) SendToOwner(World, Phone, [](UActorChannel& Channel) { SendStopInteracting(Channel); });
}

void ZorvCreativePhone::DropToGround(UWorld& World, const AZorvCreativeMoveTool& Phone, ABuildingActor& Actor)
{
    if (!Phone.bAllowGravityOnPlace || Actor.BuildingType != EZorvBuildingType::None ||
        ExactClass::IsExactly<ABuildingTrap>(&Actor) || !Actor.bHasLocation)
        return;
    const FVector At = Actor.Location;
    const FSweepHit Hit =
        FPhysicsWorld::SweepSphere(&World, &Actor, false, At.X, At.Y, At.Z + 40.0f, 0.0f, 0.0f, -20000.0f, 8.0f);
    if (Hit.bStartPenetrating || !(Hit.Time <= 1.0f)) return;
    const float Ground = Hit.Location.Z;
    if (At.Z - Ground < 4.0f) return;
    Actor.SetActorLocation(FVector{At.X, At.Y, Ground});
    Log::Format("ZorvCreativePhone: {} dropped {:.0f} to the ground (drops is on).", Actor.Name.ToString(),
                At.Z - Ground);
}

// ---- Copies ---------------------------------------------------------------------------------

ABuildingActor* ZorvCreativePhone::Clone(UWorld& World, ABuildingActor& Source, const FCreativeTransform& At)
{
    UClass* Class = Source.Class;
    if (Class == nullptr || !Class->ClassPath) return nullptr;
    const std::string& ClassPath = *Class->ClassPath;
    const FVector Location = FCreativeTransform::Location(At);
    const FRotator Rotation = FCreativeTransform::Rotator(At);
    if (ExactClass::IsExactly<ABuildingTrap>(&Source))
    {
        if (ZorvTraps::ForActorClass(ClassPath) == nullptr) return nullptr;
        ABuildingTrap* Trap = nullptr;
        ZorvTrapSystem::PlaceLevelTrap(World, static_cast<ABuildingTrap&>(Source).PlacerState.Get(), ClassPath,
                                       Location, Rotation, nullptr, Trap);
        // The trap placed is the copy: a copy start holds it and a single
        // copy reports it like any other.
        if (Trap != nullptr) CopySettings(World, Source, *Trap);
        return Trap;
    }
    if (ZorvCreativeBarrels::IsBarrel(Source))
    {
        ABuildingActor* Barrel = ZorvCreativeBarrels::Spawn(World, ClassPath, Location, Rotation, nullptr);
        if (Barrel == nullptr) return nullptr;
        Barrel->Team = Source.Team;
        CopySettings(World, Source, *Barrel);
        const int32_t Health = ZorvCreativePrefabs::BarrelStartingHealth(World, *Barrel, ClassPath);
        if (Health > 0 && Health != Barrel->MaxHealth) Barrel->InitializeLevelActorHitPoints(Health);
        return Barrel;
    }
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    AActor* Spawned = World.TrySpawnActor(Class, Params, "ZorvCreativePhone.Clone");
    auto* Copy = dynamic_cast<ABuildingActor*>(Spawned);
    if (Copy == nullptr)
    {
        if (Spawned != nullptr) Spawned->Destroy();
        return nullptr;
    }
    Copy->Role = ENetRole::Authority;
    Copy->SetActorLocation(Location);
    Copy->Rotation = Rotation;
    Copy->Scale3D = Source.Scale3D;
    Copy->SetMirrored(Source.bMirrored);
    Copy->InitializeFromClass(*Class);
    Copy->BuildingType = Source.BuildingType;
    Copy->Team = Source.Team;
    Copy->bPlacedByTool = true;
    if (Copy->BuildingType != EZorvBuildingType::None)
    {
        Copy->PlacedLocation = Location;
        Copy->PlacedYaw = Rotation.Yaw;
        World.GetSubsystem<BuildingStructuralSupportSystem>().Register(*Copy, false, false);
    }
    CopySettings(World, Source, *Copy);
    if (!Copy->bReplicates) Copy->SetReplicates(true);
    return Copy;
}

void ZorvCreativePhone::CopySettings(UWorld& World, const ABuildingActor& Source, ABuildingActor& Target)
{
    std::optional<ZorvCreativeDevices::FOptionPairs> Saved = ZorvCreativeDevices::SavedOptions(World, Source);
    if (!Saved || Saved->empty()) return;
    const size_t Count = Saved->size();
    const ZorvCreativeDevices::FOptionPairs Rest = ZorvCreativeDevices::RestoreSaved(World, Target, std::move(*Saved));
    ZorvCreativeOptions::Set(World, Target, Rest);
    Log::Format("ZorvCreativePhone: {} takes {}'s {} setting(s).", Target.Name.ToString(), Source.Name.ToString(),
                Count);
}

// ---- Messages -------------------------------------------------------------------------------

void ZorvCreativePhone::WriteTransform(FBitWriter& Writer, const FCreativeTransform& Transform)
{
    auto Q = Transform.Rotation;
    const float Length = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
    if (Length > 0.0f)
        for (float& Component : Q) Component /= Length;
    if (Q[3] < 0.0f)
        for (float& Component : Q) Component = -Component;
    for (float Value : {Q[0], Q[1], Q[2], Transform.Translation.X, Transform.Translation.Y, Transform.Translation.Z,
                        Transform.Scale3D.X, Transform.Scale3D.Y, Transform.Scale3D.Z})
        WriteLittleEndian(Writer, Value);
}

std::pair<FVector, FVector> ZorvCreativePhone::SelectionBounds(const AZorvCreativeMoveTool& Phone,
                                                               const FCreativeTransform& Frame)
{
    if (Phone.Selection.empty()) return {FVector{0.0f, 0.0f, 0.0f}, FVector{0.0f, 0.0f, 0.0f}};
    const auto& Q = Frame.Rotation;
    const float Squared = Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3];
    FCreativeTransform Inverse{{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    if (Squared > PhoneSmallNumber) Inverse.Rotation = {-Q[0] / Squared, -Q[1] / Squared, -Q[2] / Squared, Q[3] / Squared};
    constexpr float Big = std::numeric_limits<float>::max();
    FVector Min{Big, Big, Big};
    FVector Max{-Big, -Big, -Big};
    for (const FCreativeSelectedActor& Entry : Phone.Selection)
    {
        const ABuildingActor* Piece = Entry.Actor.Get();
        if (Piece == nullptr) continue;
        const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
        for (int32_t Corner = 0; Corner < 8; ++Corner)
        {
            const FVector Point{(Corner & 1) ? Box.Max.X : Box.Min.X, (Corner & 2) ? Box.Max.Y : Box.Min.Y,
                                (Corner & 4) ? Box.Max.Z : Box.Min.Z};
            // The offset from the frame turned by the frame's inverse rotation,
            // as a transform's translation turns.
            const FCreativeTransform Offset{{0.0f, 0.0f, 0.0f, 1.0f},
                                            {Point.X - Frame.Translation.X, Point.Y - Frame.Translation.Y,
                                             Point.Z - Frame.Translation.Z},
                                            {1.0f, 1.0f, 1.0f}};
            const FVector Local = FCreativeTransform::Then(Offset, Inverse).Translation;
            Min = {std::min(Min.X, Local.X), std::min(Min.Y, Local.Y), std::min(Min.Z, Local.Z)};
            Max = {std::max(Max.X, Local.X), std::max(Max.Y, Local.Y), std::max(Max.Z, Local.Z)};
        }
    }
    return {Min, Max};
}

bool ZorvCreativePhone::SendStartMessage(UActorChannel& Channel, AZorvCreativeMoveTool& Phone,
                                         const FCreativeTransform& Frame, const std::pair<FVector, FVector>& Bounds,
                                         const FVector& Drag)
{
    return Channel.SendRpc(
        "ClientStartInteracting",
        [&](FRepWriter& Writer) {
            FBitWriter& Bits = Writer.Bits;
            Bits.WriteBit(true);
            Writer.WriteObject(Phone.ActiveBehavior);
            Bits.WriteBit(true);
            const uint16_t Count = uint16_t(Phone.Selection.size());
            WriteLittleEndian(Bits, Count);
            for (const FCreativeSelectedActor& Entry : Phone.Selection)
            {
                Writer.WriteObject(Entry.Actor.Get());
                WriteTransform(Bits, Entry.Relative);
                WriteLittleEndian(Bits, Drag.X);
                WriteLittleEndian(Bits, Drag.Y);
                WriteLittleEndian(Bits, Drag.Z);
                WriteLittleEndian(Bits, uint32_t(0));
                Bits.WriteBit(true);
                Bits.WriteBit(false);
            }
            Bits.WriteBit(true);
            WriteTransform(Bits, Frame);
            Bits.WriteBit(true);
            Bounds.first.NetSerializeWrite(Bits);
            Bounds.second.NetSerializeWrite(Bits);
            WriteLittleEndian(Bits, uint8_t(1));
        },
        true);
}

bool ZorvCreativePhone::SendStopInteracting(UActorChannel& Channel)
{
    return Channel.SendActorEvent("ClientStopInteracting");
}

bool ZorvCreativePhone::SendForceMove(UActorChannel& Channel, ABuildingActor& Actor, const FCreativeTransform& Transform)
{
    return Channel.SendRpc(
        "MulticastForceMoveActor",
        [&](FRepWriter& Writer) {
            Writer.Bits.WriteBit(true);
            Writer.WriteObject(&Actor);
            Writer.Bits.WriteBit(true);
            WriteTransform(Writer.Bits, Transform);
        },
        true);
}

bool ZorvCreativePhone::SendSetCollision(UActorChannel& Channel, ABuildingActor& Actor)
{
    return Channel.SendRpc(
        "MulticastSetCollisionForActor",
        [&](FRepWriter& Writer) {
            Writer.Bits.WriteBit(true);
            Writer.WriteObject(&Actor);
            Writer.Bits.WriteBit(true);
        },
        true);
}

void ZorvCreativePhone::SendStart(UWorld& World, AZorvCreativeMoveTool& Phone)
{
    if (Phone.ActiveBehavior == nullptr) return;
    const FCreativeTransform Frame = Phone.SelectionFrame;
    const std::pair<FVector, FVector> Bounds = SelectionBounds(Phone, Frame);
    const FVector Drag = Phone.DragStart.value_or(FCreativeTransform::Location(Frame));
    SendToOwner(World, Phone, [&](UActorChannel& Channel) { SendStartMessage(Channel, Phone, Frame, Bounds, Drag); });
}

// ---- Single moves, stamps and deletes -------------------------------------------------------

void ZorvCreativePhone::SpawnActorWithTransform(AZorvCreativeMoveTool& Phone, FRpcObjectOrPathRef Named,
                                                const FTransformParam* Transform, bool bForPreviewing)
{
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerSpawnActorWithTransform", Controller, World)) return;
    auto* Actor = dynamic_cast<ABuildingActor*>(Named.Object);
    if (!IsLivePhonePiece(Actor) || Transform == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativePhone: ServerSpawnActorWithTransform - cannot place {}.",
                            Named.Path != nullptr ? PeerText(*Named.Path) : Describe(Named.Object));
        return;
    }
    const FCreativeTransform Target = FCreativeTransform::From(*Transform);
    if (!IsUsable(Target) || !ZorvCreative::OwnIslandContains(*World, *Controller, Target.Translation))
    {
        Log::FormatFromPeer("ZorvCreativePhone: ServerSpawnActorWithTransform - {} is not on {}'s island, refused.",
                            Target.ToString(), Controller->Name.ToString());
        return;
    }
    if (bForPreviewing) return;
    const auto Entry = std::find_if(Phone.Selection.begin(), Phone.Selection.end(),
                                    [&](const FCreativeSelectedActor& Held) { return Held.Actor.Get() == Actor; });
    if (Entry == Phone.Selection.end() || Phone.bCopying)
    {
        if (Actor->BuildingType != EZorvBuildingType::None &&
            World->GetSubsystem<BuildingStructuralSupportSystem>().FindAt(
                Target.Translation, uint8_t(Actor->BuildingType), FCreativeTransform::Rotator(Target).Yaw) != nullptr)
        {
            Log::FormatFromPeer("ZorvCreativePhone: a {} already stands at {} - not copied again.",
                                ZorvCreativeSaves::TypeName(uint8_t(Actor->BuildingType)), Target.ToString());
            return;
        }
        if (ABuildingActor* Copy = Clone(*World, *Actor, Target))
        {
            DropToGround(*World, Phone, *Copy);
            Log::FormatFromPeer("ZorvCreativePhone: {} placed a copy of {} at {} ({}).", Controller->Name.ToString(),
                                Actor->Name.ToString(), Target.ToString(), Copy->Name.ToString());
        }
        else
            Log::FormatFromPeer("ZorvCreativePhone: could not copy {}.", Actor->Name.ToString());
        return;
    }
    Actor->SetActorLocation(Target.Translation);
    Actor->Rotation = FCreativeTransform::Rotator(Target);
    DropToGround(*World, Phone, *Actor);
    Entry->bPlaced = true;
    Log::FormatFromPeer("ZorvCreativePhone: {} moved {} to {}.", Controller->Name.ToString(), Actor->Name.ToString(),
                        Target.ToString());
    const bool bAllPlaced = std::all_of(Phone.Selection.begin(), Phone.Selection.end(), [](const auto& Held) {
        const ABuildingActor* Other = Held.Actor.Get();
        return Held.bPlaced || Other == nullptr || Other->bActorIsBeingDestroyed;
    });
    if (bAllPlaced) End(*World, Phone, false, true, "moved");
}

void ZorvCreativePhone::SpawnSelectedActors(AZorvCreativeMoveTool& Phone, bool bForPreviewing)
{
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerSpawnSelectedActorsWithTransform", Controller, World) || bForPreviewing) return;
    if (Phone.ActiveBehavior == nullptr) return;
    const FCreativeTransform Frame = Phone.SelectionFrame;
    if (!ZorvCreative::OwnIslandContains(*World, *Controller, Frame.Translation))
    {
        Log::FormatFromPeer("ZorvCreativePhone: ServerSpawnSelectedActorsWithTransform - {} is not on {}'s island, "
                            "refused.",
                            Frame.ToString(), Controller->Name.ToString());
        return;
    }
    if (!Phone.bCopying)
    {
        Log::FormatFromPeer("ZorvCreativePhone: {} puts {} held actor(s) down at {} ({} move(s) received).",
                            Controller->Name.ToString(), Phone.Selection.size(), Frame.ToString(), Phone.MovesReceived);
        End(*World, Phone, false, true, "placed");
        return;
    }
    if (Phone.bStamped)
    {
        const FVector& A = Phone.LastStamp.Translation;
        const FVector& B = Frame.Translation;
        const float Distance = std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y) + (A.Z - B.Z) * (A.Z - B.Z));
        const auto& P = Phone.LastStamp.Rotation;
        const auto& Q = Frame.Rotation;
        const float Dot = P[0] * Q[0] + P[1] * Q[1] + P[2] * Q[2] + P[3] * Q[3];
        if (Distance < 1.0f && std::fabs(Dot) > 0.9999f) return;
    }
    Phone.LastStamp = Frame;
    Phone.bStamped = true;
    int32_t Count = 0;
    for (const FCreativeSelectedActor& Entry : std::vector<FCreativeSelectedActor>(Phone.Selection))
    {
        ABuildingActor* Actor = Entry.Actor.Get();
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed) continue;
        if (ABuildingActor* Copy = Clone(*World, *Actor, FCreativeTransform::Of(*Actor)))
        {
            DropToGround(*World, Phone, *Copy);
            ++Count;
        }
    }
    Log::FormatFromPeer("ZorvCreativePhone: {} stamped {} copy(ies) at {} ({} move(s) received{}).",
                        Controller->Name.ToString(), Count, Frame.ToString(), Phone.MovesReceived,
                        Phone.MovesReceived == 0 ? " - NONE, so this is still where it was picked up" : "");
}

void ZorvCreativePhone::DestroyActor(AZorvCreativeMoveTool& Phone, FRpcObjectOrPathRef Named)
{
    APlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    if (!Authorize(Phone, "ServerDestroyActor", Controller, World)) return;
    auto* Actor = dynamic_cast<ABuildingActor*>(Named.Object);
    if (!IsLivePhonePiece(Actor))
    {
        Log::FormatFromPeer("ZorvCreativePhone: ServerDestroyActor - cannot delete {} (only player-built pieces yet).",
                            Named.Path != nullptr ? PeerText(*Named.Path) : Describe(Named.Object));
        return;
    }
    if (!ZorvCreative::OwnIslandContains(*World, *Controller, PhonePieceLocation(*Actor)))
    {
        Log::FormatFromPeer("ZorvCreativePhone: ServerDestroyActor - {} is not on {}'s island, refused.",
                            Actor->Name.ToString(), Controller->Name.ToString());
        return;
    }
    std::erase_if(Phone.Selection, [&](const FCreativeSelectedActor& Held) { return Held.Actor.Get() == Actor; });
    World->GetSubsystem<BuildingStructuralSupportSystem>().Unregister(*Actor);
    Actor->Destroy();
    Log::FormatFromPeer("ZorvCreativePhone: {} deleted {}.", Controller->Name.ToString(), Actor->Name.ToString());
}

} // namespace vorel
