#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

class FBitWriter;

// A point in a writer to rewind to: the writer's IsError and Num when the mark
// was taken. Popping clears every bit written since, so the writer continues
// exactly as if they had never been written.
struct FBitWriterMark
{
    bool Overflowed = false;
    int64_t Num = 0;

    FBitWriterMark() = default;
    explicit FBitWriterMark(const FBitWriter& Writer);

    // Takes the mark again at the writer's current end.
    void Init(const FBitWriter& Writer);
    // Rewinds Writer to the mark. A mark beyond the writer's end (taken on
    // another writer, or before a Reset) is refused rather than letting the
    // writer point past its buffer.
    void Pop(FBitWriter& Writer) const;

    bool operator==(const FBitWriterMark&) const = default;
    std::string ToString() const;
};

} // namespace vorel
