#include "Core/ObjectGlobals.h"

#include "Core/Class.h"
#include "Core/ObjectArena.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

namespace
{

// Unique-name counters: per outer, the classes named under it and the next
// number of each. An outer has few classes, so a short list beats a map.
struct FUniqueNameCounters
{
    std::mutex Lock;
    std::unordered_map<const UObjectBase*, std::vector<std::pair<const UClass*, int32_t>>> ByOuter;
};

FUniqueNameCounters& Counters()
{
    // Never destroyed: objects freed while the process exits still forget
    // their counters here.
    static FUniqueNameCounters* const Instance = new FUniqueNameCounters();
    return *Instance;
}

} // namespace

FName UObjectGlobals::MakeUniqueObjectName(const UObject* Outer, const UClass* Class)
{
    int32_t Number;
    {
        FUniqueNameCounters& State = Counters();
        std::lock_guard Guard(State.Lock);
        auto& Classes = State.ByOuter[Outer];
        auto It = std::find_if(Classes.begin(), Classes.end(), [Class](const auto& Entry) { return Entry.first == Class; });
        if (It == Classes.end()) It = Classes.insert(Classes.end(), {Class, 0});
        Number = It->second++;
        if (Outer != nullptr) Outer->bHasUniqueNameCounters.store(true, std::memory_order_relaxed);
    }
    // The class's name text, with the counter as the number: the first object
    // ('Pawn', Number 0) prints like the class, the second as 'Pawn_0'.
    const std::string Text = Class != nullptr ? Class->Name.ToString() : std::string();
    if (Text.empty()) return FName();
    return FNameHelper::Make(Text, EFindName::Add, Number);
}

void UObjectGlobals::ForgetUniqueNameCounters(const UObjectBase* Outer)
{
    FUniqueNameCounters& State = Counters();
    std::lock_guard Guard(State.Lock);
    State.ByOuter.erase(Outer);
}

UObject* UObjectGlobals::NewObject(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags,
                                   FObjectArena* Owner)
{
    return NewObjectChecked(Outer, Class, Name, Flags, Owner, nullptr, {});
}

UObject* UObjectGlobals::NewObjectChecked(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags,
                                          FObjectArena* Owner, bool (*IsWanted)(const UObject*),
                                          std::string_view WantedName)
{
    FObjectArena* const Arena = Owner != nullptr ? Owner : Outer != nullptr ? Outer->OwningArena() : nullptr;
    if (Arena == nullptr)
        throw std::invalid_argument("UObjectGlobals.NewObject: the object has no owner (give one, or an outer that has one)");

    if (Name.IsNone()) Name = MakeUniqueObjectName(Outer, Class);

    if (Class == nullptr || Class->ServerClass == nullptr || Class->ServerClass->Construct == nullptr)
        throw std::runtime_error("Failed to create object.");
    std::unique_ptr<UObject> Object = Class->ServerClass->Construct();
    if (!Object) throw std::runtime_error("Failed to create object.");
    if (IsWanted != nullptr && !IsWanted(Object.get()))
        throw std::invalid_argument("UObjectGlobals.NewObject: an instance of " + std::string(Class->ServerClass->Name) +
                                    " is not a " + std::string(WantedName));

    Object->Outer = Outer;
    Object->Name = Name;
    Object->Class = Class;
    Object->Flags |= Flags;
    return Arena->Adopt(std::move(Object));
}

} // namespace vorel
