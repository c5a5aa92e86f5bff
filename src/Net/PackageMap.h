#pragma once

#include <cstdint>

namespace vorel
{

class FArchive;
class FName;

// The wire form of names. Hard-coded names numbered up to 410 travel as a
// set bit and their packed number (their suffix is not sent); any other
// name as a clear bit, its text as FString and its number as a 32-bit
// little-endian integer.
class UPackageMap
{
public:
    // The highest hard-coded number a writer sends by number.
    static constexpr int32_t MaxNetworkedHardcodedName = 410;

    virtual ~UPackageMap() = default;

    // Reads when the archive is loading, writes otherwise. Always true: a
    // malformed name from a peer sets the archive's error flag (and leaves
    // Name as "None") instead of throwing.
    static bool StaticSerializeName(FArchive& Ar, FName& Name);
};

} // namespace vorel
