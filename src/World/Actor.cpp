#include "World/Actor.h"

#include "Core/ErederIzuravi.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/ObjectArena.h"
#include "Net/IpNetDriver.h"
#include "Net/NetworkObjectList.h"
#include "World/World.h"
#include "World/WorldSettings.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{
// The object flag of an object that is being destroyed.
constexpr EObjectFlags ActorOuterBeingDestroyedFlag = static_cast<EObjectFlags>(0x8000);

// The remote role the replication engine set for the actor it is writing on
// this thread.
struct FActorRemoteRoleOverride
{
    const AActor* Actor = nullptr;
    ENetRole Role = ENetRole::None;
};
thread_local FActorRemoteRoleOverride ActorRemoteRoleOverride;

// A move shorter than this in time gives no velocity estimate.
constexpr float ActorMinGatherInterval = 0.0001f;

std::string ActorWeakText(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "null"; }
} // namespace

std::string FRepAttachment::ToString() const
{
    return fmt::format("FRepAttachment {{ AttachParent = {}, LocationOffset = {}, RelativeScale3D = {}, "
                       "RotationOffset = {}, AttachSocket = {}, AttachComponent = {} }}",
                       ActorWeakText(AttachParent.Get()), LocationOffset.ToString(), RelativeScale3D.ToString(),
                       RotationOffset.ToString(), AttachSocket.ToString(), ActorWeakText(AttachComponent.Get()));
}

AActor::AActor() = default;
AActor::~AActor() = default;

void AActor::OnSerializeNewActor(FBitWriter&) {}

// ---- Placement and movement -----------------------------------------------------------

void AActor::SetActorLocation(const std::optional<FVector>& NewLocation)
{
    if (!NewLocation)
    {
        Log::Format("AActor.SetActorLocation: {} was moved to a NULL location - ignored, it stays where it was. "
                    "Whoever computed that location is the bug.",
                    Name.ToString());
        return;
    }
    Location = *NewLocation;
    bHasLocation = true;
}

void AActor::GatherCurrentMovement(float Now)
{
    if (!bExternalVelocity)
    {
        if (const std::optional<FVector> Override = ReplicatedVelocityOverride())
            ReplicatedMovement.LinearVelocity = *Override;
        else if (LastGatheredLocation && Now - LastGatherTime > ActorMinGatherInterval)
        {
            const float Elapsed = Now - LastGatherTime;
            ReplicatedMovement.LinearVelocity = FVector{(Location.X - LastGatheredLocation->X) / Elapsed,
                                                        (Location.Y - LastGatheredLocation->Y) / Elapsed,
                                                        (Location.Z - LastGatheredLocation->Z) / Elapsed};
        }
    }
    ReplicatedMovement.Location = Location;
    ReplicatedMovement.Rotation = Rotation;
    LastGatheredLocation = Location;
    LastGatherTime = Now;
}

// ---- Network ----------------------------------------------------------------------------

ENetRole AActor::GetRemoteRole() const
{
    return ActorRemoteRoleOverride.Actor == this ? ActorRemoteRoleOverride.Role : RemoteRole;
}

AActor::FScopedRemoteRole::FScopedRemoteRole(const AActor& Actor, ENetRole Role)
    : PreviousActor(ActorRemoteRoleOverride.Actor), PreviousRole(ActorRemoteRoleOverride.Role)
{
    ActorRemoteRoleOverride = {&Actor, Role};
}

AActor::FScopedRemoteRole::~FScopedRemoteRole() { ActorRemoteRoleOverride = {PreviousActor, PreviousRole}; }

bool AActor::IsOwnedBy(const AActor* Candidate) const
{
    if (Candidate == nullptr) return false;
    // Bounded: an owner cycle (a bug elsewhere) must not hang the pass.
    int32_t Steps = 0;
    for (const AActor* Current = this; Current != nullptr && Steps < 64; Current = Current->Owner.Get(), ++Steps)
        if (Current == Candidate) return true;
    return false;
}

bool AActor::IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const
{
    if (bAlwaysRelevant || IsOwnedBy(Viewer) || this == Viewer) return true;
    if (bOnlyRelevantToOwner) return false;
    if (!ViewLocation || !bHasLocation || !UseDistanceBasedRelevancy()) return true;
    return FVector::DistSquared(Location, *ViewLocation) < EffectiveNetCullDistanceSquared();
}

bool AActor::UseDistanceBasedRelevancy() const
{
    int8_t Cached = DistanceRelevancyCache.load(std::memory_order_acquire);
    if (Cached < 0)
    {
        Cached = WorldOptions()[WorldSettings::NetCull] ? 1 : 0;
        DistanceRelevancyCache.store(Cached, std::memory_order_release);
    }
    return Cached != 0;
}

float AActor::EffectiveNetCullDistanceSquared() const
{
    if (CullDistanceComputed.load(std::memory_order_acquire))
        return CullDistanceCache.load(std::memory_order_relaxed);
    float Result = NetCullDistanceSquared;
    if (const FOptionalFloatSetting* Knob = NetCullDistanceKnob())
    {
        const std::optional<float> Distance = WorldOptions()[*Knob];
        if (Distance && *Distance > 0.0f) Result = *Distance * *Distance;
    }
    CullDistanceCache.store(Result, std::memory_order_relaxed);
    CullDistanceComputed.store(true, std::memory_order_release);
    return Result;
}

void AActor::SetReplicates(bool bNewReplicates)
{
    if (bReplicates == bNewReplicates) return;
    bReplicates = bNewReplicates;
    RemoteRole = bNewReplicates ? ENetRole::SimulatedProxy : ENetRole::None;
    // Only its own world's connections can find it: their driver's epoch moves.
    if (!bNewReplicates) return;
    if (UWorld* World = GetWorld(); World != nullptr && World->NetDriver) World->NetDriver->RelevancyEpoch.Advance();
}

bool AActor::FlushNetDormancy()
{
    ForceNetUpdate();
    if (NetDormancy == 0) return false;
    NetDormancy = 0;
    // A set already watches an actor with either flag on.
    if (!IsMovingOrWoken() && NetworkSet != nullptr) NetworkSet->Watch(this);
    bPendingWake = true;
    return true;
}

void AActor::SetReplicateMovement(bool bOn)
{
    if (bOn && !IsMovingOrWoken() && NetworkSet != nullptr) NetworkSet->Watch(this);
    bReplicateMovement = bOn;
}

void AActor::SetAttachParent(AActor* Parent)
{
    AttachmentReplication.AttachParent = Parent;
    if (Parent != nullptr && !bAttachmentSeen)
    {
        bAttachmentSeen = true;
        MarkReplicatedPropertySetChanged();
    }
}

// ---- World and lifetime -------------------------------------------------------------------

const RErederIzuravi& AActor::WorldOptions() const
{
    const UWorld* World = GetWorld();
    return World != nullptr ? World->Options : ZIvorevIzozuzo::Options();
}

ULevel* AActor::GetLevel() const { return GetTypedOuter<ULevel>(); }

UWorld* AActor::GetWorld() const
{
    if (HasAnyFlags(EObjectFlags::ClassDefaultObject) || Outer == nullptr) return nullptr;
    if (Outer->HasAnyFlags(ActorOuterBeingDestroyedFlag)) return nullptr;
    const ULevel* Level = GetLevel();
    return Level != nullptr ? Level->OwningWorld : nullptr;
}

float AActor::WorldTimeSeconds() const
{
    const UWorld* World = GetWorld();
    return World != nullptr ? World->TimeSeconds : 0.0f;
}

void AActor::Destroy()
{
    if (bActorIsBeingDestroyed) return;
    bActorIsBeingDestroyed = true;
    UWorld* World = GetWorld();
    if (World != nullptr && World->NetDriver)
    {
        World->NetDriver->NotifyActorDestroyed(*this);
        World->NetDriver->RemoveNetworkActor(*this);
    }
    Destroyed();
    if (World == nullptr) return;
    // Out of every list now, freed at the end of the tick: nothing may find
    // it after this call, and pointers taken earlier in the tick stay good.
    if (ULevel* Level = GetLevel()) std::erase(Level->Actors, this);
    if (FObjectArena* Arena = World->ObjectArena()) Arena->MarkForRelease(this);
}

void AActor::TearOff()
{
    if (bTearOff) return;
    bTearOff = true;
    Log::Format("AActor.TearOff: {} - clients keep it, the server stops replicating it", Name.ToString());
}

void AActor::FinishTearOff()
{
    UWorld* World = GetWorld();
    if (World != nullptr && World->NetDriver) World->NetDriver->RemoveNetworkActor(*this);
    Log::Format("AActor.FinishTearOff: {} left the replication list - no channel will be opened for it again",
                Name.ToString());
}

} // namespace vorel
