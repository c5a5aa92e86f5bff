#pragma once

#include "Core/Name.h"
#include "Core/Vector.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vorel
{

class FBitReader;
class FRepWriter;
class UObject;
class UPackageMapClient;

// The hit record of the game protocol: what a trace or a shot hit, where and
// how. The server writes it in replicated properties and multicasts and reads
// it from clients inside ability target data. Its wire form is seven flag
// bits, then quantised and fixed-point vectors, raw numbers, three object
// references through the connection's package map and a name; writer and
// reader are exact mirrors.
struct FHitResult
{
    FVector Location;
    FVector Normal;
    FVector ImpactPoint;
    FVector ImpactNormal;
    FVector TraceStart;
    FVector TraceEnd;
    UObject* Actor = nullptr;
    // The name of what was hit when it is known only by name.
    std::string ActorName;
    UObject* Component = nullptr;
    std::string ComponentName;
    UObject* PhysMaterial = nullptr;
    std::string PhysMaterialName;
    float Time = 0.0f;
    // 0 means none.
    float PenetrationDepth = 0.0f;
    // -1 means none.
    int32_t Item = -1;
    int32_t FaceIndex = -1;
    bool bBlockingHit = false;
    bool bStartPenetrating = false;
    std::optional<FName> BoneName;

    // Turns the network id of a reference the server could not resolve into
    // a name for it; may be empty.
    using FNameResolver = std::function<std::string(uint32_t NetworkId)>;

    // The writer carries the connection's package map, through which the
    // three references go.
    void NetSerializeWrite(FRepWriter& Writer) const;
    // Adds no checks of its own: running out of data behaves as each kind of
    // bit-reader read defines, and the caller checks the reader afterwards.
    static FHitResult NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap,
                                       const FNameResolver& Resolver);
    // Reads one reference and settles its name: the path that came with it,
    // else the object's own name, else the resolver's answer, else "".
    static UObject* ReadRef(FBitReader& Reader, const UPackageMapClient* PackageMap, const FNameResolver& Resolver,
                            std::string& NameText);

    // The hit actor's name, else ActorName, else "(nothing)".
    std::string HitName() const;

    bool operator==(const FHitResult&) const = default;
    // "{HitName} at {ImpactPoint}[ Bone={bone}] Blocking={True|False} Time={F3}".
    std::string ToString() const;
};

} // namespace vorel
