#include "Replication/RepPropertyDef.h"

#include <bit>

namespace vorel
{

bool FRepPropertyDef::HasGetter() const
{
    switch (Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum: return GetByteValue != nullptr;
    case ERepPropertyKind::RepMovement: return GetRepMovementValue != nullptr;
    case ERepPropertyKind::HitResult: return GetHitResultValue != nullptr;
    case ERepPropertyKind::ObjectRefArray: return GetObjectArrayValue != nullptr;
    case ERepPropertyKind::ObjectRef: return GetObjectValue != nullptr;
    case ERepPropertyKind::Name: return GetNameValue != nullptr;
    case ERepPropertyKind::String:
    case ERepPropertyKind::Text: return GetStringValue != nullptr;
    case ERepPropertyKind::NetId: return GetNetIdValue != nullptr;
    case ERepPropertyKind::Int:
    case ERepPropertyKind::UInt16: return GetIntValue != nullptr;
    case ERepPropertyKind::Float:
    case ERepPropertyKind::QuantizedBuildingAttribute: return GetFloatValue != nullptr;
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::VectorNormal:
    case ERepPropertyKind::Vector: return GetVectorValue != nullptr;
    case ERepPropertyKind::Rotator: return GetRotatorValue != nullptr;
    case ERepPropertyKind::Int64: return GetLongValue != nullptr;
    case ERepPropertyKind::StructArray: return GetStructArrayValue != nullptr;
    case ERepPropertyKind::MinimalTagCountMap:
    case ERepPropertyKind::GameplayTagContainer: return GetTagListValue != nullptr;
    case ERepPropertyKind::GameplayTag: return GetTagValue != nullptr;
    case ERepPropertyKind::StructAtomic:
    case ERepPropertyKind::StructRecurse:
    case ERepPropertyKind::EmptyDynamicArray: return false;
    }
    return false;
}

bool FRepPropertyDef::IsModelled() const
{
    switch (Kind)
    {
    case ERepPropertyKind::StructAtomic:
    case ERepPropertyKind::HitResult:
    case ERepPropertyKind::StructRecurse:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::EmptyDynamicArray: return false;
    case ERepPropertyKind::GameplayTagContainer: return true;
    default: return HasGetter();
    }
}

int32_t FRepPropertyDef::EnumBits() const
{
    if (EnumMaxValue < 2) return 0;
    return int32_t(std::bit_width(uint32_t(EnumMaxValue - 1)));
}

} // namespace vorel
