#pragma once

#include "Core/Object.h"

namespace vorel
{

class FObjectArena;
class UClass;

// Making objects and their unique names.
class UObjectGlobals
{
public:
    // A new instance of Class's server class with the given outer, name and
    // class, and Flags ORed into its flags. Without a name (or with "None",
    // Number 0) the name is MakeUniqueObjectName (Outer, Class).
    //
    // The object belongs to Owner, or, without one, to the owner of Outer
    // (a world's level belongs to the world, so an actor spawned into it does
    // too). No owner at all is a misuse (std::invalid_argument). A class
    // whose server class cannot be instantiated fails with "Failed to create
    // object.".
    static UObject* NewObject(UObject* Outer, UClass* Class, FName Name = FName(),
                              EObjectFlags Flags = EObjectFlags::NoFlags, FObjectArena* Owner = nullptr);

    // The same, returned as T; an instance that is not a T is a misuse
    // (std::invalid_argument) and is not kept.
    template <CServerClass T>
    static T* NewObject(UObject* Outer, UClass* Class, FName Name = FName(),
                        EObjectFlags Flags = EObjectFlags::NoFlags, FObjectArena* Owner = nullptr)
    {
        return static_cast<T*>(NewObjectChecked(
            Outer, Class, Name, Flags, Owner, [](const UObject* Object) { return dynamic_cast<const T*>(Object) != nullptr; },
            T::StaticClassName));
    }

    // A counter per (outer, class): the first object of a class under an
    // outer is named like the class ('Pawn'), the next 'Pawn_0', 'Pawn_1', ...
    // A class whose name text is empty gives "None". Process-wide, one lock.
    // The counters of an outer go when the outer is freed.
    static FName MakeUniqueObjectName(const UObject* Outer, const UClass* Class);

private:
    friend class UObjectBase;

    static UObject* NewObjectChecked(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags,
                                     FObjectArena* Owner, bool (*IsWanted)(const UObject*),
                                     std::string_view WantedName);
    static void ForgetUniqueNameCounters(const UObjectBase* Outer);
};

} // namespace vorel
