#pragma once

// The receiver tests of the command handlers: most act only for an object of
// exactly one class, never for one derived from it.

#include "Core/Class.h"
#include "Core/Object.h"
#include "Core/ServerClass.h"

namespace vorel
{
class APlayerController;
class UNetConnection;
} // namespace vorel

namespace vorel::RpcReceiver
{

// The controller's client connection: the first of its world's driver's
// connections whose player controller it is; null without a world, a driver
// or such a connection.
UNetConnection* ClientConnectionOf(const APlayerController& Controller);

template <CServerClass T>
bool IsExactly(const UObject* Object)
{
    return Object != nullptr && Object->Class != nullptr && Object->Class->ServerClass == &ServerClassOf<T>();
}

// The object as exactly a T, or null.
template <CServerClass T>
T* AsExactly(UObject* Object)
{
    return IsExactly<T>(Object) ? static_cast<T*>(Object) : nullptr;
}

} // namespace vorel::RpcReceiver
