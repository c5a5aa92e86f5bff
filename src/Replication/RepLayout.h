#pragma once

#include "Core/TransparentStringHash.h"
#include "Replication/RepCandidates.h"
#include "Replication/RepChangeList.h"
#include "Replication/RepLayoutCmd.h"
#include "Replication/RepPropertyDef.h"
#include "Replication/RepValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FFrameValues;
class FObjectState;
class FRepNameSet;
class FRepShadow;
class FRepWriter;
class RErederIzuravi;
class UObject;

// A replicated class's properties flattened into commands in the client's
// handle order (handle N is the N-th leaf of a depth-first walk; struct
// members are inlined, arrays stay single commands). Built once from the
// declaration tables and then read by every thread without a lock; only the
// candidate records are added later, under their own lock.
//
// The layout compares an object with a connection's shadow, commits what
// was sent, and writes property blocks (the leaf encodings are in
// FPropertyBlock). Within a shared compare frame comparisons take their
// values from the thread's frame values or from the object's shared state
// (FSharedCompareFrame, FObjectState) instead of calling every getter for
// every connection; the changes found are the same either way.
class FRepLayout
{
public:
    std::vector<FRepLayoutCmd> Cmds;
    std::unordered_map<std::string, int32_t, FTransparentStringHash, std::equal_to<>> NameToIndex;

    explicit FRepLayout(std::span<const FRepPropertyDef> Definitions);
    FRepLayout(std::initializer_list<FRepPropertyDef> Definitions);
    FRepLayout(const FRepLayout&) = delete;
    FRepLayout& operator=(const FRepLayout&) = delete;
    ~FRepLayout();

    // The name of every command in handle order; the list outlives the
    // layout (a shadow bound to it names its values by it).
    const std::vector<std::string>& PropertyNames() const { return *Names; }
    // The first command of a name, or -1.
    int32_t IndexOf(std::string_view Name) const;
    // The first command index of the command's name (itself unless a name repeats).
    int32_t FirstIndexOfName(int32_t Index) const { return FirstOfName[size_t(Index)]; }
    bool IsPerConnection(int32_t Index) const { return PerConnectionFlags[size_t(Index)] != 0; }
    // Unique in the process, never reused by a later layout.
    uint64_t Id() const { return LayoutId; }

    // The commands the set selects, cached in the set while it is unchanged.
    const FCandidates& CandidatesFor(const FRepNameSet& Set) const;
    // The shared record of the set's selection, made on first request.
    const FCandidates& BuildCandidates(const FRepNameSet& Set) const;

    // Fills Out with the changes of the set's properties against the shadow,
    // in command order; false (Out empty) when nothing changed. Binds the
    // shadow; leaves its values unchanged.
    bool CompareProperties(const UObject& Object, const FRepNameSet& Set, FRepShadow& Shadow, FRepChangeList& Out) const;
    // Stores what was sent into the shadow, in list order. Callers commit
    // once the bunch that carried the changes went out: the lost-packet path
    // only re-sends what a sent packet carried, so values committed for a
    // bunch that never left would never reach the client. A list that is not
    // committed is simply found again by the next comparison.
    static void CommitShadowState(const FRepChangeList& Changes, FRepShadow& Shadow);
    // The same for a caller that has no more use for the list's values (it
    // may still read the names and indices): the shadow takes each value
    // instead of copying it, so a byte value's buffer changes hands and the
    // bytes are not copied a second time. The list's values are left
    // missing, and a missing value is never stored: committing the list
    // again stores nothing.
    static void CommitShadowStateTakingValues(FRepChangeList& Changes, FRepShadow& Shadow);
    // Stores the current values of the set's properties without comparing
    // (missing values are skipped).
    void SeedShadowState(const UObject& Object, const FRepNameSet& Set, FRepShadow& Shadow) const;

    void GetComparableValue(const FRepLayoutCmd& Cmd, FRepObject Object, FRepValue& Out) const;
    FRepValue GetComparableValue(const FRepLayoutCmd& Cmd, FRepObject Object) const;

    // The property block of every command whose name is in the set, or
    // whose name is among the changes. A command that cannot be written
    // throws GravikSerializationException; the block is then incomplete.
    void WriteChangedProperties(FRepWriter& Writer, const UObject& Object, const FRepNameSet& Set) const;
    void WriteChangedProperties(FRepWriter& Writer, const UObject& Object, const FRepChangeList& Changes) const;
    // The same into an empty writer, for a connection's update within a shared
    // pass: blocks of the same commands of the same object already written
    // by this thread in this frame are copied from the bits written then,
    // when those bits are the same for every connection (no per-connection
    // property, none that refers to objects or names through the connection's
    // package map, none that logs on its first write); else written.
    void WriteChangedPropertiesShared(FRepWriter& Writer, const UObject& Object, const FRepChangeList& Changes) const;

    // One shared frame per replication pass: the next frame number (1, 2,
    // ...), or 0 when REP_SHARED_COMPARE is exactly "0" in the settings
    // (read at every call).
    static int32_t NewSharedFrame();
    static int32_t NewSharedFrame(const RErederIzuravi& Settings);
    // This thread's frame values of the object in its current frame, or null
    // outside a shared pass.
    FFrameValues* SharedFrameFor(const UObject& Object) const;
    // The skip-unchanged comparison: values evaluated once per frame for
    // every thread, and a shadow known to be in step with an object that has
    // not changed re-checks only its per-connection properties. A shadow in
    // step with an earlier frame (found equal, or given exactly the changes
    // found) compares only the values that changed after it.
    bool CompareTracked(const UObject& Object, const FCandidates& Candidates, FRepShadow& Shadow,
                        FRepChangeList& Out) const;
    void Evaluate(FObjectState& State, const UObject& Object, const FCandidates& Candidates, int32_t Frame) const;

    // REP_SKIP_UNCHANGED: on unless exactly "0", read once from the process
    // settings when first asked.
    static bool SkipUnchangedEnabled();
    // Fixes the switch as if it had been read (tests and tools).
    static void SetSkipUnchangedEnabled(bool bEnabled);

private:
    void Flatten(const FRepPropertyDef& Def);
    void CompareDirect(FRepObject Object, const FCandidates& Candidates, FRepShadow& Shadow, FRepChangeList& Out) const;
    void CompareWithFrame(FRepObject Object, FFrameValues& Frame, const FCandidates& Candidates, FRepShadow& Shadow,
                          FRepChangeList& Out) const;
    FObjectState& ObjectStateFor(const UObject& Object) const;
    bool CompareTrackedInFull(const UObject& Object, const FCandidates& Candidates, FRepShadow& Shadow,
                              FRepChangeList& Out) const;

    // The definitions the commands point into; never changed after construction.
    std::vector<FRepPropertyDef> Definitions;
    const std::vector<std::string>* Names;
    std::vector<int32_t> FirstOfName;
    std::vector<uint8_t> PerConnectionFlags;
    // Per command: its block is the same bits for every connection.
    std::vector<uint8_t> WritesAlikeFlags;
    // Some name is shared by two commands.
    bool bNamesRepeat = false;

    uint64_t LayoutId;
    mutable std::mutex CandidateLock;
    // The records live in a process-wide store (see FCandidates).
    mutable std::unordered_map<std::string, const FCandidates*, FTransparentStringHash, std::equal_to<>> CandidatesByKey;
};

} // namespace vorel
