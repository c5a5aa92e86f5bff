#pragma once

#include "Replication/RpcParams.h"
#include "Rpc/RpcParamRecords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorel
{

class FBitReader;
class FRpcParamReadStream;
class UPackageMapClient;

// Decodes the parameters of one client RPC from its payload bits, driven by
// the definition's parameter list: each parameter but a Bool is a presence
// bit and, when set, its kind's form (RpcParamForms.h, RpcClientParamForms.h).
//
// Which errors throw: a read past the end of the payload, a string longer
// than 1024 characters, an array count above its cap and a kind outside
// 0..34 throw, and the exception ends the decoding unless the parameter is
// Optional (then it and the rest stay absent). An unresolved reference, a
// name that cannot be read and a tag index without a name are absent values,
// never errors. The reader never looks at the error flag or the bits left;
// its caller does.
class FRpcReader
{
public:
    static FRpcArgs ReadParams(FBitReader& Reader, std::span<const FRpcParamDef> Params,
                               const UPackageMapClient* PackageMap = nullptr);
    static FRpcArg ReadOne(FRpcParamReadStream& Stream, const FRpcParamDef& Param);

    // The single forms, also used inside the composite kinds.
    static FGuid ReadGuid(FRpcParamReadStream& Stream);
    static std::optional<std::string> ReadName(FRpcParamReadStream& Stream);
    static FRpcObjectOrPath ReadObjectOrPath(FRpcParamReadStream& Stream);
    static std::optional<std::string> ReadObjectPath(FRpcParamReadStream& Stream);
    static std::optional<std::string> ReadAssetPath(FRpcParamReadStream& Stream);
    static uint8_t ReadEnum(FRpcParamReadStream& Stream, int32_t Bits);
    static FRpcTagName ReadTagName(FRpcParamReadStream& Stream);
    static FRpcQuat ReadQuat(FRpcParamReadStream& Stream);
    static FZorvClientMarkerRequest ReadClientMarkerRequest(FRpcParamReadStream& Stream);
    static FGameplayEventDataParam ReadEventData(FRpcParamReadStream& Stream);
    static std::vector<std::string> ReadStringArray(FRpcParamReadStream& Stream);
    static std::vector<FRpcObjectOrPath> ReadObjectOrPathArray(FRpcParamReadStream& Stream);
    static std::vector<std::vector<FRpcTagName>> ReadTagContainerArray(FRpcParamReadStream& Stream);
};

} // namespace vorel
