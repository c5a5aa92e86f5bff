#pragma once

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

// One target-data entry as a client sent it: the struct it names and, for
// the two shapes the server knows, the hit it reports.
struct FGameplayAbilityTargetData
{
    // The struct's exported path, else the resolved object's name, else "".
    std::string StructPath;
    uint32_t StructNetGUID = 0;
    std::optional<FHitResult> HitResult;
    // Neither known shape: reading stopped at this entry.
    bool bShapeUnknown = false;
    std::optional<int32_t> Cartridge;
    std::optional<int32_t> WeaponInfo;

    // StructPath after its last "."; all of it without one.
    std::string_view StructName() const;

    bool operator==(const FGameplayAbilityTargetData&) const = default;
    std::string ToString() const;
};

// The target-data parameter of a client's ability RPC: a leading byte, a
// count byte, then per entry a struct reference and that struct's payload.
// Only "GameplayAbilityTargetData_SingleTargetHit" (a hit) and
// "ZorvGameplayAbilityTargetData_SingleTargetHit" (a hit, then int32
// Cartridge and WeaponInfo) are understood, by exact name; any other struct
// ends the read, since its payload's length is unknown.
struct FGameplayAbilityTargetDataHandle
{
    std::vector<FGameplayAbilityTargetData> Data;
    // Kept, not interpreted.
    uint8_t LeadingByte = 0;
    // An error escaped while the entries were read.
    bool bDecodeFailed = false;

    bool bStoppedEarly() const;

    // A new handle filled by ReadInto. Never throws: an error while reading
    // (the reader running past its end, say) is logged, sets bDecodeFailed
    // and leaves the entries read so far.
    static FGameplayAbilityTargetDataHandle NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap);
    // Appends the entries read to Data; stops after the count byte and after
    // each struct reference when the reader's error flag is set. Errors of
    // the reader pass through.
    static void ReadInto(FGameplayAbilityTargetDataHandle& Handle, FBitReader& Reader,
                         const UPackageMapClient* PackageMap);

    bool operator==(const FGameplayAbilityTargetDataHandle&) const = default;
    // "(no targets)", or the entries' texts joined with "; ".
    std::string ToString() const;
};

} // namespace vorel
