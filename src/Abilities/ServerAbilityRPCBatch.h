#pragma once

#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/PredictionKey.h"

#include <cstdint>
#include <string>

namespace vorel
{

class FBitReader;
class UPackageMapClient;

// A client's batched ability RPC: the grant handle it activated, the
// activation's key, the hits it reports and two bits.
struct FServerAbilityRPCBatch
{
    int32_t Handle = 0;
    FPredictionKey PredictionKey;
    FGameplayAbilityTargetDataHandle TargetData;
    bool InputPressed = false;
    bool Ended = false;

    // Errors raised while reading Handle pass through; those raised after it
    // are caught and logged, and the batch is returned as far as it was read.
    // The two bits are read only when the target data ended cleanly.
    static FServerAbilityRPCBatch NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap);

    bool operator==(const FServerAbilityRPCBatch&) const = default;
    std::string ToString() const;
};

} // namespace vorel
