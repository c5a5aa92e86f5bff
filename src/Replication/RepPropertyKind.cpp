#include "Replication/RepPropertyKind.h"

#include <array>

namespace vorel
{

std::string_view RepPropertyKindName(ERepPropertyKind Kind)
{
    static constexpr std::array<std::string_view, NumRepPropertyKinds> Names = {
        "Bool",          "ByteEnum",      "StructAtomic",
        "RepMovement",   "HitResult",     "StructRecurse",
        "ObjectRefArray", "ObjectRef",    "Name",
        "String",        "NetId",         "Int",
        "Float",         "VectorQuantize10", "VectorQuantize",
        "VectorQuantize100", "Rotator",   "UInt16",
        "QuantizedBuildingAttribute", "EmptyDynamicArray", "VectorNormal",
        "Vector",        "Text",          "Int64",
        "StructArray",   "MinimalTagCountMap", "GameplayTag",
        "GameplayTagContainer",
    };
    const int32_t Index = static_cast<int32_t>(Kind);
    if (Index < 0 || Index >= NumRepPropertyKinds) return "Unknown";
    return Names[size_t(Index)];
}

} // namespace vorel
