#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel
{
namespace
{
using namespace std::chrono_literals;

enum class EStatsExpect
{
    Snapshot,
    None
};

struct FStatsCase
{
    const char* Name;
    std::string Body;
    EStatsExpect Expect;
    double WorkingSet = 0;
    int32_t Processors = 0;
    int32_t Xmpp = 0;
};

std::string StatsBody(std::string_view Process, std::string_view Rest = "")
{
    return std::string("{\"process\":{") + std::string(Process) + "}" + std::string(Rest) + "}";
}

constexpr std::string_view StatsFour = "\"cpuSeconds\":1.5,\"workingSetMiB\":300,\"gcHeapMiB\":12.25,\"processors\":8";

TEST(ServerStats, ParsesTheOverviewStrictly)
{
    const std::string Deep = std::string(64, '[') + std::string(64, ']');
    const std::vector<FStatsCase> Cases = {
        {"four numbers, no xmpp", StatsBody(StatsFour), EStatsExpect::Snapshot, 300, 8, 0},
        {"with xmpp", StatsBody(StatsFour, ",\"xmppClients\":17"), EStatsExpect::Snapshot, 300, 8, 17},
        {"other members ignored", StatsBody(std::string(StatsFour) + ",\"extra\":[1,{\"a\":null}]", ",\"v\":\"x\""),
         EStatsExpect::Snapshot, 300, 8, 0},
        {"repeat counts last", StatsBody(std::string(StatsFour) + ",\"processors\":4"), EStatsExpect::Snapshot, 300, 4, 0},
        {"negative and zero pass", StatsBody("\"cpuSeconds\":-1,\"workingSetMiB\":-0.0,\"gcHeapMiB\":0,\"processors\":-2"),
         EStatsExpect::Snapshot, 0, -2, 0},
        {"xmpp null", StatsBody(StatsFour, ",\"xmppClients\":null"), EStatsExpect::None},
        {"xmpp text", StatsBody(StatsFour, ",\"xmppClients\":\"3\""), EStatsExpect::None},
        {"cpu as text", StatsBody("\"cpuSeconds\":\"1\",\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":1"), EStatsExpect::None},
        {"name case differs", StatsBody("\"CpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":1"), EStatsExpect::None},
        {"heap missing", StatsBody("\"cpuSeconds\":1,\"workingSetMiB\":1,\"processors\":1"), EStatsExpect::None},
        {"process missing", "{\"xmppClients\":1}", EStatsExpect::None},
        {"process a number", "{\"process\":5}", EStatsExpect::None},
        {"array at top", "[" + StatsBody(StatsFour) + "]", EStatsExpect::None},
        {"comment", "/* c */" + StatsBody(StatsFour), EStatsExpect::None},
        {"trailing comma", StatsBody(std::string(StatsFour) + ","), EStatsExpect::None},
        {"empty body", "", EStatsExpect::None},
        {"two documents", StatsBody(StatsFour) + "{}", EStatsExpect::None},
        {"nesting 65 deep", StatsBody(StatsFour, ",\"x\":" + Deep), EStatsExpect::None},
        {"nesting 64 deep", StatsBody(StatsFour, ",\"x\":" + std::string(63, '[') + std::string(63, ']')),
         EStatsExpect::Snapshot, 300, 8, 0},
        {"processors 8.0", StatsBody("\"cpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":8.0"),
         EStatsExpect::None},
        {"processors 8e0", StatsBody("\"cpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":8e0"),
         EStatsExpect::None},
        {"processors beyond 32 bits",
         StatsBody("\"cpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":2147483648"),
         EStatsExpect::None},
        {"xmpp fraction", StatsBody(StatsFour, ",\"xmppClients\":1.5"), EStatsExpect::None},
    };
    const auto At = std::chrono::system_clock::now();
    for (const FStatsCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::optional<ServerStats::Snapshot> Reading = ServerStats::Parse(Case.Body, At);
        ASSERT_EQ(Reading.has_value(), Case.Expect == EStatsExpect::Snapshot);
        if (!Reading) continue;
        EXPECT_EQ(Reading->WorkingSetMiB, Case.WorkingSet);
        EXPECT_EQ(Reading->Processors, Case.Processors);
        EXPECT_EQ(Reading->XmppClients, Case.Xmpp);
        EXPECT_EQ(ServerStats::Ticks(Reading->At), ServerStats::Ticks(At));
    }
}

TEST(ServerStats, SnapshotValueAndTextForm)
{
    const auto At = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    ServerStats::Snapshot A{std::nan(""), 0.0, 1.5, 8, 2, At};
    ServerStats::Snapshot B{std::nan(""), -0.0, 1.5, 8, 2, At};
    EXPECT_EQ(A, B);
    B.XmppClients = 3;
    EXPECT_FALSE(A == B);
    EXPECT_EQ(A.ToString(), "Snapshot { CpuSeconds = NaN, WorkingSetMiB = 0, GcHeapMiB = 1.5, Processors = 8, "
                            "XmppClients = 2, At = 11/14/2023 22:13:20 }");
}

TEST(ServerStats, CpuPercentOverTheInterval)
{
    const auto T0 = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    const ServerStats::Snapshot Earlier{10, 0, 0, 4, 0, T0};
    const ServerStats::Snapshot Later{12, 0, 0, 4, 0, T0 + 1s};
    EXPECT_DOUBLE_EQ(*ServerStats::CpuPercent(Earlier, Later), 50.0);
    EXPECT_FALSE(ServerStats::CpuPercent(Later, Earlier).has_value());
    EXPECT_FALSE(ServerStats::CpuPercent(Earlier, Earlier).has_value());
    EXPECT_FALSE(ServerStats::CpuPercent(std::nullopt, Later).has_value());
    const ServerStats::Snapshot NoProcessors{12, 0, 0, 0, 0, T0 + 1s};
    EXPECT_TRUE(std::isinf(*ServerStats::CpuPercent(Earlier, NoProcessors)));
}

TEST(ServerStats, ReadsTheBackEndsOverview)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    testing::FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "stats-key"});
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    Options.RequestTimeout = 5000ms;
    // A base path of its own does not move the admin route.
    FHttpClient Client(BackEnd.Url("127.0.0.1", "/some/base/"), Options);

    EXPECT_FALSE(ServerStats::ReadAsync({&Client, std::nullopt}, {}).has_value());
    EXPECT_TRUE(BackEnd.Requests().empty());

    const std::optional<ServerStats::Snapshot> Reading = ServerStats::ReadAsync({&Client, "stats-key"}, {});
    ASSERT_TRUE(Reading.has_value());
    EXPECT_GE(Reading->Processors, 1);
    EXPECT_FALSE(ServerStats::ReadAsync({&Client, "wrong"}, {}).has_value());
    EXPECT_FALSE(ServerStats::ReadAsync({&Client, ""}, {}).has_value());
    const std::vector<testing::FLoggedRequest> Log = BackEnd.Requests();
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[0].Target, "/admin/api/overview");
    EXPECT_EQ(Log[2].Header("X-Vorel-Admin-Key"), std::optional<std::string>(""));
    EXPECT_THROW(ServerStats::ReadAsync({&Client, "a\nb"}, {}), FFormatException);

    // A success whose counts the reading cannot hold is no reading, not an
    // error that would end the ramp reading it.
    const char* WrongForms[] = {
        R"({\"process\":{\"cpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":8},\"xmppClients\":4444444444})",
        R"({\"process\":{\"cpuSeconds\":1,\"workingSetMiB\":1,\"gcHeapMiB\":1,\"processors\":8.5}})",
    };
    for (const char* Body : WrongForms)
    {
        SCOPED_TRACE(Body);
        BackEnd.Clear();
        BackEnd.Fault(std::string(R"("path": "/admin/api/overview", "status": 200, "body": ")") + Body + "\"");
        EXPECT_FALSE(ServerStats::ReadAsync({&Client, "stats-key"}, {}).has_value());
        EXPECT_EQ(BackEnd.Requests().size(), 1u);
    }

    std::stop_source Stop;
    Stop.request_stop();
    EXPECT_THROW(ServerStats::ReadAsync({&Client, "stats-key"}, Stop.get_token()), FOperationCanceled);
}

TEST(ServerStats, UnreachableBackEndGivesNone)
{
    FHttpClientOptions Options;
    Options.IoThreads = 1;
    FHttpClient Client(*FHttpUrl::Parse("http://127.0.0.1:1/"), Options);
    EXPECT_FALSE(ServerStats::ReadAsync({&Client, "k"}, {}).has_value());
}

} // namespace
} // namespace vorel
