#include "Core/ObjectArena.h"

#include "Core/Object.h"
#include "Core/ObjectArray.h"

#include <algorithm>
#include <stdexcept>

namespace vorel
{

namespace
{

void ReserveOneMore(std::vector<std::unique_ptr<UObjectBase>>& Objects)
{
    if (Objects.size() == Objects.capacity()) Objects.reserve(std::max<size_t>(16, Objects.capacity() * 2));
}

} // namespace

FObjectArena::~FObjectArena()
{
    // Each object leaves the object table in its own destructor. Moved out
    // first so that nothing sees a half-cleared arena.
    std::vector<std::unique_ptr<UObjectBase>> Owned;
    {
        std::lock_guard Guard(Lock);
        Owned.swap(Objects);
        for (auto& Object : Pending) Owned.push_back(std::move(Object));
        Pending.clear();
    }
    Owned.clear();
}

void FObjectArena::AdoptBase(std::unique_ptr<UObjectBase> Object)
{
    if (!Object) throw std::invalid_argument("FObjectArena: cannot adopt a null object");
    if (Object->Arena != nullptr) throw std::invalid_argument("FObjectArena: the object already has an owner");
    UObjectBase* Raw = Object.get();
    std::lock_guard Guard(Lock);
    ReserveOneMore(Objects); // no failure after the object is registered
    Raw->Handle = FUObjectArray::Register(Raw);
    Raw->Arena = this;
    Raw->ArenaIndex = static_cast<int32_t>(Objects.size());
    Objects.push_back(std::move(Object));
}

bool FObjectArena::MarkForRelease(UObjectBase* Object)
{
    if (Object == nullptr || Object->Arena != this) return false;
    std::lock_guard Guard(Lock);
    const auto Index = static_cast<size_t>(Object->ArenaIndex);
    if (Index >= Objects.size() || Objects[Index].get() != Object) return false;

    FUObjectArray::Unregister(Object->Handle);
    Object->Handle = FObjectHandle{};
    Object->ArenaIndex = -1;
    ReserveOneMore(Pending);
    Pending.push_back(std::move(Objects[Index]));
    if (Index + 1 != Objects.size())
    {
        Objects[Index] = std::move(Objects.back());
        Objects[Index]->ArenaIndex = static_cast<int32_t>(Index);
    }
    Objects.pop_back();
    return true;
}

void FObjectArena::ReleasePending()
{
    std::vector<std::unique_ptr<UObjectBase>> Released;
    {
        std::lock_guard Guard(Lock);
        Released.swap(Pending);
    }
    Released.clear();
}

size_t FObjectArena::Num() const
{
    std::lock_guard Guard(Lock);
    return Objects.size();
}

bool FObjectArena::Owns(const UObjectBase* Object) const
{
    return Object != nullptr && Object->Arena == this;
}

} // namespace vorel
