#pragma once

#include "Replication/RepValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FRepLayout;

// One thread's cached getter values of one object in one shared frame.
class FFrameValues
{
public:
    uint64_t LayoutId = 0;
    std::vector<FRepValue> Values;
    std::vector<uint8_t> Has;
    int32_t Frame = -1;
};

// One thread's property blocks of one object written in one shared frame,
// by the commands they hold: a few lists (owners and non-owners differ),
// the oldest replaced when more arrive.
struct FSharedPayload
{
    static constexpr size_t MaxLists = 4;
    struct FWritten
    {
        std::vector<int32_t> Indices;
        std::vector<uint8_t> Bytes;
        int64_t NumBits = 0;
    };
    const void* Object = nullptr;
    uint64_t LayoutId = 0;
    int32_t Frame = -1;
    size_t NumLists = 0;
    size_t NextReplaced = 0;
    std::array<FWritten, MaxLists> Lists;
};

// The shared frame a thread works in, and whether a shared pass runs on it.
struct FSharedPassState
{
    int32_t SharedFrame = 0;
    bool SharedPassActive = false;
};

// The calling thread's part of a replication pass with shared comparison:
// the frame it works in, whether a shared pass runs on it, and its frame
// values per object. Each thread has its own, so nothing here takes a lock.
class FSharedCompareFrame
{
public:
    // Every this many frames, the entries of objects not compared in the
    // last this many frames go (objects no longer replicated, or replicated
    // on another thread now).
    static constexpr int32_t ClearAfterFrames = 600;

    // The pass this thread works in. Kept apart from the table, in a
    // thread-local that needs no construction, because every comparison
    // reads it.
    static FSharedPassState& Pass() { return ThreadPass; }

    std::unordered_map<const void*, std::unique_ptr<FFrameValues>> FrameValuesByObject;
    // The frame of the last sweep.
    int32_t FramesClearedAt = 0;

    static FSharedCompareFrame& Current();

    // What the net driver does on every thread that replicates in a pass:
    // the pass's frame (0: no sharing), then the end of the thread's part.
    static void BeginPass(int32_t Frame);
    static void EndPass();

    // The frame values of Object for Layout in the current frame, or null
    // outside a shared pass.
    FFrameValues* ValuesFor(const FRepLayout& Layout, const void* Object);

    // The thread's written blocks of Object for Layout in the current frame
    // (emptied when they were of another object, layout or frame), or null
    // outside a shared pass. A small table picked by address: the thread
    // replicates its connections one after the other, each visiting the same
    // actors, so the entry an update asks for is one this thread used a
    // connection ago, still in its caches; a collision only costs a write.
    FSharedPayload* PayloadFor(const FRepLayout& Layout, const void* Object);

private:
    static constexpr size_t PayloadTableSize = 1024;
    std::unique_ptr<std::array<FSharedPayload, PayloadTableSize>> Payloads;

    static inline constinit thread_local FSharedPassState ThreadPass{};
};

// Begins a thread's part of a shared pass and ends it on scope exit.
class FSharedPassScope
{
public:
    explicit FSharedPassScope(int32_t Frame) { FSharedCompareFrame::BeginPass(Frame); }
    ~FSharedPassScope() { FSharedCompareFrame::EndPass(); }
    FSharedPassScope(const FSharedPassScope&) = delete;
    FSharedPassScope& operator=(const FSharedPassScope&) = delete;
};

} // namespace vorel
