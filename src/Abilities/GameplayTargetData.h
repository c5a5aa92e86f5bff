#pragma once

#include "Abilities/PredictionKey.h"
#include "Physics/HitResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class FBitReader;
class UPackageMapClient;

// One target-data entry of a client's ability RPC: the struct it names and,
// for the two shapes the server reads, the hit.
struct FGameplayAbilityTargetData
{
    std::string StructPath;
    uint32_t StructNetGUID = 0;
    std::optional<FHitResult> HitResult;
    // Neither accepted shape: reading stopped at this entry.
    bool bShapeUnknown = false;
    std::optional<int32_t> Cartridge;
    std::optional<int32_t> WeaponInfo;

    // The text of StructPath after its last ".".
    std::string_view StructName() const;
    std::string ToString() const;
};

// The target data of a client's ability RPC.
struct FGameplayAbilityTargetDataHandle
{
    std::vector<FGameplayAbilityTargetData> Data;
    // The handle's first byte on the wire; kept, not interpreted.
    uint8_t LeadingByte = 0;
    bool bDecodeFailed = false;

    bool StoppedEarly() const;
    std::string ToString() const;

    // Never throws: an error while the entries are read sets bDecodeFailed
    // and keeps what was read. The entry count is one byte, so at most 255
    // entries are ever made.
    static FGameplayAbilityTargetDataHandle NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap);
};

// One batched ability RPC of a client.
struct FServerAbilityRPCBatch
{
    int32_t AbilitySpecHandle = 0;
    FPredictionKey PredictionKey;
    FGameplayAbilityTargetDataHandle TargetData;
    bool InputPressed = false;
    bool Ended = false;

    std::string ToString() const;

    // The handle's read past the end throws; errors after it are caught and
    // leave the rest at its defaults.
    static FServerAbilityRPCBatch NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap);
};

} // namespace vorel
