#include "Benchmark/Probes/ServerStats.h"

#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Probes/ProbeJson.h"
#include "Benchmark/RecordText.h"

#include <fmt/format.h>
#include <rapidjson/document.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace vorel
{

namespace
{
// The last member of that name: a repeated name counts by its last occurrence.
const rapidjson::Value* StatsMember(const rapidjson::Value& Object, std::string_view Name)
{
    const rapidjson::Value* Found = nullptr;
    for (auto It = Object.MemberBegin(); It != Object.MemberEnd(); ++It)
        if (std::string_view(It->name.GetString(), It->name.GetStringLength()) == Name) Found = &It->value;
    return Found;
}

// A whole number written without fraction or exponent within 32 bits. The
// parser keeps such a number as an integer; anything it holds as a double was
// written with a fraction or an exponent, or lies beyond 64 bits.
std::optional<int32_t> StatsInt32(const rapidjson::Value& Value)
{
    if (Value.IsInt()) return Value.GetInt();
    return std::nullopt;
}
} // namespace

bool ServerStats::Snapshot::operator==(const Snapshot& Other) const
{
    auto Same = [](double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); };
    return Same(CpuSeconds, Other.CpuSeconds) && Same(WorkingSetMiB, Other.WorkingSetMiB) &&
           Same(GcHeapMiB, Other.GcHeapMiB) && Processors == Other.Processors && XmppClients == Other.XmppClients &&
           Ticks(At) == Ticks(Other.At);
}

std::string ServerStats::Snapshot::ToString() const
{
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(At);
    std::tm Utc{};
    gmtime_r(&Seconds, &Utc);
    return fmt::format("Snapshot {{ CpuSeconds = {}, WorkingSetMiB = {}, GcHeapMiB = {}, Processors = {}, "
                       "XmppClients = {}, At = {:02}/{:02}/{:04} {:02}:{:02}:{:02} }}",
                       RecordText::Double(CpuSeconds), RecordText::Double(WorkingSetMiB), RecordText::Double(GcHeapMiB),
                       Processors, XmppClients, Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_year + 1900, Utc.tm_hour, Utc.tm_min,
                       Utc.tm_sec);
}

int64_t ServerStats::Ticks(std::chrono::system_clock::time_point At)
{
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(At.time_since_epoch())
        .count();
}

std::optional<ServerStats::Snapshot> ServerStats::Parse(std::string_view Body, std::chrono::system_clock::time_point At)
{
    rapidjson::Document Document;
    if (ProbeJson::Parse(Body, Document) || !Document.IsObject()) return std::nullopt;
    const rapidjson::Value* Process = StatsMember(Document, "process");
    if (!Process || !Process->IsObject()) return std::nullopt;

    const rapidjson::Value* Cpu = StatsMember(*Process, "cpuSeconds");
    const rapidjson::Value* WorkingSet = StatsMember(*Process, "workingSetMiB");
    const rapidjson::Value* Heap = StatsMember(*Process, "gcHeapMiB");
    const rapidjson::Value* Processors = StatsMember(*Process, "processors");
    const rapidjson::Value* Xmpp = StatsMember(Document, "xmppClients");
    for (const rapidjson::Value* Each : {Cpu, WorkingSet, Heap, Processors})
        if (!Each || !Each->IsNumber()) return std::nullopt;
    // A present count that is not a number costs the whole reading.
    if (Xmpp && !Xmpp->IsNumber()) return std::nullopt;

    // A count of the wrong form (a fraction, an exponent, beyond 32 bits) is
    // a back end's figure we cannot read: no reading, as for a missing one.
    const std::optional<int32_t> ProcessorCount = StatsInt32(*Processors);
    const std::optional<int32_t> XmppCount = Xmpp ? StatsInt32(*Xmpp) : std::optional<int32_t>(0);
    if (!ProcessorCount || !XmppCount) return std::nullopt;

    Snapshot Reading;
    Reading.CpuSeconds = Cpu->GetDouble();
    Reading.WorkingSetMiB = WorkingSet->GetDouble();
    Reading.GcHeapMiB = Heap->GetDouble();
    Reading.Processors = *ProcessorCount;
    Reading.XmppClients = *XmppCount;
    Reading.At = At;
    return Reading;
}

std::optional<ServerStats::Snapshot> ServerStats::ReadAsync(const BackEnd& Stats, std::stop_token Cancel)
{
    if (!Stats.AdminKey) return std::nullopt;
    if (Stats.AdminKey->find_first_of("\r\n") != std::string::npos)
        throw FFormatException("the admin key holds a line break, which no header value may");
    if (!Stats.Client) return std::nullopt;

    FHttpRequest Request;
    Request.Method = "GET";
    Request.Path = std::string(HttpBench::AdminOverviewPath);
    Request.Headers.emplace_back(std::string(HttpBench::AdminKeyHeader), *Stats.AdminKey);
    constexpr size_t OverviewLimit = 1 << 20;
    FHttpWhole Answer;
    try
    {
        Answer = Stats.Client->Fetch(Request, Cancel, OverviewLimit);
    }
    catch (const FHttpRequestException&)
    {
        return std::nullopt;
    }
    catch (const FHttpIoException&)
    {
        return std::nullopt;
    }
    if (Answer.Status < 200 || Answer.Status > 299) return std::nullopt;
    // An overview beyond the limit is not one whole document.
    if (Answer.bTruncated) return std::nullopt;
    return Parse(Answer.Body, std::chrono::system_clock::now());
}

std::optional<double> ServerStats::CpuPercent(const std::optional<Snapshot>& Earlier, const std::optional<Snapshot>& Later)
{
    if (!Earlier || !Later) return std::nullopt;
    const int64_t Span = Ticks(Later->At) - Ticks(Earlier->At);
    if (Span <= 0) return std::nullopt;
    return (Later->CpuSeconds - Earlier->CpuSeconds) / (static_cast<double>(Span) / 1e7) / Later->Processors * 100.0;
}

} // namespace vorel
