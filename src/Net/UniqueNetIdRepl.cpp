#include "Net/UniqueNetIdRepl.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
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

FName ReadTypeName(FBitReader& Reader, uint8_t Flags, bool& bOutOk)
{
    bOutOk = true;
    if (FUniqueNetIdRepl::GetTypeHashFromEncoding(Flags) != EUniqueIdEncodingFlags::TypeHashOther)
    {
        static const FName DefaultType(FUniqueNetIdRepl::DefaultTypeName, EFindName::Add);
        return DefaultType;
    }
    std::string Text;
    bOutOk = NetReadGuard::Run(Reader, [&] { Text = FString::Deserialize(Reader); });
    if (!bOutOk || Text.empty()) return FName();
    // Looked up, never added: a peer must not grow the process's name pool.
    // A type no name of this process has is unreadable.
    const std::optional<FName> Found = FNameHelper::FindExistingDetectNumber(Text);
    if (!Found)
    {
        bOutOk = false;
        Reader.IsError = true;
        return FName();
    }
    return *Found;
}

} // namespace

std::string FUniqueNetId::ToString() const
{
    return fmt::format("FUniqueNetId {{ Type = {}, Contents = {} }}", Type.ToString(), Contents);
}

std::string FUniqueNetIdRepl::ToDebugString() const
{
    if (!UniqueNetId) return "INVALID";
    return UniqueNetId->Type.ToString() + ":" + UniqueNetId->Contents;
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
    FString::Serialize(Writer, UniqueNetId->Type.ToString());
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
        bool bTypeOk = false;
        const FName Type = ReadTypeName(Reader, Flags, bTypeOk);
        if (!bTypeOk) return false;
        std::string Contents;
        if (!NetReadGuard::Run(Reader, [&] { Contents = FString::Deserialize(Reader); })) return false;
        // Held even when the type reads as "None".
        UniqueNetId = FUniqueNetId{Type, std::move(Contents)};
        return true;
    }
    if ((Flags & EUniqueIdEncodingFlags::IsEmpty) != 0) return true;

    bool bTypeOk = false;
    const FName Type = ReadTypeName(Reader, Flags, bTypeOk);
    if (!bTypeOk || Type == FName()) return false;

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
    UniqueNetId = FUniqueNetId{Type, std::move(Contents)};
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
