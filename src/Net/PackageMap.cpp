#include "Net/PackageMap.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Net/NetReadGuard.h"

#include <stdexcept>

namespace vorel
{
namespace
{

void WriteName(FBitWriter& Writer, const FName& Name)
{
    if (const std::optional<EName> Hardcoded = Name.ToEName();
        Hardcoded && static_cast<int32_t>(*Hardcoded) <= UPackageMap::MaxNetworkedHardcodedName)
    {
        Writer.WriteBit(true);
        Writer.WriteIntPacked(static_cast<uint32_t>(*Hardcoded));
        return;
    }
    Writer.WriteBit(false);
    FString::Serialize(Writer, Name.PlainText());
    WriteLittleEndian(Writer, static_cast<int32_t>(Name.Number()));
}

void ReadName(FBitReader& Reader, FName& Name)
{
    Name = FName();
    bool bHardcoded = false;
    if (!NetReadGuard::ReadBit(Reader, bHardcoded)) return;
    if (bHardcoded)
    {
        uint32_t Number = 0;
        if (!NetReadGuard::ReadIntPacked(Reader, Number)) return;
        // The bound keeps a peer's number away from the table lookup, which
        // would fail on a number the table does not hold.
        if (Number >= static_cast<uint32_t>(GravikNames::MaxHardcodedNameIndex) ||
            !GravikNames::RowOf(static_cast<int32_t>(Number)))
        {
            Reader.IsError = true;
            return;
        }
        Name = FName(static_cast<EName>(Number));
        return;
    }
    std::string Text;
    if (!NetReadGuard::Run(Reader, [&] { Text = FString::Deserialize(Reader); })) return;
    int32_t Number = 0;
    if (!NetReadGuard::ReadInt32(Reader, Number)) return;
    if (Text.empty()) return; // "None"
    const std::optional<FName> Found = FNameHelper::FindExisting(Text, Number);
    if (!Found)
    {
        Reader.IsError = true; // a text no name of this process has
        return;
    }
    Name = *Found;
}

} // namespace

bool UPackageMap::StaticSerializeName(FBitReader& Reader, FName& Name)
{
    ReadName(Reader, Name);
    return true;
}

bool UPackageMap::StaticSerializeName(FBitWriter& Writer, FName& Name)
{
    WriteName(Writer, Name);
    return true;
}

bool UPackageMap::StaticSerializeName(FArchive& Ar, FName& Name)
{
    if (Ar.IsLoading)
    {
        auto* Reader = dynamic_cast<FBitReader*>(&Ar);
        if (!Reader) throw std::invalid_argument("UPackageMap.StaticSerializeName: a loading archive must be a bit reader");
        ReadName(*Reader, Name);
        return true;
    }
    auto* Writer = dynamic_cast<FBitWriter*>(&Ar);
    if (!Writer) throw std::invalid_argument("UPackageMap.StaticSerializeName: a saving archive must be a bit writer");
    WriteName(*Writer, Name);
    return true;
}

} // namespace vorel
