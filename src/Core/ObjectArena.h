#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vorel
{

class UObjectBase;

// Owns objects. A match world owns everything spawned in it through one of
// these (the world itself comes later and will hold its arena), a world's
// map-actor registry owns its placed actors through another, and each
// process-wide registry (classes, packages, assets) owns its objects through
// its own. Disposing the arena frees every object it owns.
//
// An object leaves in two steps, so that a pointer taken during a tick never
// dangles within it: MarkForRelease takes it out of the object table at once
// (weak pointers to it go stale), and ReleasePending, which the owner calls at
// the end of its tick, frees the memory.
//
// Object destructors must not touch other objects: an arena frees its objects
// in no particular order.
class FObjectArena
{
public:
    FObjectArena() = default;
    FObjectArena(const FObjectArena&) = delete;
    FObjectArena& operator=(const FObjectArena&) = delete;
    ~FObjectArena();

    // Takes ownership of Object and gives it its object-table slot.
    template <typename T>
    T* Adopt(std::unique_ptr<T> Object)
    {
        T* Raw = Object.get();
        AdoptBase(std::unique_ptr<UObjectBase>(std::move(Object)));
        return Raw;
    }

    // Takes Object out of the object table now and frees it at the next
    // ReleasePending. An object this arena does not own is left alone (false).
    bool MarkForRelease(UObjectBase* Object);

    // Frees every object marked for release.
    void ReleasePending();

    // The number of owned objects that are not marked for release.
    size_t Num() const;
    bool Owns(const UObjectBase* Object) const;

private:
    void AdoptBase(std::unique_ptr<UObjectBase> Object);

    // Adoption may come from any thread that makes objects under a shared
    // outer; the lock is short and never calls out.
    mutable std::mutex Lock;
    std::vector<std::unique_ptr<UObjectBase>> Objects;
    std::vector<std::unique_ptr<UObjectBase>> Pending;
};

} // namespace vorel
