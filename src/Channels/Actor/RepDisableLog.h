#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel
{

// The diagnostic file of the REP_DISABLE filter, "REP_DISABLE.log" in the
// working directory. Replication workers only queue a line; one writer
// thread appends them (created on the first line, joined at process exit),
// so no worker waits on the disk. A run writes at most MaxLinesPerRun lines,
// the last of them saying that later ones are left out: the filter runs on
// every channel opening, and a long match must not fill the disk.
class FRepDisableLog
{
public:
    static constexpr size_t MaxLinesPerRun = 10000;

    // Queues "[yyyy-MM-dd HH:mm:ss] <ClassName> dropped [<Dropped>]".
    static void Append(std::string_view ClassName, std::string_view Dropped);

    // Waits until every queued line is written (tests).
    static void Flush();

    // The file name, relative to the working directory.
    static constexpr std::string_view FileName = "REP_DISABLE.log";

    // Where the lines go: FileName unless a test points it elsewhere (test
    // processes share one working directory). Takes effect for later lines.
    static void SetPathForTests(std::string Path);
};

} // namespace vorel
