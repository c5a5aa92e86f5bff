#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace vorel
{

// A value built once, on first request, and then shared for the life of its
// owner. The first caller builds it while holding the lock; concurrent first
// callers wait for that one build; every later caller sees the published value
// with one acquire load and no lock. If the build throws, nothing is published
// and the next caller tries again.
template <typename T>
class TPublishedOnce
{
public:
    TPublishedOnce() = default;
    TPublishedOnce(const TPublishedOnce&) = delete;
    TPublishedOnce& operator=(const TPublishedOnce&) = delete;

    template <typename FBuild>
    const T& Get(FBuild&& Build)
    {
        if (const T* Ready = Published.load(std::memory_order_acquire)) return *Ready;
        std::lock_guard Guard(Lock);
        if (const T* Ready = Published.load(std::memory_order_relaxed)) return *Ready;
        Storage = std::make_unique<const T>(std::forward<FBuild>(Build)());
        Published.store(Storage.get(), std::memory_order_release);
        return *Storage;
    }

    bool IsPublished() const { return Published.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<const T*> Published{nullptr};
    std::mutex Lock;
    std::unique_ptr<const T> Storage;
};

} // namespace vorel
