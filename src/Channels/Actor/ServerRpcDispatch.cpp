#include "Channels/Actor/ServerRpcDispatch.h"

#include <stdexcept>

namespace vorel::ServerRpcDispatch
{

constinit FServerRpcDispatch GInstalled;

void Install(const FServerRpcDispatch& Dispatch)
{
    if (GInstalled.Dispatch != nullptr) throw std::logic_error("ServerRpcDispatch: installed twice");
    GInstalled = Dispatch;
}

} // namespace vorel::ServerRpcDispatch
