#pragma once

#include <atomic>
#include <cstdint>

namespace vorel
{

// The process-wide counter that tells every connection to look for newly
// relevant actors on its next replication pass: it moves when an actor joins
// a driver's network-actor set, when an actor starts replicating and when a
// dormant actor wakes. Connections remember the value of their last scan and
// rescan once it differs. Only ever incremented; readers may run on the
// replication workers.
class FRelevancyEpoch
{
public:
    static int32_t Current() { return Value.load(std::memory_order_acquire); }
    static void Advance() { Value.fetch_add(1, std::memory_order_acq_rel); }

private:
    static inline std::atomic<int32_t> Value{0};
};

} // namespace vorel
