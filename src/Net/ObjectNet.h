#pragma once

#include "Core/Name.h"
#include "Core/Object.h"

namespace vorel
{

// What the network layer reads of an object: its outer, its name and the
// stability rules that decide static and dynamic GUIDs and exports. Kept in
// one place so that the GUID cache and the package map ask the same way.
namespace ObjectNet
{

inline UObject* OuterOf(const UObject* Obj) { return Obj ? Obj->Outer : nullptr; }
inline FName NameOf(const UObject* Obj) { return Obj->Name; }
inline bool IsNameStableForNetworking(const UObject* Obj) { return Obj->IsNameStableForNetworking(); }
inline bool IsFullNameStableForNetworking(const UObject* Obj) { return Obj->IsFullNameStableForNetworking(); }
inline bool IsSupportedForNetworking(const UObject* Obj) { return Obj->IsSupportedForNetworking(); }

} // namespace ObjectNet

} // namespace vorel
