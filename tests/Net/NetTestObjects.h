#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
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
    FTestActor(UObject* InOuter, std::string_view InName) : UObject(InOuter, FName(InName), 0) {}
    bool IsSupportedForNetworking() const override { return true; }
};

// Owns the objects a test builds; the network layer only points at them.
struct FObjects
{
    std::vector<std::unique_ptr<UObject>> All;

    UPackage* Package(std::string_view Name)
    {
        All.push_back(std::make_unique<UPackage>(FName(Name)));
        return static_cast<UPackage*>(All.back().get());
    }
    // A name-stable object, as made for an asset or map-actor path.
    UObject* Stable(UObject* Outer, std::string_view Name)
    {
        All.push_back(std::make_unique<UObject>(Outer, FName(Name), 0x80001u));
        return All.back().get();
    }
    // Neither name-stable nor supported for networking.
    UObject* Plain(UObject* Outer, std::string_view Name)
    {
        All.push_back(std::make_unique<UObject>(Outer, FName(Name), 0u));
        return All.back().get();
    }
    UObject* Actor(UObject* Outer, std::string_view Name)
    {
        All.push_back(std::make_unique<FTestActor>(Outer, Name));
        return All.back().get();
    }
};

// A connection that only answers the bunch size.
struct FTestConnection : IPackageMapConnection
{
    int64_t MaxBunchBits = 7476;
    int64_t GetMaxSingleBunchSizeBits() const override { return MaxBunchBits; }
};

} // namespace vorel::NetTest
