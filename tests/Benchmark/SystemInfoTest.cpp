#include "Benchmark/SystemInfo.h"

#include "Benchmark/Report.h"
#include "Benchmark/ZenthStatus.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vorel
{
namespace
{

// Two processors of an x86 machine, as the kernel lists them.
constexpr std::string_view CpuInfoX86 = R"(processor	: 0
vendor_id	: GenuineIntel
cpu family	: 6
model		: 154
model name	: 12th Gen Intel(R) Core(TM) i7-1260P
stepping	: 3
flags		: fpu vme de pse tsc msr pae mce cx8

processor	: 1
vendor_id	: GenuineIntel
model name	: a second name that must not win
)";

// A 64-bit Arm board: no "model name", the board in "Hardware" and "Model".
constexpr std::string_view CpuInfoArmBoard = R"(processor	: 0
BogoMIPS	: 108.00
Features	: fp asimd evtstrm crc32 cpuid
CPU implementer	: 0x41
CPU architecture: 8
CPU variant	: 0x0
CPU part	: 0xd08
CPU revision	: 3

Hardware	: BCM2835
Revision	: c03114
Model		: Raspberry Pi 4 Model B Rev 1.4
)";

// An Arm server that only names its core part.
constexpr std::string_view CpuInfoArmServer = "processor\t: 0\r\nCPU implementer\t: 0x41\r\nCPU part\t: 0xd0c\r\n";

TEST(SystemInfo, CpuNameComesFromTheFirstLineThatNamesIt)
{
    const struct
    {
        std::string_view Text;
        const char* Expected;
    } Cases[] = {
        {CpuInfoX86, "12th Gen Intel(R) Core(TM) i7-1260P"},
        {CpuInfoArmBoard, "BCM2835"},
        {CpuInfoArmServer, "ARM core part 0xd0c"},
        {"Hardware : Board X\nmodel name : The Real CPU\n", "The Real CPU"},
        {"Model : Board Y\nHardware : Board Z\n", "Board Y"},
        {"no colon here\n  model name  :  spaced out  \n", "spaced out"},
        {"model name: a: b\n", "a: b"},
        {"", "unknown"},
        {"processor : 0\n", "unknown"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(SystemInfo::CpuNameFromText(Case.Text), Case.Expected) << Case.Text;
}

TEST(SystemInfo, MemoryLimitIsTheLowestOfTheGroupAndItsAncestors)
{
    const std::map<std::string, std::string> Files = {
        {"/sys/fs/cgroup/kubepods/pod1/memory.max", "max\n"},
        {"/sys/fs/cgroup/kubepods/memory.max", "4294967296\n"},
        {"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "2147483648\n"},
    };
    const SystemInfo::FReadFile Read = [&](const std::string& Path) -> std::optional<std::string>
    {
        const auto At = Files.find(Path);
        if (At == Files.end()) return std::nullopt;
        return At->second;
    };
    EXPECT_EQ(SystemInfo::CgroupMemoryLimit("0::/kubepods/pod1\n", Read), 4294967296u);
    EXPECT_EQ(SystemInfo::CgroupMemoryLimit("12:cpu,cpuacct:/docker/abc\n9:memory:/docker/abc\n", Read), 2147483648u);
    EXPECT_EQ(SystemInfo::CgroupMemoryLimit("0::/\n", Read), std::nullopt);
    EXPECT_EQ(SystemInfo::CgroupMemoryLimit("garbage", Read), std::nullopt);
    EXPECT_GT(SystemInfo::MemoryAvailableBytes(), 0u);
}

class FFakeZenth final : public IZenthStatus
{
public:
    FFakeZenth(bool bAvailable, std::string Decoder, std::string Encoder, bool bOutgoing, bool bThrows = false)
        : bAvailable(bAvailable), Decoder(std::move(Decoder)), Encoder(std::move(Encoder)), bOutgoing(bOutgoing),
          bThrows(bThrows)
    {
    }
    bool BenchmarkAvailable() const override
    {
        if (bThrows) throw std::runtime_error("start-up failed");
        return bAvailable;
    }
    std::string DecoderKind() const override { return Decoder; }
    std::string EncoderKind() const override { return Encoder; }
    bool OutgoingCompressionEnabled() const override { return bOutgoing; }

private:
    bool bAvailable;
    std::string Decoder, Encoder;
    bool bOutgoing, bThrows;
};

struct FSystemRun
{
    std::vector<std::string> Names;
    std::vector<std::string> Notes;
    FReportValue Dictionaries;
};

FSystemRun RunWith(const IZenthStatus& Zenth)
{
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(nullptr);
    Report Results;
    SystemInfo::Run(Results, Zenth);
    Report::SetOut(Previous);
    const Report::Section& Section = Results.Sections().at(0);
    EXPECT_EQ(Section.Key(), "system");
    FSystemRun Run;
    for (const auto& Metric : Section.Metrics())
    {
        Run.Names.push_back(Metric.Name);
        if (Metric.Name == "zenthDictionaries") Run.Dictionaries = Metric.Value;
    }
    Run.Notes = Section.Notes();
    return Run;
}

const std::string ManagedNote = "No Zenth library loaded here: the managed fallback reads client packets";
const std::string MissingNote = "Zenth did not load on this machine and the managed fallback is missing "
                                "(Content/Zenth/KelvoranGameInput.state.br): compressed client packets could not be "
                                "read at all. Every other number here is moot until one of them does.";
const std::string SwitchNote = "Outgoing Zenth compression is switched OFF in this build (ZenthHandlerComponent's "
                               "debug switch), so matches send uncompressed. `zenth` shows what turning it on would "
                               "save.";
const std::string NoEncoderNote = "Outgoing Zenth compression is off because no Zenth encoder loaded here (neither "
                                  "the library nor the managed fallback), so matches send uncompressed.";

TEST(SystemInfo, MetricsComeInTheirOrder)
{
    const FSystemRun Run = RunWith(FFakeZenth(true, "native", "native", true));
    const std::vector<std::string> Expected = {
        "cpu",      "logicalCores",   "memoryAvailable", "os",
        "runtimeIdentifier", "architecture", "compiler", "optimizedBuild",
        "sanitizerBuild", "zenthDictionaries", "zenthDecoder", "zenthEncoder",
        "zenthOutgoingCompression"};
    EXPECT_EQ(Run.Names, Expected);
}

TEST(SystemInfo, NotesFollowWhatTheCompressionComponentReports)
{
    const struct
    {
        FFakeZenth Zenth;
        std::vector<std::string> Notes;
    } Cases[] = {
        {FFakeZenth(true, "native", "native", true), {}},
        {FFakeZenth(false, "managed", "managed", true),
         {ManagedNote + " and compresses ours (about the library's ratio, ~3x its CPU). `zenth` needs the library "
                        "and cannot run."}},
        {FFakeZenth(false, "managed", "none", false),
         {ManagedNote + ", and ours go uncompressed. `zenth` needs the library and cannot run.", NoEncoderNote}},
        {FFakeZenth(false, "none", "none", false), {MissingNote, NoEncoderNote}},
        // An encoder is loaded, so only the switch can have turned it off.
        {FFakeZenth(true, "native", "native", false), {SwitchNote}},
        {FFakeZenth(false, "managed", "managed", false),
         {ManagedNote + " and compresses ours (about the library's ratio, ~3x its CPU). `zenth` needs the library "
                        "and cannot run.",
          SwitchNote}},
    };
    for (const auto& Case : Cases) EXPECT_EQ(RunWith(Case.Zenth).Notes, Case.Notes);
}

TEST(SystemInfo, AComponentThatFailsToStartCountsAsNotAvailable)
{
    const FSystemRun Run = RunWith(FFakeZenth(true, "none", "none", false, true));
    EXPECT_EQ(Run.Dictionaries, FReportValue(false));
    EXPECT_EQ(Run.Notes, (std::vector<std::string>{MissingNote, NoEncoderNote}));
}

} // namespace
} // namespace vorel
