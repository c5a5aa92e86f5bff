// The creative island commands: each picks its arguments out of the decoded
// array with the types it expects (another type counts as absent) and hands
// them to the creative systems, which make and report their own refusals.
// Only flight speed, flight sprint and the ghost wish are kept here, on the
// controller, where the creative tick and replication read them.

#include "Rpc/NativeRpcHandlers.h"

#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeItems.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Rpc/RpcReceiver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <string>

namespace vorel
{

namespace
{

constexpr int32_t MaxFlyingModifierIndex = 16;
// Ghost mode may start this long after the wish, before the first flying move.
constexpr float CreativePhaseGraceSeconds = 2.0f;

std::optional<std::string> CreativeTextAt(const FRpcArgs& Args, size_t Index)
{
    const std::string* Text = Args.Get<std::string>(Index);
    return Text != nullptr ? std::optional<std::string>(*Text) : std::nullopt;
}

bool CreativeFlagAt(const FRpcArgs& Args, size_t Index)
{
    const bool* Flag = Args.Get<bool>(Index);
    return Flag != nullptr && *Flag;
}
} // namespace

void NativeRpcHandlers::ServerUpdateGameplayOptions(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreative::SetIslandOptions(*Controller, Args.Get<std::vector<std::string>>(0),
                                       Args.Get<std::vector<std::string>>(1));
}

void NativeRpcHandlers::ServerEndMinigame(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeMinigame::End(*Controller, CreativeFlagAt(Args, 0));
}

void NativeRpcHandlers::ServerUpdateMessageComponents(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeMessages::Update(*Controller, Args.Get<std::vector<FRpcObjectOrPath>>(0),
                                     Args.Get<std::vector<std::vector<FRpcTagName>>>(1));
}

void NativeRpcHandlers::ServerUpdateActorOptions(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeOptions::Update(*Controller, Args[0], Args.Get<std::vector<std::string>>(1),
                                    Args.Get<std::vector<std::string>>(2));
}

void NativeRpcHandlers::ServerGiveCreativeItem(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const auto* Item = Args.Get<FCreativeItemEntryParam>(0);
    ZorvCreativeItems::Give(*Controller, Item != nullptr ? Item->ItemPath : std::nullopt,
                            Item != nullptr ? Item->Count : 0);
}

// The island list. Locale, where a request carries one, is not used.

void NativeRpcHandlers::MakeNewCreativePlot(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::MakeNew(*Controller, Args[0], CreativeTextAt(Args, 2));
}

void NativeRpcHandlers::DestroyCreativePlot(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::Destroy(*Controller, CreativeTextAt(Args, 0));
}

void NativeRpcHandlers::RestoreCreativePlot(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::Restore(*Controller, CreativeTextAt(Args, 0));
}

void NativeRpcHandlers::DuplicateCreativePlot(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::Duplicate(*Controller, CreativeTextAt(Args, 0), CreativeTextAt(Args, 2));
}

void NativeRpcHandlers::UpdateCreativePlotName(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::Rename(*Controller, CreativeTextAt(Args, 0), CreativeTextAt(Args, 2));
}

void NativeRpcHandlers::ServerLoadPlotForPortal(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    if (auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver))
        ZorvCreativeIslands::LoadForPortal(*Controller, Args[0], CreativeTextAt(Args, 1));
}

// ---- Flight and ghost mode --------------------------------------------------------------------

void NativeRpcHandlers::ServerCreativeToggleFly(APlayerController& Controller)
{
    // Flight is a movement mode the client reports with its moves; the server
    // keeps none of its own.
    const APawn* Pawn = Controller.Pawn.Get();
    const std::string Mode = Pawn != nullptr && Pawn->LastClientMovementMode
                                 ? std::to_string(*Pawn->LastClientMovementMode)
                                 : std::string("unknown");
    Log::FormatFromPeer("NativeRpcHandlers: {} toggled creative flight (movement mode {}; 5 = flying)",
                        Controller.Name.ToString(), Mode);
}

void NativeRpcHandlers::ServerCreativeSetFlightSpeedIndex(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const int32_t* Index = Args.Get<int32_t>(0);
    const int32_t Asked = Index != nullptr ? *Index : 0;
    Controller->FlyingModifierIndex = std::clamp(Asked, 0, MaxFlyingModifierIndex);
    Log::FormatFromPeer("NativeRpcHandlers: {} set the flight speed index to {}", Controller->Name.ToString(), Asked);
}

void NativeRpcHandlers::ServerCreativeSetGhost(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    if (Controller == nullptr) return;
    const bool bWants = CreativeFlagAt(Args, 0);
    Controller->bWantsCreativePhase = bWants;
    if (const UWorld* World = Controller->GetWorld(); bWants && World != nullptr)
        Controller->CreativePhaseGraceEnd = World->TimeSeconds + CreativePhaseGraceSeconds;
    Log::FormatFromPeer("NativeRpcHandlers: {} wants creative phase (ghost) = {}", Controller->Name.ToString(),
                        bWants ? "True" : "False");
}

void NativeRpcHandlers::ServerCreativeStopGhost(APlayerController& Controller) { Controller.bWantsCreativePhase = false; }

void NativeRpcHandlers::ServerCreativeSetFlightSprint(const FRpcDef&, AActor& Receiver, const FRpcArgs& Args)
{
    auto* Controller = RpcReceiver::AsExactly<APlayerController>(&Receiver);
    const bool* Sprint = Args.Get<bool>(0);
    if (Controller == nullptr || Sprint == nullptr) return;
    Controller->bIsFlightSprinting = *Sprint;
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} flight sprint {}", Controller->Name.ToString(),
                            *Sprint ? "True" : "False");
}

} // namespace vorel
