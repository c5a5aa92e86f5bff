#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/ComponentBlock.h"
#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/RepLayout.h"
#include "Replication/ReplicatedClass.h"

#include <fmt/format.h>

#include <new>
#include <vector>

namespace vorel
{

namespace ActorChannelWriters
{
namespace
{
// The calling thread's spare lists. Never destroyed before the thread: a
// lease may end while the thread's other objects are torn down.
std::vector<std::unique_ptr<FRepChangeList>>& ChangeListSpares()
{
    thread_local std::vector<std::unique_ptr<FRepChangeList>> Spares;
    return Spares;
}
} // namespace

FChangeListLease::FChangeListLease()
{
    std::vector<std::unique_ptr<FRepChangeList>>& Spares = ChangeListSpares();
    if (Spares.empty())
    {
        List = std::make_unique<FRepChangeList>();
        return;
    }
    List = std::move(Spares.back());
    Spares.pop_back();
}

FChangeListLease::~FChangeListLease()
{
    List->Reset(nullptr);
    ChangeListSpares().push_back(std::move(List));
}
} // namespace ActorChannelWriters

namespace
{
using namespace ActorChannelWriters;

std::string BlockObjectName(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : std::string(); }
} // namespace

// ---- Block state ------------------------------------------------------------------------

void UActorChannel::MakeBlockState()
{
    if (BoundBlocks == nullptr || BoundBlocks->StateSize == 0) return;
    BlockState = static_cast<std::byte*>(
        ::operator new(BoundBlocks->StateSize, std::align_val_t(BoundBlocks->StateAlign)));
    for (const FComponentBlockSet::FSlot& Slot : BoundBlocks->Slots)
        if (Slot.Row->StateSize > 0) Slot.Row->Construct(BlockState + Slot.Offset);
    if (const FCustomDeltaFields* Fields = BoundClass->CustomDelta; Fields != nullptr && Fields->StateSize > 0)
        Fields->Construct(BlockState + BoundBlocks->CustomDeltaOffset);
}

void UActorChannel::DestroyBlockState()
{
    if (BlockState == nullptr) return;
    for (const FComponentBlockSet::FSlot& Slot : BoundBlocks->Slots)
        if (Slot.Row->StateSize > 0) Slot.Row->Destroy(BlockState + Slot.Offset);
    if (const FCustomDeltaFields* Fields = BoundClass->CustomDelta; Fields != nullptr && Fields->StateSize > 0)
        Fields->Destroy(BlockState + BoundBlocks->CustomDeltaOffset);
    ::operator delete(BlockState, std::align_val_t(BoundBlocks->StateAlign));
    BlockState = nullptr;
}

void* UActorChannel::ComponentBlockState(const FComponentBlockRow& Row) const
{
    if (BoundBlocks == nullptr) return nullptr;
    const FComponentBlockSet::FSlot* Slot = BoundBlocks->Find(Row);
    if (Slot == nullptr || Row.StateSize == 0) return nullptr;
    return BlockState + Slot->Offset;
}

// ---- The pass -----------------------------------------------------------------------------

bool UActorChannel::ReplicateComponentBlocks()
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundBlocks == nullptr || Connection == nullptr) return false;
    bool bSent = false;
    for (const FComponentBlockSet::FSlot& Slot : BoundBlocks->Slots)
        bSent |= Slot.Row->Replicate(*this, *Bound, BlockState + Slot.Offset);
    return bSent;
}

bool UActorChannel::ReplicateComponentBlock(const FComponentBlockRow& Row)
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundBlocks == nullptr || Connection == nullptr) return false;
    const FComponentBlockSet::FSlot* Slot = BoundBlocks->Find(Row);
    return Slot != nullptr && Row.Replicate(*this, *Bound, BlockState + Slot->Offset);
}

bool UActorChannel::ReplicateAbilitySystemComponent(bool bOpening)
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundBlocks == nullptr || BoundBlocks->AbilitySystemSlot < 0) return false;
    const FComponentBlockSet::FSlot& Slot = BoundBlocks->Slots[size_t(BoundBlocks->AbilitySystemSlot)];
    return Slot.Row->ReplicateAbilitySystem(*this, *Bound, BlockState + Slot.Offset, bOpening);
}

void UActorChannel::WriteComponentBlocksOnOpen(FOutBunch& OpeningBunch)
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundBlocks == nullptr || !BoundBlocks->bWritesIntoOpeningBunch) return;
    for (const FComponentBlockSet::FSlot& Slot : BoundBlocks->Slots)
        if (Slot.Row->WriteIntoOpeningBunch != nullptr)
            Slot.Row->WriteIntoOpeningBunch(*this, *Bound, BlockState + Slot.Offset, OpeningBunch);
}

bool UActorChannel::ReleaseHeldRef()
{
    if (!bHoldsRefUntilAcked || bHeldRefReleased) return false;
    bHeldRefReleased = true;
    CachedReplicatedProperties = nullptr;
    CachedInitiallySentProperties = nullptr;
    ActorShadow.Remove(BoundClass->RefHeldUntilAcked);
    return true;
}

// ---- Property blocks ------------------------------------------------------------------------

// One block: compare, write the changed properties, send them reliably in a
// bunch of their own, commit the shadow. The log line is the caller's: it is
// handed the payload once the bunch is written and before it is sent.
bool UActorChannel::SendComponentBlock(UObject& Component, const FRepLayout& Layout, const FRepNameSet& Candidates,
                                       FRepShadow& Shadow, int64_t PayloadBits, FComponentBlockLogLine LogLine)
{
    const FChangeListLease Leased;
    FRepChangeList& Changes = *Leased;
    if (!Layout.CompareProperties(Component, Candidates, Shadow, Changes)) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, PayloadBits);
    Layout.WriteChangedProperties(Payload.Writer, Component, Changes);
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMap);
    WriteContentBlockHeader(&Component, BunchWriter, true);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (!Log::IsSilenced()) LogLine(Payload, Changes);
    // A bunch that cannot go leaves the shadow as it was. Otherwise the values
    // count as sent whatever the send says: a reliable bunch the channel could
    // not queue closes the connection anyway.
    if (!CanSendServerBunch(Bunch)) return false;
    if (!Closing) SendBunch(Bunch, false);
    FRepLayout::CommitShadowState(Changes, Shadow);
    return true;
}

bool UActorChannel::ReplicateComponentBlock(UObject& Component, const FRepLayout& Layout,
                                            const FRepNameSet& Candidates, FRepShadow& Shadow)
{
    return SendComponentBlock(Component, Layout, Candidates, Shadow, 256,
                              [&](const FPayload& Payload, const FRepChangeList& Changes) {
                                  Log::Format("ReplicateComponentBlock: ChIndex={} {}.{} [{}] numPayloadBits={}",
                                              ChIndex, BlockObjectName(Actor.Get()), Component.Name.ToString(),
                                              fmt::join(Changes.Names(), ", "), Payload.NumBits());
                              });
}

bool UActorChannel::SendHandMadeComponentBlock(UObject& Component, const FBitWriter& Payload)
{
    if (Connection == nullptr || Closing) return false;
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMapOf(Connection));
    WriteContentBlockHeader(&Component, BunchWriter, true);
    Bunch.WriteIntPacked(uint32_t(Payload.GetNumBits()));
    AppendBits(Bunch, Payload);
    if (!CanSendServerBunch(Bunch)) return false;
    return SendBunch(Bunch, false).First != -1;
}

} // namespace vorel
