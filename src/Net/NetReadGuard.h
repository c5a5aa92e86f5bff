#pragma once

#include "Core/BitReader.h"
#include "Core/Exceptions.h"

#include <cstdint>

namespace vorel
{

// Client input is read through these so that a malformed value ends as the
// reader's error flag, which the caller tests, instead of an exception that
// would have to be caught further up for every packet.
namespace NetReadGuard
{

// Runs Read () unless the reader is already in error; a bit-reader failure
// inside it (running past the data, a string that is too large) sets the
// error flag. True when the reader is not in error afterwards.
template <typename FRead>
bool Run(FBitReader& Reader, FRead&& Read)
{
    if (Reader.IsError) return false;
    try
    {
        Read();
    }
    catch (const GravikSerializationException&)
    {
        Reader.IsError = true;
    }
    return !Reader.IsError;
}

// Reads Count bytes only when they lie within the reader's valid bits.
inline bool ReadBytes(FBitReader& Reader, void* Dest, int64_t Count)
{
    if (Reader.IsError || Reader.GetBitsLeft() < Count * 8)
    {
        Reader.IsError = true;
        return false;
    }
    Reader.Serialize(Dest, Count);
    return true;
}

inline bool ReadBit(FBitReader& Reader, bool& OutBit)
{
    if (Reader.IsError || Reader.GetBitsLeft() < 1)
    {
        Reader.IsError = true;
        return false;
    }
    OutBit = Reader.ReadBit();
    return true;
}

// The packed unsigned integer: 7 value bits per byte behind a continuation
// flag in bit 0; the shift wraps modulo 32 as every reader of the form does.
inline bool ReadIntPacked(FBitReader& Reader, uint32_t& OutValue)
{
    OutValue = 0;
    for (uint32_t Index = 0;; ++Index)
    {
        uint8_t Byte = 0;
        if (!ReadBytes(Reader, &Byte, 1)) return false;
        OutValue += static_cast<uint32_t>(Byte >> 1) << ((7 * Index) % 32);
        if ((Byte & 1) == 0) return true;
    }
}

inline bool ReadInt32(FBitReader& Reader, int32_t& OutValue)
{
    uint8_t Bytes[4] = {};
    if (!ReadBytes(Reader, Bytes, 4)) return false;
    OutValue = static_cast<int32_t>(static_cast<uint32_t>(Bytes[0]) | (static_cast<uint32_t>(Bytes[1]) << 8) |
                                    (static_cast<uint32_t>(Bytes[2]) << 16) | (static_cast<uint32_t>(Bytes[3]) << 24));
    return true;
}

} // namespace NetReadGuard

} // namespace vorel
