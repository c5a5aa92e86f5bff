#pragma once

#include "Replication/ReplicatedClass.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace vorel
{

class AActor;
class FOutBunch;
class UActorChannel;

// One component-block writer: what a replicated feature sends of a component
// or attribute set of its actors, as a content block of its own on the
// actor's channel. A feature declares its rows in its own folder and
// registers each once (FComponentBlockRegistrar); a channel runs the rows
// its actor's class takes, in Order, after the custom-delta fields and the
// weapon announcement of each update pass.
//
// Order: 100 the ability-system component (first: it announces the
// sub-objects the others may name; AbilitySystemBlock.h), 200-999 the
// components (seats 200, zipline motor 300, plot volume 400-420, creative
// devices 500-800, balloon bar 900), 1000 and on the attribute sets
// (vehicles' 1000, the player state's 1100-1140, building actors' 1200).
// PropertyBlockRow.h makes the row of a block that is one property
// comparison.
struct FComponentBlockRow
{
    std::string_view Name = {};
    int32_t Order = 0;
    // Whether actors of a class take the row: asked once per class, of the
    // first of its actors a channel is bound to.
    bool (*Applies)(const AActor& Actor) = nullptr;
    // What the row keeps per channel (made when the channel is bound,
    // destroyed with it; a row with nothing to keep has size 0).
    uint32_t StateSize = 0;
    uint32_t StateAlign = 1;
    void (*Construct)(void* State) = nullptr;
    void (*Destroy)(void* State) = nullptr;
    // One look in an update pass; true when a block was sent.
    bool (*Replicate)(UActorChannel& Channel, AActor& Actor, void* State) = nullptr;
    // The ability-system block's look outside the update pass (the opening
    // send, UActorChannel::ReplicateAbilitySystemComponent); null for others.
    bool (*ReplicateAbilitySystem)(UActorChannel& Channel, AActor& Actor, void* State, bool bOpening) = nullptr;
    // Appends the row's block to the opening bunch when it can ride there.
    void (*WriteIntoOpeningBunch)(UActorChannel& Channel, AActor& Actor, void* State, FOutBunch& Bunch) = nullptr;
    // The channel committed or rolled back its fast-array bases.
    void (*BaseStatesCommitted)(void* State) = nullptr;
};

// Registers a row, from a static object beside it. Registering after the
// first channel was bound is a programming error and throws.
class FComponentBlockRegistrar
{
public:
    explicit FComponentBlockRegistrar(const FComponentBlockRow& Row);
};

// The rows one class takes, in pass order, and where each keeps its state in
// a channel's block state (with the class's custom-delta state after them).
struct FComponentBlockSet
{
    struct FSlot
    {
        const FComponentBlockRow* Row = nullptr;
        uint32_t Offset = 0;
    };
    std::vector<FSlot> Slots;
    uint32_t CustomDeltaOffset = 0;
    uint32_t StateSize = 0;
    uint32_t StateAlign = 1;
    // The slot of the ability-system row, or -1.
    int32_t AbilitySystemSlot = -1;
    bool bWritesIntoOpeningBunch = false;
    bool bWatchesBaseStates = false;

    const FSlot* Find(const FComponentBlockRow& Row) const;
};

namespace ComponentBlocks
{
// The rows of a class, resolved once per class record with the class
// tests of every registered row asked of Sample (an actor of the class).
const FComponentBlockSet& Of(const FReplicatedClass& Class, const AActor& Sample);
// Every registered row, in pass order.
std::vector<const FComponentBlockRow*> Registered();
} // namespace ComponentBlocks

// ---- Helpers for the rows' declarations ---------------------------------------------------

// The class tests of a row. TBase only defers the look at the actor's
// dynamic type to where the row uses the test and AActor is complete; it is
// never deduced, so the test takes an actor and nothing else (a pointer
// argument would otherwise bind TBase to the pointer and compare its type).
template <typename TActor, typename TBase = AActor>
bool IsExactly(const std::type_identity_t<TBase>& Actor)
{
    return typeid(Actor) == typeid(TActor);
}
template <typename TActor>
bool IsA(const AActor& Actor)
{
    return dynamic_cast<const TActor*>(&Actor) != nullptr;
}

// The state functions of a row that keeps a TState.
template <typename TState>
struct TComponentBlockState
{
    static constexpr uint32_t Size = sizeof(TState);
    static constexpr uint32_t Align = alignof(TState);
    static void Construct(void* State) { new (State) TState(); }
    static void Destroy(void* State) { static_cast<TState*>(State)->~TState(); }
};

} // namespace vorel
