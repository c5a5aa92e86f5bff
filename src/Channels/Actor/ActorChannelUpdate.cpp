#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/ChannelSchedule.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"
#include "Core/ObjectArray.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/ObjectState.h"
#include "Replication/RepLayout.h"
#include "Replication/ReplicatedClass.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

constexpr float ActorUpdateNoCap = std::numeric_limits<float>::max();

// The class cap: actors whose state moves slowly or matters little at a
// high rate are sent at most this often (their class record says how often).
float ActorUpdateClassCap(const AActor& Actor)
{
    const FReplicatedClass& Class = ReplicatedClassOf(Actor);
    return Class.FrequencyCap != nullptr ? Class.FrequencyCap(Actor) : ActorUpdateNoCap;
}

float ActorUpdateOwnFrequency(const AActor& Actor)
{
    return Actor.NetUpdateFrequency > 0.0f ? Actor.NetUpdateFrequency : 1.0f;
}

// The bunch and payload writer of an actor-property update: one pair per
// replication thread, reused by every update it sends, since renting two
// pooled writers per update cost more than writing its few hundred bits.
struct FActorUpdateScratch
{
    FOutBunch Bunch{nullptr, 0};
    FBitWriter Payload{64, /*bAllowResize=*/true};
    bool bInUse = false;
};

// The thread's pair for one update. An update begun while another one of the
// thread is still writing (nothing does that today) gets a pair of its own,
// so the two cannot write into each other's bits.
class FActorUpdateScratchLease
{
public:
    FActorUpdateScratchLease()
    {
        thread_local FActorUpdateScratch ThreadScratch;
        Scratch = ThreadScratch.bInUse ? &Own.emplace() : &ThreadScratch;
        Scratch->bInUse = true;
    }
    ~FActorUpdateScratchLease() { Scratch->bInUse = false; }
    FActorUpdateScratchLease(const FActorUpdateScratchLease&) = delete;
    FActorUpdateScratchLease& operator=(const FActorUpdateScratchLease&) = delete;

    FActorUpdateScratch* operator->() const { return Scratch; }

private:
    std::optional<FActorUpdateScratch> Own;
    FActorUpdateScratch* Scratch = nullptr;
};
} // namespace

float UActorChannel::EffectiveNetUpdateFrequency(const AActor& InActor)
{
    const float Own = ActorUpdateOwnFrequency(InActor);
    if (!InActor.WorldOptions()[ActorChannelSettings::UpdateReal]) return Own;
    const float Cap = ActorUpdateClassCap(InActor);
    return std::max(std::min(Own, Cap), 1.0f);
}

UActorChannel::FDistanceTiers UActorChannel::DistanceTiersFor(const RErederIzuravi& Settings)
{
    const auto Squared = [&](const FFloatSetting& Distance) {
        const float Value = Settings[Distance];
        return Value * Value;
    };
    FDistanceTiers Tiers;
    Tiers.NearSquared = Squared(ActorChannelSettings::RepNear);
    Tiers.MidSquared = Squared(ActorChannelSettings::RepMid);
    Tiers.FarSquared = Squared(ActorChannelSettings::RepFar);
    Tiers.bOff = !Settings[ActorChannelSettings::DistanceScaling];
    return Tiers;
}

float UActorChannel::DistanceScaledFrequency()
{
    const AActor* Bound = Actor.Get();
    if (Bound == nullptr || Connection == nullptr) return ActorUpdateNoCap;
    // Only the classes whose record says so (pawns and vehicles).
    if (BoundClass == nullptr || !BoundClass->Is(EReplicatedClassTrait::DistanceScaled)) return ActorUpdateNoCap;
    if (IsNetOwner() || !Connection->ViewLocation || !Bound->bHasLocation)
        return ActorUpdateNoCap;
    if (!DistanceTiers) DistanceTiers = DistanceTiersFor(Bound->WorldOptions());
    if (DistanceTiers->bOff) return ActorUpdateNoCap;
    const FVector& View = *Connection->ViewLocation;
    const float Dx = Bound->Location.X - View.X;
    const float Dy = Bound->Location.Y - View.Y;
    const float Dz = Bound->Location.Z - View.Z;
    const float DistanceSquared = Dx * Dx + Dy * Dy + Dz * Dz;
    if (DistanceSquared <= DistanceTiers->NearSquared) return ActorUpdateNoCap;
    if (DistanceSquared <= DistanceTiers->MidSquared) return 30.0f;
    if (DistanceSquared <= DistanceTiers->FarSquared) return 10.0f;
    return 3.0f;
}

float UActorChannel::PhaseForChannelIndex(int32_t Index)
{
    const float Scaled = float(Index) * 0.6180339f;
    return (Scaled - std::floor(Scaled)) * 0.75f + 0.25f;
}

size_t UActorChannel::FSentChangesMap::LowerBound(int32_t PacketId) const
{
    size_t Low = 0;
    size_t High = Count;
    while (Low < High)
    {
        const size_t Middle = (Low + High) / 2;
        if (At(Middle).LastPacketId < PacketId)
            Low = Middle + 1;
        else
            High = Middle;
    }
    return Low;
}

const UActorChannel::FSentChanges* UActorChannel::FSentChangesMap::Find(int32_t PacketId) const
{
    if (PacketId == -1 || Count == 0) return nullptr;
    const size_t Position = LowerBound(PacketId);
    if (Position == Count || At(Position).PacketId > PacketId) return nullptr;
    return &At(Position);
}

void UActorChannel::FSentChangesMap::Grow()
{
    // Unrolled into packet order from slot 0, so the ring starts at 0 again.
    std::vector<FSentChanges> Bigger((Mask + 1) * 2);
    for (size_t Position = 0; Position < Count; ++Position) Bigger[Position] = std::move(At(Position));
    Spilled = std::move(Bigger);
    Ring = Spilled.data();
    Mask = Spilled.size() - 1;
    Head = 0;
}

void UActorChannel::FSentChangesMap::AddName(FSentChanges& Entry, const std::string* Name)
{
    if (std::find(Entry.Names.begin(), Entry.Names.end(), Name) == Entry.Names.end()) Entry.Names.push_back(Name);
}

void UActorChannel::FSentChangesMap::FoldOldest()
{
    // The older names first, then the newer entry's that are not among
    // them; the folded list goes into the newer entry's slot and the front
    // slot is freed, so nothing moves but the two name lists.
    FSentChanges& Oldest = At(0);
    FSentChanges& Next = At(1);
    for (const std::string* Name : Next.Names) AddName(Oldest, Name);
    std::swap(Oldest.Names, Next.Names);
    Next.PacketId = Oldest.PacketId;
    Oldest.PacketId = Oldest.LastPacketId = -1;
    Head = (Head + 1) & Mask;
    --Count;
}

UActorChannel::FSentChanges& UActorChannel::FSentChangesMap::Record(int32_t PacketId)
{
    // The usual case: a packet newer than every recorded one, or the newest
    // one again.
    const auto Existing = [&]() -> FSentChanges* {
        if (Count == 0 || At(Count - 1).LastPacketId < PacketId) return nullptr;
        FSentChanges& Found = At(LowerBound(PacketId));
        if (Found.PacketId > PacketId) return nullptr;
        // A second property bunch in the same packet (a flush, then the
        // pass) adds its changes to the first's: were they replaced, losing
        // the packet would leave the first bunch's properties committed to
        // the shadow and never sent again. A folded run likewise keeps what
        // its other packets carried.
        return &Found;
    };
    if (FSentChanges* Found = Existing()) return *Found;
    if (Count == MaxEntries)
    {
        FoldOldest();
        // The folded run may now take in PacketId.
        if (FSentChanges* Found = Existing()) return *Found;
    }
    if (Count == Mask + 1) Grow();
    const size_t Position = Count != 0 && At(Count - 1).LastPacketId > PacketId ? LowerBound(PacketId) : Count;
    ++Count;
    // An older packet id than the newest (not seen in practice) takes its
    // place in order; the entries after it move one slot up, their name
    // lists swapped rather than copied.
    for (size_t Move = Count - 1; Move > Position; --Move) std::swap(At(Move), At(Move - 1));
    FSentChanges& Entry = At(Position);
    Entry.PacketId = Entry.LastPacketId = PacketId;
    Entry.Names.clear();
    return Entry;
}

void UActorChannel::FSentChangesMap::Remove(int32_t PacketId)
{
    if (Find(PacketId) == nullptr) return;
    const size_t Position = LowerBound(PacketId);
    for (size_t Move = Position; Move + 1 < Count; ++Move) std::swap(At(Move), At(Move + 1));
    --Count;
    At(Count).PacketId = At(Count).LastPacketId = -1;
}

void UActorChannel::FSentChangesMap::RemoveUpTo(int32_t Acked)
{
    // A folded run with a packet above Acked stays whole: that packet may
    // still be lost.
    while (Count != 0 && At(0).LastPacketId <= Acked)
    {
        At(0).PacketId = At(0).LastPacketId = -1;
        Head = (Head + 1) & Mask;
        --Count;
    }
}

const UActorChannel::FSentChanges* UActorChannel::FindSentChanges(int32_t PacketId) const
{
    return SentChanges.Find(PacketId);
}

int32_t UActorChannel::NumSentChanges() const { return SentChanges.Num(); }

void UActorChannel::RecordSentChanges(int32_t PacketId, const FRepChangeList& Changes)
{
    FSentChanges& Entry = SentChanges.Record(PacketId);
    if (Entry.Names.empty())
        for (const FRepChange& Change : Changes) Entry.Names.push_back(Change.Name);
    else
        for (const FRepChange& Change : Changes) FSentChangesMap::AddName(Entry, Change.Name);
    // What the client acknowledged can no longer be lost.
    if (SentChanges.Num() > 1) SentChanges.RemoveUpTo(Connection->OutAckPacketId);
}

float UActorChannel::UpdateInterval(const AActor& Bound, float EffectiveFrequency, float DistanceCap)
{
    const float Own = ActorUpdateOwnFrequency(Bound);
    return 1.0f / std::min(DistanceCap, std::max(std::min(Own, EffectiveFrequency), 1.0f));
}

bool UActorChannel::SteadyCadence(float& Next, float Now, float Interval)
{
    // A steady cadence that does not drift with the pass times.
    if (!(Next > 0.0f && Now - Next < Interval && Next - Now <= Interval)) return false;
    Next += Interval;
    return true;
}

bool UActorChannel::PassQuietUpdate(FChannelScheduleEntry& Entry, float Now, bool bDormancy, int32_t Frame)
{
    if (Entry.QuietFrame < 0 || Frame == 0) return false;
    // What the update's gate and the pass's close checks read of the actor,
    // on one line of it, then the word of its evaluations.
    const auto* Bound = static_cast<const AActor*>(FUObjectArray::Resolve(Entry.Actor));
    if (Bound == nullptr || Bound->NetUpdateCounter != Entry.SeenUpdateCounter || Bound->bActorIsBeingDestroyed ||
        Bound->bTearOff || (bDormancy && Bound->NetDormancy == 1))
        return false;
    if (uint8_t(Bound->Role) != Entry.Role || uint8_t(Bound->RemoteRole) != Entry.RemoteRole ||
        Bound->ReplicatedPropertySetVersion != Entry.PropertySetVersion || Bound->NetChangeFrames == nullptr)
        return false;
    // Evaluated in this pass's frame (the comparison would not evaluate
    // again) and not changed since the shadow was in step.
    const uint64_t Frames = Bound->NetChangeFrames->load(std::memory_order_acquire);
    if (FObjectState::EvaluatedFrameOf(Frames) != Frame || FObjectState::ChangedFrameOf(Frames) > Entry.QuietFrame)
        return false;
    // The gate's schedule step, for a class without a distance cap.
    float Next = Entry.WakeTime;
    const float Interval = UpdateInterval(*Bound, Entry.FrequencyCap, ActorUpdateNoCap);
    if (!SteadyCadence(Next, Now, Interval)) Next = Now + Interval * Entry.Phase;
    Entry.WakeTime = Next;
    static_cast<UActorChannel*>(Entry.Channel)->NextUpdateTime = Next;
    return true;
}

const FRepLayout& UActorChannel::BoundLayout(const AActor& Bound) const
{
    return BoundClass != nullptr ? BoundClass->LayoutFor(Bound) : NativeRepLayouts::Get(&Bound);
}

void UActorChannel::Reschedule(FChannelScheduleEntry& Entry) const
{
    Entry.Actor = Actor.ObjectHandle();
    Entry.SeenUpdateCounter = SeenUpdateCounter;
    Entry.QuietFrame = -1;
    if (Closing)
    {
        Entry.Actor = FObjectHandle{};
        Entry.WakeTime = FChannelScheduleEntry::Never;
        return;
    }
    // What ReplicateActorUpdate does before its frequency gate, whatever the
    // time: each of these may send or change something on any pass.
    const bool bBeforeTheGate = !Entry.Actor.IsSet() || Connection == nullptr || bPendingOpeningAbilitySystemSend ||
                                OpenPacketId.First == -1 || !OpenAcked || (bHoldsRefUntilAcked && !bHeldRefReleased);
    Entry.WakeTime = bBeforeTheGate ? FChannelScheduleEntry::Always : NextUpdateTime;
    if (bBeforeTheGate || !bQuietByEntry) return;

    // Quiet: the next due update's comparison would take its quick answer
    // (the shadow in step at SyncedFrame for the candidates of the set the
    // channel replicates now, its per-connection values known) and find the
    // per-connection values unchanged, so it would send nothing while the
    // actor's tracked values stay those of SyncedFrame.
    const AActor* Bound = Actor.Get();
    const FRepShadow& Shadow = ActorShadow;
    if (Bound == nullptr || !CachedEffectiveFrequency || CachedReplicatedProperties == nullptr ||
        DeclaredProperties == nullptr || SeenPropertySetVersion != Bound->ReplicatedPropertySetVersion)
        return;
    // An autonomous proxy is seen as another role by every connection but
    // its owner's: the roles would not be the actor's own.
    if (Bound->RemoteRole == ENetRole::AutonomousProxy) return;
    const FCandidates* Candidates = Shadow.LastCandidates;
    if (Shadow.SyncedFrame < 0 || Candidates == nullptr || Shadow.OwnCandidates != Candidates ||
        Shadow.OwnRevision != Shadow.Revision || !Shadow.IsBoundToId(Candidates->LayoutId))
        return;
    const FRepLayout& Layout = BoundLayout(*Bound);
    if (&Layout.CandidatesFor(*CachedReplicatedProperties) != Candidates) return;
    // The values the shadow holds for them are the actor's now (a change
    // made since the update, before this entry is written, is not quiet).
    const FRepObject Target = static_cast<const UObject*>(Bound);
    for (size_t Position = 0; Position < Candidates->PerConnection.size(); ++Position)
    {
        const FRepPropertyDef& Def = *Layout.Cmds[size_t(Candidates->PerConnection[Position])].Def;
        if (Def.GetByteValue(Target, Def.GetterParam) != Shadow.OwnValues[Position]) return;
    }
    Entry.QuietFrame = Shadow.SyncedFrame;
    Entry.FrequencyCap = *CachedEffectiveFrequency;
    Entry.Phase = UpdatePhase ? *UpdatePhase : PhaseForChannelIndex(ChIndex);
    Entry.PropertySetVersion = SeenPropertySetVersion;
    Entry.Role = uint8_t(Bound->Role);
    Entry.RemoteRole = uint8_t(Bound->RemoteRole);
}

void UActorChannel::Reschedule()
{
    if (Connection == nullptr) return;
    if (FChannelScheduleEntry* Entry = Connection->ChannelSchedule.Find(*this)) Reschedule(*Entry);
}

void UActorChannel::ForgetSent(std::string_view Name)
{
    ActorShadow.Remove(Name);
    if (Connection == nullptr) return;
    if (FChannelScheduleEntry* Entry = Connection->ChannelSchedule.Find(*this)) Entry->QuietFrame = -1;
}

bool UActorChannel::ReplicateActorUpdate(bool bForce)
{
    // A forced update may move the next update time earlier, outside the
    // pass that keeps the entries of the updates it runs: its entry is
    // written again on the way out, so no pass passes over the channel early.
    struct FRescheduleOnExit
    {
        UActorChannel* Channel;
        ~FRescheduleOnExit()
        {
            if (Channel != nullptr) Channel->Reschedule();
        }
    } const RescheduleOnExit{bForce ? this : nullptr};

    AActor* Bound = Actor.Get();
    if (Bound == nullptr || Connection == nullptr || Closing) return false;

    if (bPendingOpeningAbilitySystemSend && PossessionComplete())
    {
        bPendingOpeningAbilitySystemSend = false;
        ReplicateAbilitySystemComponent(true);
    }
    if (OpenPacketId.First == -1 || !OpenAcked) return false;

    // The client holds the actor now, so the reference held back until then
    // can resolve: it goes with this pass.
    if (bHoldsRefUntilAcked && !bHeldRefReleased) ReleaseHeldRef();

    // The gate: an actor that is not due costs these few reads.
    const float Now = Connection->Driver != nullptr ? Connection->Driver->Time : 0.0f;
    if (Bound->NetUpdateCounter == SeenUpdateCounter && !bForce && Now < NextUpdateTime) return false;
    SeenUpdateCounter = Bound->NetUpdateCounter;
    if (!CachedEffectiveFrequency) CachedEffectiveFrequency = EffectiveNetUpdateFrequency(*Bound);
    const float Interval = UpdateInterval(*Bound, *CachedEffectiveFrequency, DistanceScaledFrequency());
    if (!SteadyCadence(NextUpdateTime, Now, Interval))
    {
        if (!UpdatePhase) UpdatePhase = PhaseForChannelIndex(ChIndex);
        NextUpdateTime = Now + Interval * *UpdatePhase;
    }

    const FRepLayout& Layout = BoundLayout(*Bound);
    std::optional<AActor::FScopedRemoteRole> RoleOverride;
    // The role first: it is one load, the owner test walks the owner chain.
    if (Bound->GetRemoteRole() == ENetRole::AutonomousProxy && !IsNetOwner())
        RoleOverride.emplace(*Bound, ENetRole::SimulatedProxy);

    const FChangeListLease Leased;
    FRepChangeList& Changes = *Leased;
    Layout.CompareProperties(*Bound, ReplicatedProperties(), ActorShadow, Changes);

    bool bSent = false;
    bSent |= ReplicateCustomDeltaUpdate();
    bSent |= ReplicateEquippedWeapon();
    bSent |= ReplicateComponentBlocks();

    if (Changes.IsEmpty()) return bSent;

    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    const FActorUpdateScratchLease Scratch;
    FOutBunch& Bunch = Scratch->Bunch;
    Bunch.ReuseFor(*this, false);
    Bunch.bReliable = false;
    FBitWriter& PayloadBits = Scratch->Payload;
    PayloadBits.Reuse(64);
    FRepWriter Payload(PayloadBits, PackageMap);
    Layout.WriteChangedPropertiesShared(Payload, *Bound, Changes);
    const uint32_t NumPayloadBits = uint32_t(PayloadBits.GetNumBits());
    Bunch.WriteBit(true);
    Bunch.WriteBit(true);
    Bunch.WriteIntPacked(NumPayloadBits);
    AppendBits(Bunch, PayloadBits);
    if (RepLogOn())
        Log::Format("ReplicateActorUpdate: {} ChIndex={} changed=[{}] numPayloadBits={} payloadHex={}",
                    ServerClassName(Bound), ChIndex, fmt::join(Changes.Names(), ", "), NumPayloadBits,
                    HexOf(PayloadBits.GetData(), PayloadBits.GetNumBytes()));

    // A bunch that cannot go leaves the shadow as it was, so the changes go
    // out with a later update.
    if (!CanSendServerBunch(Bunch)) return bSent;
    const FPacketIdRange PacketIds = SendBunch(Bunch, false);
    // Committed whatever the send's outcome: the values count as sent. Only
    // the names are read after this, so the shadow takes the values.
    FRepLayout::CommitShadowStateTakingValues(Changes, ActorShadow);
    if (PacketIds.First != -1) RecordSentChanges(PacketIds.First, Changes);
    return true;
}

} // namespace vorel
