#include "Core/String.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Core/LittleEndian.h"
#include "Core/Utf16.h"

#include <limits>

namespace vorel
{
namespace
{

bool IsSingleByteText(std::string_view Text)
{
    for (const char C : Text)
        if (static_cast<unsigned char>(C) >= 0x80) return false;
    return true;
}

int32_t WireLength(size_t Units)
{
    if (Units >= size_t(std::numeric_limits<int32_t>::max()))
        throw GravikNotSupportedException("FString.Serialize: the text is too long for an int32 length.");
    return int32_t(Units + 1);
}

} // namespace

void FString::Serialize(FBitWriter& Writer, std::string_view Text)
{
    if (Text.empty())
    {
        WriteLittleEndian<int32_t>(Writer, 0);
        return;
    }
    if (IsSingleByteText(Text))
    {
        WriteLittleEndian<int32_t>(Writer, WireLength(Text.size()));
        Writer.Serialize(static_cast<const void*>(Text.data()), int64_t(Text.size()));
        const uint8_t Terminator = 0;
        Writer.Serialize(static_cast<const void*>(&Terminator), 1);
        return;
    }
    WriteLittleEndian<int32_t>(Writer, -WireLength(FUtf16::CountUnits(Text)));
    // Units go out in chunks from the stack: no allocation however long the text.
    uint8_t Chunk[256];
    size_t Used = 0;
    FUtf16::ForEachUnit(Text, [&](char16_t Unit) {
        Chunk[Used++] = uint8_t(Unit & 0xFF);
        Chunk[Used++] = uint8_t(Unit >> 8);
        if (Used == sizeof(Chunk))
        {
            Writer.Serialize(static_cast<const void*>(Chunk), int64_t(Used));
            Used = 0;
        }
    });
    Chunk[Used++] = 0;
    Chunk[Used++] = 0;
    Writer.Serialize(static_cast<const void*>(Chunk), int64_t(Used));
}

std::string FString::Deserialize(FBitReader& Reader)
{
    const int32_t Length = ReadLittleEndian<int32_t>(Reader);
    if (Length == std::numeric_limits<int32_t>::min()) throw GravikSerializationException("Archive is corrupted");
    const int32_t Count = Length < 0 ? -Length : Length;
    if (Count > MaxReceivedLength) throw GravikSerializationException("String is too large");
    if (Count == 0) return {};
    if (Length > 0)
    {
        uint8_t Bytes[MaxReceivedLength];
        Reader.Serialize(Bytes, Count);
        // The terminator is dropped without being looked at.
        std::string Text(size_t(Count - 1), '\0');
        for (int32_t I = 0; I < Count - 1; ++I) Text[size_t(I)] = Bytes[I] < 0x80 ? char(Bytes[I]) : '?';
        return Text;
    }
    uint8_t Bytes[2 * MaxReceivedLength];
    Reader.Serialize(Bytes, 2 * int64_t(Count));
    return FUtf16::FromLittleEndianUnits(Bytes, size_t(Count - 1));
}

} // namespace vorel
