// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/GameplayTypes.h"

#include "Abilities/AbilitySettings.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Replication/RepWriter.h"

#include <bit>

namespace vorel
{

int32_t FGameplayTypes::TagNetIndexBits()
{
    static const int32_t Bits = [] {
        const int32_t Value = ZIvorevIzozuzo::Options()[AbilitySettings::TagNetIndexBits];
        return Value >= 1 && Value <= 16 ? Value : 14;
    }();
    return Bits;
}

void FGameplayTypes::WriteTag(FBitWriter& Writer, int32_t NetIndex)
{
    uint32_t Value = uint32_t(NetIndex < 0 ? 0 : NetIndex);
    Writer.SerializeInt(Value, uint32_t(1) << TagNetIndexBits());
}

void FGameplayTypes::WriteCueParameters(FRepWriter& Writer, UObject* Object, const FVector& Location)
{
    constexpr uint32_t ObjectBit = 1u << 6;
    constexpr uint32_t LocationBit = 1u << 8;
    const uint32_t Mask = (Object ? ObjectBit : 0u) | LocationBit;
    Writer.Bits.WriteIntWrapped(Mask, 1u << 12);
    if (Object) Writer.WriteObject(Object);
    Location.NetSerializeWriteQuantized(Writer.Bits, 10, 24);
}

void FGameplayTypes::WriteEventData(FRepWriter& Writer, UObject* Instigator, UObject* Target, int32_t TagNetIndex,
                                    UObject* OptionalObject, float Magnitude)
{
    WriteTag(Writer.Bits, TagNetIndex < 0 ? EmptyTagNetIndex : TagNetIndex);
    Writer.WriteObject(Instigator);
    Writer.WriteObject(Target);
    Writer.WriteObject(OptionalObject);
    Writer.WriteObject(nullptr);
    for (int32_t Flag = 0; Flag < 3; ++Flag) Writer.Bits.WriteBit(false);
    const uint32_t Bits = std::bit_cast<uint32_t>(Magnitude);
    const uint8_t Bytes[6] = {uint8_t(Bits), uint8_t(Bits >> 8), uint8_t(Bits >> 16), uint8_t(Bits >> 24), 0, 0};
    Writer.Bits.Serialize(static_cast<const void*>(Bytes), 6);
}

} // namespace vorel
