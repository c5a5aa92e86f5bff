#include "Replication/NetFastTArrayBaseState.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

std::optional<int32_t> FNetFastTArrayBaseState::KeyOf(int32_t Id) const
{
    const auto It = std::lower_bound(SortedById.begin(), SortedById.end(), FIdKey{Id, INT32_MIN});
    if (It == SortedById.end() || It->first != Id) return std::nullopt;
    return It->second;
}

void FNetFastTArrayBaseState::Commit()
{
    if (!HasPending) return;
    ArrayReplicationKey = PendingArrayReplicationKey;
    IdToKey.assign(PendingIdToKey.begin(), PendingIdToKey.end());
    SortedById.assign(IdToKey.begin(), IdToKey.end());
    std::sort(SortedById.begin(), SortedById.end());
    DropPending();
}

void FNetFastTArrayBaseState::DropPending()
{
    HasPending = false;
    PendingIdToKey.clear();
    PendingArrayReplicationKey = -1;
}

std::string FNetFastTArrayBaseState::ToString() const
{
    std::string Pairs;
    for (const auto& [Id, Key] : IdToKey) Pairs += fmt::format("{}{}:{}", Pairs.empty() ? "" : ", ", Id, Key);
    return fmt::format("FNetFastTArrayBaseState {{ IdToKey = [{}], ArrayReplicationKey = {}, HasPending = {}, "
                       "PendingArrayReplicationKey = {} }}",
                       Pairs, ArrayReplicationKey, HasPending, PendingArrayReplicationKey);
}

} // namespace vorel
