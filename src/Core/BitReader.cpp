#include "Core/BitReader.h"

#include "Core/Exceptions.h"

#include <string>
#include <utility>

namespace vorel
{

FBitReader::FBitReader()
{
    IsLoading = true;
}

FBitReader::FBitReader(std::span<uint8_t> InData, int64_t CountBits)
{
    IsLoading = true;
    TakeView(InData.data(), int64_t(InData.size()), CountBits);
}

FBitReader::FBitReader(std::vector<uint8_t>&& InData, int64_t CountBits)
{
    IsLoading = true;
    TakeOwned(std::move(InData), CountBits);
}

FBitReader::FBitReader(const FBitReader& Other)
    : FArchive(Other), Pos(Other.Pos), Num(Other.Num), Data(Other.Data), NumBytes(Other.NumBytes),
      Owned(Other.Owned)
{
    RebindAfterCopy(Other);
}

FBitReader::FBitReader(FBitReader&& Other) noexcept
    : FArchive(Other), Pos(Other.Pos), Num(Other.Num), Data(Other.Data), NumBytes(Other.NumBytes),
      Owned(std::move(Other.Owned)), CachedBits(std::move(Other.CachedBits)),
      bCachedBitsValid(Other.bCachedBitsValid)
{
    // A moved vector keeps its heap block, so Data stays valid either way.
    Other.Data = nullptr;
    Other.NumBytes = 0;
    Other.Pos = Other.Num = 0;
    Other.bCachedBitsValid = false;
}

FBitReader& FBitReader::operator=(const FBitReader& Other)
{
    if (this != &Other)
    {
        FBitReader Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

FBitReader& FBitReader::operator=(FBitReader&& Other) noexcept
{
    if (this != &Other)
    {
        FArchive::operator=(Other);
        Pos = Other.Pos;
        Num = Other.Num;
        Data = Other.Data;
        NumBytes = Other.NumBytes;
        Owned = std::move(Other.Owned);
        CachedBits = std::move(Other.CachedBits);
        bCachedBitsValid = Other.bCachedBitsValid;
        Other.Data = nullptr;
        Other.NumBytes = 0;
        Other.Pos = Other.Num = 0;
        Other.bCachedBitsValid = false;
    }
    return *this;
}

void FBitReader::RebindAfterCopy(const FBitReader& Other)
{
    // An owning copy must point at its own bytes; a viewing copy shares the
    // caller's buffer, as the original does.
    if (Other.Data != nullptr && Other.Data == Other.Owned.data()) Data = Owned.data();
}

void FBitReader::TakeView(uint8_t* InData, int64_t InNumBytes, int64_t CountBits)
{
    if (CountBits < 0)
        throw GravikSerializationException("FBitReader: negative bit count (" + std::to_string(CountBits) + ")");
    Owned.clear();
    Data = InNumBytes > 0 ? InData : nullptr;
    NumBytes = Data ? InNumBytes : 0;
    Pos = 0;
    Num = CountBits;
    bCachedBitsValid = false;
    MaskLastByte();
}

void FBitReader::TakeOwned(std::vector<uint8_t>&& Bytes, int64_t CountBits)
{
    if (CountBits < 0)
        throw GravikSerializationException("FBitReader: negative bit count (" + std::to_string(CountBits) + ")");
    Owned = std::move(Bytes);
    Data = Owned.empty() ? nullptr : Owned.data();
    NumBytes = int64_t(Owned.size());
    Pos = 0;
    Num = CountBits;
    bCachedBitsValid = false;
    MaskLastByte();
}

void FBitReader::MaskLastByte()
{
    // Stale bits after the last valid one would otherwise read back as data.
    if ((Num & 7) != 0 && (Num >> 3) < NumBytes) Data[Num >> 3] &= FBitUtil::LowBitsTable[Num & 7];
}

void FBitReader::SetData(std::span<uint8_t> InData, int64_t CountBits)
{
    TakeView(InData.data(), int64_t(InData.size()), CountBits);
}

void FBitReader::SetData(std::vector<uint8_t>&& InData, int64_t CountBits)
{
    TakeOwned(std::move(InData), CountBits);
}

void FBitReader::SetData(FBitReader& Source, int64_t CountBits)
{
    const int64_t Left = Source.GetBitsLeft();
    if (CountBits < 0 || Left < CountBits)
        throw GravikSerializationException("SetData overflow. (" + std::to_string(Left) + " < " +
                                           std::to_string(CountBits) + ")");
    EngineNetworkVersion = Source.EngineNetworkVersion;
    GameNetworkVersion = Source.GameNetworkVersion;
    std::vector<uint8_t> Bytes(size_t((CountBits + 7) >> 3));
    if (CountBits > 0) Source.SerializeBits(Bytes.data(), CountBits);
    TakeOwned(std::move(Bytes), CountBits);
}

void FBitReader::SetData(FBitReader& Source, int64_t CountBits, std::span<uint8_t> Storage)
{
    const int64_t Left = Source.GetBitsLeft();
    if (CountBits < 0 || Left < CountBits)
        throw GravikSerializationException("SetData overflow. (" + std::to_string(Left) + " < " +
                                           std::to_string(CountBits) + ")");
    const auto Bytes = size_t((CountBits + 7) >> 3);
    if (Storage.size() < Bytes) throw GravikNotSupportedException("FBitReader.SetData: the storage is too small.");
    EngineNetworkVersion = Source.EngineNetworkVersion;
    GameNetworkVersion = Source.GameNetworkVersion;
    if (CountBits > 0) Source.SerializeBits(Storage.data(), CountBits);
    TakeView(Storage.data(), int64_t(Bytes), CountBits);
}

void FBitReader::SerializeBits(void* Dest, int64_t CountBits)
{
    if (CountBits <= 0) return;
    auto* Out = static_cast<uint8_t*>(Dest);
    if (CountBits == 1)
    {
        Out[0] = ReadBit() ? 1 : 0;
        return;
    }
    // The whole range is checked before anything moves: a failed read leaves
    // Pos and the destination as they were.
    if (Pos < 0 || Pos + CountBits > NumBytes * 8) ThrowReadPastEnd();
    Out[0] = 0;
    FBitUtil::AppBitsCpy(Out, 0, Data, Pos, CountBits);
    Pos += CountBits;
}

void FBitReader::SerializeIntPacked(uint32_t& Value)
{
    // Same result as the archive's byte-at-a-time form, without a virtual
    // call per byte.
    Value = 0;
    uint32_t Shift = 0;
    for (;;)
    {
        if (Pos < 0 || Pos + 8 > NumBytes * 8) ThrowReadPastEnd();
        const int64_t Byte = Pos >> 3;
        const uint32_t Offset = uint32_t(Pos & 7);
        uint32_t Bits = uint32_t(Data[Byte]) >> Offset;
        if (Offset != 0) Bits |= uint32_t(Data[Byte + 1]) << (8 - Offset);
        Pos += 8;
        Value += ((Bits & 0xFF) >> 1) << Shift;
        Shift = (Shift + 7) & 31;
        if ((Bits & 1) == 0) return;
    }
}

int64_t FBitReader::GetBufferPosChecked() const
{
    if ((Pos & 7) != 0) throw GravikSerializationException("FBitReader Pos % 8 != 0");
    return Pos >> 3;
}

void FBitReader::AppendDataFromChecked(int64_t SrcOffset, std::span<const uint8_t> Src, int64_t CountBits)
{
    if ((Num & 7) != 0) throw GravikSerializationException("FBitReader Pos % 8 != 0");
    if (SrcOffset < 0 || SrcOffset > int64_t(Src.size()) || CountBits < 0)
        throw GravikOutOfRangeException("srcOffset", "FBitReader.AppendDataFromChecked: source range out of range.");
    const auto Tail = Src.subspan(size_t(SrcOffset));
    if (Data != nullptr && Data == Owned.data())
    {
        Owned.insert(Owned.end(), Tail.begin(), Tail.end());
    }
    else
    {
        std::vector<uint8_t> Joined;
        Joined.reserve(size_t(NumBytes) + Tail.size());
        Joined.insert(Joined.end(), Data, Data + NumBytes);
        Joined.insert(Joined.end(), Tail.begin(), Tail.end());
        Owned = std::move(Joined);
    }
    Data = Owned.empty() ? nullptr : Owned.data();
    NumBytes = int64_t(Owned.size());
    Num += CountBits;
    bCachedBitsValid = false;
    MaskLastByte();
}

const std::vector<bool>& FBitReader::BufferBits() const
{
    if (!bCachedBitsValid)
    {
        CachedBits.assign(size_t(NumBytes) * 8, false);
        for (int64_t I = 0; I < NumBytes * 8; ++I) CachedBits[size_t(I)] = (Data[I >> 3] >> (I & 7)) & 1;
        bCachedBitsValid = true;
    }
    return CachedBits;
}

void FBitReader::ThrowReadPastEnd()
{
    throw GravikOutOfRangeException("index", "Read past the end of the bit buffer.");
}

void FBitReader::ThrowSerializeIntOverflow()
{
    throw GravikSerializationException("BitReader::SerializeInt Overflow.");
}

} // namespace vorel
