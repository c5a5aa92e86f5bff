#include "Benchmark/Report.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace vorel
{
namespace
{

// Points the report's console at a string for the life of the object.
class FCapturedOut
{
public:
    FCapturedOut() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FCapturedOut() { Report::SetOut(Previous); }
    std::string Text() const { return Writer.Text(); }

private:
    FStringConsoleWriter Writer;
    FConsoleWriter* Previous;
};

FLocalDateTime At(int64_t UnixSeconds, int64_t Nanoseconds, int32_t OffsetSeconds)
{
    return FLocalDateTime{std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::seconds(UnixSeconds) + std::chrono::nanoseconds(Nanoseconds))),
                          OffsetSeconds};
}

rapidjson::Document Parse(const std::string& Text)
{
    rapidjson::Document Document;
    Document.Parse(Text.c_str(), Text.size());
    EXPECT_FALSE(Document.HasParseError()) << Text;
    return Document;
}

TEST(Report, FormatGivesTheConsoleFormOfEachKind)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const struct
    {
        FReportValue Value;
        std::string Expected;
    } Cases[] = {
        {FReportValue(), "-"},
        {123.456, "123"},
        {12.345, "12.3"},
        {1.2345, "1.23"},
        {-500.0, "-500.00"},
        {100.0, "100"},
        {99.99, "100.0"}, // the decimals follow the value before rounding
        {9.999, "10.00"},
        {0.0, "0.00"},
        {1.5f, "1.50"},
        {std::nan(""), "NaN"},
        {Inf, "Infinity"},
        {-Inf, "-Infinity"},
        {true, "yes"},
        {false, "no"},
        {int32_t{-42}, "-42"},
        {int64_t{12345678901234}, "12345678901234"},
        {"text", "text"},
        {uint64_t{18446744073709551615u}, "18446744073709551615"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Report::Format(Case.Value), Case.Expected);
}

TEST(Report, PrintsTitlesMetricsAndNotesAsTheyAreAdded)
{
    FCapturedOut Out;
    Report Results;
    Report::Section& Section = Results.Begin("system", "This machine");
    Section.Add("logicalCores", 8);
    Section.Add("memoryAvailable", 7.5, "GiB");
    Section.Add(std::string(40, 'n'), true);
    Section.Note("a note");
    Section.AddTable("steps", {"a"}).Rows.push_back({1});
    EXPECT_EQ(Out.Text(), "\n"
                          "== This machine ==\n"
                          "  logicalCores                       8\n"
                          "  memoryAvailable                    7.50 GiB\n"
                          "  " + std::string(40, 'n') + " yes\n"
                          "  - a note\n");
}

TEST(Report, ConsoleOutputIsSkippedWithoutAWriter)
{
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(nullptr);
    Report Results;
    Results.Begin("k", "t").Add("x", 1);
    EXPECT_EQ(Results.Sections().front().Metrics().size(), 1u);
    Report::SetOut(Previous);
}

TEST(Report, ResultsFileHasTheToolTimesAndSectionsInOrder)
{
    Report Results(At(1'700'000'000, 0, 3600));
    {
        Report::Section& System = Results.Begin("system", "This machine");
        System.Add("logicalCores", 8);
        System.Add("memoryAvailable", 7.5, "GiB");
        Report::Section& Matches = Results.Begin("matches", "Match capacity");
        Report::FTable& Table = Matches.AddTable("steps", {"matches", "players", "error"});
        Matches.AddTable("empty", {"x"});
        Table.Rows.push_back({1, 10.25, FReportValue()});
        Table.Rows.push_back({2}); // shorter than its columns
        Table.Rows.push_back({3, 1.0, "late", "beyond the columns"});
        Matches.Note("first");
        Matches.Note("second");
    }
    const std::string Json = Results.ToJson(At(1'700'000'060, 500'000'000, 3600));
    EXPECT_EQ(Json, R"({
  "tool": "Vorel.Benchmark",
  "startedAt": "2023-11-14T23:13:20+01:00",
  "finishedAt": "2023-11-14T23:14:20.5+01:00",
  "sections": {
    "system": {
      "logicalCores": 8,
      "memoryAvailable": {
        "value": 7.5,
        "unit": "GiB"
      }
    },
    "matches": {
      "tables": {
        "steps": [
          {
            "matches": 1,
            "players": 10.25,
            "error": null
          },
          {
            "matches": 2
          },
          {
            "matches": 3,
            "players": 1.0,
            "error": "late"
          }
        ],
        "empty": []
      },
      "notes": [
        "first",
        "second"
      ]
    }
  }
})");
    Parse(Json);
}

TEST(Report, FloatsAreRoundedToThreeDecimalsHalvesToEven)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const struct
    {
        FReportValue Value;
        const char* Expected; // the JSON text of the value
    } Cases[] = {
        {16.66666, "16.667"},
        {0.0025, "0.002"},
        {0.0015, "0.002"},
        {0.0005, "0.0"},
        {-0.0025, "-0.002"},
        {1e17, "100000000000000000.0"}, // not rounded
        {16.66666f, "16.667"},
        {std::nan(""), "\"NaN\""},
        {Inf, "\"Infinity\""},
        {-Inf, "\"-Infinity\""},
        {int64_t{9007199254740993}, "9007199254740993"},
        {"a\"b", "\"a\\\"b\""},
    };
    for (const auto& Case : Cases)
    {
        Report Results(At(0, 0, 0));
        {
            FCapturedOut Quiet;
            Results.Begin("s", "s").Add("v", Case.Value);
        }
        const std::string Json = Results.ToJson(At(0, 0, 0));
        const std::string Member = "\"v\": ";
        const size_t From = Json.find(Member) + Member.size();
        EXPECT_EQ(Json.substr(From, Json.find('\n', From) - From), Case.Expected) << Report::Format(Case.Value);
        Parse(Json);
    }
}

TEST(Report, TextThatIsNotUtf8StillGivesValidJson)
{
    Report Results(At(0, 0, 0));
    {
        FCapturedOut Quiet;
        Results.Begin("s", "s").Add("cpu", std::string("Vendor \xFF\xC3 x \xC3\xA9"));
    }
    const rapidjson::Document Document = Parse(Results.ToJson(At(0, 0, 0)));
    EXPECT_STREQ(Document["sections"]["s"]["cpu"].GetString(), "Vendor \xEF\xBF\xBD\xEF\xBF\xBD x \xC3\xA9");
}

TEST(Report, TimesCarryUpToSevenFractionDigitsAndTheOffset)
{
    const struct
    {
        FLocalDateTime Time;
        const char* Iso;
        const char* Stamp;
    } Cases[] = {
        {At(1'709'647'629, 123'456'789, 7200), "2024-03-05T16:07:09.1234567+02:00", "20240305-160709"},
        {At(1'709'647'629, 0, 0), "2024-03-05T14:07:09+00:00", "20240305-140709"},
        {At(1'709'647'629, 500'000'000, -12600), "2024-03-05T10:37:09.5-03:30", "20240305-103709"},
        {At(1'709'596'800, 100, 0), "2024-03-05T00:00:00.0000001+00:00", "20240305-000000"},
        {At(1'709'596'799, 0, 20700), "2024-03-05T05:44:59+05:45", "20240305-054459"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Case.Time.ToIso8601(), Case.Iso);
        EXPECT_EQ(Case.Time.ToFileStamp(), Case.Stamp);
    }
}

TEST(Report, WriteJsonReplacesTheFileAndFailsLoudlyOnABadPath)
{
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("vorel-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::filesystem::path Path = Folder / "out.json";
    {
        std::ofstream Old(Path);
        Old << "an older and much longer file that must be gone afterwards";
    }
    Report Results;
    Results.WriteJson(Path);
    std::ifstream File(Path, std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf();
    const rapidjson::Document Document = Parse(Text.str());
    EXPECT_STREQ(Document["tool"].GetString(), "Vorel.Benchmark");
    EXPECT_TRUE(Document["sections"].IsObject());
    EXPECT_NE(Text.str().back(), '\n');
    EXPECT_THROW(Results.WriteJson(Folder / "missing" / "out.json"), std::runtime_error);
    std::filesystem::remove_all(Folder);
}

} // namespace
} // namespace vorel
