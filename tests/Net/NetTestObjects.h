#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/ObjectArena.h"
#include "Core/Package.h"
#include "Net/PackageMapClient.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vorel::NetTest
{

// An object that the client creates itself (a spawned actor): its name is
// not stable, but it may be replicated.
class FTestActor : public UObject
{
public:
    bool IsSupportedForNetworking() const override { return true; }
};

// Owns the objects a test builds (through an arena, so that weak pointers to
// them resolve as they do for world objects); the network layer only points
// at them.
struct FObjects
{
    FObjectArena Arena;

    template <typename T>
    T* Make(UObject* Outer, std::string_view Name, EObjectFlags Flags)
    {
        auto Object = std::make_unique<T>();
        Object->Outer = Outer;
        Object->Name = FName(Name);
        Object->Flags = Flags;
        return Arena.Adopt(std::move(Object));
    }

    UPackage* Package(std::string_view Name) { return Make<UPackage>(nullptr, Name, EObjectFlags::NoFlags); }
    // A name-stable object, as made for an asset or map-actor path.
    UObject* Stable(UObject* Outer, std::string_view Name) { return Make<UObject>(Outer, Name, EObjectFlags::LoadedFromPath); }
    // Neither name-stable nor supported for networking.
    UObject* Plain(UObject* Outer, std::string_view Name) { return Make<UObject>(Outer, Name, EObjectFlags::NoFlags); }
    UObject* Actor(UObject* Outer, std::string_view Name) { return Make<FTestActor>(Outer, Name, EObjectFlags::NoFlags); }
};

// A connection that only answers the bunch size.
struct FTestConnection : IPackageMapConnection
{
    int64_t MaxBunchBits = 7476;
    int64_t GetMaxSingleBunchSizeBits() const override { return MaxBunchBits; }
};

} // namespace vorel::NetTest
