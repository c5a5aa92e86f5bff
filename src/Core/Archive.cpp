#include "Core/Archive.h"

#include "Core/Exceptions.h"

#include <algorithm>

namespace vorel
{

bool FArchive::ReadBit()
{
    throw GravikNotImplementedException("FArchive.ReadBit is not implemented by this stream.");
}

uint32_t FArchive::ReadInt(uint32_t /*Max*/)
{
    throw GravikNotImplementedException("FArchive.ReadInt is not implemented by this stream.");
}

void FArchive::SerializeIntPacked(uint32_t& Value)
{
    if (!IsLoading)
        throw GravikNotImplementedException("FArchive.SerializeIntPacked: this stream cannot write.");
    Value = 0;
    // The shift wraps at 32 like the engine's, so an over-long run of
    // continuation bytes folds back instead of being rejected; the buffer's
    // end still bounds it.
    uint32_t Shift = 0;
    uint8_t Byte = 0;
    do
    {
        Serialize(&Byte, 1);
        Value += uint32_t(Byte >> 1) << Shift;
        Shift = (Shift + 7) & 31;
    } while (Byte & 1);
}

std::vector<uint8_t> FArchive::ReadBytes(int64_t CountBytes)
{
    std::vector<uint8_t> Bytes(size_t(std::max<int64_t>(CountBytes, 0)));
    if (!Bytes.empty()) Serialize(Bytes.data(), int64_t(Bytes.size()));
    return Bytes;
}

void FArchive::ByteSwap(void* Data, int32_t Count)
{
    auto* Bytes = static_cast<uint8_t*>(Data);
    std::reverse(Bytes, Bytes + std::max(Count, 0));
}

} // namespace vorel
