#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/RepMovement.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/ActorSpawnParameters.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vorel
{

class APawn;
class FBitWriter;
class FNetworkObjectList;
class FOptionalFloatSetting;
class RErederIzuravi;
class ULevel;
class UWorld;

// 0 none, 1 simulated proxy, 2 autonomous proxy, 3 authority.
enum class ENetRole : int32_t
{
    None = 0,
    SimulatedProxy = 1,
    AutonomousProxy = 2,
    Authority = 3,
};

// What an actor is attached to, as it replicates.
struct FRepAttachment
{
    TWeakObjectPtr<AActor> AttachParent;
    FVector LocationOffset;
    // Zero when made, not one: the client ignores it until a parent is set.
    FVector RelativeScale3D;
    FRotator RotationOffset;
    FName AttachSocket;
    TWeakObjectPtr<UObject> AttachComponent;

    bool operator==(const FRepAttachment&) const = default;
    std::string ToString() const;
};

// The base of everything that replicates. It carries the replicated basics
// (roles, owner, instigator, location, rotation, velocity, attachment, the
// hidden and tear-off flags, the replicated movement), the relevancy rule the
// replication pass asks per connection, the net cull distance, dormancy, the
// counters the replication engine watches, and destruction and tear-off.
//
// Actors are made by UWorld::SpawnActor and owned by their world. References
// to other actors are weak: they are kept across ticks, and the actor they
// name may be destroyed in between.
//
// The replication pass reads actors from its worker threads (the relevancy
// rule, the movement, the remote role, the new-actor payload); everything else
// runs on the world's tick thread.
class AActor : public UObject
{
    VOREL_CLASS(AActor)

    static constexpr float DefaultNetCullDistanceSquared = 225000000.0f; // 15000 squared

    AActor();
    ~AActor() override;

    // ---- Virtual operations, in the order the replication layer knows them ----------

    bool IsSupportedForNetworking() const override { return true; }
    // The velocity to replicate instead of the estimate from the location;
    // none by default (the pawn has one).
    virtual std::optional<FVector> ReplicatedVelocityOverride() const { return std::nullopt; }
    // Whether the actor replicates to a connection whose viewer is Viewer,
    // seen from ViewLocation (none when the connection has no view point).
    virtual bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const;
    // The declared setting that overrides this class's cull distance (a
    // number above 0, in units); none here.
    virtual const FOptionalFloatSetting* NetCullDistanceKnob() const { return nullptr; }
    // Called once by Destroy.
    virtual void Destroyed() {}
    // Extra payload written when a channel opens the actor; nothing here.
    virtual void OnSerializeNewActor(FBitWriter& Writer);

    // ---- Placement and movement -----------------------------------------------------

    // A location becomes the actor's and marks it as placed (distance culling
    // applies only then). None is refused with a line; the actor stays.
    void SetActorLocation(const std::optional<FVector>& NewLocation);

    // Fills ReplicatedMovement: the velocity (unless set from outside) from the
    // override or from the move since the last gather, then location and
    // rotation.
    void GatherCurrentMovement(float Now);

    // ---- Network ---------------------------------------------------------------------

    // RemoteRole, except while the replication engine writes this actor for
    // one connection on this thread: then the role it set for that connection.
    ENetRole GetRemoteRole() const;
    // The per-thread role override of the replication engine, for one actor.
    class FScopedRemoteRole
    {
    public:
        FScopedRemoteRole(const AActor& Actor, ENetRole Role);
        ~FScopedRemoteRole();
        FScopedRemoteRole(const FScopedRemoteRole&) = delete;
        FScopedRemoteRole& operator=(const FScopedRemoteRole&) = delete;

    private:
        const AActor* PreviousActor;
        ENetRole PreviousRole;
    };

    // This actor or one on its owner chain is Candidate.
    bool IsOwnedBy(const AActor* Candidate) const;
    // NET_CULL, on unless exactly "0"; read once per actor.
    bool UseDistanceBasedRelevancy() const;
    // The class's cull-distance setting squared when set and above 0, else
    // NetCullDistanceSquared; computed once per actor.
    float EffectiveNetCullDistanceSquared() const;

    void ForceNetUpdate() { ++NetUpdateCounter; }
    void MarkReplicatedPropertySetChanged() { ++ReplicatedPropertySetVersion; }
    // Switching on makes the remote role a simulated proxy and advances the
    // relevancy epoch; switching off makes it none.
    void SetReplicates(bool bNewReplicates);
    // Forces an update; a dormant actor is woken (the pass reopens its
    // channels). True when it was dormant.
    bool FlushNetDormancy();
    // Asks for the lines a relevancy test reads (the class, then the place
    // and the fields after it up to the destruction flag), ahead of a scan
    // reaching the actor.
    void PrefetchForRelevancy() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&Location);
        __builtin_prefetch(&bActorIsBeingDestroyed);
    }
    // Whether the pass gathers the actor's movement for replication.
    bool ReplicatesMovement() const { return bReplicateMovement; }
    void SetReplicateMovement(bool bOn);
    // Woken since the last pass, which takes the word.
    bool IsPendingWake() const { return bPendingWake; }
    bool TakePendingWake() { return std::exchange(bPendingWake, false); }
    // Either of the two: what makes the pass visit the actor.
    bool IsMovingOrWoken() const { return bReplicateMovement || bPendingWake; }

    // The first non-null parent makes the attachment properties candidates.
    void SetAttachParent(AActor* Parent);

    // ---- World and lifetime ----------------------------------------------------------

    // The actor's world's settings, else the process settings.
    const RErederIzuravi& WorldOptions() const;
    // Null for a default object, an actor without outer or with an outer
    // being destroyed, or one without a level; else its level's world.
    UWorld* GetWorld() const;
    // The nearest level on the outer chain.
    ULevel* GetLevel() const;
    // The world's time, 0 without a world.
    float WorldTimeSeconds() const;

    // Once only: flags the actor, tells the driver (clients that hold it
    // dormant) and takes it out of the network-actor set and its level, then
    // Destroyed. Its memory goes at the end of the world's tick.
    void Destroy();
    // Once only: clients keep the actor, the server stops replicating it; the
    // replication pass closes its channels and then calls FinishTearOff.
    void TearOff();
    void FinishTearOff();

    // ---- Fields ----------------------------------------------------------------------

    FVector Location;
    // What the relevancy scan reads of every actor that has no channel on a
    // connection (the place above, the owner, the flags of the relevancy
    // rule and its distance caches) and, after them, what a replication pass
    // reads of an actor for every channel of it on every connection that it
    // passes over or finds quiet (the update counter, dormancy, destruction
    // and tear-off, the roles, the frequency, the property-set version and
    // the word of its evaluations): side by side right after the object's
    // own fields, so that a far actor the scan refuses costs three lines of
    // memory and a quiet channel at most two. Most of a match's actors are
    // refused by most connections at every scan. (Aligning them to a line
    // would make every actor an over-aligned allocation.)
    TWeakObjectPtr<AActor> Owner;
    bool bReplicates = false;
    bool bHasLocation = false;
    bool bAlwaysRelevant = false;
    bool bOnlyRelevantToOwner = false;

private:
    // Written once by whichever thread first asks (workers may race to it;
    // they compute the same value).
    mutable std::atomic<int8_t> DistanceRelevancyCache{-1};
    mutable std::atomic<bool> CullDistanceComputed{false};
    mutable std::atomic<float> CullDistanceCache{0.0f};

public:
    int32_t NetUpdateCounter = 0;
    // 0 awake, 1 dormant.
    int32_t NetDormancy = 0;
    bool bActorIsBeingDestroyed = false;
    bool bTearOff = false;
    // Read directly as the values of the "Role" and "RemoteRole" properties
    // by the pass's quiet test (their value sources read these fields).
    ENetRole Role = ENetRole::Authority;
    ENetRole RemoteRole = ENetRole::None;
    float NetUpdateFrequency = 100.0f;
    int32_t ReplicatedPropertySetVersion = 0;
    // The word of the actor's place in its driver's network-object list
    // (FNetworkObjectList::ChangeFramesOf): the replication engine's frames
    // of its last evaluation and last change. Set by the replication layer
    // while the actor is in the set, null otherwise.
    std::atomic<uint64_t>* NetChangeFrames = nullptr;

    FRotator Rotation;
    FVector Scale3D{1.0f, 1.0f, 1.0f};
    FVector Velocity;
    FRepMovement ReplicatedMovement;
    std::optional<FVector> LastGatheredLocation;
    TWeakObjectPtr<APawn> Instigator;
    FRepAttachment AttachmentReplication;
    float LastGatherTime = 0.0f;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::Undefined;
    float NetCullDistanceSquared = DefaultNetCullDistanceSquared;
    // The network set the actor is in, told when its movement flag or wake
    // goes on. Set by the replication layer while the actor is in the set,
    // null otherwise.
    FNetworkObjectList* NetworkSet = nullptr;
    bool bExternalVelocity = false;
    bool bHidden = false;
    bool bAttachmentSeen = false;

private:
    // Turned on only through SetReplicateMovement and FlushNetDormancy, which
    // tell the network set the actor is in (NetworkSet): the pass visits
    // only the actors its set was told of, not every actor.
    bool bReplicateMovement = false;
    bool bPendingWake = false;
};

} // namespace vorel
