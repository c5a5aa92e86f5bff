#include "Abilities/GameplayAbilityTargetData.h"

#include "Core/BitReader.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMapClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace vorel
{

namespace
{
constexpr std::string_view SingleTargetHit = "GameplayAbilityTargetData_SingleTargetHit";
constexpr std::string_view ZorvSingleTargetHit = "ZorvGameplayAbilityTargetData_SingleTargetHit";
} // namespace

std::string_view FGameplayAbilityTargetData::StructName() const
{
    const std::string_view Path = StructPath;
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

std::string FGameplayAbilityTargetData::ToString() const
{
    const std::string_view Name = StructName();
    if (bShapeUnknown)
    {
        if (!Name.empty()) return fmt::format("{} (shape unknown)", Name);
        return fmt::format("(struct guid {}, no path and no name for it)", StructNetGUID);
    }
    if (!HitResult) return std::string(Name);
    std::string Text = fmt::format("{}: {}", Name, HitResult->ToString());
    if (Cartridge)
        Text += fmt::format(" Cartridge={} WeaponInfo={}", *Cartridge,
                            WeaponInfo ? std::to_string(*WeaponInfo) : std::string());
    return Text;
}

bool FGameplayAbilityTargetDataHandle::bStoppedEarly() const
{
    return bDecodeFailed || std::any_of(Data.begin(), Data.end(), [](const FGameplayAbilityTargetData& Entry) {
               return Entry.bShapeUnknown;
           });
}

void FGameplayAbilityTargetDataHandle::ReadInto(FGameplayAbilityTargetDataHandle& Handle, FBitReader& Reader,
                                                const UPackageMapClient* PackageMap)
{
    Handle.LeadingByte = ReadLittleEndian<uint8_t>(Reader);
    // At most 255 entries: the count is one byte.
    const uint8_t Count = ReadLittleEndian<uint8_t>(Reader);
    if (Reader.IsError) return;
    for (uint32_t Index = 0; Index < Count && !Reader.IsError; ++Index)
    {
        FNetworkGUID Guid;
        std::string Path;
        UObject* Struct = UPackageMapClient::ReadObjectRef(Reader, PackageMap, Guid, Path);
        if (Reader.IsError) return;
        FGameplayAbilityTargetData& Entry = Handle.Data.emplace_back();
        Entry.StructPath = !Path.empty() ? std::move(Path) : Struct != nullptr ? Struct->Name.ToString() : "";
        Entry.StructNetGUID = Guid.Value;
        const std::string_view Name = Entry.StructName();
        if (Name == SingleTargetHit)
        {
            Entry.HitResult = FHitResult::NetSerializeRead(Reader, PackageMap, {});
            continue;
        }
        if (Name == ZorvSingleTargetHit)
        {
            Entry.HitResult = FHitResult::NetSerializeRead(Reader, PackageMap, {});
            Entry.Cartridge = ReadLittleEndian<int32_t>(Reader);
            Entry.WeaponInfo = ReadLittleEndian<int32_t>(Reader);
            continue;
        }
        Entry.bShapeUnknown = true;
        return;
    }
}

FGameplayAbilityTargetDataHandle FGameplayAbilityTargetDataHandle::NetSerializeRead(FBitReader& Reader,
                                                                                    const UPackageMapClient* PackageMap)
{
    FGameplayAbilityTargetDataHandle Handle;
    try
    {
        ReadInto(Handle, Reader, PackageMap);
    }
    catch (const std::exception& Error)
    {
        Handle.bDecodeFailed = true;
        const size_t Entries = Handle.Data.size();
        Log::FormatFromPeer("FGameplayAbilityTargetDataHandle: decode failed after {} {}: {}", Entries,
                            Entries == 1 ? "entry" : "entries", Error.what());
    }
    return Handle;
}

std::string FGameplayAbilityTargetDataHandle::ToString() const
{
    if (Data.empty()) return "(no targets)";
    std::string Text;
    for (const FGameplayAbilityTargetData& Entry : Data)
    {
        if (!Text.empty()) Text += "; ";
        Text += Entry.ToString();
    }
    return Text;
}

} // namespace vorel
