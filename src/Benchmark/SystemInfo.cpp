#include "Benchmark/SystemInfo.h"

#include "Benchmark/Report.h"
#include "Benchmark/ZenthStatus.h"
#include "Core/BuildProcessor.h"
#include "Core/InvariantNumber.h"
#include "Core/ProcessorCount.h"

#include <fmt/format.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace vorel
{

namespace
{
// The build-description members: what built this program, and whether the
// build is one whose timings mean anything (optimised, not instrumented).
std::string CompilerName()
{
#if defined(__clang__)
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown";
#endif
}

constexpr bool bOptimizedBuild =
#if defined(__OPTIMIZE__)
    true;
#else
    false;
#endif

constexpr bool bSanitizerBuild =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

std::optional<std::string> ReadWholeFile(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File) return std::nullopt;
    std::ostringstream Text;
    Text << File.rdbuf();
    if (File.bad()) return std::nullopt;
    return Text.str();
}

std::optional<uint64_t> ParseLimit(std::string_view Text)
{
    Text = FInvariantNumber::Trim(Text);
    uint64_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt; // also "max"
    return Value;
}
} // namespace

void SystemInfo::Run(Report& Target) { Run(Target, ZenthStatus()); }

void SystemInfo::Run(Report& Target, const IZenthStatus& Zenth)
{
    Report::Section& Section = Target.Begin("system", "This machine");
    Section.Add("cpu", CpuName());
    Section.Add("logicalCores", LogicalCores());
    Section.Add("memoryAvailable", static_cast<double>(MemoryAvailableBytes()) / (1024.0 * 1024.0 * 1024.0), "GiB");
    Section.Add("os", OsDescription());
    Section.Add("runtimeIdentifier", RuntimeIdentifier());
    Section.Add("architecture", Architecture());
    Section.Add("compiler", CompilerName());
    Section.Add("optimizedBuild", bOptimizedBuild);
    Section.Add("sanitizerBuild", bSanitizerBuild);

    bool bDictionaries = false;
    try
    {
        bDictionaries = Zenth.BenchmarkAvailable();
    }
    catch (const std::exception&)
    {
        // A component that fails to start is simply not available here.
    }
    const std::string Decoder = Zenth.DecoderKind();
    const std::string Encoder = Zenth.EncoderKind();
    const bool bOutgoing = Zenth.OutgoingCompressionEnabled();
    Section.Add("zenthDictionaries", bDictionaries);
    Section.Add("zenthDecoder", Decoder);
    Section.Add("zenthEncoder", Encoder);
    Section.Add("zenthOutgoingCompression", bOutgoing);

    if (Decoder == "managed")
    {
        Section.Note(std::string("No Zenth library loaded here: the managed fallback reads client packets") +
                     (Encoder == "managed" ? " and compresses ours (about the library's ratio, ~3x its CPU)."
                                           : ", and ours go uncompressed.") +
                     " `zenth` needs the library and cannot run.");
    }
    else if (!bDictionaries)
    {
        Section.Note("Zenth did not load on this machine and the managed fallback is missing "
                     "(Content/Zenth/KelvoranGameInput.state.br): compressed client packets could not be read at "
                     "all. Every other number here is moot until one of them does.");
    }
    if (!bOutgoing)
    {
        // Outgoing compression is off for one of two reasons, and only one of
        // them is a switch someone can turn.
        if (Encoder == "none")
            Section.Note("Outgoing Zenth compression is off because no Zenth encoder loaded here (neither the "
                         "library nor the managed fallback), so matches send uncompressed.");
        else
            Section.Note("Outgoing Zenth compression is switched OFF in this build (ZenthHandlerComponent's debug "
                         "switch), so matches send uncompressed. `zenth` shows what turning it on would save.");
    }
}

std::string SystemInfo::CpuName()
{
    const std::optional<std::string> Text = ReadWholeFile("/proc/cpuinfo");
    return Text ? CpuNameFromText(*Text) : "unknown";
}

std::string SystemInfo::CpuNameFromText(std::string_view CpuInfo)
{
    std::optional<std::string> ModelName, Board, CpuPart;
    while (!CpuInfo.empty())
    {
        const size_t LineEnd = CpuInfo.find('\n');
        const std::string_view Line = CpuInfo.substr(0, LineEnd);
        CpuInfo.remove_prefix(LineEnd == std::string_view::npos ? CpuInfo.size() : LineEnd + 1);
        const size_t Colon = Line.find(':');
        if (Colon == std::string_view::npos) continue;
        const std::string_view Key = FInvariantNumber::Trim(Line.substr(0, Colon));
        const std::string_view Value = FInvariantNumber::Trim(Line.substr(Colon + 1));
        if (Key == "model name" && !ModelName) ModelName = std::string(Value);
        else if ((Key == "Hardware" || Key == "Model") && !Board) Board = std::string(Value);
        else if (Key == "CPU part" && !CpuPart) CpuPart = std::string(Value);
    }
    if (ModelName) return *ModelName;
    if (Board) return *Board;
    if (CpuPart) return "ARM core part " + *CpuPart;
    return "unknown";
}

int32_t SystemInfo::LogicalCores() { return ProcessorCount(); }

uint64_t SystemInfo::MemoryAvailableBytes()
{
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGE_SIZE);
    uint64_t Physical = Pages > 0 && PageSize > 0 ? static_cast<uint64_t>(Pages) * static_cast<uint64_t>(PageSize) : 0;
    const std::optional<std::string> Cgroup = ReadWholeFile("/proc/self/cgroup");
    const std::optional<uint64_t> Limit = Cgroup ? CgroupMemoryLimit(*Cgroup, ReadWholeFile) : std::nullopt;
    if (Limit && (Physical == 0 || *Limit < Physical)) return *Limit;
    return Physical;
}

std::optional<uint64_t> SystemInfo::CgroupMemoryLimit(std::string_view ProcSelfCgroup, const FReadFile& ReadFile)
{
    std::optional<uint64_t> Lowest;
    auto Consider = [&](const std::string& Path)
    {
        const std::optional<std::string> Text = ReadFile(Path);
        if (!Text) return;
        const std::optional<uint64_t> Limit = ParseLimit(*Text);
        if (Limit && (!Lowest || *Limit < *Lowest)) Lowest = Limit;
    };
    // A limit anywhere up the tree applies to the process, so walk from its
    // own group to the root of the mount.
    auto Walk = [&](const std::string& Mount, std::string_view GroupPath, const std::string& FileName)
    {
        std::string Path(GroupPath);
        while (!Path.empty() && Path.back() == '/') Path.pop_back();
        while (true)
        {
            Consider(Mount + Path + "/" + FileName);
            if (Path.empty()) break;
            Path.resize(Path.rfind('/'));
        }
    };
    while (!ProcSelfCgroup.empty())
    {
        const size_t LineEnd = ProcSelfCgroup.find('\n');
        const std::string_view Line = ProcSelfCgroup.substr(0, LineEnd);
        ProcSelfCgroup.remove_prefix(LineEnd == std::string_view::npos ? ProcSelfCgroup.size() : LineEnd + 1);
        // "hierarchy-id:controllers:path"
        const size_t First = Line.find(':');
        const size_t Second = First == std::string_view::npos ? First : Line.find(':', First + 1);
        if (Second == std::string_view::npos) continue;
        const std::string_view Controllers = Line.substr(First + 1, Second - First - 1);
        const std::string_view GroupPath = Line.substr(Second + 1);
        if (!GroupPath.starts_with('/')) continue;
        if (Line.substr(0, First) == "0" && Controllers.empty())
        {
            Walk("/sys/fs/cgroup", GroupPath, "memory.max");
            continue;
        }
        std::string_view Rest = Controllers;
        while (!Rest.empty())
        {
            const size_t Comma = Rest.find(',');
            if (Rest.substr(0, Comma) == "memory")
            {
                Walk("/sys/fs/cgroup/memory", GroupPath, "memory.limit_in_bytes");
                break;
            }
            Rest.remove_prefix(Comma == std::string_view::npos ? Rest.size() : Comma + 1);
        }
    }
    return Lowest;
}

std::string SystemInfo::OsDescription()
{
    utsname Name{};
    if (uname(&Name) != 0) return "unknown";
    return fmt::format("{} {} {}", Name.sysname, Name.release, Name.version);
}

std::string SystemInfo::RuntimeIdentifier() { return fmt::format("linux-{}", FBuildProcessor::Name); }

std::string SystemInfo::Architecture() { return std::string(FBuildProcessor::Architecture); }

} // namespace vorel
