#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel
{

// What one client holds of one fast array: the id-to-key pairs and the
// array key it was last sent, and the state written into a bunch that has
// not been sent yet. Owned by the actor channel, keyed by the array's
// property name; touched by one thread at a time.
class FNetFastTArrayBaseState
{
public:
    using FIdKey = std::pair<int32_t, int32_t>;

    // In the array order of the write they came from.
    std::vector<FIdKey> IdToKey;
    int32_t ArrayReplicationKey = -1;

    bool HasPending = false;
    std::vector<FIdKey> PendingIdToKey;
    int32_t PendingArrayReplicationKey = -1;

    // Whether this client was ever sent the array.
    bool WasSent() const { return ArrayReplicationKey != -1 || !IdToKey.empty(); }
    // The key this client holds for an id.
    std::optional<int32_t> KeyOf(int32_t Id) const;

    // The bunch that carried the pending delta was sent: it becomes what the
    // client holds. Nothing without a pending delta.
    void Commit();
    // The bunch was not sent: the next write compares with the committed
    // state again and so repeats the delta in full.
    void DropPending();

    std::string ToString() const;

private:
    // IdToKey sorted by id, for KeyOf.
    std::vector<FIdKey> SortedById;
};

} // namespace vorel
