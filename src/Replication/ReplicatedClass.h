#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace vorel
{

class AActor;
class FRepLayout;
class FReplicatedPropertySet;
struct FComponentBlockSet;
struct FCustomDeltaFields;
struct FNetCacheActorFacts;

// The yes-or-no facts of a replicated class that the actor channel asks.
enum class EReplicatedClassTrait : uint16_t
{
    // A pawn: possessed, equipped, asked about its gadget body.
    Pawn = 1 << 0,
    // What the net field chains tell apart (FNetCacheActorFacts).
    Controller = 1 << 1,
    Weapon = 1 << 2,
    BuildingActor = 1 << 3,
    DeployedActor = 1 << 4,
    // Updated less often the further it is from the viewer.
    DistanceScaled = 1 << 5,
    // Its owner's client moves it, so for the owner it is not simulated.
    MovedByOwner = 1 << 6,
    // A player controller: the channel handles its possession reports.
    PlayerController = 1 << 7,
    // Its opening bunch's log line leaves out the sent names (a long list
    // every join would print).
    QuietOpenLog = 1 << 8,
};

// What one replicated class states about itself, beside its declaration
// rows. A fact left unset is its parent's; a record whose subclasses share it
// also stands for every class derived from it that has no record of its own
// (a subclass of a record that does not share it gets the nearest sharing
// ancestor's facts instead).
struct FReplicatedClassDecl
{
    const std::type_info* Type = nullptr;
    std::string_view Name = {};
    // The registered class this one derives from; null only for the actor.
    const std::type_info* Parent = nullptr;
    // Whether an actor is of this class or a derived one: asked once per
    // class that has no record, to find the record it shares.
    bool (*IsInstance)(const AActor&) = nullptr;
    bool bSubclassesShare = false;

    // The layout: one for the class, or picked per actor by its state.
    const FRepLayout* Layout = nullptr;
    const FRepLayout& (*PickLayout)(const AActor&) = nullptr;
    // The names the class replicates (before REP_DISABLE), for one actor.
    void (*InitialSet)(FReplicatedPropertySet& Set, const AActor& Actor) = nullptr;
    // The most updates a second the class gets; none when unset anywhere.
    float (*FrequencyCap)(const AActor&) = nullptr;
    // Traits: which ones the record decides, and their values.
    uint16_t TraitsStated = 0;
    uint16_t Traits = 0;
    // A property naming an object the client can resolve only once it holds
    // the actor: held back from the opening bunch, and from updates until the
    // client has acknowledged the channel; while RefHoldOn says so (null:
    // always).
    std::string_view RefHeldUntilAcked = {};
    bool (*RefHoldOn)(const AActor&) = nullptr;
    // The per-actor facts the net field chain needs beyond the traits.
    void (*ChainFacts)(const AActor&, FNetCacheActorFacts&) = nullptr;
    // The custom-delta fields of exactly this class (never inherited).
    const FCustomDeltaFields* CustomDelta = nullptr;

    // Sets a trait this record decides.
    constexpr FReplicatedClassDecl& With(EReplicatedClassTrait Trait, bool bValue = true)
    {
        TraitsStated |= uint16_t(Trait);
        Traits = bValue ? uint16_t(Traits | uint16_t(Trait)) : uint16_t(Traits & ~uint16_t(Trait));
        return *this;
    }
};

// A class record with every fact resolved: the class's own, else its
// parent's. One per registered class, and one per class without a record
// that has been seen (standing for the record it shares). Immutable once
// made, but for the component blocks the channel layer resolves into it on
// first use.
class FReplicatedClass
{
public:
    std::string_view Name = {};
    const std::type_info* Type = nullptr;
    // The record it inherits from (the sharing record, for a class without one).
    const FReplicatedClass* Parent = nullptr;
    bool bRegistered = false;
    bool bSubclassesShare = false;
    bool (*IsInstance)(const AActor&) = nullptr;

    const FRepLayout* Layout = nullptr;
    const FRepLayout& (*PickLayout)(const AActor&) = nullptr;
    void (*InitialSet)(FReplicatedPropertySet& Set, const AActor& Actor) = nullptr;
    float (*FrequencyCap)(const AActor&) = nullptr;
    uint16_t Traits = 0;
    std::string_view RefHeldUntilAcked = {};
    bool (*RefHoldOn)(const AActor&) = nullptr;
    void (*ChainFacts)(const AActor&, FNetCacheActorFacts&) = nullptr;
    const FCustomDeltaFields* CustomDelta = nullptr;

    // The component-block rows actors of this class take, resolved by the
    // channel layer (ComponentBlock.h) the first time a channel binds one.
    mutable std::atomic<const FComponentBlockSet*> ComponentBlocks{nullptr};

    FReplicatedClass() = default;
    FReplicatedClass(const FReplicatedClass& Other);
    FReplicatedClass& operator=(const FReplicatedClass&) = delete;

    bool Is(EReplicatedClassTrait Trait) const { return (Traits & uint16_t(Trait)) != 0; }
    const FRepLayout& LayoutFor(const AActor& Actor) const { return PickLayout ? PickLayout(Actor) : *Layout; }
    bool StandsFor(const AActor& Actor) const;
};

// The record of an actor's class: read from the actor's class object after
// the first look, resolved (and for a class without a record, made) once.
const FReplicatedClass& ReplicatedClassOf(const AActor& Actor);
// The record registered for exactly T, or null.
const FReplicatedClass* RegisteredClass(const std::type_info& Type);

// Fills in the identity of TClass's record: its type, name, parent and
// is-a test. The facts are the caller's.
template <typename TClass, typename TParent>
FReplicatedClassDecl ReplicatedClassDecl(FReplicatedClassDecl Facts)
{
    static_assert(std::is_base_of_v<TParent, TClass> && !std::is_same_v<TParent, TClass>,
                  "a class record's parent is one of its bases");
    Facts.Type = &typeid(TClass);
    Facts.Name = TClass::StaticClassName;
    Facts.Parent = &typeid(TParent);
    Facts.IsInstance = [](const AActor& Actor) { return dynamic_cast<const TClass*>(&Actor) != nullptr; };
    return Facts;
}

// Registers a class record from a static object anywhere (a class outside
// the declaration tables: a test's, a tool's). The tables' own classes
// register through FRepDeclBuilder::Class. Registering after the first
// lookup is a programming error and throws.
class FReplicatedClassRegistrar
{
public:
    explicit FReplicatedClassRegistrar(const FReplicatedClassDecl& Decl);
};

} // namespace vorel
