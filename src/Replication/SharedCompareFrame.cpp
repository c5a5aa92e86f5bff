#include "Replication/SharedCompareFrame.h"

#include "Replication/RepLayout.h"

namespace vorel
{

FSharedCompareFrame& FSharedCompareFrame::Current()
{
    thread_local FSharedCompareFrame State;
    return State;
}

void FSharedCompareFrame::BeginPass(int32_t Frame)
{
    ThreadPass.SharedFrame = Frame;
    ThreadPass.SharedPassActive = Frame != 0;
}

void FSharedCompareFrame::EndPass()
{
    ThreadPass.SharedPassActive = false;
}

FFrameValues* FSharedCompareFrame::ValuesFor(const FRepLayout& Layout, const void* Object)
{
    if (!ThreadPass.SharedPassActive) return nullptr;
    const int32_t SharedFrame = ThreadPass.SharedFrame;
    // A worker serving the passes of several matches meets their frames a
    // little out of order; only a frame far behind the last sweep means the
    // counter started again, and nothing kept belongs to it.
    if (SharedFrame < FramesClearedAt - ClearAfterFrames)
    {
        FrameValuesByObject.clear();
        FramesClearedAt = SharedFrame;
    }
    else if (SharedFrame - FramesClearedAt > ClearAfterFrames)
    {
        // Only the entries of objects this thread has not compared for that
        // long go: emptying the whole table would make every object still
        // replicated allocate its values again in the passes that follow.
        std::erase_if(FrameValuesByObject, [SharedFrame](const auto& Kept) {
            return SharedFrame - Kept.second->Frame > ClearAfterFrames;
        });
        FramesClearedAt = SharedFrame;
    }
    std::unique_ptr<FFrameValues>& Entry = FrameValuesByObject[Object];
    const size_t Num = Layout.Cmds.size();
    if (!Entry || Entry->LayoutId != Layout.Id() || Entry->Values.size() != Num)
    {
        if (!Entry) Entry = std::make_unique<FFrameValues>();
        Entry->LayoutId = Layout.Id();
        Entry->Values.assign(Num, FRepValue());
        Entry->Has.assign(Num, 0);
        Entry->Frame = -1;
    }
    if (Entry->Frame != SharedFrame)
    {
        std::fill(Entry->Has.begin(), Entry->Has.end(), uint8_t(0));
        Entry->Frame = SharedFrame;
    }
    return Entry.get();
}

FSharedPayload* FSharedCompareFrame::PayloadFor(const FRepLayout& Layout, const void* Object)
{
    if (!ThreadPass.SharedPassActive) return nullptr;
    if (!Payloads) Payloads = std::make_unique<std::array<FSharedPayload, PayloadTableSize>>();
    // Objects are at least 16 bytes apart; the bits above pick the entry.
    const uintptr_t Address = reinterpret_cast<uintptr_t>(Object);
    FSharedPayload& Entry = (*Payloads)[((Address >> 4) ^ (Address >> 14)) % PayloadTableSize];
    if (Entry.Object != Object || Entry.LayoutId != Layout.Id() || Entry.Frame != ThreadPass.SharedFrame)
    {
        Entry.Object = Object;
        Entry.LayoutId = Layout.Id();
        Entry.Frame = ThreadPass.SharedFrame;
        Entry.NumLists = 0;
        Entry.NextReplaced = 0;
    }
    return &Entry;
}

} // namespace vorel
