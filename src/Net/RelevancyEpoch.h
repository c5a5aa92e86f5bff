#pragma once

#include <atomic>
#include <cstdint>

namespace vorel
{

// A driver's counter that tells each of its connections to look for newly
// relevant actors on its next replication pass: it moves when an actor joins
// the driver's network-actor set, when an actor of the driver's world starts
// replicating and when a dormant actor wakes. Connections remember the value
// of their last scan and rescan once it differs. One per driver, so that a
// match spawning actors never makes another match's connections rescan. Only
// ever incremented; readers may run on the replication workers.
class FRelevancyEpoch
{
public:
    int32_t Current() const { return Value.load(std::memory_order_acquire); }
    void Advance() { Value.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<int32_t> Value{0};
};

} // namespace vorel
