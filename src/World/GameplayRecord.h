#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class FBitReader;
class UActorChannel;
class UWorld;
struct FBlastImpact;
struct FBodyCapsule;
struct FBodyQuery;
struct FInteraction;
struct FShotImpact;
struct FVector;

// What a class does in the match's gameplay, beside what it replicates (its
// class record, Replication/ReplicatedClass.h): what happens when a player
// interacts with it, when a shot or a blast strikes it, the body the sweeps
// meet, and the inputs its channel reads. A class's own area registers its
// record (FGameplayRecordRegistrar), so interaction, damage and physics look
// the record up instead of naming the class.
//
// A facet is a list of steps, each at an order. A class runs the steps of its
// own record and of every ancestor that has one, in order, until one settles
// the matter; a derived class gets ahead of its base by a lower order. Two
// areas may each give the same class steps (the creative signal of every
// building actor lives with the creative devices), never two at one order of
// one facet; a step of a class replaces an ancestor's at the same order.
//
// The orders in use, each facet in the order its tests have always run:
// - interaction: 100 what comes before any building rule (a mine, a
//   campfire), 200 a building actor's creative signal, 300 what the class
//   does; a target no step takes is tried as a map path.
// - shot: 100 what is never a build (a vending machine), 200 a player build,
//   300 what the class does; a pawn no step takes is damaged as a player,
//   anything else as map scenery.
// - blast: 100 a rift, 200 any other structure, 300 the shield of builds and
//   map in an explosion (every actor), 400 what the class does, 900 a pawn as
//   a player.
// - body: 100 the class's own capsule, 900 a pawn's as a player.
template <typename TFunction>
struct TGameplayStep
{
    int32_t Order = 0;
    TFunction* Run = nullptr;

    explicit operator bool() const { return Run != nullptr; }
};

// An interact command reached the actor: true when the step took it.
using FInteractStep = TGameplayStep<bool(FInteraction& Act, AActor& Target)>;
// A reported hit struck the actor: true when the step dealt with it.
using FShotStep = TGameplayStep<bool(FShotImpact& Shot, AActor& Struck)>;
// A blast reached the actor (within its radius): true when the step dealt
// with it, whether or not it did damage.
using FBlastStep = TGameplayStep<bool(FBlastImpact& Blast, AActor& Actor)>;

// Whether a blast centred at Centre reaches an actor of the class standing at
// Location (for a body larger than a point: its nearest part).
using FBlastReach = bool(const AActor& Actor, const FVector& Location, const FVector& Centre, float RadiusSquared);

// The moving body the sweeps meet, if any: the step's verdict.
enum class EBodyVerdict : uint8_t
{
    // Not this step's to say: the next one decides.
    Pass,
    // Not swept now (dead, being destroyed, riding in a vehicle, ...).
    None,
    // The capsule was filled in.
    Body,
};
using FBodyStep = TGameplayStep<EBodyVerdict(const AActor& Actor, const FBodyQuery& Query, FBodyCapsule& Out)>;

// A field of the actor-channel bunch that the class reads before, and
// besides, any command of that name: inputs a client streams as fields of its
// pawn's channel rather than as commands (the vehicle inputs).
struct FChannelInputRow
{
    std::string_view Name = {};
    void (*Read)(UActorChannel& Channel, AActor& Bound, FBitReader& Reader, int64_t FieldStart,
                 int64_t FieldEnd) = nullptr;
};

// What a class's channel makes of a client's blocks: whose they may be, and
// what to do with a block whose fields the server cannot number yet (the
// vehicle's).
struct FChannelBlockRule
{
    // Whether a connection that does not own an actor of the class may still
    // send it blocks and commands (a vehicle takes its driver's): asked with
    // the connection's player controller, which may be null.
    bool (*AcceptsFrom)(const AActor& Bound, const APlayerController* Controller) = nullptr;
    // Whether the actor's blocks skip the field walk: its field numbering is
    // unverified.
    bool (*FieldsUnverified)(const AActor& Bound) = nullptr;
    // Reads what the class can of a skipped block: the bits from PayloadStart
    // up to PayloadEnd of the bunch's buffer.
    void (*ReadSkippedBlock)(AActor& Bound, std::span<const uint8_t> Bits, int64_t PayloadStart,
                             int64_t PayloadEnd) = nullptr;
    // Why a skipped block of this actor is worth a dump, or empty.
    std::string_view (*SkippedBlockDumpNote)(const AActor& Bound) = nullptr;

    explicit operator bool() const { return AcceptsFrom != nullptr || FieldsUnverified != nullptr; }
};

// Map scenery made into a level actor when struck: what the class says of it.
struct FLevelDamageRule
{
    // A shot leaves it alone (a level actor of this class is something to open).
    bool bShotSpares = false;
    // The map-prop pass of a blast leaves it alone.
    bool bBlastSpares = false;
    // Told of each hit it takes as a level actor, before the damage.
    void (*OnDamaged)(UWorld& World, AActor& Actor, std::string_view Path, const FVector& At) = nullptr;

    explicit operator bool() const { return bShotSpares || bBlastSpares || OnDamaged != nullptr; }
};

// What one area states about one class. Unset facets say nothing.
struct FGameplayRecordDecl
{
    const std::type_info* Type = nullptr;
    std::string_view Name = {};
    // The registered class whose record this one inherits; null only for the
    // actor.
    const std::type_info* Parent = nullptr;
    bool (*IsInstance)(const AActor&) = nullptr;

    FInteractStep Interact = {};
    FShotStep Shot = {};
    FBlastStep Blast = {};
    // Null: the class's parent's (a point, at the root).
    FBlastReach* BlastReach = nullptr;
    FBodyStep Body = {};
    std::span<const FChannelInputRow> ChannelInputs = {};
    FChannelBlockRule ChannelBlocks = {};
    FLevelDamageRule LevelDamage = {};
    // What becomes of a vehicle of the class when its rider is eliminated;
    // null: the class's parent's (nothing, at the root).
    void (*RiderEliminated)(AActor& Ridden, APawn& Rider) = nullptr;
};

// A class's facets resolved: its own steps and its ancestors', in order. One
// per registered class and one per class met without a record (standing for
// its nearest registered ancestor's); immutable once made.
class FGameplayRecord
{
public:
    std::string_view Name = {};
    const std::type_info* Type = nullptr;
    const FGameplayRecord* Parent = nullptr;

    std::vector<FInteractStep> Interact;
    std::vector<FShotStep> Shot;
    std::vector<FBlastStep> Blast;
    FBlastReach* BlastReach = nullptr;
    std::vector<FBodyStep> Body;
    std::vector<FChannelInputRow> ChannelInputs;
    FChannelBlockRule ChannelBlocks;
    FLevelDamageRule LevelDamage;
    void (*RiderEliminated)(AActor& Ridden, APawn& Rider) = nullptr;

    // Runs the steps until one takes the matter; false when none did.
    bool Interacted(FInteraction& Act, AActor& Target) const;
    bool Struck(FShotImpact& Shot, AActor& Actor) const;
    bool Blasted(FBlastImpact& Blast, AActor& Actor) const;
    bool WithinBlast(const AActor& Actor, const FVector& Location, const FVector& Centre, float RadiusSquared) const;
    EBodyVerdict BodyOf(const AActor& Actor, const FBodyQuery& Query, FBodyCapsule& Out) const;
    // The channel input of that field name, or null.
    const FChannelInputRow* ChannelInput(std::string_view Field) const;

    bool StandsFor(const AActor& Actor) const;
};

// The record of an actor's class: read from the actor's class object after
// the first look, resolved (for a class without one, made) once per class.
// The first lookup closes registration.
const FGameplayRecord& GameplayRecordOf(const AActor& Actor);

// Fills in the identity of TClass's record; the facets are the caller's.
template <typename TClass, typename TParent>
FGameplayRecordDecl GameplayRecordDecl(FGameplayRecordDecl Facets)
{
    static_assert(std::is_base_of_v<TParent, TClass> && !std::is_same_v<TParent, TClass>,
                  "a gameplay record's parent is one of its bases");
    Facets.Type = &typeid(TClass);
    Facets.Name = TClass::StaticClassName;
    Facets.Parent = &typeid(TParent);
    Facets.IsInstance = [](const AActor& Actor) { return dynamic_cast<const TClass*>(&Actor) != nullptr; };
    return Facets;
}

// The same for the actor itself, the root every record inherits from.
FGameplayRecordDecl RootGameplayRecordDecl(FGameplayRecordDecl Facets);

// Registers what an area states about a class, from a static object beside
// the area's code. Registering after the first lookup is a programming error
// and throws; so does the first lookup when a class has two steps at one
// order of one facet, two values of a one-valued facet, or two parents.
class FGameplayRecordRegistrar
{
public:
    explicit FGameplayRecordRegistrar(const FGameplayRecordDecl& Decl);
};

} // namespace vorel
