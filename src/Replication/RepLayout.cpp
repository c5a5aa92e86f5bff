#include "Replication/RepLayout.h"

#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Replication/ObjectState.h"
#include "Replication/PropertyBlock.h"
#include "Replication/RepComparable.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/ReplicationSettings.h"
#include "Replication/RepWriter.h"
#include "Replication/SharedCompareFrame.h"
#include "World/Actor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <span>
#include <type_traits>

namespace vorel
{
namespace
{

std::atomic<int32_t> GRepSharedFrameCounter{0};
std::atomic<uint64_t> GRepLayoutIds{0};

// Every candidate record ever made: a name set may keep a pointer to one
// after its layout is gone, and a deque never moves what it holds.
FCandidates& RepNewCandidateRecord()
{
    static std::mutex Lock;
    static std::deque<FCandidates> Records;
    std::lock_guard Guard(Lock);
    return Records.emplace_back();
}

// The command names of every layout ever made: a shadow still bound to a
// layout that is gone names its values by them when it is bound to another.
std::vector<std::string>& RepNewNameTable()
{
    static std::mutex Lock;
    static std::deque<std::vector<std::string>> Tables;
    std::lock_guard Guard(Lock);
    return Tables.emplace_back();
}

// -1 unread, else 0 or 1.
std::atomic<int32_t> GRepSkipUnchanged{-1};

// Creating an object's shared state locks the object; a small table of
// locks picked by address stands in for a lock in every object.
std::mutex& RepObjectStateCreationLock(const UObject& Object)
{
    static std::array<std::mutex, 64> Locks;
    return Locks[(reinterpret_cast<uintptr_t>(&Object) >> 4) % Locks.size()];
}

// The calling thread's value that a comparison evaluates into before it
// knows whether it differs.
FRepValue& RepScratchValue()
{
    thread_local FRepValue Scratch;
    return Scratch;
}

// The shadow comparison of one value: a missing value is skipped, an equal
// one too; anything else is a change. Indices are asked in ascending order.
inline void RepCompareWithShadow(const FRepLayout& Layout, int32_t Index, const FRepValue& Value,
                                 FRepShadow::FCursor& Shadow, FRepChangeList& Out)
{
    if (Value.IsMissing()) return;
    const FRepValue* Sent = Shadow.Seek(Index);
    if (Sent && *Sent == Value) return;
    FRepChange& Change = Out.Append();
    Change.Index = Index;
    Change.Name = &Layout.Cmds[size_t(Index)].Def->Name;
    Change.Value.AssignFrom(Value);
    Change.SlotHint = Sent ? Shadow.Position() : -1;
}

// Whether a command's block is a function of the object's value alone: the
// kinds written without the package map (object references, names and
// their exports differ per connection), without a log line of their own and
// without a thread's replication context. Per-connection properties are
// told apart by their flag.
bool RepWritesAlikeForEveryConnection(const FRepPropertyDef& Def)
{
    switch (Def.Kind)
    {
    case ERepPropertyKind::Bool:
    case ERepPropertyKind::ByteEnum:
    case ERepPropertyKind::RepMovement:
    case ERepPropertyKind::Int:
    case ERepPropertyKind::Float:
    case ERepPropertyKind::VectorQuantize10:
    case ERepPropertyKind::VectorQuantize:
    case ERepPropertyKind::VectorQuantize100:
    case ERepPropertyKind::VectorNormal:
    case ERepPropertyKind::Vector:
    case ERepPropertyKind::Rotator:
    case ERepPropertyKind::UInt16:
    case ERepPropertyKind::QuantizedBuildingAttribute:
    case ERepPropertyKind::Int64:
        return Def.HasGetter();
    default:
        return false;
    }
}

bool RepIsByteWithGetter(const FRepPropertyDef& Def)
{
    return (Def.Kind == ERepPropertyKind::ByteEnum || Def.Kind == ERepPropertyKind::Bool) && Def.GetByteValue;
}

// A comparison's pass over the record's per-connection properties (each
// once, in order): the values the shadow is known to hold for them
// (FRepShadow::OwnValues, or null to look in the slots), what they are now,
// and whether any of them changed.
struct FRepOwnCheck
{
    const uint8_t* Known = nullptr;
    std::array<uint8_t, 4> Now{};
    size_t Next = 0;
    bool bUnchanged = true;
};

// The shadow comparison of a per-connection property, evaluated for the
// connection at hand. The roles every channel checks are bytes: compared as
// they are read, without filling a value first.
inline void RepCompareOwnWithShadow(const FRepLayout& Layout, int32_t Index, FRepObject Object,
                                    FRepShadow::FCursor& Shadow, FRepOwnCheck& Check, FRepChangeList& Out)
{
    const FRepPropertyDef& Def = *Layout.Cmds[size_t(Index)].Def;
    const size_t Position = Check.Next++;
    if (RepIsByteWithGetter(Def))
    {
        const uint8_t Value = Def.GetByteValue(Object, Def.GetterParam);
        if (Position < Check.Now.size()) Check.Now[Position] = Value;
        int32_t SlotHint = -1;
        if (Check.Known)
        {
            if (Check.Known[Position] == Value) return;
        }
        else if (const FRepValue* Sent = Shadow.Seek(Index))
        {
            if (Sent->Type == ERepValueType::Int && Sent->A == int64_t(Value)) return;
            SlotHint = Shadow.Position();
        }
        FRepChange& Change = Out.Append();
        Change.Index = Index;
        Change.Name = &Def.Name;
        Change.Value.SetInt(Value);
        Change.SlotHint = SlotHint;
        Check.bUnchanged = false;
        return;
    }
    const size_t Before = Out.Num();
    FRepValue& Scratch = RepScratchValue();
    FRepComparable::Evaluate(Def, Object, Scratch);
    RepCompareWithShadow(Layout, Index, Scratch, Shadow, Out);
    if (Out.Num() != Before) Check.bUnchanged = false;
}

// Room for every command the state's history can list.
constinit thread_local std::array<int32_t, FObjectState::ChangeHistoryDepth * FObjectState::ChangeRecordCapacity>
    GRepChangedSinceBuffer{};

// The tracked commands whose values the state's evaluations after frame
// Since changed, ascending; false when one of those evaluations changed too
// many to list. Since is at or after the state's history horizon, so every
// such evaluation is still in the ring.
bool RepChangedSince(const FObjectState& State, int32_t Since, std::span<const int32_t>& Out)
{
    const FObjectState::FChangeRecord* Newest = nullptr;
    size_t Merged = 0;
    int32_t Slot = State.HistoryNewest;
    for (int32_t Walked = 0; Walked < State.HistoryCount; ++Walked)
    {
        const FObjectState::FChangeRecord& Record = State.History[size_t(Slot)];
        if (Record.Frame <= Since) break;
        if (!Record.IsListed()) return false;
        if (!Newest)
        {
            Newest = &Record;
        }
        else
        {
            // A channel due every few passes: the changes of all of them.
            if (Merged == 0)
            {
                std::copy_n(Newest->Indices.begin(), Newest->Num, GRepChangedSinceBuffer.begin());
                Merged = size_t(Newest->Num);
            }
            std::copy_n(Record.Indices.begin(), Record.Num, GRepChangedSinceBuffer.begin() + ptrdiff_t(Merged));
            Merged += size_t(Record.Num);
        }
        Slot = (Slot + FObjectState::ChangeHistoryDepth - 1) % FObjectState::ChangeHistoryDepth;
    }
    if (!Newest)
    {
        Out = {};
    }
    else if (Merged == 0)
    {
        Out = std::span<const int32_t>(Newest->Indices.data(), size_t(Newest->Num));
    }
    else
    {
        const auto Begin = GRepChangedSinceBuffer.begin();
        std::sort(Begin, Begin + ptrdiff_t(Merged));
        Out = std::span<const int32_t>(GRepChangedSinceBuffer.data(), size_t(std::unique(Begin, Begin + ptrdiff_t(Merged)) - Begin));
    }
    return true;
}

// What a thread found of one object's values against one snapshot in one
// frame: the commands of a record whose values differ from the snapshot's,
// ascending. A small table picked by the state's id: the thread replicates
// its connections one after the other, and most shadows of an object hold
// the same snapshot (the one of the frame before), so the entry asked for
// is usually one this thread filled a connection ago.
struct FRepSnapshotDiff
{
    // A list longer than this is not kept (it is found again when asked).
    static constexpr size_t MaxKept = 14;
    uint64_t StateId = 0;
    uint32_t Generation = 0;
    int32_t Frame = -1;
    const FCandidates* Candidates = nullptr;
    uint32_t Num = 0;
    std::array<int32_t, MaxKept> Changed{};
};
constexpr size_t RepSnapshotDiffTableSize = 512;
thread_local std::unique_ptr<std::array<FRepSnapshotDiff, RepSnapshotDiffTableSize>> GRepSnapshotDiffs;

std::span<const int32_t> RepChangedFromSnapshot(const FObjectState& State, const FObjectSnapshot& Held,
                                                const FCandidates& Candidates, int32_t Frame)
{
    if (!GRepSnapshotDiffs) GRepSnapshotDiffs = std::make_unique<std::array<FRepSnapshotDiff, RepSnapshotDiffTableSize>>();
    FRepSnapshotDiff& Entry =
        (*GRepSnapshotDiffs)[size_t((State.Id * 0x9E3779B97F4A7C15ull + Held.Generation) >> 32) % RepSnapshotDiffTableSize];
    if (Entry.StateId == State.Id && Entry.Generation == Held.Generation && Entry.Frame == Frame &&
        Entry.Candidates == &Candidates)
        return std::span<const int32_t>(Entry.Changed.data(), Entry.Num);
    // Found into a list of the thread's that only ever grows, so that no
    // comparison allocates once the pass is warm; kept in the entry when short.
    thread_local std::vector<int32_t> Found;
    Found.clear();
    const auto Consider = [&](int32_t Index) {
        // Unchanged since the snapshot was taken: equal to its value.
        if (State.ValueChangedFrame[size_t(Index)] <= Held.Frame || State.Layout->IsPerConnection(Index)) return;
        const FRepValue& Now = State.Values[size_t(Index)];
        // The snapshot holds every value of the record (it covers it), and
        // a value that cannot be compared is never a change.
        const int32_t Position = State.TrackedPosition[size_t(Index)];
        if (Now.IsMissing() || Held.ValueAtPosition(Position) == Now) return;
        Found.push_back(Index);
    };
    // The state's history lists what changed since the snapshot (a few
    // commands), unless the snapshot is older than the history reaches.
    std::span<const int32_t> Moved;
    if (Held.Frame >= State.HistoryHorizon && RepChangedSince(State, Held.Frame, Moved))
    {
        for (const int32_t Index : Moved)
            if (Candidates.IsSelected(Index)) Consider(Index);
    }
    else
    {
        for (const int32_t Index : Candidates.Indices) Consider(Index);
    }
    if (Found.size() > FRepSnapshotDiff::MaxKept)
    {
        Entry.Frame = -1;
        return Found;
    }
    Entry.StateId = State.Id;
    Entry.Generation = Held.Generation;
    Entry.Frame = Frame;
    Entry.Candidates = &Candidates;
    Entry.Num = uint32_t(Found.size());
    std::copy(Found.begin(), Found.end(), Entry.Changed.begin());
    return std::span<const int32_t>(Entry.Changed.data(), Entry.Num);
}

// CommitShadowState, copying the list's values (a const list) or taking
// them (a list whose values the caller has no more use for).
template <typename FList>
void RepCommitShadowState(FList& Changes, FRepShadow& Shadow)
{
    const bool bSameLayout = Changes.Layout != nullptr && Shadow.IsBoundTo(*Changes.Layout);
    const FRepChangeList::FInStep& InStep = Changes.InStep;
    const bool bInStep = InStep.Frame >= 0 && InStep.Shadow == &Shadow && InStep.Revision == Shadow.Revision;
    // In step with a snapshot: the shadow takes it by reference and stores
    // only the per-connection values.
    const bool bRefer = bInStep && bSameLayout && InStep.Snapshot != nullptr;
    // The per-connection values kept beside the shadow stay true through
    // this commit if they were true before it: the commit's own values of
    // them are kept too.
    const FCandidates* Own = Shadow.OwnCandidates;
    bool bOwnKept = bSameLayout && Own != nullptr && Shadow.OwnRevision == Shadow.Revision &&
                    Own->LayoutId == Changes.Layout->Id();
    // A first commit sizes the shadow to what it holds (one that takes the
    // snapshot by reference holds only its per-connection values).
    if (Shadow.Num() == 0 && !bRefer) Shadow.Reserve(Changes.Num());
    // Slots a comparison found move up by one for each slot added before them.
    int32_t Added = 0;
    constexpr bool bTake = !std::is_const_v<FList>;
    for (size_t Position = 0; Position < Changes.Num(); ++Position)
    {
        const FRepChange& Change = Changes[Position];
        const FRepValue& Value = Changes.CommittedValueAt(Position);
        // Comparisons never report a missing value; the values of a list
        // committed by taking them are missing, and committing it again
        // must not overwrite what the first commit stored.
        if (Value.IsMissing()) continue;
        if (!bSameLayout)
        {
            Shadow.Store(*Change.Name, Value);
            continue;
        }
        const int32_t Index = Changes.Layout->FirstIndexOfName(Change.Index);
        if (bRefer && !Changes.Layout->IsPerConnection(Index))
        {
            if constexpr (bTake) Changes.ForgetValueAt(Position);
            continue;
        }
        // Read before the value may be taken.
        if (bOwnKept)
        {
            for (size_t Role = 0; Role < Own->PerConnection.size(); ++Role)
            {
                if (Own->PerConnection[Role] != Index) continue;
                if (Value.Type == ERepValueType::Int && Value.A >= 0 && Value.A <= 255)
                    Shadow.OwnValues[Role] = uint8_t(Value.A);
                else
                    bOwnKept = false;
            }
        }
        const size_t Before = Shadow.Num();
        const int32_t SlotHint = Change.SlotHint >= 0 ? Change.SlotHint + Added : -1;
        if (Change.Source != nullptr)
        {
            // A shared value is copied, never taken.
            Shadow.StoreHinted(*Change.Source, Index, SlotHint);
            if constexpr (bTake) Changes.ForgetValueAt(Position);
        }
        else if constexpr (bTake)
        {
            Shadow.TakeHinted(Changes.ValueAt(Position), Index, SlotHint);
        }
        else
        {
            Shadow.StoreHinted(Change.Value, Index, SlotHint);
        }
        if (Shadow.Num() != Before) ++Added;
    }
    if (bRefer) Shadow.Refer(*InStep.Snapshot, *InStep.Candidates);
    if (bOwnKept) Shadow.OwnRevision = Shadow.Revision;
    if (bInStep)
    {
        Shadow.InStepFrame = InStep.Frame;
        Shadow.InStepCandidates = InStep.Candidates;
        Shadow.InStepState = InStep.State;
    }
}

} // namespace

FRepLayout::FRepLayout(std::span<const FRepPropertyDef> InDefinitions)
    : Definitions(InDefinitions.begin(), InDefinitions.end()), LayoutId(GRepLayoutIds.fetch_add(1) + 1)
{
    for (const FRepPropertyDef& Def : Definitions) Flatten(Def);
    std::vector<std::string>& NameTable = RepNewNameTable();
    NameTable.reserve(Cmds.size());
    Names = &NameTable;
    FirstOfName.reserve(Cmds.size());
    PerConnectionFlags.reserve(Cmds.size());
    WritesAlikeFlags.reserve(Cmds.size());
    for (const FRepLayoutCmd& Cmd : Cmds)
    {
        NameTable.push_back(Cmd.Def->Name);
        FirstOfName.push_back(NameToIndex.find(Cmd.Def->Name)->second);
        PerConnectionFlags.push_back(Cmd.Def->PerConnection() ? 1 : 0);
        WritesAlikeFlags.push_back(!Cmd.Def->PerConnection() && RepWritesAlikeForEveryConnection(*Cmd.Def) ? 1 : 0);
        if (FirstOfName.back() != int32_t(FirstOfName.size() - 1)) bNamesRepeat = true;
    }
}

FRepLayout::FRepLayout(std::initializer_list<FRepPropertyDef> InDefinitions)
    : FRepLayout(std::span<const FRepPropertyDef>(InDefinitions.begin(), InDefinitions.size()))
{
}

FRepLayout::~FRepLayout() = default;

void FRepLayout::Flatten(const FRepPropertyDef& Def)
{
    if (Def.Kind == ERepPropertyKind::StructRecurse)
    {
        for (const FRepPropertyDef& Child : Def.Children) Flatten(Child);
        return;
    }
    const int32_t Index = int32_t(Cmds.size());
    NameToIndex.try_emplace(Def.Name, Index);
    Cmds.push_back({&Def, Index + 1});
}

int32_t FRepLayout::IndexOf(std::string_view Name) const
{
    const auto It = NameToIndex.find(Name);
    return It == NameToIndex.end() ? -1 : It->second;
}

const FCandidates& FRepLayout::CandidatesFor(const FRepNameSet& Set) const
{
    if (const FCandidates* Cached = Set.CachedCandidatesFor(LayoutId)) return *Cached;
    const FCandidates& Built = BuildCandidates(Set);
    Set.StoreCachedCandidates(&Built);
    return Built;
}

const FCandidates& FRepLayout::BuildCandidates(const FRepNameSet& Set) const
{
    std::vector<int32_t> Indices;
    std::string Key;
    for (size_t Index = 0; Index < Cmds.size(); ++Index)
    {
        if (!Set.Contains(Cmds[Index].Def->Name)) continue;
        if (!Indices.empty()) Key.push_back(',');
        Key.append(std::to_string(Index));
        Indices.push_back(int32_t(Index));
    }
    Key.push_back('/');
    Key.append(std::to_string(Set.Size()));

    std::lock_guard Guard(CandidateLock);
    if (const auto It = CandidatesByKey.find(Key); It != CandidatesByKey.end()) return *It->second;
    FCandidates& Record = RepNewCandidateRecord();
    Record.Layout = this;
    Record.LayoutId = LayoutId;
    Record.Count = Set.Size();
    Record.Ordinal = int32_t(CandidatesByKey.size());
    Record.SlotGuess.assign(Cmds.size(), -1);
    int32_t Held = 0;
    for (const int32_t Index : Indices)
    {
        if (IsPerConnection(Index)) Record.PerConnection.push_back(Index);
        if (FirstIndexOfName(Index) != Index) Record.bNamesUnique = false;
        Record.SlotGuess[size_t(Index)] = Held;
        // A value is held once per name, and never for a property that
        // cannot be compared.
        const FRepPropertyDef& Def = *Cmds[size_t(Index)].Def;
        const bool bComparable = Def.Kind == ERepPropertyKind::GameplayTagContainer ||
                                 (Def.HasGetter() && !(Def.Kind == ERepPropertyKind::StructArray && Def.Children.empty()));
        if (FirstIndexOfName(Index) == Index && bComparable) ++Held;
    }
    Record.bOwnBytes = Record.PerConnection.size() <= 4 &&
                       std::all_of(Record.PerConnection.begin(), Record.PerConnection.end(), [&](int32_t Index) {
                           return RepIsByteWithGetter(*Cmds[size_t(Index)].Def);
                       });
    Record.Indices = std::move(Indices);
    CandidatesByKey.emplace(std::move(Key), &Record);
    return Record;
}

void FRepLayout::GetComparableValue(const FRepLayoutCmd& Cmd, FRepObject Object, FRepValue& Out) const
{
    FRepComparable::Evaluate(*Cmd.Def, Object, Out);
}

FRepValue FRepLayout::GetComparableValue(const FRepLayoutCmd& Cmd, FRepObject Object) const
{
    FRepValue Value;
    GetComparableValue(Cmd, Object, Value);
    return Value;
}

bool FRepLayout::CompareProperties(const UObject& Object, const FRepNameSet& Set, FRepShadow& Shadow,
                                   FRepChangeList& Out) const
{
    Out.Reset(this);
    const FCandidates& Candidates = CandidatesFor(Set);
    const bool bShared = FSharedCompareFrame::Pass().SharedPassActive;
    if (bShared && SkipUnchangedEnabled()) return CompareTracked(Object, Candidates, Shadow, Out);

    Shadow.Bind(*this);
    const FRepObject Target = static_cast<const UObject*>(&Object);
    if (FFrameValues* Frame = bShared ? FSharedCompareFrame::Current().ValuesFor(*this, Target) : nullptr)
        CompareWithFrame(Target, *Frame, Candidates, Shadow, Out);
    else
        CompareDirect(Target, Candidates, Shadow, Out);
    return !Out.IsEmpty();
}

void FRepLayout::CompareDirect(FRepObject Object, const FCandidates& Candidates, FRepShadow& Shadow,
                               FRepChangeList& Out) const
{
    FRepValue& Value = RepScratchValue();
    FRepShadow::FCursor Sent(Shadow, Candidates.SlotGuess.data());
    for (const int32_t Index : Candidates.Indices)
    {
        FRepComparable::Evaluate(*Cmds[size_t(Index)].Def, Object, Value);
        RepCompareWithShadow(*this, Index, Value, Sent, Out);
    }
}

void FRepLayout::CompareWithFrame(FRepObject Object, FFrameValues& Frame, const FCandidates& Candidates,
                                  FRepShadow& Shadow, FRepChangeList& Out) const
{
    FRepValue& Scratch = RepScratchValue();
    FRepShadow::FCursor Sent(Shadow, Candidates.SlotGuess.data());
    for (const int32_t Index : Candidates.Indices)
    {
        const FRepPropertyDef& Def = *Cmds[size_t(Index)].Def;
        if (IsPerConnection(Index))
        {
            FRepComparable::Evaluate(Def, Object, Scratch);
            RepCompareWithShadow(*this, Index, Scratch, Sent, Out);
            continue;
        }
        FRepValue& Value = Frame.Values[size_t(Index)];
        if (!Frame.Has[size_t(Index)])
        {
            FRepComparable::Evaluate(Def, Object, Value);
            Frame.Has[size_t(Index)] = 1;
        }
        RepCompareWithShadow(*this, Index, Value, Sent, Out);
    }
}

void FRepLayout::CommitShadowState(const FRepChangeList& Changes, FRepShadow& Shadow)
{
    RepCommitShadowState(Changes, Shadow);
}

void FRepLayout::CommitShadowStateTakingValues(FRepChangeList& Changes, FRepShadow& Shadow)
{
    RepCommitShadowState(Changes, Shadow);
}

void FRepLayout::SeedShadowState(const UObject& Object, const FRepNameSet& Set, FRepShadow& Shadow) const
{
    const FCandidates& Candidates = CandidatesFor(Set);
    const FRepObject Target = static_cast<const UObject*>(&Object);
    FRepValue& Value = RepScratchValue();
    // The shadow is compared with this layout next; binding it now keeps the
    // seeded values where the comparison looks for them.
    Shadow.Bind(*this);
    if (Shadow.Num() == 0) Shadow.Reserve(Candidates.Indices.size());
    for (const int32_t Index : Candidates.Indices)
    {
        FRepComparable::Evaluate(*Cmds[size_t(Index)].Def, Target, Value);
        if (Value.IsMissing()) continue;
        Shadow.Store(Cmds[size_t(Index)].Def->Name, Value, FirstIndexOfName(Index));
    }
}

void FRepLayout::WriteChangedProperties(FRepWriter& Writer, const UObject& Object, const FRepNameSet& Set) const
{
    FPropertyBlock::WriteChangedProperties(*this, Writer, static_cast<const UObject*>(&Object), CandidatesFor(Set).Indices);
}

void FRepLayout::WriteChangedProperties(FRepWriter& Writer, const UObject& Object, const FRepChangeList& Changes) const
{
    // Every command whose name is among the changes, so a name that two
    // commands share sends both.
    thread_local std::vector<uint8_t> Marked;
    thread_local std::vector<int32_t> Indices;
    Indices.clear();
    if (Changes.Layout == this && !bNamesRepeat)
    {
        // Each name is one command: the commands to write are the changes'
        // own, which a comparison lists ascending. Walking every command of a
        // layout hundreds long to find them again costs more than the write.
        bool bAscending = true;
        for (const FRepChange& Change : Changes)
        {
            if (Change.Index < 0 || (!Indices.empty() && Change.Index <= Indices.back()))
            {
                bAscending = false;
                break;
            }
            Indices.push_back(Change.Index);
        }
        if (bAscending)
        {
            FPropertyBlock::WriteChangedProperties(*this, Writer, static_cast<const UObject*>(&Object), Indices);
            return;
        }
        Indices.clear();
    }
    Marked.assign(Cmds.size(), 0);
    for (const FRepChange& Change : Changes)
    {
        const int32_t Index = Changes.Layout == this ? Change.Index : IndexOf(*Change.Name);
        if (Index >= 0) Marked[size_t(FirstIndexOfName(Index))] = 1;
    }
    for (size_t Index = 0; Index < Cmds.size(); ++Index)
        if (Marked[size_t(FirstOfName[Index])]) Indices.push_back(int32_t(Index));
    FPropertyBlock::WriteChangedProperties(*this, Writer, static_cast<const UObject*>(&Object), Indices);
}

void FRepLayout::WriteChangedPropertiesShared(FRepWriter& Writer, const UObject& Object,
                                              const FRepChangeList& Changes) const
{
    FBitWriter& Bits = Writer.Bits;
    // The shared lists are the changes' own commands, ascending, one per name.
    bool bAlike = Changes.Layout == this && !bNamesRepeat && Bits.GetNumBits() == 0 && !Changes.IsEmpty();
    for (size_t Position = 0; bAlike && Position < Changes.Num(); ++Position)
    {
        const int32_t Index = Changes[Position].Index;
        bAlike = Index >= 0 && size_t(Index) < Cmds.size() && WritesAlikeFlags[size_t(Index)] != 0 &&
                 (Position == 0 || Changes[Position - 1].Index < Index);
    }
    FSharedPayload* Shared = bAlike ? FSharedCompareFrame::Current().PayloadFor(*this, &Object) : nullptr;
    if (Shared == nullptr)
    {
        WriteChangedProperties(Writer, Object, Changes);
        return;
    }
    const auto SameCommands = [&Changes](const std::vector<int32_t>& Indices) {
        if (Indices.size() != Changes.Num()) return false;
        for (size_t Position = 0; Position < Indices.size(); ++Position)
            if (Indices[Position] != Changes[Position].Index) return false;
        return true;
    };
    for (size_t List = 0; List < Shared->NumLists; ++List)
    {
        const FSharedPayload::FWritten& Written = Shared->Lists[List];
        if (!SameCommands(Written.Indices)) continue;
        Bits.SerializeBits(Written.Bytes.data(), Written.NumBits);
        return;
    }
    WriteChangedProperties(Writer, Object, Changes);
    if (Bits.IsError) return;
    FSharedPayload::FWritten& Written =
        Shared->Lists[Shared->NumLists < FSharedPayload::MaxLists ? Shared->NumLists++ : Shared->NextReplaced++];
    if (Shared->NextReplaced == FSharedPayload::MaxLists) Shared->NextReplaced = 0;
    Written.Indices.clear();
    for (const FRepChange& Change : Changes) Written.Indices.push_back(Change.Index);
    Written.Bytes.assign(Bits.GetData(), Bits.GetData() + Bits.GetNumBytes());
    Written.NumBits = Bits.GetNumBits();
}

int32_t FRepLayout::NewSharedFrame()
{
    return NewSharedFrame(ZIvorevIzozuzo::Options());
}

int32_t FRepLayout::NewSharedFrame(const RErederIzuravi& Settings)
{
    if (!Settings[ReplicationSettings::SharedCompare]) return 0;
    int32_t Frame = GRepSharedFrameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    // After two billion passes the counter would wrap to 0, which means no
    // sharing; skip it.
    if (Frame <= 0) Frame = GRepSharedFrameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return Frame;
}

bool FRepLayout::SkipUnchangedEnabled()
{
    int32_t Value = GRepSkipUnchanged.load(std::memory_order_acquire);
    if (Value < 0)
    {
        Value = ZIvorevIzozuzo::Options()[ReplicationSettings::SkipUnchanged] ? 1 : 0;
        int32_t Expected = -1;
        if (!GRepSkipUnchanged.compare_exchange_strong(Expected, Value, std::memory_order_acq_rel)) Value = Expected;
    }
    return Value != 0;
}

void FRepLayout::SetSkipUnchangedEnabled(bool bEnabled)
{
    GRepSkipUnchanged.store(bEnabled ? 1 : 0, std::memory_order_release);
}

FFrameValues* FRepLayout::SharedFrameFor(const UObject& Object) const
{
    return FSharedCompareFrame::Current().ValuesFor(*this, static_cast<const UObject*>(&Object));
}

FObjectState& FRepLayout::ObjectStateFor(const UObject& Object) const
{
    UObject& Mutable = const_cast<UObject&>(Object);
    FObjectReplicationState* Current = Mutable.ReplicationState.load(std::memory_order_acquire);
    // Only this engine puts states into the slot, and only FObjectStates.
    if (Current && static_cast<FObjectState*>(Current)->LayoutId == LayoutId) return *static_cast<FObjectState*>(Current);
    std::lock_guard Guard(RepObjectStateCreationLock(Object));
    Current = Mutable.ReplicationState.load(std::memory_order_acquire);
    if (Current && static_cast<FObjectState*>(Current)->LayoutId == LayoutId) return *static_cast<FObjectState*>(Current);
    const AActor* const Self = Cast<AActor>(&Object);
    auto* State = new FObjectState(*this, Self, std::unique_ptr<FObjectReplicationState>(Current));
    const AActor* Actor = Self != nullptr ? Self : Object.GetTypedOuter<AActor>();
    State->bPublishesSnapshots = Actor == nullptr || !Actor->bOnlyRelevantToOwner;
    Mutable.ReplicationState.store(State, std::memory_order_release);
    return *State;
}

bool FRepLayout::CompareTracked(const UObject& Object, const FCandidates& Candidates, FRepShadow& Shadow,
                                FRepChangeList& Out) const
{
    Out.Reset(this);
    // Most channels of a pass are quiet, with their roles known: only the
    // roles can differ, and they are read against the values kept beside the
    // shadow. That answer takes a few loads; anything else is the full
    // comparison below (which gives the same answer for this case too).
    const int32_t Frame = FSharedCompareFrame::Pass().SharedFrame;
    const FObjectReplicationState* Slot = Object.ReplicationState.load(std::memory_order_acquire);
    // Only this engine puts states into the slot, and only FObjectStates.
    const auto* State = static_cast<const FObjectState*>(Slot);
    if (State && State->LayoutId == LayoutId && Shadow.OwnCandidates == &Candidates &&
        Shadow.OwnRevision == Shadow.Revision && Shadow.LastCandidates == &Candidates && Shadow.IsBoundToId(LayoutId) &&
        State->EvaluatedFrame.load(std::memory_order_acquire) == Frame && State->HasSeen(Candidates) &&
        Shadow.SyncedFrame >= State->ChangedFrame.load(std::memory_order_acquire))
    {
        const FRepObject Target = static_cast<const UObject*>(&Object);
        bool bSame = true;
        for (size_t Position = 0; bSame && Position < Candidates.PerConnection.size(); ++Position)
        {
            const FRepPropertyDef& Def = *Cmds[size_t(Candidates.PerConnection[Position])].Def;
            bSame = Def.GetByteValue(Target, Def.GetterParam) == Shadow.OwnValues[Position];
        }
        if (bSame) return false;
    }
    return CompareTrackedInFull(Object, Candidates, Shadow, Out);
}

bool FRepLayout::CompareTrackedInFull(const UObject& Object, const FCandidates& Candidates, FRepShadow& Shadow,
                                      FRepChangeList& Out) const
{
    Out.Reset(this);
    const int32_t Frame = FSharedCompareFrame::Pass().SharedFrame;
    FObjectState& State = ObjectStateFor(Object);
    if (State.EvaluatedFrame.load(std::memory_order_acquire) != Frame || !State.HasSeen(Candidates))
        Evaluate(State, Object, Candidates, Frame);

    if (!Shadow.IsBoundTo(*this)) Shadow.Bind(*this);
    const bool bQuiet = Shadow.SyncedFrame >= State.ChangedFrame.load(std::memory_order_acquire) &&
                        Shadow.LastCandidates == &Candidates;
    // The newest snapshot, when it holds every value of the record: a shadow
    // that ends this comparison in step can hold it by reference.
    const FObjectSnapshot* const Latest = State.Current.load(std::memory_order_acquire);
    const FObjectSnapshot* Newest = Latest;
    if (Newest != nullptr && !(Candidates.bNamesUnique && Newest->Covers(Candidates.Ordinal))) Newest = nullptr;
    // A shadow held by reference compares the snapshot it holds with the
    // object's values, unless it lags too far behind (it then takes its own
    // copy, which lets the old snapshot go).
    const FObjectSnapshot* Held = Shadow.Ref;
    const bool bByReference = Held != nullptr && Shadow.RefCandidates == &Candidates && Held->StateId == State.Id &&
                              Latest != nullptr && Latest->Generation - Held->Generation <= FObjectState::MaxSnapshotLag;
    if (Held != nullptr && !bByReference && !bQuiet) Shadow.Materialize();

    const FRepObject Target = static_cast<const UObject*>(&Object);
    // Only per-connection values are read through it while the shadow holds
    // a snapshot: the slots hold those.
    FRepShadow::FCursor Sent(Shadow, Candidates.SlotGuess.data());
    FRepOwnCheck Own;
    const bool bOwnKnown =
        Candidates.bOwnBytes && Shadow.OwnCandidates == &Candidates && Shadow.OwnRevision == Shadow.Revision;
    if (bOwnKnown) Own.Known = Shadow.OwnValues.data();
    // Once the per-connection properties were all found unchanged, the
    // shadow holds exactly the values they have now.
    auto RememberOwn = [&] {
        if (!Candidates.bOwnBytes || !Own.bUnchanged || bOwnKnown) return;
        Shadow.OwnCandidates = &Candidates;
        Shadow.OwnRevision = Shadow.Revision;
        Shadow.OwnValues = Own.Now;
    };
    if (bQuiet)
    {
        for (const int32_t Index : Candidates.PerConnection) RepCompareOwnWithShadow(*this, Index, Target, Sent, Own, Out);
        RememberOwn();
        if (Out.IsEmpty()) return false;
        if (Candidates.bNamesUnique)
            Out.InStep = {&Shadow, Shadow.Revision, Frame, &Candidates, &State,
                          Shadow.Ref != nullptr && Shadow.RefCandidates == &Candidates ? Shadow.Ref : Newest};
        return true;
    }
    // The per-connection properties and the values in Moved (ascending),
    // merged in command order; Moved are compared with the shadow unless
    // bKnownChanged says they are changes already.
    const auto CompareMerged = [&](std::span<const int32_t> Moved, bool bKnownChanged) {
        auto Each = Candidates.PerConnection.begin();
        const auto EachEnd = Candidates.PerConnection.end();
        auto Next = Moved.begin();
        while (Each != EachEnd || Next != Moved.end())
        {
            if (Next == Moved.end() || (Each != EachEnd && *Each < *Next))
            {
                RepCompareOwnWithShadow(*this, *Each, Target, Sent, Own, Out);
                ++Each;
                continue;
            }
            if (bKnownChanged)
            {
                FRepChange& Change = Out.Append();
                Change.Index = *Next;
                Change.Name = &Cmds[size_t(*Next)].Def->Name;
                Change.Value.SetMissing();
                Change.Source = &State.Values[size_t(*Next)];
                Change.SlotHint = -1;
            }
            else if (Candidates.IsSelected(*Next))
            {
                RepCompareWithShadow(*this, *Next, State.Values[size_t(*Next)], Sent, Out);
            }
            ++Next;
        }
    };
    // In step at an earlier frame: a tracked value that has not changed since
    // is still equal to the shadow's, so only the changed ones are compared.
    // (Where two commands share a name, both store into one slot, so the
    // shadow is never known in step.)
    const bool bCanBeInStep = Candidates.bNamesUnique;
    const int32_t InStepFrame = bCanBeInStep && Shadow.InStepCandidates == &Candidates && Shadow.InStepState == &State
                                    ? Shadow.InStepFrame
                                    : -1;
    std::span<const int32_t> Changed;
    if (bByReference)
    {
        // The values that differ from the held snapshot's are the same for
        // every shadow holding it: found once per thread and frame.
        CompareMerged(RepChangedFromSnapshot(State, *Held, Candidates, Frame), true);
    }
    else if (InStepFrame >= 0 && InStepFrame >= State.HistoryHorizon && RepChangedSince(State, InStepFrame, Changed))
    {
        // Every evaluation since the shadow was in step is in the state's
        // history: the per-connection properties and the values those
        // evaluations changed, merged in command order.
        CompareMerged(Changed, false);
    }
    else
    {
        for (const int32_t Index : Candidates.Indices)
        {
            if (IsPerConnection(Index))
                RepCompareOwnWithShadow(*this, Index, Target, Sent, Own, Out);
            else if (State.ValueChangedFrame[size_t(Index)] > InStepFrame)
                RepCompareWithShadow(*this, Index, State.Values[size_t(Index)], Sent, Out);
        }
    }
    RememberOwn();
    if (Out.IsEmpty())
    {
        Shadow.SyncedFrame = Frame;
        Shadow.LastCandidates = &Candidates;
        if (bCanBeInStep)
        {
            Shadow.InStepFrame = Frame;
            Shadow.InStepCandidates = &Candidates;
            Shadow.InStepState = &State;
            // Equal to the newest snapshot: hold it instead of an older one
            // (or of the shadow's own copies).
            if (Newest != nullptr) Shadow.Repoint(*Newest, Candidates);
        }
    }
    else if (bCanBeInStep)
    {
        Out.InStep = {&Shadow, Shadow.Revision, Frame, &Candidates, &State, Newest};
    }
    return !Out.IsEmpty();
}

void FRepLayout::Evaluate(FObjectState& State, const UObject& Object, const FCandidates& Candidates, int32_t Frame) const
{
    const FRepObject Target = static_cast<const UObject*>(&Object);
    std::lock_guard Guard(State.Lock);
    if (State.EvaluatedFrame.load(std::memory_order_relaxed) != Frame)
    {
        const int32_t Previous = State.EvaluatedFrame.load(std::memory_order_relaxed);
        bool bChanged = Previous == -1;
        FRepValue& Scratch = RepScratchValue();
        FObjectState::FChangeRecord& Record = State.NextChangeRecord();
        int32_t NumChanged = 0;
        for (const int32_t Index : State.TrackedIndices())
        {
            // Most tracked values are unchanged: only a changed byte value,
            // the one kept, is worth its fingerprint.
            FRepComparable::EvaluateUnsealed(*Cmds[size_t(Index)].Def, Target, Scratch);
            FRepValue& Stored = State.Values[size_t(Index)];
            if (Scratch == Stored) continue;
            if (Scratch.Type == ERepValueType::Bytes) Scratch.SealBytes();
            std::swap(Stored, Scratch);
            State.ValueChangedFrame[size_t(Index)] = Frame;
            if (NumChanged < FObjectState::ChangeRecordCapacity) Record.Indices[size_t(NumChanged)] = Index;
            ++NumChanged;
        }
        if (NumChanged > 0)
        {
            // Tracked in the order they were added: listed in command order.
            if (NumChanged <= FObjectState::ChangeRecordCapacity)
                std::sort(Record.Indices.begin(), Record.Indices.begin() + NumChanged);
            State.CommitChangeRecord(Frame, NumChanged);
            bChanged = true;
        }
        // No thread of an earlier frame still reads a replaced snapshot.
        State.ReleaseRetiredSnapshots();
        if (bChanged && State.bPublishesSnapshots && !State.TrackedIndices().empty())
            State.PublishSnapshot(Frame, nullptr);
        if (bChanged) State.ChangedFrame.store(Frame, std::memory_order_release);
        State.EvaluatedFrame.store(Frame, std::memory_order_release);
        State.PublishFrames();
    }
    if (State.HasSeen(Candidates)) return;
    std::vector<int32_t> Tracked;
    bool bAdded = false;
    for (const int32_t Index : Candidates.Indices)
    {
        if (State.Tracked[size_t(Index)] || IsPerConnection(Index)) continue;
        if (!bAdded) Tracked = State.TrackedIndices();
        FRepComparable::Evaluate(*Cmds[size_t(Index)].Def, Target, State.Values[size_t(Index)]);
        State.Tracked[size_t(Index)] = 1;
        State.ValueChangedFrame[size_t(Index)] = Frame;
        State.TrackedPosition[size_t(Index)] = int32_t(Tracked.size());
        Tracked.push_back(Index);
        bAdded = true;
    }
    if (bAdded)
    {
        State.PublishTracked(std::move(Tracked));
        if (State.bPublishesSnapshots) State.PublishSnapshot(Frame, &Candidates);
        State.ChangedFrame.store(Frame, std::memory_order_release);
        State.PublishFrames();
    }
    else if (const FObjectSnapshot* Newest = State.Current.load(std::memory_order_relaxed))
    {
        // Nothing new to track: the newest snapshot holds every value the
        // record compares.
        Newest->AddCovered(Candidates.Ordinal);
    }
    State.PublishSeen(Candidates);
}

} // namespace vorel
