#include "Net/Channels/WireText.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"

#include <cstdint>
#include <limits>

namespace vorel::WireText
{

namespace
{
// Hard-coded names numbered above 410 travel as text.
constexpr int32_t MaxNetworkedHardcodedName = 410;
constexpr int32_t MaxStringLength = 1024;
} // namespace

void WriteString(FBitWriter& Writer, std::string_view Text)
{
    if (Text.empty())
    {
        const int32_t Zero = 0;
        Writer.Serialize(&Zero, 4);
        return;
    }
    bool bAscii = true;
    for (char Character : Text) bAscii &= static_cast<unsigned char>(Character) < 128;
    if (bAscii)
    {
        const int32_t Length = static_cast<int32_t>(Text.size()) + 1;
        Writer.Serialize(&Length, 4);
        Writer.Serialize(Text.data(), static_cast<int64_t>(Text.size()));
        const uint8_t Terminator = 0;
        Writer.Serialize(&Terminator, 1);
        return;
    }
    // Single bytes above 127 are taken as Latin-1 code units.
    const int32_t Length = -(static_cast<int32_t>(Text.size()) + 1);
    Writer.Serialize(&Length, 4);
    for (char Character : Text)
    {
        const uint8_t Unit[2] = {static_cast<uint8_t>(Character), 0};
        Writer.Serialize(Unit, 2);
    }
    const uint8_t Terminator[2] = {0, 0};
    Writer.Serialize(Terminator, 2);
}

std::string ReadString(FBitReader& Reader)
{
    int32_t Length = 0;
    Reader.Serialize(&Length, 4);
    if (Length == std::numeric_limits<int32_t>::min()) throw GravikSerializationException("Archive is corrupted");
    const int32_t Magnitude = Length < 0 ? -Length : Length;
    if (Magnitude > MaxStringLength) throw GravikSerializationException("String is too large");
    std::string Text;
    if (Magnitude == 0) return Text;
    Text.reserve(static_cast<size_t>(Magnitude));
    for (int32_t Index = 0; Index < Magnitude; ++Index)
    {
        uint16_t Unit = 0;
        if (Length > 0)
        {
            uint8_t Byte = 0;
            Reader.Serialize(&Byte, 1);
            Unit = Byte > 127 ? uint16_t('?') : Byte;
        }
        else
        {
            uint8_t Bytes[2] = {0, 0};
            Reader.Serialize(Bytes, 2);
            Unit = static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
            if (Unit > 127) Unit = '?';
        }
        if (Index < Magnitude - 1) Text.push_back(static_cast<char>(Unit));
    }
    return Text;
}

void SerializeName(FArchive& Archive, FName& Name)
{
    if (Archive.IsLoading)
    {
        const bool bHardcoded = Archive.ReadBit();
        if (bHardcoded)
        {
            uint32_t Number = 0;
            Archive.SerializeIntPacked(Number);
            if (Number >= static_cast<uint32_t>(GravikNames::MaxHardcodedNameIndex) || !GravikNames::RowOf(static_cast<int32_t>(Number)))
            {
                Archive.IsError = true;
                return;
            }
            Name = FName(static_cast<EName>(Number));
            return;
        }
        const std::string Text = ReadString(static_cast<FBitReader&>(Archive));
        int32_t Number = 0;
        Archive.Serialize(&Number, 4);
        Name = Text.empty() ? FName() : FNameHelper::Make(Text, EFindName::Add, Number);
        return;
    }
    FBitWriter& Writer = static_cast<FBitWriter&>(Archive);
    const std::optional<EName> Hardcoded = Name.ToEName();
    if (Hardcoded && static_cast<int32_t>(*Hardcoded) <= MaxNetworkedHardcodedName)
    {
        Writer.WriteBit(true);
        uint32_t Number = static_cast<uint32_t>(*Hardcoded);
        Writer.SerializeIntPacked(Number);
        return;
    }
    Writer.WriteBit(false);
    WriteString(Writer, Name.PlainText());
    int32_t Number = Name.Number();
    Writer.Serialize(&Number, 4);
}

} // namespace vorel::WireText
