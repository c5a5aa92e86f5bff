#include "Rpc/RpcReceiver.h"

#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/PlayerController.h"
#include "World/World.h"

namespace vorel::RpcReceiver
{

UNetConnection* ClientConnectionOf(const APlayerController& Controller)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || !World->NetDriver) return nullptr;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        if (Connection != nullptr && Connection->PlayerController.Get() == &Controller) return Connection;
    return nullptr;
}

} // namespace vorel::RpcReceiver
