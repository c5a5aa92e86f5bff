// The relevancy scan of the replication pass: which actors without a channel
// on a connection have become relevant to its viewer, and opening channels
// for a few of them per scan. Relevance itself (always-relevant, owner,
// distance) is the actor's own answer; here are the viewer, the point to
// measure from, the budget, and the once-only reports of distance culling.
// Runs on the tick thread only, before any worker starts.

#include "Channels/Actor/ActorChannel.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Net/NetSettings.h"
#include "Replication/Pass/ReplicationPass.h"
#include "World/Actor.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <limits>
#include <string>

namespace vorel
{

namespace
{

std::string RelevancyClassName(const UObject& Object)
{
    return Object.Class != nullptr ? Object.Class->Name.ToString() : std::string("UObject");
}

// How many actors ahead of the scan their lines are asked for: a scan walks
// every actor of the match without a channel here, and each one's first read
// (its replication flags, then its place and owner) waits on memory unless it
// was asked for this early.
constexpr size_t ScanLookahead = 8;

bool IsCameraFresh(const APlayerController& Viewer, float Timeout, float Time)
{
    return Viewer.CameraLocation.has_value() && Timeout >= 0.0f && (Time - Viewer.CameraUpdateTime) <= Timeout;
}

} // namespace

std::optional<FVector> FReplicationPass::ViewLocationOf(UNetDriver& Driver, const APlayerController* Viewer, float Time)
{
    if (Viewer == nullptr) return std::nullopt;
    if (IsCameraFresh(*Viewer, Driver.CameraViewpointTimeout(), Time)) return Viewer->CameraLocation;
    if (const APawn* Pawn = Viewer->Pawn.Get(); Pawn != nullptr && Pawn->bHasLocation) return Pawn->Location;
    if (const APawn* Watched = Viewer->SpectatingTarget.Get()) return Watched->Location;
    return std::nullopt;
}

int32_t FReplicationPass::OpenChannelsForNewlyRelevantActors(UNetDriver& Driver, UNetConnection& Connection)
{
    APlayerController* Viewer = Connection.PlayerController.Get();
    if (Viewer == nullptr) return 0;
    // Actors open only after the controller's own channel, which the join opens.
    if (!Connection.ActorChannels.contains(TWeakObjectPtr<UObject>(Viewer))) return 0;

    const APawn* Pawn = Viewer->Pawn.Get();
    // Until the client has taken its pawn, only its own actors open.
    const bool bUnrestricted = Pawn == nullptr || Viewer->bClientPawnLoaded || Viewer->AcknowledgedPawn.Get() == Pawn;

    int32_t Budget = Driver.WorldOptions()[NetSettings::NewlyRelevantPerTick];
    const float Time = Driver.World != nullptr ? Driver.World->TimeSeconds : 0.0f;
    const bool bCameraFresh = IsCameraFresh(*Viewer, Driver.CameraViewpointTimeout(), Time);
    const std::optional<FVector> At = ViewLocationOf(Driver, Viewer, Time);

    int32_t Tested = 0;
    int32_t Refused = 0;
    int32_t Opened = 0;
    // Snapshot order, no priority: the budget cuts the walk off, so actors
    // earlier in the network set get their channels first.
    //
    // Most of a match's actors have a channel or are dormant here, which
    // their keys alone tell: those are passed over first, without reading
    // the actors, and only the rest are walked. A channel opens during the
    // walk only for the actor walked, and none closes, so asking the two
    // sets again as each of the rest is reached (once anything opened)
    // answers as asking them then would have.
    const std::vector<AActor*>& Snapshot = Driver.ActorSnapshot;
    const std::vector<TWeakObjectPtr<UObject>>& Keys = Driver.ActorSnapshotKeys;
    const auto Taken = [&Connection](const TWeakObjectPtr<UObject>& Key) {
        return Connection.ActorChannels.contains(Key) || Connection.DormantActors.contains(Key);
    };
    const UClass* LastRefusedClass = nullptr;
    std::vector<uint32_t>& Candidates = Driver.ScanCandidates;
    Candidates.clear();
    {
        // The object slots that have a key in either set, one bit each: a
        // key whose slot has no bit is in neither, which a load answers where
        // two searches of the sets would take a few dozen unpredictable
        // branches. The bits are set for this scan and cleared after it.
        std::vector<uint64_t>& Bits = Driver.ScanTakenSlots;
        const auto Mark = [&Bits](const TWeakObjectPtr<UObject>& Key) {
            const int32_t Slot = Key.ObjectHandle().Index;
            if (Slot < 0) return;
            const size_t Word = static_cast<size_t>(Slot) / 64;
            if (Word >= Bits.size()) Bits.resize(Word + 1, 0);
            Bits[Word] |= uint64_t{1} << (static_cast<size_t>(Slot) % 64);
        };
        const auto MayBeTaken = [&Bits](const TWeakObjectPtr<UObject>& Key) {
            const int32_t Slot = Key.ObjectHandle().Index;
            if (Slot < 0) return true;
            const size_t Word = static_cast<size_t>(Slot) / 64;
            return Word < Bits.size() && (Bits[Word] >> (static_cast<size_t>(Slot) % 64) & 1) != 0;
        };
        const auto Clear = [&Bits](const TWeakObjectPtr<UObject>& Key) {
            if (const int32_t Slot = Key.ObjectHandle().Index; Slot >= 0) Bits[static_cast<size_t>(Slot) / 64] = 0;
        };
        for (const auto& Entry : Connection.ActorChannels) Mark(Entry.first);
        for (const TWeakObjectPtr<UObject>& Key : Connection.DormantActors) Mark(Key);
        for (size_t Index = 0; Index < Keys.size(); ++Index)
            if (!MayBeTaken(Keys[Index]) || !Taken(Keys[Index])) Candidates.push_back(static_cast<uint32_t>(Index));
        for (const auto& Entry : Connection.ActorChannels) Clear(Entry.first);
        for (const TWeakObjectPtr<UObject>& Key : Connection.DormantActors) Clear(Key);
    }
    // A tight first touch of every candidate: the misses on its lines (and
    // on its page) overlap here, many at a time, where the tests below would
    // meet them one after another. When none replicates, each would be
    // passed over at its first test.
    bool bAnyReplicates = false;
    for (const uint32_t Index : Candidates) bAnyReplicates |= Snapshot[Index]->bReplicates;
    const size_t Count = bAnyReplicates ? Candidates.size() : 0;
    for (size_t Candidate = 0; Candidate < Count; ++Candidate)
    {
        if (Candidate + ScanLookahead < Count) Snapshot[Candidates[Candidate + ScanLookahead]]->PrefetchForRelevancy();
        const size_t Index = Candidates[Candidate];
        AActor* Actor = Snapshot[Index];
        if (!Actor->bReplicates || Actor->bActorIsBeingDestroyed) continue;
        // Until a channel opens here the sets are as the first pass saw them.
        if (Opened > 0 && Taken(Keys[Index])) continue;

        ++Tested;
        const bool bRelevant = Actor->IsNetRelevantFor(Viewer, At);
        if (bRelevant && !bUnrestricted)
        {
            const bool bOwn = Actor->IsOwnedBy(Viewer) || Actor == Pawn || (Pawn != nullptr && Actor->IsOwnedBy(Pawn));
            if (!bOwn) continue;
        }
        if (bRelevant)
        {
            if (Budget < 1) break;
            --Budget;
            UChannel* Created =
                Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1);
            UActorChannel* Channel = static_cast<UActorChannel*>(Created);
            Channel->SetChannelActor(*Actor);
            if (NetDebugLog::RepEnabled())
                Log::Line("ServerReplicateActors: opening ChIndex=" + std::to_string(Channel->ChIndex) +
                          " for newly relevant " + RelevancyClassName(*Actor) + " '" + Actor->Name.ToString() + "'");
            Channel->ReplicateActor();
            ++Opened;
            continue;
        }

        ++Refused;
        // Refused actors come in runs of one class; the set has the last one.
        if (Actor->Class == LastRefusedClass) continue;
        LastRefusedClass = Actor->Class;
        if (Driver.RefusedClassesLogged.insert(Actor->Class).second)
            Log::Line("ServerReplicateActors: distance culling is REFUSING " + RelevancyClassName(*Actor) +
                      " (first one: '" + Actor->Name.ToString() + "' at " +
                      (Actor->bHasLocation ? Actor->Location.ToString() : std::string("NO KNOWN LOCATION")) +
                      ", viewer at " + (At ? At->ToString() : std::string()) +
                      "). If that class should always reach the client, it wants bAlwaysRelevant, not a bigger "
                      "radius.");
    }

    if (!At) return Opened;
    const char* Source =
        bCameraFresh ? "the CLIENT'S CAMERA, as real QZE measures from" : "the pawn - no fresh camera report";
    std::string& Reported = Driver.CullSourceByConnection[&Connection];
    if (Reported == Source) return Opened;
    Reported = Source;
    Log::Line("ServerReplicateActors: distance culling measuring from " + At->ToString() + " (" + Source + ") - " +
              std::to_string(Refused) + " of " + std::to_string(Tested) +
              " channel-less actors out of range this tick (" + std::to_string(Tested - Refused) +
              " relevant). NET_CULL=0 disables it.");
    return Opened;
}

} // namespace vorel
