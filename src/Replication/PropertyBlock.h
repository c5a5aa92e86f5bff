#pragma once

#include "Replication/RepPropertyDef.h"

#include <cstdint>
#include <span>

namespace vorel
{

class FBitWriter;
class FRepLayout;
class FRepWriter;
class UObject;

// The property block and the leaf encoding of every wire kind. A block is
// one bit 0, then (packed handle, value) for each written command in handle
// order, then packed 0. Bits go least significant first; "packed" is the
// packed unsigned 32-bit form; counts of arrays are 16 bits.
//
//   Bool                 1 bit (low bit of the byte)
//   ByteEnum             ceil(log2(EnumMaxValue)) bits
//   RepMovement          FRepMovement::NetSerializeWrite
//   HitResult            FHitResult::NetSerializeWrite
//   ObjectRefArray       count; per element packed (i + 1) and the reference; packed 0
//   ObjectRef            the reference through the package map
//   Name                 the package map's name encoding
//   String / Text        FString / FText
//   NetId                FUniqueNetIdRepl (an empty id for none)
//   Int / Float          32 bits
//   VectorQuantize10     packed vector, scale 10, at most 24 bits a component
//   VectorQuantize       packed vector, scale 1, at most 20 bits
//   VectorQuantize100    packed vector, scale 100, at most 30 bits
//   VectorNormal         3 fixed compressed floats, maximum 1, 16 bits
//   Vector               3 x 32 bits
//   Rotator              FRotator::NetSerializeWrite (zero for none)
//   UInt16               16 bits
//   QuantizedBuildingAttribute  16 bits: round(v * 546) + 32768, clamped
//   EmptyDynamicArray    count 0, packed 0
//   Int64                64 bits
//   StructArray          count; modelled member j of element i as the
//                        command i * members + j + 1; packed 0
//   MinimalTagCountMap   5 bits count (at most 31), each tag's net index
//   GameplayTag          the net index (the empty tag for none)
//   GameplayTagContainer 1 bit 0, 7 bits count, each index; 1 bit 1 when
//                        no tag has an index
//
// A command whose getter is absent cannot be written: GravikNetException
// "FRepLayout: '<name>' has no ... serializer yet, can't be in a changed
// set.", and the bits written so far stay (the block must not be sent).
class FPropertyBlock
{
public:
    // The block of the given command indices (ascending) of Layout.
    static void WriteChangedProperties(const FRepLayout& Layout, FRepWriter& Writer, FRepObject Object,
                                       std::span<const int32_t> Indices);

    // One command: packed handle and value. Root is the replicated object
    // the value belongs to (named in the one-time log lines).
    static void WriteCommand(FRepWriter& Writer, const FRepPropertyDef& Def, uint32_t Handle, FRepObject Object,
                             const UObject* Root);

    // The 16-bit value of a building attribute.
    static uint16_t QuantizeBuildingAttribute(float Value);

    // Array counts are 16 bits; longer arrays send their first 65535 elements.
    static constexpr size_t MaxArrayCount = 65535;
    static constexpr size_t MaxMinimalTags = 31;
    static constexpr size_t MaxContainerTags = 127;
};

} // namespace vorel
