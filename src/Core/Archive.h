#pragma once

#include <cstdint>
#include <vector>

namespace vorel
{

// The abstract bit stream. Readers and writers share these settings and this
// interface; code that knows its concrete stream calls the concrete class,
// whose overrides are final so that the calls resolve statically.
class FArchive
{
public:
    FArchive() = default;
    // Copies every setting (direction, error flag, byte order, versions).
    FArchive(const FArchive&) = default;
    FArchive& operator=(const FArchive&) = default;
    virtual ~FArchive() = default;

    bool IsLoading = false;
    bool IsSaving = false;
    // Set when a write does not fit a writer that may not grow. A reader's own
    // reads never set it (a read past the end throws instead); code that reads
    // a field from a peer and finds it malformed sets it on the reader, and the
    // receive path then ends that packet with a close request without a reason.
    bool IsError = false;

    // Stamped on readers by the connection that makes them and inherited by
    // readers made from them; the streams themselves do not look at them.
    int32_t EngineNetworkVersion = 0;
    int32_t GameNetworkVersion = 0;

    virtual bool ReadBit();
    virtual uint32_t ReadInt(uint32_t Max);
    virtual void Serialize(void* Data, int64_t CountBytes) = 0;
    virtual void SerializeBits(void* Data, int64_t CountBits) = 0;
    virtual void SerializeInt(uint32_t& Value, uint32_t Max) = 0;
    // The packed unsigned 32-bit integer: 7 value bits per byte, lowest group
    // first, bit 0 of each byte set when another byte follows. The base class
    // holds the reading form; writers override it.
    virtual void SerializeIntPacked(uint32_t& Value);
    virtual bool AtEnd() { return false; }
    virtual void Dispose() {}

    // A new array of CountBytes bytes filled through Serialize.
    std::vector<uint8_t> ReadBytes(int64_t CountBytes);

    // No stream of the server swaps bytes, so every multi-byte value is
    // little-endian; code that writes one still asks, so the rule has one home.
    bool IsByteSwapping() const { return bByteSwapping; }
    static void ByteSwap(void* Data, int32_t Count);

private:
    bool bByteSwapping = false;
};

} // namespace vorel
