// stand-in: subsystem 7 (server RPCs)

#include "Rpc/NativeRpcHandlers.h"

#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Rpc/RpcSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

void NativeRpcHandlers::LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                                      const std::optional<FRotator>& ClientRotation)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || World->GameMode == nullptr) return;
    PlayerState.bInAircraft = false;
    const AZorvOrvaneAircraft* Bus = World->GameMode->LaunchedAircraft.Get();
    const FVector Where = Bus != nullptr ? AZorvOrvaneAircraft::LocationAt(*Bus, World->TimeSeconds) : Controller.Location;
    // A pawn that rode along (attached to the bus) gives way to the diver.
    if (APawn* Old = Controller.Pawn.Get())
    {
        Old->UnequipCurrentWeapon();
        Controller.UnPossess();
        Old->Destroy();
    }
    APawn* Pawn = AGameModeBase::SpawnAndPossessPawn(*World, Controller, Where);
    if (Pawn != nullptr)
    {
        Pawn->bIsSkydiving = true;
        Pawn->bIsSkydivingFromBus = true;
        if (ClientRotation && World->Options[RpcSettings::BusKeepView])
            Pawn->Rotation = *ClientRotation;
    }
    Log::Line(fmt::format("NativeRpcHandlers.LeaveAircraft: {} jumps at {} - {}", PlayerState.PlayerNamePrivate,
                          Where.ToString(), Reason));
}

} // namespace vorel
