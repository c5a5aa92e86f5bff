#pragma once

#include "Core/BitReader.h"
#include "Replication/RpcParams.h"
#include "Rpc/RpcParamRecords.h"

namespace vorel
{

class UPackageMapClient;

// The stream the forms read a client's parameters through: the payload's
// bits and the connection's package map (none in a bare reader test: every
// reference then resolves to nothing).
class FRpcParamReadStream
{
public:
    static constexpr bool bLoading = true;

    FRpcParamReadStream(FBitReader& InReader, const UPackageMapClient* InPackageMap)
        : Reader(InReader), Map(InPackageMap)
    {
    }

    FBitReader& Bits() { return Reader; }
    const UPackageMapClient* PackageMap() const { return Map; }
    // One reference: the object it resolves to, the path the client exported
    // and the network id.
    void Object(FRpcObjectRef& Ref);
    // The ObjectOrPath form: the object, else the path, else nothing (with a
    // line naming the id).
    FRpcObjectOrPath ObjectOrPath();
    // The AssetPath form: the exported path, else the asset path of the
    // object, else nothing.
    std::optional<std::string> AssetPath();

private:
    FBitReader& Reader;
    const UPackageMapClient* Map;
};

} // namespace vorel
