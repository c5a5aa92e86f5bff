#include "Abilities/GameplayTypes.h"

#include "Abilities/AbilitySettings.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Data/GameplayTags.h"
#include "Replication/RepWriter.h"

namespace vorel
{

namespace
{
// Above this a tag's maximum, 1 << width, no longer fits the 32-bit maximum
// of SerializeInt.
constexpr int32_t MaxTagNetIndexBits = 31;
constexpr int32_t DefaultTagNetIndexBits = 14;
} // namespace

int32_t FGameplayTypes::TagNetIndexBitsFrom(const RErederIzuravi& Settings)
{
    const int32_t Bits = Settings[AbilitySettings::TagNetIndexBits];
    if (Bits <= MaxTagNetIndexBits) return Bits;
    Log::Format("FGameplayTypes: TAG_NET_INDEX_BITS={} is wider than {} bits - using {}", Bits, MaxTagNetIndexBits,
                DefaultTagNetIndexBits);
    return DefaultTagNetIndexBits;
}

int32_t FGameplayTypes::TagNetIndexBits()
{
    static const int32_t Bits = TagNetIndexBitsFrom(ZIvorevIzozuzo::Options());
    return Bits;
}

void FGameplayTypes::WriteTag(FBitWriter& Writer, int32_t NetIndex)
{
    uint32_t Value = uint32_t(NetIndex);
    Writer.SerializeInt(Value, uint32_t(1) << TagNetIndexBits());
}

void FGameplayTypes::WriteEffectContext(FRepWriter& Writer, UObject* Instigator, UObject* EffectCauser, bool bFlag)
{
    FBitWriter& Bits = Writer.Bits;
    const bool bInstigator = Instigator != nullptr && Writer.PackageMap != nullptr;
    const bool bCauser = EffectCauser != nullptr && Writer.PackageMap != nullptr;
    Bits.WriteBit(true);
    Bits.WriteBit(bInstigator);
    Bits.WriteBit(bCauser);
    for (int32_t Bit = 0; Bit < 5; ++Bit) Bits.WriteBit(false);
    if (bInstigator) Writer.WriteObject(Instigator);
    if (bCauser) Writer.WriteObject(EffectCauser);
    Bits.WriteBit(false);
    Bits.WriteBit(bFlag);
    for (int32_t Bit = 0; Bit < 3; ++Bit) Bits.WriteBit(false);
    WriteLittleEndian(Bits, int32_t(0));
    WriteLittleEndian(Bits, int32_t(0));
    Bits.WriteBit(false);
    Bits.WriteBit(true);
}

void FGameplayTypes::WriteEventData(FRepWriter& Writer, UObject* Instigator, UObject* Target,
                                    std::optional<std::string_view> TagName, UObject* OptionalObject, float Magnitude)
{
    FBitWriter& Bits = Writer.Bits;
    if (TagName)
        WriteTag(Bits, ZorvGameplayTags::IndexOrWarn(*TagName));
    else
        WriteTag(Bits, EmptyTagNetIndex);
    Writer.WriteObject(Instigator);
    Writer.WriteObject(Target);
    Writer.WriteObject(OptionalObject);
    Writer.WriteObject(nullptr);
    // No effect context, then two empty tag containers.
    Bits.WriteBit(false);
    Bits.WriteBit(true);
    Bits.WriteBit(true);
    WriteLittleEndian(Bits, Magnitude);
    // An empty target-data handle: lead byte and count.
    WriteLittleEndian(Bits, uint8_t(0));
    WriteLittleEndian(Bits, uint8_t(0));
}

void FGameplayTypes::WriteCueParameters(FRepWriter& Writer, UObject* Object, const std::optional<FVector>& Location,
                                        std::optional<float> SecondMagnitude, bool bHasEffectContext,
                                        std::optional<float> FirstMagnitude, const std::optional<FVector>& Normal)
{
    constexpr uint32_t FirstMagnitudeBit = 0x001;
    constexpr uint32_t SecondMagnitudeBit = 0x002;
    constexpr uint32_t EffectContextBit = 0x004;
    constexpr uint32_t LocationBit = 0x008;
    constexpr uint32_t NormalBit = 0x010;
    constexpr uint32_t ObjectBit = 0x080;
    constexpr int32_t MaskBits = 12;
    const uint32_t Mask = (FirstMagnitude ? FirstMagnitudeBit : 0u) | (SecondMagnitude ? SecondMagnitudeBit : 0u) |
                          (bHasEffectContext ? EffectContextBit : 0u) | (Location ? LocationBit : 0u) |
                          (Normal ? NormalBit : 0u) | (Object != nullptr ? ObjectBit : 0u);
    FBitWriter& Bits = Writer.Bits;
    const uint8_t MaskBytes[2] = {uint8_t(Mask), uint8_t(Mask >> 8)};
    Bits.SerializeBits(static_cast<const void*>(MaskBytes), MaskBits);
    // Two empty tag containers.
    Bits.WriteBit(true);
    Bits.WriteBit(true);
    if (FirstMagnitude) WriteLittleEndian(Bits, *FirstMagnitude);
    if (SecondMagnitude) WriteLittleEndian(Bits, *SecondMagnitude);
    if (bHasEffectContext)
    {
        FRepWriter NoPackageMap(Bits, nullptr);
        WriteEffectContext(NoPackageMap, nullptr, nullptr, true);
    }
    if (Location) Location->NetSerializeWriteQuantized(Bits, 10, 24);
    if (Normal)
    {
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Normal->X);
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Normal->Y);
        FVector::WriteFixedCompressedFloat(Bits, 1, 16, Normal->Z);
    }
    if (Object != nullptr) Writer.WriteObject(Object);
}

} // namespace vorel
