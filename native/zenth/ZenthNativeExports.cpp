// The stand-in for the platform's native Zenth network library on machines
// where none exists: the seven entry points the program looks up, coded with
// this project's own Zenth network-1 codec, so that its output and the
// built-in coder's are the same stream.
//
// State block: a 64-byte header, then the 3,060,736-byte coder state rebuilt
// from the compacted state, then the encoder's copy bits derived from it,
// 64-byte aligned. Shared block: a 64-byte header (the window and its
// length), then the dictionary's hash table, 64-byte aligned, and a one-byte
// fingerprint per table entry. Encode and decode only read both blocks; their
// scratch is per thread, so any number of threads may code with one pair at
// once.

#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"
#include "ZenthCompactState.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace vorel
{
namespace
{
constexpr uint32_t StateMagic = 0x5A53544Eu;  // set once a state has been uncompacted
constexpr uint32_t SharedMagic = 0x5A53484Eu; // set once a window has been given
constexpr size_t HeaderBytes = 64;
constexpr size_t TableAlignment = 64;

struct FStateHeader
{
    uint32_t Magic;
    uint32_t CopySymbolsOffset; // from the block's start
};

struct FSharedHeader
{
    uint32_t Magic;
    int32_t Bits;
    const uint8_t* Window;
    uint32_t WindowLength;
    uint32_t TableOffset; // from the block's start
};
static_assert(sizeof(FSharedHeader) <= HeaderBytes);

bool ValidBits(int32_t Bits) { return Bits >= 0 && Bits <= ZenthNetwork1::MaxHashTableBits; }

// The offset from Block of the first aligned byte at or after Block + Offset.
size_t AlignedOffsetOf(const void* Block, size_t Offset, size_t Alignment)
{
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Block) + Offset;
    const uintptr_t Aligned = (Start + Alignment - 1) & ~uintptr_t{Alignment - 1};
    return Offset + (Aligned - Start);
}

size_t TableOffsetOf(const void* Shared) { return AlignedOffsetOf(Shared, HeaderBytes, TableAlignment); }

// The tables of a state and shared pair, or false when either was never set up.
bool TablesOf(const void* State, const void* Shared, FZenthNetwork1Tables& Tables)
{
    if (!State || !Shared) return false;
    FStateHeader StateHeader;
    FSharedHeader SharedHeader;
    std::memcpy(&StateHeader, State, sizeof StateHeader);
    std::memcpy(&SharedHeader, Shared, sizeof SharedHeader);
    if (StateHeader.Magic != StateMagic || SharedHeader.Magic != SharedMagic) return false;
    Tables.State = static_cast<const uint8_t*>(State) + HeaderBytes;
    Tables.CopySymbols =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(State) + StateHeader.CopySymbolsOffset);
    Tables.Dictionary = SharedHeader.Window;
    Tables.DictionaryLength = SharedHeader.WindowLength;
    Tables.Table = reinterpret_cast<const uint64_t*>(static_cast<const uint8_t*>(Shared) + SharedHeader.TableOffset);
    Tables.Mask = (uint32_t{1} << SharedHeader.Bits) - 1;
    Tables.Fingerprints = reinterpret_cast<const uint8_t*>(Tables.Table + (size_t{1} << SharedHeader.Bits));
    return true;
}

intptr_t Uncompact(void* State, const void* Compacted, int32_t Version)
{
    if (!State || !Compacted || Version < 0) return 0;
    uint8_t* Block = static_cast<uint8_t*>(State);
    if (!ZenthCompactState::Uncompact(static_cast<const uint8_t*>(Compacted), static_cast<uint32_t>(Version),
                                      Block + HeaderBytes))
        return 0;
    const size_t CopySymbolsOffset =
        AlignedOffsetOf(State, HeaderBytes + ZenthNetwork1::StateSize, ZenthNetwork1::CopySymbolsAlignment);
    ZenthNetwork1Encoder::BuildCopySymbols(Block + HeaderBytes, reinterpret_cast<uint32_t*>(Block + CopySymbolsOffset));
    const FStateHeader Header{StateMagic, static_cast<uint32_t>(CopySymbolsOffset)};
    std::memcpy(Block, &Header, sizeof Header);
    return 1;
}
} // namespace
} // namespace vorel

#define ZENTH_EXPORT extern "C" __attribute__((visibility("default")))

ZENTH_EXPORT intptr_t ZenthNetwork1UDP_State_Size()
{
    using namespace vorel::ZenthNetwork1;
    return static_cast<intptr_t>(vorel::HeaderBytes + StateSize + CopySymbolsAlignment +
                                 CopySymbolsCount * sizeof(uint32_t));
}

ZENTH_EXPORT intptr_t ZenthNetwork1_Shared_Size(int32_t HashTableBits)
{
    if (!vorel::ValidBits(HashTableBits)) return -1;
    return static_cast<intptr_t>(vorel::HeaderBytes + vorel::TableAlignment + (size_t{8 + 1} << HashTableBits));
}

ZENTH_EXPORT void ZenthNetwork1_Shared_SetWindow(void* Shared, int32_t HashTableBits, const void* Window,
                                                 intptr_t WindowLength)
{
    using namespace vorel;
    if (!Shared || !ValidBits(HashTableBits) || WindowLength < 0 || (WindowLength > 0 && !Window)) return;
    const size_t Length = std::min<size_t>(static_cast<size_t>(WindowLength), ZenthNetwork1::MaxDictionaryLength);
    uint8_t* Block = static_cast<uint8_t*>(Shared);
    const size_t TableOffset = TableOffsetOf(Shared);
    const size_t Entries = size_t{1} << HashTableBits;
    uint64_t* Table = new (Block + TableOffset) uint64_t[Entries]();
    ZenthNetwork1Model::BuildHashTable({static_cast<const uint8_t*>(Window), Length}, {Table, Entries});
    ZenthNetwork1Model::BuildFingerprints({Table, Entries}, reinterpret_cast<uint8_t*>(Table + Entries));
    const FSharedHeader Header{SharedMagic, HashTableBits, static_cast<const uint8_t*>(Window),
                               static_cast<uint32_t>(Length), static_cast<uint32_t>(TableOffset)};
    std::memcpy(Block, &Header, sizeof Header);
}

ZENTH_EXPORT void ZenthNetwork1UDP_State_Uncompact(void* State, const void* Compacted)
{
    vorel::Uncompact(State, Compacted, static_cast<int32_t>(vorel::ZenthCompactState::Version));
}

ZENTH_EXPORT intptr_t ZenthNetwork1UDP_State_Uncompact_ForVersion(void* State, const void* Compacted,
                                                                  int32_t StateVersion)
{
    return vorel::Uncompact(State, Compacted, StateVersion);
}

ZENTH_EXPORT intptr_t ZenthNetwork1UDP_Encode(const void* State, const void* Shared, const void* Raw,
                                              intptr_t RawLength, void* Out)
{
    using namespace vorel;
    FZenthNetwork1Tables Tables;
    if (!TablesOf(State, Shared, Tables) || !Raw || !Out || RawLength <= 0 || RawLength > INT_MAX) return 0;
    // The caller's output buffer holds 2 x RawLength + 1024 bytes; the codec
    // never writes more than RawLength - 1 of them.
    return ZenthNetwork1Encoder::Encode(Tables, static_cast<const uint8_t*>(Raw), static_cast<int>(RawLength),
                                        static_cast<uint8_t*>(Out), static_cast<int>(RawLength));
}

ZENTH_EXPORT intptr_t ZenthNetwork1UDP_Decode(const void* State, const void* Shared, const void* Compressed,
                                              intptr_t CompressedLength, void* Out, intptr_t RawLength)
{
    using namespace vorel;
    FZenthNetwork1Tables Tables;
    if (!TablesOf(State, Shared, Tables) || !Compressed || !Out) return 0;
    if (CompressedLength <= 0 || CompressedLength > RawLength || RawLength > INT_MAX) return 0;
    // Only the block itself is readable; the decoder reads zeros past it.
    const int Length = static_cast<int>(CompressedLength);
    return ZenthNetwork1Decoder::DecodeBlock(Tables, static_cast<const uint8_t*>(Compressed), Length, Length,
                                             static_cast<uint8_t*>(Out), static_cast<int>(RawLength)) == Length;
}

// Each entry point has the type the program calls it through.
static_assert(std::is_same_v<decltype(&ZenthNetwork1UDP_State_Size), vorel::ZenthNativeApi::FStateSize>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1_Shared_Size), vorel::ZenthNativeApi::FSharedSize>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1_Shared_SetWindow), vorel::ZenthNativeApi::FSharedSetWindow>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1UDP_State_Uncompact), vorel::ZenthNativeApi::FStateUncompact>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1UDP_State_Uncompact_ForVersion),
                             vorel::ZenthNativeApi::FStateUncompactForVersion>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1UDP_Encode), vorel::ZenthNativeApi::FEncode>);
static_assert(std::is_same_v<decltype(&ZenthNetwork1UDP_Decode), vorel::ZenthNativeApi::FDecode>);
