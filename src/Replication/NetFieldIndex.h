#pragma once

#include <cstdint>

namespace vorel
{

class FBitReader;
class FBitWriter;
class FClassNetCache;
struct FFieldNetCache;

// The field index of an RPC or custom-delta field on the wire: SerializeInt
// with a maximum of the chain's field count + 1, so the width is fixed by the
// whole chain. One field more or less anywhere in a chain changes the width of
// every index of it, which is why the chains must match the client's exactly.
class NetFieldIndex
{
public:
    // The SerializeInt maximum for indices of this chain.
    static uint32_t WireMax(const FClassNetCache& Chain);

    // Field must be an entry of Chain (as GetFromName returns it); any other
    // throws std::logic_error.
    static void Write(FBitWriter& Writer, const FClassNetCache& Chain, const FFieldNetCache& Field);
    // The field whose index was read, or null when the value names no field
    // of this chain (the one value past the last field). A read past the end
    // of the stream throws as the reader does.
    static const FFieldNetCache* Read(FBitReader& Reader, const FClassNetCache& Chain);
};

} // namespace vorel
