#include "Replication/FastArraySerializerWriter.h"

#include "Core/ErederIzuravi.h"
#include "Replication/PropertyBlock.h"
#include "Replication/ReplicationSettings.h"

namespace vorel
{

bool FFastArraySerializerWriter::UseDeltaStruct()
{
    return UseDeltaStruct(ZIvorevIzozuzo::Options());
}

bool FFastArraySerializerWriter::UseDeltaStruct(const RErederIzuravi& Settings)
{
    return Settings[ReplicationSettings::FastArrayDeltaStruct];
}

std::vector<uint32_t>& FFastArraySerializerWriter::ScratchChanged()
{
    thread_local std::vector<uint32_t> Scratch;
    return Scratch;
}

std::vector<int32_t>& FFastArraySerializerWriter::ScratchIds()
{
    thread_local std::vector<int32_t> Scratch;
    return Scratch;
}

void FFastArraySerializerWriter::WriteObjectArray(FRepWriter& Writer, std::span<UObject* const> Objects)
{
    const size_t Count = std::min(Objects.size(), FPropertyBlock::MaxArrayCount);
    WriteLittleEndian(Writer.Bits, uint16_t(Count));
    for (size_t Index = 0; Index < Count; ++Index) Writer.WriteObject(Objects[Index]);
}

std::array<uint32_t, 4> FFastArraySerializerWriter::GuidToAbcd(std::span<const uint8_t, 16> Guid)
{
    std::array<uint32_t, 4> Words{};
    for (size_t Word = 0; Word < 4; ++Word)
    {
        const uint8_t* At = Guid.data() + Word * 4;
        Words[Word] = uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24;
    }
    return Words;
}

void FFastArraySerializerWriter::WritePlaylistPropertyArrayDelta(FRepWriter& Writer, UObject* Playlist)
{
    Writer.Bits.WriteBit(false);
    Writer.Bits.WriteBit(true);
    Writer.WriteObject(Playlist);
    uint32_t Zero = 0;
    Writer.Bits.SerializeInt(Zero, 2147483647u);
}

} // namespace vorel
