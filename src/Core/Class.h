#pragma once

#include "Core/Object.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace vorel
{

class FGameplayRecord;
class FReplicatedClass;

class UStruct : public UObject
{
    VOREL_CLASS(UStruct)

    UStruct* SuperStruct = nullptr;

    // False for null; true for this struct and every struct reached from it
    // through SuperStruct.
    bool IsChildOf(const UStruct* Other) const;
};

// A class object: the server class it stands for (from which instances are
// made) and the client's path of the class. Classes made by the class registry
// have no SuperStruct, so IsChildOf holds only for the class itself.
class UClass : public UStruct
{
    VOREL_CLASS(UClass)

    const FServerClass* ServerClass = nullptr;
    std::optional<std::string> ClassPath;

    // A new default object on every call: an instance of the server class
    // with the flags of a default object (0x71), whose class is this one.
    // With a ClassPath its outer is the path's package and its name
    // "Default__" and the class name; without, it has no outer and the name
    // "Default__" and the server class's name. Default objects belong to the
    // class registry, so callers that need one per spawn use GetDefaultObject.
    UObject* CreateDefaultObject();

    // The class's kept default object, made by CreateDefaultObject on the
    // first request from any thread.
    UObject* GetDefaultObject();

    // The replication facts of the class (Replication/ReplicatedClass.h),
    // kept here by the first lookup so that later ones are a load.
    mutable std::atomic<const FReplicatedClass*> ReplicatedClass{nullptr};
    // The gameplay facts of the class (World/GameplayRecord.h), kept the same
    // way.
    mutable std::atomic<const FGameplayRecord*> GameplayRecord{nullptr};

private:
    std::once_flag DefaultObjectOnce;
    std::atomic<UObject*> DefaultObject{nullptr};
};

// The record a per-class registry keeps for an object's class (its
// replication facts, its gameplay record), read from the class object's Slot
// after the first look. Find resolves it otherwise; it is kept in the slot
// only while the slot holds none, so an object made outside its class
// (another type under the same class) keeps asking. Slot is null for an
// object without a class.
template <typename TRecord, typename TObject, typename TFind>
const TRecord& KeptClassRecord(const TObject& Object, std::atomic<const TRecord*>* Slot, TFind&& Find)
{
    if (Slot != nullptr)
    {
        const TRecord* Kept = Slot->load(std::memory_order_acquire);
        if (Kept != nullptr && Kept->StandsFor(Object)) return *Kept;
    }
    const TRecord& Record = Find();
    if (Slot != nullptr)
    {
        const TRecord* Expected = nullptr;
        Slot->compare_exchange_strong(Expected, &Record, std::memory_order_acq_rel);
    }
    return Record;
}

} // namespace vorel
