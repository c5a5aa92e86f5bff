#include "Physics/BakeReader.h"

#include <fmt/format.h>

#include <cstring>

namespace vorel
{

std::string_view FBakeReader::Magic(std::span<const unsigned char> Bytes)
{
    if (Bytes.size() < 4) return {};
    return std::string_view(reinterpret_cast<const char*>(Bytes.data()), 4);
}

void FBakeReader::Need(size_t Count, std::string_view What) const
{
    if (Count > Remaining())
        throw FBakeReadException(fmt::format("the file ends at byte {} inside {} ({} byte(s) needed, {} left)",
                                             Bytes.size(), What, Count, Remaining()));
}

void FBakeReader::Skip(size_t Count)
{
    Need(Count, "the header");
    Offset += Count;
}

int32_t FBakeReader::ReadInt32(std::string_view What)
{
    Need(4, What);
    const unsigned char* At = Bytes.data() + Offset;
    Offset += 4;
    return static_cast<int32_t>(uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24);
}

int16_t FBakeReader::ReadInt16(std::string_view What)
{
    Need(2, What);
    const unsigned char* At = Bytes.data() + Offset;
    Offset += 2;
    return static_cast<int16_t>(uint16_t(At[0]) | uint16_t(At[1]) << 8);
}

std::span<const unsigned char> FBakeReader::Take(size_t Count, std::string_view What)
{
    Need(Count, What);
    const std::span<const unsigned char> Taken = Bytes.subspan(Offset, Count);
    Offset += Count;
    return Taken;
}

float FBakeReader::ReadFloat(std::string_view What)
{
    const uint32_t Bits = static_cast<uint32_t>(ReadInt32(What));
    float Value;
    std::memcpy(&Value, &Bits, sizeof(Value));
    return Value;
}

FVector FBakeReader::ReadVector(std::string_view What)
{
    FVector V;
    V.X = ReadFloat(What);
    V.Y = ReadFloat(What);
    V.Z = ReadFloat(What);
    return V;
}

void FBakeReader::ReadFloats(std::span<float> Out, std::string_view What)
{
    Need(Out.size() * 4, What);
    for (float& Value : Out) Value = ReadFloat(What);
}

int32_t FBakeReader::ReadCount(size_t MinRecordBytes, std::string_view What)
{
    const int32_t Count = ReadInt32(What);
    if (Count <= 0) return 0;
    CheckFits(Count, MinRecordBytes, What);
    return Count;
}

int32_t FBakeReader::ReadSize(size_t MinRecordBytes, std::string_view What)
{
    const int32_t Count = ReadInt32(What);
    if (Count < 0) throw FBakeReadException(fmt::format("{} count {} is negative", What, Count));
    CheckFits(Count, MinRecordBytes, What);
    return Count;
}

std::string FBakeReader::ReadString(std::string_view What)
{
    const int32_t Length = ReadSize(1, What);
    const std::span<const unsigned char> Text = Take(size_t(Length), What);
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size());
}

void FBakeReader::CheckFits(int32_t Count, size_t MinRecordBytes, std::string_view What) const
{
    if (uint64_t(Count) * MinRecordBytes > Remaining())
        throw FBakeReadException(fmt::format("{} {}(s) of at least {} byte(s) each cannot fit in the {} byte(s) left",
                                             Count, What, MinRecordBytes, Remaining()));
}

} // namespace vorel
