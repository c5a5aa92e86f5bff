// The one handler of every ServerMove variant: the client moves its own pawn
// and the server takes each report as it comes, once the move checks have
// found it possible (the reception's ownership gate already keeps each client
// to its own pawn). The reported location becomes the pawn's for moves not
// made on a movement base; one farther than the pawn can move is answered
// with a correction back to where the server has it.

#include "GameModes/MovementCommands.h"

#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/IpNetDriver.h"
#include "Physics/TerrainGroundTruth.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PawnMoveChecks.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <array>
#include <cmath>
#include <string_view>

namespace vorel
{

namespace
{

using K = ERpcParamKind;

// The shared parameter lists of the variants: the handler finds its
// arguments by these names.
constexpr FRpcParamDef ServerMoveParams[] = {
    RpcParam("TimeStamp", K::Float),         RpcParam("InAccel", K::VectorQuantize10),
    RpcParam("ClientLoc", K::VectorQuantize100), RpcParam("CompressedMoveFlags", K::Byte),
    RpcParam("ClientRoll", K::Byte),         RpcParam("View", K::UInt32),
    RpcParam("ClientMovementBase", K::Object), RpcParam("ClientBaseBoneName", K::Name),
    RpcParam("ClientMovementMode", K::Byte)};
constexpr FRpcParamDef ServerMoveNoBaseParams[] = {
    RpcParam("TimeStamp", K::Float),         RpcParam("InAccel", K::VectorQuantize10),
    RpcParam("ClientLoc", K::VectorQuantize100), RpcParam("CompressedMoveFlags", K::Byte),
    RpcParam("ClientRoll", K::Byte),         RpcParam("View", K::UInt32),
    RpcParam("ClientMovementMode", K::Byte)};
constexpr FRpcParamDef ServerMoveOldParams[] = {RpcParam("OldTimeStamp", K::Float),
                                                RpcParam("OldAccel", K::VectorQuantize10),
                                                RpcParam("OldMoveFlags", K::Byte)};
constexpr FRpcParamDef ServerMoveDualParams[] = {
    RpcParam("TimeStamp0", K::Float),        RpcParam("InAccel0", K::VectorQuantize10),
    RpcParam("PendingFlags", K::Byte),       RpcParam("View0", K::UInt32),
    RpcParam("TimeStamp", K::Float),         RpcParam("InAccel", K::VectorQuantize10),
    RpcParam("ClientLoc", K::VectorQuantize100), RpcParam("NewFlags", K::Byte),
    RpcParam("ClientRoll", K::Byte),         RpcParam("View", K::UInt32),
    RpcParam("ClientMovementBase", K::Object), RpcParam("ClientBaseBoneName", K::Name),
    RpcParam("ClientMovementMode", K::Byte)};
constexpr FRpcParamDef ServerMoveDualNoBaseParams[] = {
    RpcParam("TimeStamp0", K::Float),        RpcParam("InAccel0", K::VectorQuantize10),
    RpcParam("PendingFlags", K::Byte),       RpcParam("View0", K::UInt32),
    RpcParam("TimeStamp", K::Float),         RpcParam("InAccel", K::VectorQuantize10),
    RpcParam("ClientLoc", K::VectorQuantize100), RpcParam("NewFlags", K::Byte),
    RpcParam("ClientRoll", K::Byte),         RpcParam("View", K::UInt32),
    RpcParam("ClientMovementMode", K::Byte)};

// Where a variant carries each parameter the handler reads: its position in
// the list (the first parameter of that name), or -1.
struct FMoveParamLayout
{
    int8_t Mode = -1;
    int8_t Base = -1;
    int8_t PendingFlags = -1;
    int8_t OldMoveFlags = -1;
    int8_t CompressedMoveFlags = -1;
    int8_t NewFlags = -1;
    int8_t View = -1;
    int8_t InAccel = -1;
    int8_t ClientLoc = -1;
    int8_t TimeStamp = -1;
    // The list names a movement base, whatever the value sent.
    bool bBased = false;
};

FMoveParamLayout MoveLayoutOf(std::span<const FRpcParamDef> Params)
{
    FMoveParamLayout Layout;
    const auto Take = [&](int8_t& Slot, std::string_view Name, size_t Index) {
        if (Slot < 0 && Params[Index].Name == Name) Slot = int8_t(Index);
    };
    for (size_t Index = 0; Index < Params.size() && Index < FRpcArgs::MaxParams; ++Index)
    {
        Take(Layout.Mode, "ClientMovementMode", Index);
        Take(Layout.Base, "ClientMovementBase", Index);
        Take(Layout.PendingFlags, "PendingFlags", Index);
        Take(Layout.OldMoveFlags, "OldMoveFlags", Index);
        Take(Layout.CompressedMoveFlags, "CompressedMoveFlags", Index);
        Take(Layout.NewFlags, "NewFlags", Index);
        Take(Layout.View, "View", Index);
        Take(Layout.InAccel, "InAccel", Index);
        Take(Layout.ClientLoc, "ClientLoc", Index);
        Take(Layout.TimeStamp, "TimeStamp", Index);
    }
    Layout.bBased = Layout.Base >= 0;
    return Layout;
}

// The shared lists' layouts, worked out once; a list made elsewhere (only
// tests make one) is read by name each time.
FMoveParamLayout MoveLayoutFor(std::span<const FRpcParamDef> Params)
{
    struct FKnown
    {
        const FRpcParamDef* Data;
        FMoveParamLayout Layout;
    };
    static const std::array<FKnown, 5> Known = [] {
        std::array<FKnown, 5> Lists{};
        const std::span<const FRpcParamDef> Spans[] = {ServerMoveParams, ServerMoveNoBaseParams, ServerMoveOldParams,
                                                       ServerMoveDualParams, ServerMoveDualNoBaseParams};
        for (size_t Index = 0; Index < Lists.size(); ++Index)
            Lists[Index] = {Spans[Index].data(), MoveLayoutOf(Spans[Index])};
        return Lists;
    }();
    for (const FKnown& List : Known)
        if (List.Data == Params.data()) return List.Layout;
    return MoveLayoutOf(Params);
}

template <typename T>
const T* MoveArgAt(const FRpcArgs& Args, int8_t Index)
{
    return Index >= 0 ? Args.Get<T>(size_t(Index)) : nullptr;
}

uint8_t MoveByteAt(const FRpcArgs& Args, int8_t Index)
{
    const uint8_t* Value = MoveArgAt<uint8_t>(Args, Index);
    return Value != nullptr ? *Value : 0;
}

// 65536 steps of a turn, the low 16 bits of the truncated product.
uint32_t MoveViewAxisBits(float Degrees)
{
    constexpr double StepsPerDegree = 182.04445;
    const double Steps = double(Degrees) * StepsPerDegree;
    return std::isfinite(Steps) ? uint32_t(int64_t(Steps)) & 0xFFFFu : 0u;
}

std::string MoveModeText(const uint8_t* Mode) { return Mode != nullptr ? std::to_string(*Mode) : std::string(); }

using RpcTables::PawnRpcs;

constexpr FServerRpcRow MovementCommandRows[] = {
    RawServerRpcRow(PawnRpcs, "ServerMove", ServerMoveParams, &ZorvServerMove::OnServerMove),
    RawServerRpcRow(PawnRpcs, "ServerMoveNoBase", ServerMoveNoBaseParams, &ZorvServerMove::OnServerMove),
    RawServerRpcRow(PawnRpcs, "ServerMoveOld", ServerMoveOldParams, &ZorvServerMove::OnServerMove),
    RawServerRpcRow(PawnRpcs, "ServerMoveDual", ServerMoveDualParams, &ZorvServerMove::OnServerMove),
    RawServerRpcRow(PawnRpcs, "ServerMoveDualNoBase", ServerMoveDualNoBaseParams, &ZorvServerMove::OnServerMove),
    RawServerRpcRow(PawnRpcs, "ServerMoveDualHybridRootMotion", ServerMoveDualParams, &ZorvServerMove::OnServerMove),
};
const FServerRpcRegistrar MovementCommands{MovementCommandRows};

} // namespace

FRpcDef ZorvServerMove::Move(std::string_view Name, const std::span<const FRpcParamDef>* Params)
{
    return FRpcDef(Name, Params, &OnServerMove);
}

void ZorvServerMove::OnServerMove(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args)
{
    APawn* Pawn = Cast<APawn>(&Receiver);
    if (Pawn == nullptr) return;
    const FMoveParamLayout Layout = MoveLayoutFor(Def.Params);

    // Every time stamp the variant carries that a client can send.
    for (size_t Index = 0; Index < Args.size(); ++Index)
        if (const float* Time = Args.Get<float>(Index); Time && ZorvMoveChecks::AdmitTimeStamp(*Pawn, *Time, Def.Name))
            Pawn->MarkGoodMove(*Time);

    const uint8_t* Mode = MoveArgAt<uint8_t>(Args, Layout.Mode);
    UObject* const* BaseArg = MoveArgAt<UObject*>(Args, Layout.Base);
    const UObject* Base = BaseArg != nullptr ? *BaseArg : nullptr;
    if (Pawn->VehicleExitMovesLeft > 0)
    {
        const std::string BaseName = Base != nullptr ? Base->Name.ToString() : std::string();
        Pawn->ReportMoveAfterExit(Def.Name, Mode != nullptr ? (int32_t(*Mode) << 8) | 1 : 0,
                                  Base != nullptr ? std::optional<std::string_view>(BaseName) : std::nullopt);
    }

    UWorld* World = Pawn->GetWorld();
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    Pawn->LastMoveTime = Now;

    const uint8_t CurrentFlags = MoveArgAt<uint8_t>(Args, Layout.CompressedMoveFlags) != nullptr
                                     ? MoveByteAt(Args, Layout.CompressedMoveFlags)
                                     : MoveByteAt(Args, Layout.NewFlags);
    Pawn->NoteMoveFlags(
        uint8_t(MoveByteAt(Args, Layout.PendingFlags) | MoveByteAt(Args, Layout.OldMoveFlags) | CurrentFlags));
    if (Mode != nullptr)
    {
        Pawn->LastClientMovementMode = *Mode;
        Pawn->TrackMoveFlags(CurrentFlags, *Mode);
    }

    if (const uint32_t* View = MoveArgAt<uint32_t>(Args, Layout.View))
    {
        const FRotator Rotation = FRotator::FromPackedView(*View);
        Pawn->ViewRotation = Rotation;
        if (auto* Controller = dynamic_cast<APlayerController*>(Pawn->Controller.Get()))
            Controller->ControlRotation = Rotation;
        Pawn->Rotation = FRotator{0.0f, Rotation.Yaw, 0.0f};
        Pawn->SetRemoteViewPitch(Rotation.Pitch);
        // Pitch in the high half and yaw in the low: the reverse of View.
        Pawn->RemoteViewData32 = int32_t((MoveViewAxisBits(Rotation.Pitch) << 16) | MoveViewAxisBits(Rotation.Yaw));
    }
    if (const FVector* Accel = MoveArgAt<FVector>(Args, Layout.InAccel)) Pawn->SetAcceleration(*Accel);

    const FVector* ClientLoc = MoveArgAt<FVector>(Args, Layout.ClientLoc);
    if (ClientLoc == nullptr) return;

    if (Layout.bBased)
    {
        // The location is relative to the base: where the pawn is in the
        // world stays what this server last knew.
        Pawn->BasedClientLocation = *ClientLoc;
        if (NetDebugLog::VerboseEnabled())
            Log::FormatFromPeer("NativeRpcHandlers: {} on {} is BASED on {} - ClientLoc={} is relative to it, so this "
                                "server's idea of where the pawn is stays where it was.",
                                Def.Name, Pawn->Name.ToString(),
                                Base != nullptr ? Base->Name.ToString()
                                                : std::string("a component this server has no id for"),
                                ClientLoc->ToString());
        return;
    }

    if (!ZorvMoveChecks::AdmitLocation(*Pawn, *ClientLoc, Mode != nullptr ? std::optional<uint8_t>(*Mode) : std::nullopt,
                                       Def.Name))
        return;
    Pawn->SetActorLocation(*ClientLoc);
    Pawn->LastUnbasedLocationTime = Now;
    if (const float* TimeStamp = MoveArgAt<float>(Args, Layout.TimeStamp); TimeStamp && std::isfinite(*TimeStamp))
        Pawn->RecordMoveSample(*ClientLoc, *TimeStamp);

    if (ExactClass::IsExactly<AZorvMechVehicle>(Pawn))
    {
        if (NetDebugLog::VerboseEnabled())
            Log::FormatFromPeer("NativeRpcHandlers: {} on the M.A.R.D.O. {} ClientLoc={} movementMode={} - its driver "
                                "is steering it.",
                                Def.Name, Pawn->Name.ToString(), ClientLoc->ToString(), MoveModeText(Mode));
        return;
    }

    if (World != nullptr)
    {
        TerrainGroundTruth::Record(*World, *ClientLoc, Mode != nullptr ? *Mode : 0);
        if (World->NetDriver) Pawn->TrackMovementSpeed(*ClientLoc, World->NetDriver->GetElapsedTime());
    }
    if (Mode != nullptr) Pawn->TrackFallDamage(*ClientLoc, *Mode);
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} on {} ClientLoc={} movementMode={} PendingAck={}", Def.Name,
                            Pawn->Name.ToString(), ClientLoc->ToString(), MoveModeText(Mode), Pawn->LastGoodMoveTime);
}

} // namespace vorel
