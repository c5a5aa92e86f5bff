#pragma once

#include <cstdint>

namespace vorel
{

class FArchive;
class FBitReader;
class FBitWriter;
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
    // Name as "None") instead of throwing. A name read as text is looked up,
    // never added: the pool lives for the process, so a peer must not grow it,
    // and every name a peer may send is hard-coded or already known. An
    // unknown text is malformed.
    static bool StaticSerializeName(FArchive& Ar, FName& Name);
    // The same for a stream whose direction the caller knows (no type check).
    static bool StaticSerializeName(FBitReader& Reader, FName& Name);
    static bool StaticSerializeName(FBitWriter& Writer, FName& Name);
};

} // namespace vorel
