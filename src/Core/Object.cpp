#include "Core/Object.h"

#include "Core/Class.h"
#include "Core/ObjectGlobals.h"
#include "Core/Package.h"

#include <typeinfo>

namespace vorel
{

UObjectBase::~UObjectBase()
{
    FUObjectArray::Unregister(Handle);
    delete ReplicationState.load(std::memory_order_acquire);
    if (bHasUniqueNameCounters.load(std::memory_order_relaxed)) UObjectGlobals::ForgetUniqueNameCounters(this);
}

const UObject* UObjectBaseUtility::GetOutermost() const
{
    const UObjectBaseUtility* Current = this;
    while (Current->Outer != nullptr) Current = Current->Outer;
    return static_cast<const UObject*>(Current);
}

UObject* UObjectBaseUtility::GetOutermost()
{
    return const_cast<UObject*>(static_cast<const UObjectBaseUtility*>(this)->GetOutermost());
}

UObject* UObjectBaseUtility::GetTypedOuter(const UClass* Class) const
{
    for (UObject* Current = Outer; Current != nullptr; Current = Current->Outer)
        if (Current->Class != nullptr && Current->Class->IsChildOf(Class)) return Current;
    return nullptr;
}

bool UObjectBaseUtility::IsNameStableForNetworking() const
{
    if (HasAnyFlags(EObjectFlags::NetStableNameMask)) return true;
    // Exactly a package or a class; not something derived from one.
    const std::type_info& Type = typeid(*this);
    return Type == typeid(UPackage) || Type == typeid(UClass);
}

bool UObjectBaseUtility::IsFullNameStableForNetworking() const
{
    for (const UObjectBaseUtility* Current = this; Current != nullptr; Current = Current->Outer)
        if (!Current->IsNameStableForNetworking()) return false;
    return true;
}

} // namespace vorel
