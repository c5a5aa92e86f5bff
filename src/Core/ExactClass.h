#pragma once

// Exact class tests: whether an object's class is T itself, never one
// derived from it. Many of the server's rules hold for one class only (a
// command for exactly a player controller, a hit on exactly the mech), and
// the object model keeps each object's server class, so the test is one
// pointer comparison. (Unconstrained: a constraint would be checked, and
// remembered, wherever the name is merely looked at, before T is complete.)

#include "Core/Class.h"
#include "Core/Object.h"
#include "Core/ServerClass.h"

namespace vorel::ExactClass
{

template <typename T>
bool IsExactly(const UObject* Object)
{
    return Object != nullptr && Object->Class != nullptr && Object->Class->ServerClass == &ServerClassOf<T>();
}

// The object as exactly a T, or null.
template <typename T>
T* AsExactly(UObject* Object)
{
    return IsExactly<T>(Object) ? static_cast<T*>(Object) : nullptr;
}

} // namespace vorel::ExactClass
