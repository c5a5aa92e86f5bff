#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace vorel
{

// Holds the current version of something that readers on any thread take
// whole and writers replace whole: a reader keeps the version it took alive
// for as long as it holds it, however often it is replaced meanwhile.
//
// A small lock guards the pointer: the library's atomic shared_ptr releases
// its internal lock after a load with relaxed order, a race by the memory
// model that ThreadSanitizer reports. Taking a version costs one uncontended
// lock and a reference; IsSet answers without either.
template <typename T>
class TSnapshotCell
{
public:
    std::shared_ptr<const T> Load() const
    {
        std::lock_guard Lock(Gate);
        return Value;
    }

    // The version replaced is released after the lock, by its last holder.
    void Store(std::shared_ptr<const T> Next)
    {
        const bool bSet = Next != nullptr;
        {
            std::lock_guard Lock(Gate);
            Value.swap(Next);
        }
        Set.store(bSet, std::memory_order_release);
    }

    // Whether a version is held, without taking it (it may be replaced or
    // cleared a moment later).
    bool IsSet() const { return Set.load(std::memory_order_acquire); }

private:
    mutable std::mutex Gate;
    std::shared_ptr<const T> Value;
    std::atomic<bool> Set{false};
};

} // namespace vorel
