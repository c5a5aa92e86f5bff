#include "Channels/Actor/ServerRpcDispatch.h"

#include <stdexcept>

namespace vorel::ServerRpcDispatch
{

namespace
{
FServerRpcDispatch& Slot()
{
    static FServerRpcDispatch Dispatch;
    return Dispatch;
}
} // namespace

void Install(const FServerRpcDispatch& Dispatch)
{
    if (Slot().Run != nullptr) throw std::logic_error("ServerRpcDispatch: installed twice");
    Slot() = Dispatch;
}

const FServerRpcDispatch& Installed() { return Slot(); }

} // namespace vorel::ServerRpcDispatch
