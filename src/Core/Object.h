#pragma once

#include "Core/ClassArray.h"
#include "Core/Name.h"
#include "Core/ObjectArray.h"
#include "Core/ServerClass.h"

#include <atomic>
#include <cstdint>

namespace vorel
{

class FObjectArena;
class UClass;

// Object flags, 32 bits. Only the bits the server sets or tests are named.
enum class EObjectFlags : uint32_t
{
    NoFlags = 0,
    Public = 0x1,
    ClassDefaultObject = 0x10,
    ArchetypeObject = 0x20,
    Transient = 0x40,
    DefaultSubObject = 0x40000,
    WasLoaded = 0x80000,

    // Every object made for an asset path or a map-actor path.
    LoadedFromPath = Public | WasLoaded,
    // Default objects.
    DefaultObject = Public | ClassDefaultObject | ArchetypeObject | Transient,
    // Any of these marks a name as stable for networking.
    NetStableNameMask = ClassDefaultObject | ArchetypeObject | DefaultSubObject | WasLoaded,
};

constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B)
{
    return static_cast<EObjectFlags>(static_cast<uint32_t>(A) | static_cast<uint32_t>(B));
}
constexpr EObjectFlags operator&(EObjectFlags A, EObjectFlags B)
{
    return static_cast<EObjectFlags>(static_cast<uint32_t>(A) & static_cast<uint32_t>(B));
}
constexpr EObjectFlags& operator|=(EObjectFlags& A, EObjectFlags B)
{
    return A = A | B;
}

// What the replication engine keeps in an object (its shared comparison
// state). Declared here so that an object owns and frees it without knowing
// the engine; only the engine makes and reads one.
class FObjectReplicationState
{
public:
    virtual ~FObjectReplicationState() = default;
};

// The record every named object carries: its class, its outer, its flags and
// its name. Objects are made by UObjectGlobals::NewObject or a registry and
// owned by an arena (a world, or a process-wide registry); every other pointer
// to an object is non-owning. Objects are not locked: they are changed on the
// thread of their owner.
class UObjectBase
{
public:
    UObjectBase() = default;
    UObjectBase(const UObjectBase&) = delete;
    UObjectBase& operator=(const UObjectBase&) = delete;
    virtual ~UObjectBase();

    UClass* Class = nullptr;  // null for plain path objects
    UObject* Outer = nullptr; // null for a package
    EObjectFlags Flags = EObjectFlags::NoFlags;
    FName Name;

    bool HasAnyFlags(EObjectFlags Mask) const { return (Flags & Mask) != EObjectFlags::NoFlags; }

    // The replication engine's slot: set once under the engine's lock for this
    // object, read without a lock by every thread that compares the object;
    // owned by the object.
    std::atomic<FObjectReplicationState*> ReplicationState{nullptr};

    // The object's slot in the object table; unset until an arena owns it, and
    // again once the arena has let it go.
    FObjectHandle ObjectHandle() const { return Handle; }
    // The arena that owns the object, or null.
    FObjectArena* OwningArena() const { return Arena; }

private:
    friend class FObjectArena;
    friend class UObjectGlobals;

    FObjectHandle Handle;
    FObjectArena* Arena = nullptr;
    int32_t ArenaIndex = -1;
    // Set once the object is the outer of a unique-name counter, so that its
    // counters go with it.
    mutable std::atomic<bool> bHasUniqueNameCounters{false};
};

// The outer-chain helpers, and the one virtual operation of the tree.
class UObjectBaseUtility : public UObjectBase
{
public:
    // The last object of the outer chain (the object itself without an outer).
    const UObject* GetOutermost() const;
    UObject* GetOutermost();

    // The nearest object on the outer chain, the object itself excluded, whose
    // class is set and is a child of Class; null if none.
    UObject* GetTypedOuter(const UClass* Class) const;
    template <CServerClass T>
    T* GetTypedOuter() const;

    // The flags carry a stable-name bit, or the object is exactly a package or
    // exactly a class.
    bool IsNameStableForNetworking() const;
    // The object and every object on its outer chain have stable names.
    bool IsFullNameStableForNetworking() const;

    virtual bool IsSupportedForNetworking() const { return IsFullNameStableForNetworking(); }
};

class UObject : public UObjectBaseUtility
{
    VOREL_CLASS(UObject)
};

// The object as T, or null when it is not one.
template <typename T>
T* Cast(UObjectBase* Object)
{
    return dynamic_cast<T*>(Object);
}
template <typename T>
const T* Cast(const UObjectBase* Object)
{
    return dynamic_cast<const T*>(Object);
}

template <CServerClass T>
T* UObjectBaseUtility::GetTypedOuter() const
{
    return Cast<T>(GetTypedOuter(GUClassArray::StaticClass<T>()));
}

} // namespace vorel
