#pragma once

#include <cstdint>
#include <string_view>

namespace vorel
{

// The wire kind of a replicated property: which value family its getter
// reads and how the value is encoded in a property block. The numbers are
// part of the declaration tables' contract.
enum class ERepPropertyKind : int32_t
{
    Bool = 0,
    ByteEnum = 1,
    StructAtomic = 2,
    RepMovement = 3,
    HitResult = 4,
    StructRecurse = 5,
    ObjectRefArray = 6,
    ObjectRef = 7,
    Name = 8,
    String = 9,
    NetId = 10,
    Int = 11,
    Float = 12,
    VectorQuantize10 = 13,
    VectorQuantize = 14,
    VectorQuantize100 = 15,
    Rotator = 16,
    UInt16 = 17,
    QuantizedBuildingAttribute = 18,
    EmptyDynamicArray = 19,
    VectorNormal = 20,
    Vector = 21,
    Text = 22,
    Int64 = 23,
    StructArray = 24,
    MinimalTagCountMap = 25,
    GameplayTag = 26,
    GameplayTagContainer = 27,
};

inline constexpr int32_t NumRepPropertyKinds = 28;

// The member name of a kind ("VectorNormal"); "Unknown" outside the enumeration.
std::string_view RepPropertyKindName(ERepPropertyKind Kind);

} // namespace vorel
