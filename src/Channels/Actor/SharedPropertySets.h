#pragma once

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Replication/RepNameSet.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

// The property-name sets of actor channels, each distinct one built once and
// then shared read-only by every channel that arrives at it. Channels of one
// class mostly do: every connection that does not own a pawn gets the same
// sets for it. Sharing spares each opening channel the building of two hash
// sets (and their memory, a few KiB per channel), and the candidate record a
// set caches for its layout then serves all its channels at once.
//
// A set is found by the exact sequence of names the channel accepted, in the
// order it accepted them, so the shared set is the very set the channel would
// have built (its iteration order included, which the log lines show).
// Entries live for the process, as the candidate records do: there are as
// many as there are distinct sets, a few per replicated class. Safe to call
// from any thread.
enum class ELifetimeCondition : uint8_t;

// An actor's replicated names as the decision list gave them, with each
// name's lifetime condition (which depends on the name alone).
struct FSharedDeclaredProperties
{
    FReplicatedPropertySet Names;
    // One per name, in the names' order.
    std::vector<ELifetimeCondition> Conditions;
};

namespace SharedPropertySets
{
// The shared copy of these declared names.
const FSharedDeclaredProperties& Declared(const FReplicatedPropertySet& Names);
// The name set of these names, added in this order, for the layout of this
// id (a set is kept per layout, whose candidate record it caches).
const FRepNameSet& NameSet(uint64_t LayoutId, std::span<const std::string_view> Names);
} // namespace SharedPropertySets

} // namespace vorel
