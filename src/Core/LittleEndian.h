#pragma once

#include "Core/BitReader.h"
#include "Core/BitWriter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vorel
{

// Multi-byte wire values (32-bit integers, floats, string lengths, 16-bit
// axes) travel lowest byte first, copied byte for byte into the bit stream
// at any bit offset. A stream that reports byte swapping gets them reversed.
template <typename T>
    requires std::is_trivially_copyable_v<T> && (sizeof(T) <= 8)
inline void WriteLittleEndian(FBitWriter& Writer, const T& Value)
{
    uint8_t Bytes[sizeof(T)];
    std::memcpy(Bytes, &Value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) FArchive::ByteSwap(Bytes, sizeof(T));
    if (Writer.IsByteSwapping()) FArchive::ByteSwap(Bytes, sizeof(T));
    Writer.Serialize(static_cast<const void*>(Bytes), sizeof(T));
}

template <typename T>
    requires std::is_trivially_copyable_v<T> && (sizeof(T) <= 8)
inline T ReadLittleEndian(FBitReader& Reader)
{
    uint8_t Bytes[sizeof(T)];
    Reader.Serialize(Bytes, sizeof(T));
    if (Reader.IsByteSwapping()) FArchive::ByteSwap(Bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) FArchive::ByteSwap(Bytes, sizeof(T));
    T Value;
    std::memcpy(&Value, Bytes, sizeof(T));
    return Value;
}

} // namespace vorel
