#include "Abilities/GameplayTargetData.h"

#include "Core/BitReader.h"
#include "Core/BoolText.h"
#include "Core/LittleEndian.h"
#include "Core/Object.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMapClient.h"

namespace vorel
{

namespace
{
constexpr std::string_view EngineHitShape = "GameplayAbilityTargetData_SingleTargetHit";
constexpr std::string_view ZorvHitShape = "ZorvGameplayAbilityTargetData_SingleTargetHit";

void ReadInto(FGameplayAbilityTargetDataHandle& Handle, FBitReader& Reader, const UPackageMapClient* PackageMap)
{
    Handle.LeadingByte = ReadLittleEndian<uint8_t>(Reader);
    const uint8_t Count = ReadLittleEndian<uint8_t>(Reader);
    if (Reader.IsError) return;
    const FHitResult::FNameResolver NoResolver;
    for (int32_t Index = 0; Index < Count && !Reader.IsError; ++Index)
    {
        FNetworkGUID Guid;
        std::string Path;
        UObject* Struct = UPackageMapClient::ReadObjectRef(Reader, PackageMap, Guid, Path);
        if (Reader.IsError) return;
        FGameplayAbilityTargetData& Entry = Handle.Data.emplace_back();
        Entry.StructPath = !Path.empty() ? std::move(Path) : Struct != nullptr ? Struct->Name.ToString() : std::string();
        Entry.StructNetGUID = Guid.Value;
        const std::string_view Name = Entry.StructName();
        if (Name == EngineHitShape)
        {
            Entry.HitResult = FHitResult::NetSerializeRead(Reader, PackageMap, NoResolver);
        }
        else if (Name == ZorvHitShape)
        {
            Entry.HitResult = FHitResult::NetSerializeRead(Reader, PackageMap, NoResolver);
            Entry.Cartridge = ReadLittleEndian<int32_t>(Reader);
            Entry.WeaponInfo = ReadLittleEndian<int32_t>(Reader);
        }
        else
        {
            Entry.bShapeUnknown = true;
            return;
        }
    }
}
} // namespace

std::string_view FGameplayAbilityTargetData::StructName() const
{
    const size_t Dot = StructPath.rfind('.');
    return Dot == std::string::npos ? std::string_view(StructPath) : std::string_view(StructPath).substr(Dot + 1);
}

std::string FGameplayAbilityTargetData::ToString() const
{
    const std::string Name(StructName());
    if (bShapeUnknown)
        return !Name.empty() ? Name + " (shape unknown)"
                             : "(struct guid " + std::to_string(StructNetGUID) + ", no path and no name for it)";
    if (!HitResult) return Name;
    std::string Text = Name + ": " + HitResult->ToString();
    if (Cartridge)
        Text += " Cartridge=" + std::to_string(*Cartridge) +
                " WeaponInfo=" + (WeaponInfo ? std::to_string(*WeaponInfo) : std::string());
    return Text;
}

bool FGameplayAbilityTargetDataHandle::StoppedEarly() const
{
    if (bDecodeFailed) return true;
    for (const FGameplayAbilityTargetData& Entry : Data)
        if (Entry.bShapeUnknown) return true;
    return false;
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

FGameplayAbilityTargetDataHandle FGameplayAbilityTargetDataHandle::NetSerializeRead(FBitReader& Reader,
                                                                                   const UPackageMapClient* PackageMap)
{
    FGameplayAbilityTargetDataHandle Handle;
    try
    {
        ReadInto(Handle, Reader, PackageMap);
    }
    catch (const std::exception&)
    {
        Handle.bDecodeFailed = true;
    }
    return Handle;
}

std::string FServerAbilityRPCBatch::ToString() const
{
    return "Handle=" + std::to_string(AbilitySpecHandle) + " PredictionKey=[" + PredictionKey.ToString() +
           "] InputPressed=" + BoolText(InputPressed) + " Ended=" + BoolText(Ended) + " TargetData=[" +
           TargetData.ToString() + "]";
}

FServerAbilityRPCBatch FServerAbilityRPCBatch::NetSerializeRead(FBitReader& Reader, const UPackageMapClient* PackageMap)
{
    FServerAbilityRPCBatch Batch;
    Batch.AbilitySpecHandle = ReadLittleEndian<int32_t>(Reader);
    if (Reader.IsError) return Batch;
    try
    {
        Batch.PredictionKey = FPredictionKey::NetSerializeRead(Reader);
        Batch.TargetData = FGameplayAbilityTargetDataHandle::NetSerializeRead(Reader, PackageMap);
        if (Reader.IsError || Batch.TargetData.StoppedEarly()) return Batch;
        Batch.InputPressed = Reader.ReadBit();
        Batch.Ended = Reader.ReadBit();
    }
    catch (const std::exception&)
    {
    }
    return Batch;
}

} // namespace vorel
