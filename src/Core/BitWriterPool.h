#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel
{

// Byte buffers for bit writers, one pool per thread, so that the writers
// made per bunch and per property block on the replication path (and on its
// worker threads) allocate nothing once the pool is warm, and need no lock.
//
// Buffers come in power-of-two size classes from MinBufferBytes to
// MaxPooledBytes; a request is rounded up to its class. A larger request gets
// a buffer of exactly its size that is freed on return. Every buffer handed
// out is all zeros.
class FBitWriterPool
{
public:
    static constexpr size_t MinBufferBytes = 64;
    static constexpr size_t MaxPooledBytes = 0x100000;
    static constexpr size_t MaxBuffersPerClass = 50;

    FBitWriterPool() = default;
    FBitWriterPool(const FBitWriterPool&) = delete;
    FBitWriterPool& operator=(const FBitWriterPool&) = delete;
    ~FBitWriterPool();

    // The calling thread's pool, created on first use. Null only while the
    // thread is being torn down (a writer destroyed after its thread's pool
    // then simply frees its buffer).
    static FBitWriterPool* Current();

    // A zeroed buffer of at least Bytes bytes (an empty one for 0).
    static std::vector<uint8_t> Rent(size_t Bytes);
    // Gives a buffer back to the calling thread's pool. Only its first
    // DirtyBytes bytes may be non-zero; they are cleared here.
    static void Return(std::vector<uint8_t>&& Buffer, size_t DirtyBytes);

    // The number of buffers this pool keeps for a size class (for tests).
    size_t CountFor(size_t Bytes) const;

private:
    static constexpr size_t NumClasses = 15; // 64 B .. 1 MiB
    static size_t ClassIndex(size_t Bytes);

    std::array<std::vector<std::vector<uint8_t>>, NumClasses> Free;
};

} // namespace vorel
