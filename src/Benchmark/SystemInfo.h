#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class Report;
class IZenthStatus;

// The "system" section: what machine the numbers were taken on and whether
// packet compression can work here.
class SystemInfo
{
public:
    // Adds the section "system" with the component of this build.
    static void Run(Report& Target);
    static void Run(Report& Target, const IZenthStatus& Zenth);

    // The processor's name from /proc/cpuinfo, "unknown" when none is found.
    static std::string CpuName();
    // The same from the file's text: "model name", else "Hardware"/"Model",
    // else "ARM core part " and the "CPU part" value, else "unknown".
    static std::string CpuNameFromText(std::string_view CpuInfo);

    // Logical processors this process may run on.
    static int32_t LogicalCores();

    // Physical memory, or the process's cgroup limit when that is lower.
    static uint64_t MemoryAvailableBytes();
    // The lowest memory limit of the process's cgroup and its ancestors (v2
    // "memory.max" or v1 "memory.limit_in_bytes"), given /proc/self/cgroup's
    // text and a file reader; none when no limit is set.
    using FReadFile = std::function<std::optional<std::string>(const std::string& Path)>;
    static std::optional<uint64_t> CgroupMemoryLimit(std::string_view ProcSelfCgroup, const FReadFile& ReadFile);

    // Kernel name, release and version as uname reports them.
    static std::string OsDescription();
    // Fixed at build time: "linux-x64", "linux-arm64", ...
    static std::string RuntimeIdentifier();
    // Fixed at build time: "X64", "Arm64", ...
    static std::string Architecture();
};

} // namespace vorel
