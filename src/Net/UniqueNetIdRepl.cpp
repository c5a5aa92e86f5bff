#include "Net/UniqueNetIdRepl.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Log.h"
#include "Core/String.h"
#include "Net/NetReadGuard.h"

#include <fmt/format.h>

#include <stdexcept>

namespace vorel
{
namespace
{

constexpr char HexDigits[] = "0123456789abcdef";

int HexValue(char C) { return C <= '9' ? C - '0' : C - 'a' + 10; }

// The type of an id being read; "None" when the text reads as no name.
bool ReadTypeName(FBitReader& Reader, uint8_t Flags, std::string& OutType)
{
    if (FUniqueNetIdRepl::GetTypeHashFromEncoding(Flags) != EUniqueIdEncodingFlags::TypeHashOther)
    {
        OutType = FUniqueNetIdRepl::DefaultTypeName;
        return true;
    }
    std::string Text;
    if (!NetReadGuard::Run(Reader, [&] { Text = FString::Deserialize(Reader); })) return false;
    if (!FUniqueNetIdRepl::IsPrintableTypeName(Text))
    {
        Reader.IsError = true;
        Log::FormatFromPeer("FUniqueNetIdRepl: refused a unique id whose type name ({} characters) holds control "
                            "characters",
                            Text.size());
        return false;
    }
    OutType = FUniqueNetIdRepl::TypeFromText(Text);
    return true;
}

} // namespace

std::string FUniqueNetId::ToString() const
{
    return fmt::format("FUniqueNetId {{ Type = {}, Contents = {} }}", Type, Contents);
}

std::string FUniqueNetIdRepl::ToDebugString() const
{
    if (!UniqueNetId) return "INVALID";
    return UniqueNetId->Type + ":" + UniqueNetId->Contents;
}

std::string FUniqueNetIdRepl::TypeFromText(std::string_view Text)
{
    // A name made from the text would be "None" when the text is empty, is
    // "None" itself or is nothing but a number suffix ("_5"); any other text
    // makes a name that prints as the text again.
    if (Text.empty()) return "None";
    size_t Length = Text.size();
    const int32_t Number = FNameHelper::ParseNumber(Text, Length);
    if ((Number != 0 && Length == 0) || (Number == 0 && Text == "None")) return "None";
    return std::string(Text);
}

bool FUniqueNetIdRepl::IsPrintableTypeName(std::string_view Text)
{
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const auto Byte = static_cast<unsigned char>(Text[Index]);
        if (Byte < 0x20 || Byte == 0x7F) return false;
        // U+0080 to U+009F, the second block of control characters, in UTF-8.
        if (Byte == 0xC2 && Index + 1 < Text.size() && static_cast<unsigned char>(Text[Index + 1]) <= 0x9F)
            return false;
    }
    return true;
}

bool FUniqueNetIdRepl::IsEncodable(const std::string& Contents)
{
    if (Contents.size() % 2 != 0 || Contents.size() / 2 >= 255) return false;
    for (const char C : Contents)
    {
        if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'))) return false;
    }
    return true;
}

void FUniqueNetIdRepl::NetSerializeSave(FBitWriter& Writer) const
{
    if (!UniqueNetId)
    {
        const uint8_t Flags = EUniqueIdEncodingFlags::IsEncoded | EUniqueIdEncodingFlags::IsEmpty;
        Writer.Serialize(&Flags, 1);
        return;
    }
    const bool bEncoded = IsEncodable(UniqueNetId->Contents);
    // Type hash 31: the type name is always written out.
    const uint8_t Flags = static_cast<uint8_t>(0xF8 + (bEncoded ? EUniqueIdEncodingFlags::IsEncoded : 0));
    Writer.Serialize(&Flags, 1);
    FString::Serialize(Writer, UniqueNetId->Type);
    if (!bEncoded)
    {
        FString::Serialize(Writer, UniqueNetId->Contents);
        return;
    }
    const std::string& Hex = UniqueNetId->Contents;
    const uint8_t Length = static_cast<uint8_t>(Hex.size() / 2);
    Writer.Serialize(&Length, 1);
    for (size_t I = 0; I < Hex.size(); I += 2)
    {
        const uint8_t Byte = static_cast<uint8_t>((HexValue(Hex[I]) << 4) | HexValue(Hex[I + 1]));
        Writer.Serialize(&Byte, 1);
    }
}

bool FUniqueNetIdRepl::NetSerializeLoad(FBitReader& Reader)
{
    UniqueNetId.reset();
    uint8_t Flags = 0;
    if (!NetReadGuard::ReadBytes(Reader, &Flags, 1)) return false;

    if ((Flags & EUniqueIdEncodingFlags::IsEncoded) == 0)
    {
        std::string Type;
        if (!ReadTypeName(Reader, Flags, Type)) return false;
        std::string Contents;
        if (!NetReadGuard::Run(Reader, [&] { Contents = FString::Deserialize(Reader); })) return false;
        // Held even when the type reads as "None".
        UniqueNetId = FUniqueNetId{std::move(Type), std::move(Contents)};
        return true;
    }
    if ((Flags & EUniqueIdEncodingFlags::IsEmpty) != 0) return true;

    std::string Type;
    if (!ReadTypeName(Reader, Flags, Type) || Type == "None") return false;

    uint8_t Length = 0;
    if (!NetReadGuard::ReadBytes(Reader, &Length, 1)) return false;
    if (Length == 0) return true;
    uint8_t Bytes[255];
    if (!NetReadGuard::ReadBytes(Reader, Bytes, Length)) return false;
    std::string Contents;
    Contents.reserve(static_cast<size_t>(Length) * 2);
    for (int32_t I = 0; I < Length; ++I)
    {
        Contents += HexDigits[Bytes[I] >> 4];
        Contents += HexDigits[Bytes[I] & 15];
    }
    UniqueNetId = FUniqueNetId{std::move(Type), std::move(Contents)};
    return true;
}

void FUniqueNetIdRepl::NetSerialize(FArchive& Ar, UPackageMap* /*Map*/, bool& bOutSuccess)
{
    if (Ar.IsLoading)
    {
        auto* Reader = dynamic_cast<FBitReader*>(&Ar);
        if (!Reader) throw std::invalid_argument("FUniqueNetIdRepl.NetSerialize: a loading archive must be a bit reader");
        bOutSuccess = NetSerializeLoad(*Reader);
        return;
    }
    auto* Writer = dynamic_cast<FBitWriter*>(&Ar);
    if (!Writer) throw std::invalid_argument("FUniqueNetIdRepl.NetSerialize: a saving archive must be a bit writer");
    NetSerializeSave(*Writer);
    bOutSuccess = IsValid();
}

void FUniqueNetIdRepl::Serialize(FArchive& Ar, FUniqueNetIdRepl& Id)
{
    bool bSuccess = false;
    Id.NetSerialize(Ar, nullptr, bSuccess);
}

} // namespace vorel
