#pragma once

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/FunctionRef.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Net/Channels/Channel.h"
#include "Net/NetworkGuid.h"
#include "Replication/NetFastTArrayBaseState.h"
#include "Replication/PayloadWriterRef.h"
#include "Replication/RepChangeList.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "World/Actor.h"

#include <boost/container/small_vector.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class AZorvWeapon;
class FBitWriter;
class FClassNetCache;
class FRepLayout;
class FReplicatedClass;
class FRepWriter;
class RErederIzuravi;
struct FRpcTable;
struct FChannelScheduleEntry;
struct FComponentBlockRow;
struct FComponentBlockSet;
struct FSharedDeclaredProperties;
class UObject;
namespace ActorChannelWriters
{
struct FPayload;
}

// Which connections get a property.
enum class ELifetimeCondition : uint8_t
{
    None = 0,
    OwnerOnly = 1,
    SkipOwner = 2,
    SimulatedOnly = 3,
    InitialOnly = 4,
    Never = 5,
};

// The channel that carries one replicated actor to one client connection. It
// keeps that connection's view of the actor (what was last sent, which
// properties this connection may get, the fast-array bases the client holds)
// and is the only way to send the client an RPC. It is bound once to its
// actor and never rebound.
//
// A channel is touched by the thread that replicates its connection: update
// passes of different connections run on the replication workers at once,
// one connection's channels in sequence on one thread. Lost-packet notices
// and the RPC senders reach a channel on the tick thread, outside the pass.
class UActorChannel : public UChannel
{
public:
    UActorChannel();
    ~UActorChannel() override;

    // Channels are packed into huge-page-backed blocks: the pass touches every
    // one of them each tick. A derived class of another size takes the
    // general allocator.
    static void* operator new(size_t Size);
    static void operator delete(void* Block, size_t Size) noexcept;

    // ---- Fields ---------------------------------------------------------------------
    //
    // In the order an update pass reads them. A pass walks tens of thousands
    // of channels, far more than the caches hold. It passes over the ones
    // that are not due on their connection's schedule entries (Reschedule),
    // without reading them; of the rest, the gate's fields come first, so
    // that with the base's open and close state they lie in the channel's
    // first three cache lines (PrefetchGateOf). Then what a due update reads
    // before its comparison says whether anything changed, then what only a
    // sending update or the other paths read.

    // -- What the gate reads --

    // The actor the channel replicates; set once by SetChannelActor. Weak: the
    // channel outlives ticks and the actor may be destroyed in between.
    TWeakObjectPtr<AActor> Actor;
    int32_t SeenUpdateCounter = 0;
    float NextUpdateTime = 0.0f;
    bool bPendingOpeningAbilitySystemSend = false;
    // Whether the bound class holds a reference back until the client has
    // the actor (FReplicatedClass::RefHeldUntilAcked), and whether it has
    // been let go: the first update after the open was acknowledged sends it.
    bool bHoldsRefUntilAcked = false;
    bool bHeldRefReleased = false;
    // Set when the channel is bound: the bound class's due update does
    // nothing but compare the actor's own properties (no component block,
    // custom-delta field or weapon, one layout, no distance cap, no held
    // reference). Such a channel's schedule entry also says when a due
    // update would find nothing to send (FChannelScheduleEntry::QuietFrame).
    bool bQuietByEntry = false;

    // -- What a due update reads up to its comparison --

    std::optional<float> UpdatePhase;
    std::optional<float> CachedEffectiveFrequency;

private:
    // The bound actor's class record and the component-block rows its class
    // takes, taken when the channel is bound: the class never changes.
    const FReplicatedClass* BoundClass = nullptr;
    const FComponentBlockSet* BoundBlocks = nullptr;
    // The bound actor's layout: the pick of the class record taken at binding
    // (the channel's actor is set only there), without finding the record
    // again from the actor's class.
    const FRepLayout& BoundLayout(const AActor& Bound) const;

    // What those rows (and the class's custom-delta fields) keep for this
    // connection, made when the channel is bound; null when they keep
    // nothing. All of it dies with the channel, so a re-opened channel sends
    // every component again.
    std::byte* BlockState = nullptr;

    // The actor's replicated-property set as last taken, and its version.
    // The sets are shared with every channel that arrived at the same names
    // (SharedPropertySets.h) and never change; null until first taken.
    const FSharedDeclaredProperties* DeclaredProperties = nullptr;
    int32_t SeenPropertySetVersion = -1;
    const FRepNameSet* CachedReplicatedProperties = nullptr;
    const FRepNameSet* CachedInitiallySentProperties = nullptr;

public:
    struct FDistanceTiers
    {
        float NearSquared = 5000.0f * 5000.0f;
        float MidSquared = 15000.0f * 15000.0f;
        float FarSquared = 50000.0f * 50000.0f;
        bool bOff = false;

        bool operator==(const FDistanceTiers&) const = default;
    };
    std::optional<FDistanceTiers> DistanceTiers;

    // Values of the actor's own properties last sent on this channel.
    FRepShadow ActorShadow;

    // The equipped-weapon announcement's record (a pawn's due update reads it).
    TWeakObjectPtr<AZorvWeapon> LastAnnouncedWeapon;
    bool bWeaponRecorded = false;

    // For every packet that carried an actor-property bunch, the names it
    // carried (the lost-packet path re-dirties them), in bunch order; a
    // sending update records its bunch here last. The names are the layout's
    // own strings, which live for the process.
    struct FSentChanges
    {
        // The packets the entry stands for, PacketId to LastPacketId: one
        // packet, or the run of the oldest ones when a peer that stops
        // acknowledging filled the record (see FSentChangesMap).
        int32_t PacketId = -1;
        int32_t LastPacketId = -1;
        // A moving pawn's bunch carries two or three names: those stay inline.
        boost::container::small_vector<const std::string*, 4> Names;
    };
    // The sent changes by packet id, kept in packet order in a ring: a
    // connection's packet ids only grow, so a new record goes to the back,
    // acknowledged ones leave from the front and a lookup is a binary search
    // over a few entries. Slots and their name lists are reused, so
    // recording allocates nothing in the steady state. The first slots lie
    // in the channel itself: in a steady match a channel holds one entry
    // between its updates (the next one's acknowledgement drops it), and a
    // ring of its own elsewhere in memory cost every sending update a wait
    // for that ring's line.
    //
    // Only acknowledgements shrink the record, and a peer decides when they
    // come: one that keeps its connection alive while it acknowledges
    // nothing would make the record grow by an entry per update for as long
    // as it likes. So the record holds at most MaxEntries entries (over a
    // second of updates at the tick rate, which a peer that acknowledges at
    // all never leaves open). A record that is full makes room by folding
    // its two oldest entries into one, which stands for both runs of packets
    // and holds the names either carried, each once: losing any one of
    // those packets re-dirties every name any of them carried, so nothing a
    // lost packet held goes unsent again, at the cost of re-sending a few
    // properties that did arrive. The names come from one layout, so a
    // folded entry holds no more names than the layout has properties.
    class FSentChangesMap
    {
    public:
        // Ring is pointed at Inline here, once Inline exists (a member
        // initialiser would name it before its construction).
        FSentChangesMap() { Ring = Inline.data(); }
        // The ring may point into the map itself.
        FSentChangesMap(const FSentChangesMap&) = delete;
        FSentChangesMap& operator=(const FSentChangesMap&) = delete;

        // A power of two: the ring reaches it by doubling.
        static constexpr size_t MaxEntries = 64;

        // The entry that stands for PacketId, or null.
        const FSentChanges* Find(int32_t PacketId) const;
        // The entry of PacketId (not -1): a new one with no names, or the
        // one already standing for it (an earlier bunch of the same packet,
        // or a folded run holding the id) with its names kept, to which the
        // caller adds its own with AddName.
        FSentChanges& Record(int32_t PacketId);
        // Adds Name to the entry unless it holds it already.
        static void AddName(FSentChanges& Entry, const std::string* Name);
        // Removes the entry that stands for PacketId, with every packet of
        // its run.
        void Remove(int32_t PacketId);
        // Removes every entry whose packets are all at or below Acked.
        void RemoveUpTo(int32_t Acked);
        int32_t Num() const { return int32_t(Count); }

    private:
        // Two: the entry an update finds and the one it adds.
        static constexpr size_t InlineSlots = 2;

        FSentChanges& At(size_t Position) { return Ring[(Head + Position) & Mask]; }
        const FSentChanges& At(size_t Position) const { return Ring[(Head + Position) & Mask]; }
        // The position of the first entry whose run does not end below PacketId.
        size_t LowerBound(int32_t PacketId) const;
        void Grow();
        // Folds the oldest entry into the next one, freeing the front slot.
        void FoldOldest();

        // Ring has a power-of-two number of slots (Mask + 1): the inline ones
        // until more are needed, then Spilled's. Count of them from Head on
        // hold entries, in ascending packet order.
        FSentChanges* Ring = nullptr;
        size_t Mask = InlineSlots - 1;
        size_t Head = 0;
        size_t Count = 0;
        std::array<FSentChanges, InlineSlots> Inline;
        std::vector<FSentChanges> Spilled;
    };
    FSentChangesMap SentChanges;
    // The entry recorded for a packet, or null.
    const FSentChanges* FindSentChanges(int32_t PacketId) const;
    int32_t NumSentChanges() const;

    // -- The rest --

    // The actor's network GUID, assigned when the channel is bound.
    FNetworkGUID ActorNetGUID;
    // Per custom-delta field, what the client holds; looked up by the field's
    // name without building a string (most names are too long to fit inline).
    // Made on first use: most actors have no such field.
    using FFastArrayBaseStates =
        std::unordered_map<std::string, FNetFastTArrayBaseState, FTransparentStringHash, std::equal_to<>>;
    std::unique_ptr<FFastArrayBaseStates> FastArrayBaseStates;
    // Classes already reported for a sub-object without a NetGUID (made on
    // the first report).
    std::unique_ptr<std::unordered_set<std::string>> WarnedSubObjectClasses;

    float LastRestartRetry = -std::numeric_limits<float>::infinity();

    // Reception: the actor's RPC table, looked up once (the class never
    // changes), and whether the first vehicle-input outcome was logged.
    const FRpcTable* ActorRpcTable = nullptr;
    bool bActorRpcTableLooked = false;
    bool bVehicleInputOutcomeLogged = false;
    // This channel has asked whether its vehicle's class was reported, so
    // later blocks skip the process-wide set and its lock.
    bool bVehicleClassChecked = false;
    // The first good-move acknowledgement of the channel has been sent.
    bool bFirstMoveAcknowledged = false;

    // ---- Binding, opening and clean-up ----------------------------------------------

    AActor* GetActor() const { return Actor.Get(); }
    UObject* ChannelActor() const override;

    // Binds the channel: stores the actor, gets or assigns its NetGUID through
    // the connection's package map and enters actor -> channel in the
    // connection's actor-channel map (replacing an older entry).
    void SetChannelActor(AActor& InActor);

    // The opening bunch of the bound actor (new-actor header, extra spawn
    // data, the initially sent properties and the custom-delta fields),
    // queued in the current tick's packets; then the shadow is seeded. True
    // when the bunch was handed to the connection.
    bool ReplicateActor();

    // Asks the memory system for the first GateBytes of Channel, whatever its
    // kind (its kind is known only once its first line is in): for an actor
    // channel, what the gate reads (the base's open and close state, the
    // actor handle, the update counter and time). A pass walking thousands of
    // channels fetches those of channels ahead while it updates this one.
    static void PrefetchGateOf(const UChannel* Channel)
    {
        PrefetchLines(Channel, reinterpret_cast<const char*>(Channel) + GateBytes);
    }
    // Three cache lines of a channel (which starts on a line): the fields
    // from Actor to bHeldRefReleased must lie within them.
    static constexpr size_t GateBytes = 192;
    // Asks for the lines a due update reads after the gate: frequency, the
    // property sets, the change list, the shadow, the weapon and ability
    // records and the sent-changes ring. An update reads most of them, and
    // asking for all is cheaper than waiting on any.
    void PrefetchForUpdate() const { PrefetchLines(&UpdatePhase, &SentChanges + 1); }
    // Writes into the channel's schedule entry what an update pass would do
    // with it: until the entry's wake time, and while the actor's update
    // counter stays the one seen, ReplicateActorUpdate(false) stops at the
    // frequency gate and changes nothing. A channel that is not open yet,
    // that waits to send its opening ability-system block or to let its held
    // reference go, or whose actor is not bound yet, is looked at every pass;
    // a closing one never again (it stays closing, and updates nothing).
    // Anything that moves the gate's fields outside a pass must write the
    // entry again (a forced update does, itself).
    //
    // For a class whose due update only compares the actor's own properties,
    // the entry also says when such an update would find nothing to send
    // (QuietFrame): the actor's shadow stands in step with the actor at that
    // frame, for the replicated-property set and the per-connection values
    // the actor has now. Whatever changes the shadow outside an update must
    // drop that (ForgetSent does).
    void Reschedule(FChannelScheduleEntry& Entry) const;
    // The same into the entry the channel's connection keeps for it.
    void Reschedule();
    // A due update of the entry's channel, decided from the entry, the
    // actor's line and the word of its evaluations alone, for a pass in
    // shared compare frame Frame (0: none): when the entry says the update
    // would send nothing, takes its schedule step (the next update time,
    // in the channel and the entry) and returns true; else false, and
    // nothing has changed. What ReplicateActorUpdate(false) and the pass's
    // close checks would do with the channel is then exactly that step.
    static bool PassQuietUpdate(FChannelScheduleEntry& Entry, float Now, bool bDormancy, int32_t Frame);

    // One update pass: gates, comparison with this connection's shadow, the
    // component and custom-delta bunches, then the actor's property bunch.
    // Force skips the update-frequency gate. True when anything was sent.
    bool ReplicateActorUpdate(bool bForce);

    // The content block of the actor's ability-system component and its
    // attribute sets, when its class takes one. True when something was written.
    bool ReplicateAbilitySystemComponent(bool bOpening);

    // Base clean-up, then the actor's entry leaves the connection's
    // actor-channel map.
    void CleanUp(bool bForDestroy, EChannelCloseReason Reason) override;

    // ---- Receiving ------------------------------------------------------------------

    // Reads the client's content blocks and dispatches their RPC fields
    // (ActorChannelReceive.cpp). No client input ends the tick or closes
    // the connection here: every exception of a block is caught and the
    // reader moves on to the block's end.
    void ReceivedBunch(FInBunch& Bunch) override;
    // Reads and dispatches every field of one block; SubObject is null for
    // an actor block. Leaves the reader after the last field it finished.
    void ReadContentBlockFields(FBitReader& Reader, const FClassNetCache& Chain, int64_t PayloadEnd,
                                UObject* SubObject);
    // Measures which field-index bound the client wrote a block with (one
    // line); leaves the reader at BlockStart.
    void CalibrateFieldIndexBound(FBitReader& Reader, int64_t BlockStart, int64_t BlockEnd, std::string_view Name);
    // Whether the bits from the reader's position to End read as whole
    // fields under Bound. Moves the reader.
    static bool ParsesCleanly(FBitReader& Reader, uint32_t Bound, int64_t End);
    // Whether this connection may call the actor's server functions: the
    // connection's controller, an actor it owns or controls, or a vehicle it
    // drives. A real client calls server functions only on actors it owns.
    bool AcceptsClientRpcs() const;

    // Prints a field's raw bits when RPC_DUMP names it or Reason is given
    // (each name a few times per process); the reader's position is kept.
    void DumpRawRpcPayload(FBitReader& Reader, std::string_view FieldName, int64_t Start, int64_t End,
                           std::optional<std::string_view> Reason);
    // Upper-case hex of the bits [Start, End) of the reader's buffer, least
    // significant bit first in each byte.
    static std::string HexDumpBits(const FBitReader& Reader, int64_t Start, int64_t End);
    // The runs of at least MinLength printable characters at any bit offset
    // of an image of BitCount bits, as "bit    3: \"text\"" lines.
    static std::vector<std::string> FindPrintableRuns(std::span<const uint8_t> Image, int64_t BitCount,
                                                      int32_t MinLength);

    // The unreliable vehicle input's time stamp, acknowledged when plausible
    // (ActorChannelVehicleInput.cpp). The reader's position is kept.
    void AcknowledgeVehicleInput(FBitReader& Reader, int64_t FieldStart, int64_t FieldEnd);
    bool SendClientAcknowledgeVehicleInputState(float TimeStamp);
    // The movement replies after every "ServerMove" field: a pending movement
    // correction (SendMovementCorrection, below), then the good-move
    // acknowledgement: ClientAckGoodMove (unreliable) with the pawn's pending
    // time stamp, at most once per 0.1 s of world time and never while a
    // correction waits. True when sent.
    bool SendClientAckGoodMove();
    // Where a correction without a location of its own puts the pawn: the
    // controller's last camera report carried along the camera's view by the
    // measured boom, dropped onto baked ground (+96); none without a camera
    // report.
    std::optional<FVector> ResolveCorrectionLocation(APawn& Pawn);
    // The highest baked ground under Point's x and y between RefZ - 4000 and
    // RefZ + 50: the height grids, the hulls and the wall spans.
    static std::optional<float> GroundUnder(const FVector& Point, float RefZ);

    // The base's reliable re-send, then the properties the lost packet
    // carried are marked changed again.
    void ReceivedNak(int32_t PacketId) override;
    // Forgets what was last sent of one of the actor's own properties, so
    // that the next due update sends it again (outside an update: the
    // channel's schedule entry no longer says it is quiet).
    void ForgetSent(std::string_view Name);

    // ---- Destruction and custom-delta fields ----------------------------------------

    // Tells the client to destroy Target through this freshly opened channel
    // (a closing bunch). False (and a line) when Target has no usable NetGUID.
    bool SendDestructionInfo(AActor& Target);

    FNetFastTArrayBaseState& BaseStateFor(std::string_view FieldName);
    void CommitFastArrayBaseStates(int32_t PacketId);
    bool WriteCustomDeltaProperties(FRepWriter& Writer);
    bool ReplicateCustomDeltaUpdate();

    // ---- Content blocks and RPCs ----------------------------------------------------

    // Header of a content block naming Object (the channel's actor, or a
    // sub-object by reference, with its class when its name is not stable).
    void WriteContentBlockHeader(UObject* Object, FRepWriter& Writer, bool bHasRepLayout);
    // One field frame: index, bit count, bits. False (nothing written) when
    // the cache lacks the name or the writer wrote nothing.
    bool WriteCustomDeltaField(FRepWriter& Writer, const FClassNetCache& Cache, std::string_view FieldName,
                               FCustomDeltaFieldWriter FieldWriter);

    // One RPC on the channel's actor; the field index comes from the actor
    // class's net field chain. An unknown name is logged and nothing is sent.
    // True when the bunch was handed to the connection.
    bool SendRpc(std::string_view RpcName, FRpcParameterWriter Parameters, bool bReliable);
    // One RPC on a sub-object of the actor with that sub-object's chain.
    bool SendSubObjectRpc(UObject& SubObject, const FClassNetCache& Cache, std::string_view RpcName,
                          FRpcParameterWriter Parameters, bool bReliable);

    // Reliable, without parameters.
    bool SendActorEvent(std::string_view EventName);
    bool SendParameterlessRpc(std::string_view RpcName);
    // Reliable, one parameter.
    bool SendObjectRpc(std::string_view RpcName, UObject* Value);
    bool SendBoolRpc(std::string_view RpcName, bool bValue);
    bool SendIntRpc(std::string_view RpcName, int32_t Value);

    // Events on the actor, reliable: a float, an object (absent when null),
    // a raw vector, or DefaultedCount parameters all at their defaults (at
    // most 32).
    bool SendFloatEvent(std::string_view EventName, float Value);
    bool SendObjectEvent(std::string_view EventName, UObject* Value);
    bool SendVectorEvent(std::string_view EventName, const FVector& Value);
    bool SendEventWithDefaults(std::string_view EventName, int32_t DefaultedCount);

    // The player controller's client RPCs, reliable. The features' own RPCs
    // are sent by their senders (ClientRpc.h rows in the feature's folder).
    bool SendClientRestart(APawn* Pawn);
    // When the bound pawn has a movement correction request and the client
    // has sent a move to answer: takes the request, sends ClientAdjustPosition
    // (reliable) with the client's newest time stamp, the location, the launch
    // velocity (or zero) and the movement mode, and moves the pawn there. A
    // request without a location of its own uses the pawn's location when it
    // launches a fresh mover, else ResolveCorrectionLocation; with no place
    // at all it is dropped. True when the correction was sent.
    bool SendMovementCorrection();
    bool SendClientActivateSlot();
    bool SendClientSetRotation(const FRotator& Rotation, bool bResetCamera);
    bool SendClientSetSpectatorCamera(const FVector& Location, const FRotator& Rotation);
    bool SendClientSetViewTarget(AActor* Target);
    bool SendClientSetCameraMode(EName ModeName);
    bool SendClientGotoState(EName StateName);
    bool SendClientOnPawnSpawned();
    bool SendClientSendMessage(std::string_view Text);
    bool SendClientTeamMessage(APlayerState* Sender, std::string_view Text);
    // "ClientNotifyWon" / "ClientNotifyTeamWon": the finisher, the weapon's
    // item definition and the death cause (each may be absent / 0).
    bool SendClientNotifyWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause);
    bool SendClientNotifyTeamWon(AActor* Finisher, UObject* WeaponItemDefinition, uint8_t DeathCause);
    bool SendClientReturnToMainMenuWithTextReason(std::string_view Reason);

    // ---- Component and sub-object blocks --------------------------------------------

    // The bound class's record (null until the channel is bound).
    const FReplicatedClass* BoundClassRecord() const { return BoundClass; }
    // The component-block rows of an update pass in their order, after the
    // custom-delta fields and the weapon announcement. True when any sent.
    bool ReplicateComponentBlocks();
    // One row's look, when the bound class takes the row (else false).
    bool ReplicateComponentBlock(const FComponentBlockRow& Row);
    // What a row keeps for this channel, or null when the bound class does
    // not take the row.
    void* ComponentBlockState(const FComponentBlockRow& Row) const;
    template <typename TState>
    TState* ComponentBlockStateAs(const FComponentBlockRow& Row) const
    {
        return static_cast<TState*>(ComponentBlockState(Row));
    }

    // What a component block's log line is handed once its bunch is written:
    // the payload and the changes it carries.
    using FComponentBlockLogLine = TFunctionRef<void(const ActorChannelWriters::FPayload&, const FRepChangeList&)>;
    // The shared steps of every property block: compares the component's
    // candidates with its shadow and, when anything changed, writes them with
    // the payload size given, hands the log line the payload (when the log is
    // on), sends them as the component's block in a reliable bunch of its
    // own and commits the shadow. True when a block was sent.
    bool SendComponentBlock(UObject& Component, const FRepLayout& Layout, const FRepNameSet& Candidates,
                            FRepShadow& Shadow, int64_t PayloadBits, FComponentBlockLogLine LogLine);
    // The same with the common log line.
    bool ReplicateComponentBlock(UObject& Component, const FRepLayout& Layout, const FRepNameSet& Candidates,
                                 FRepShadow& Shadow);
    // A hand-made payload as the component's block (layout bit 1) in a
    // reliable bunch of its own. True when the bunch was handed on.
    bool SendHandMadeComponentBlock(UObject& Component, const FBitWriter& Payload);
    // The block rows' appends to the opening bunch.
    void WriteComponentBlocksOnOpen(FOutBunch& OpeningBunch);

    // Lets the bound class's held reference go (FReplicatedClass::
    // RefHeldUntilAcked): its next update sends it. True the first time.
    bool ReleaseHeldRef();

    // ---- Equipped weapon and possession ---------------------------------------------

    // "ClientInternalEquipWeapon" once the pawn's new weapon has a channel on
    // this connection. True when sent in this call.
    bool ReplicateEquippedWeapon();
    // The incoming side's report of an RPC it handled on this channel.
    void HandlePossessionRpc(std::string_view RpcName);
    // "ClientRetryClientRestart", at most once per RestartRetryInterval.
    void SafeRetryClientRestart();
    static constexpr float RestartRetryInterval = 0.5f;

    // ---- Property sets and conditions -----------------------------------------------

    // The properties compared and sent in updates.
    const FRepNameSet& ReplicatedProperties();
    // The properties written into the opening bunch.
    const FRepNameSet& InitiallySentProperties();

    static ELifetimeCondition ConditionFor(std::string_view Name);
    // The same, with the keys the start-up check found matching nothing:
    // those fail closed (owner only), so a misspelt key never sends what it
    // should restrict to every connection.
    static ELifetimeCondition ConditionFor(std::string_view Name, std::span<const std::string_view> UnmatchedKeys);
    bool AllowedAtOpen(std::string_view Name) const;
    bool AllowedInUpdate(std::string_view Name) const;
    // Whether Name is the bound class's held reference and is still held.
    bool HoldsRefUntilAcked(std::string_view Name) const;
    bool GadgetBodyAlreadySet(std::string_view Name) const;

    bool IsNetOwner() const;
    bool IsSimulatedHere() const;
    // The bound actor as a pawn, or null: its class record says whether it
    // is one, so no update pays a cast.
    const APawn* BoundPawn() const;
    bool PossessionComplete() const;
    // The bound actor as the player controller whose possession reports the
    // channel handles, or null.
    APlayerController* BoundPlayerController() const;

    std::string ActorName() const;
    std::string ConnectionName() const;

    // The start-up check of the lifetime-condition table against every
    // declared property name. Prints its verdict; never fails.
    static void VerifyLifetimeConditions();
    // The verdict line, for the declared properties or for a given list of
    // keys that match nothing.
    static std::string LifetimeConditionsReport();
    static std::string LifetimeConditionsReport(std::span<const std::string_view> UnmatchedKeys);
    // Every key of the lifetime-condition table, in table order.
    static std::vector<std::string_view> LifetimeConditionKeys();
    // The names every opening bunch tries to send, whatever the actor.
    static std::span<const std::string_view> AlwaysSentAtOpenNames();

    // ---- Initial replicated-property sets -------------------------------------------

    // The names an actor replicates (the same for every connection), the
    // REP_DISABLE entries removed.
    static FReplicatedPropertySet GetInitialReplicatedProperties(const AActor& InActor);
    // The names the actor's class record states for it.
    static FReplicatedPropertySet GetInitialReplicatedPropertiesCore(const AActor& InActor);
    // The REP_DISABLE entries of the settings.
    static FReplicatedPropertySet DisabledPropertiesFor(const RErederIzuravi& Settings);

    // ---- Update frequency -----------------------------------------------------------

    // The actor's own frequency with the class cap, never below 1.
    static float EffectiveNetUpdateFrequency(const AActor& InActor);
    // The distance cap for this connection (the largest float when none).
    float DistanceScaledFrequency();
    static FDistanceTiers DistanceTiersFor(const RErederIzuravi& Settings);
    // frac(ChIndex * 0.6180339) * 0.75 + 0.25.
    static float PhaseForChannelIndex(int32_t Index);
    // The interval between two updates: 1 / min(DistanceCap, the actor's own
    // frequency capped by EffectiveFrequency, at least 1).
    static float UpdateInterval(const AActor& Bound, float EffectiveFrequency, float DistanceCap);
    // Next moves on by Interval when it keeps a steady cadence with Now (the
    // update came within an interval of it, and it lies no more than an
    // interval ahead); false, Next unchanged, when a new phase is due.
    static bool SteadyCadence(float& Next, float Now, float Interval);

private:
    // Prefetches every cache line that holds a byte of [From, To).
    static void PrefetchLines(const void* From, const void* To)
    {
        constexpr uintptr_t LineBytes = 64;
        uintptr_t Line = reinterpret_cast<uintptr_t>(From) & ~(LineBytes - 1);
        const uintptr_t End = reinterpret_cast<uintptr_t>(To);
        for (; Line < End; Line += LineBytes) __builtin_prefetch(reinterpret_cast<const void*>(Line));
    }

    void RefreshDeclaredProperties();
    void RecordSentChanges(int32_t PacketId, const FRepChangeList& Changes);
    bool ReplicateActorCore();

    // Makes and destroys the block state of the bound class's rows.
    void MakeBlockState();
    void DestroyBlockState();
};

} // namespace vorel
