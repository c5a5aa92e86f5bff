#include "Benchmark/Report.h"

#include "Core/NumberText.h"

#include <fmt/format.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace vorel
{

void FConsoleWriter::WriteLine(std::string_view Text)
{
    std::string Line;
    Line.reserve(Text.size() + 1);
    Line.append(Text);
    Line.push_back('\n');
    Write(Line);
}

void FFileConsoleWriter::Write(std::string_view Text)
{
    std::lock_guard Guard(Lock);
    std::fwrite(Text.data(), 1, Text.size(), File);
    std::fflush(File);
}

void FStringConsoleWriter::Write(std::string_view Text)
{
    std::lock_guard Guard(Lock);
    Buffer.append(Text);
}

std::string FStringConsoleWriter::Text() const
{
    std::lock_guard Guard(Lock);
    return Buffer;
}

// ---------------------------------------------------------------------------

FLocalDateTime FLocalDateTime::Now()
{
    FLocalDateTime Result;
    Result.Time = std::chrono::system_clock::now();
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Result.Time);
    std::tm Local{};
    if (localtime_r(&Seconds, &Local)) Result.OffsetSeconds = static_cast<int32_t>(Local.tm_gmtoff);
    return Result;
}

namespace
{
struct FCivilTime
{
    int Year;
    unsigned Month, Day;
    int64_t Hours, Minutes, Seconds;
    int64_t Ticks; // 100 ns units within the second
};

FCivilTime ToCivil(const FLocalDateTime& Value)
{
    using namespace std::chrono;
    using FTicks = duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto Local = floor<FTicks>(Value.Time) + seconds(Value.OffsetSeconds);
    const auto Day = floor<days>(Local);
    const year_month_day Date{Day};
    const hh_mm_ss<FTicks> Clock{Local - Day};
    return FCivilTime{static_cast<int>(Date.year()),   static_cast<unsigned>(Date.month()),
                      static_cast<unsigned>(Date.day()), Clock.hours().count(),
                      Clock.minutes().count(),           Clock.seconds().count(),
                      Clock.subseconds().count()};
}
} // namespace

std::string FLocalDateTime::ToIso8601() const
{
    const FCivilTime Civil = ToCivil(*this);
    std::string Text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", Civil.Year, Civil.Month, Civil.Day,
                                   Civil.Hours, Civil.Minutes, Civil.Seconds);
    if (Civil.Ticks != 0)
    {
        std::string Fraction = fmt::format("{:07}", Civil.Ticks);
        while (Fraction.back() == '0') Fraction.pop_back();
        Text += '.';
        Text += Fraction;
    }
    const int32_t OffsetMinutes = OffsetSeconds / 60;
    const int32_t Magnitude = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
    Text += fmt::format("{}{:02}:{:02}", OffsetMinutes < 0 ? '-' : '+', Magnitude / 60, Magnitude % 60);
    return Text;
}

std::string FLocalDateTime::ToFileStamp() const
{
    const FCivilTime Civil = ToCivil(*this);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", Civil.Year, Civil.Month, Civil.Day, Civil.Hours,
                       Civil.Minutes, Civil.Seconds);
}

// ---------------------------------------------------------------------------

namespace
{
std::atomic<FConsoleWriter*> GOut{nullptr};

std::string FormatDouble(double Value)
{
    return FormatFixed(Value, Value >= 100 ? 0 : Value >= 10 ? 1 : 2);
}

// Texts from the machine (processor names, kernel strings) are not guaranteed
// to be UTF-8; a stray byte must not make the results file unreadable.
std::string ValidUtf8(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    size_t I = 0;
    while (I < Text.size())
    {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        size_t Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
        bool bValid = Length != 0 && I + Length <= Text.size();
        uint32_t CodePoint = Length == 1 ? Lead : Length == 2 ? (Lead & 0x1F) : Length == 3 ? (Lead & 0x0F) : (Lead & 0x07);
        for (size_t K = 1; bValid && K < Length; ++K)
        {
            const auto Next = static_cast<unsigned char>(Text[I + K]);
            bValid = (Next & 0xC0) == 0x80;
            CodePoint = (CodePoint << 6) | (Next & 0x3F);
        }
        if (bValid)
        {
            static constexpr uint32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            bValid = CodePoint >= Minimum[Length] && CodePoint <= 0x10FFFF && (CodePoint < 0xD800 || CodePoint > 0xDFFF);
        }
        if (bValid)
        {
            Out.append(Text.substr(I, Length));
            I += Length;
        }
        else
        {
            Out.append("\xEF\xBF\xBD");
            ++I;
        }
    }
    return Out;
}

using FJsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void WriteString(FJsonWriter& Writer, std::string_view Text)
{
    const std::string Valid = ValidUtf8(Text);
    Writer.String(Valid.data(), static_cast<rapidjson::SizeType>(Valid.size()));
}

void WriteFloat(FJsonWriter& Writer, double Value)
{
    if (!std::isfinite(Value))
    {
        WriteString(Writer, FormatDouble(Value));
        return;
    }
    // Three decimals are plenty for every figure and keep the file readable;
    // nearbyint rounds halves to even in the default rounding mode.
    if (std::fabs(Value) < 1e16) Value = std::nearbyint(Value * 1000.0) / 1000.0;
    Writer.Double(Value);
}

void WriteValue(FJsonWriter& Writer, const FReportValue& Value)
{
    std::visit(
        [&](const auto& V)
        {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, std::monostate>) Writer.Null();
            else if constexpr (std::is_same_v<T, bool>) Writer.Bool(V);
            else if constexpr (std::is_same_v<T, int32_t>) Writer.Int(V);
            else if constexpr (std::is_same_v<T, int64_t>) Writer.Int64(V);
            else if constexpr (std::is_same_v<T, double>) WriteFloat(Writer, V);
            else if constexpr (std::is_same_v<T, float>) WriteFloat(Writer, static_cast<double>(V));
            else WriteString(Writer, Report::Format(Value));
        },
        Value.Get());
}
} // namespace

std::string Report::Format(const FReportValue& Value)
{
    return std::visit(
        [](const auto& V) -> std::string
        {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "-";
            else if constexpr (std::is_same_v<T, bool>) return V ? "yes" : "no";
            else if constexpr (std::is_same_v<T, double>) return FormatDouble(V);
            else if constexpr (std::is_same_v<T, float>) return FormatDouble(static_cast<double>(V));
            else if constexpr (std::is_same_v<T, std::string>) return V;
            else return std::to_string(V);
        },
        Value.Get());
}

FConsoleWriter* Report::Out() { return GOut.load(); }
void Report::SetOut(FConsoleWriter* Writer) { GOut.store(Writer); }

void Report::WriteLine(std::string_view Text)
{
    if (FConsoleWriter* Writer = Out()) Writer->WriteLine(Text);
}

Report::Section& Report::Begin(std::string Key, std::string_view Title)
{
    WriteLine("");
    WriteLine(fmt::format("== {} ==", Title));
    return SectionList.emplace_back(std::move(Key));
}

void Report::Section::Add(std::string Name, FReportValue Value, std::optional<std::string> Unit)
{
    std::string Line = fmt::format("  {:<34} {}", Name, Format(Value));
    if (Unit) Line += " " + *Unit;
    MetricList.push_back(FMetric{std::move(Name), std::move(Value), std::move(Unit)});
    WriteLine(Line);
}

void Report::Section::Note(std::string Text)
{
    WriteLine("  - " + Text);
    NoteList.push_back(std::move(Text));
}

Report::FTable& Report::Section::AddTable(std::string Name, std::vector<std::string> Columns)
{
    return TableList.emplace_back(FTable{std::move(Name), std::move(Columns), {}});
}

std::string Report::ToJson(const FLocalDateTime& FinishedAt) const
{
    rapidjson::StringBuffer Buffer;
    FJsonWriter Writer(Buffer);
    Writer.SetIndent(' ', 2);
    Writer.StartObject();
    Writer.Key("tool");
    WriteString(Writer, "Vorel.Benchmark");
    Writer.Key("startedAt");
    WriteString(Writer, StartedAt.ToIso8601());
    Writer.Key("finishedAt");
    WriteString(Writer, FinishedAt.ToIso8601());
    Writer.Key("sections");
    Writer.StartObject();
    for (const Section& Part : SectionList)
    {
        WriteString(Writer, Part.Key());
        Writer.StartObject();
        for (const FMetric& Metric : Part.Metrics())
        {
            WriteString(Writer, Metric.Name);
            if (!Metric.Unit)
            {
                WriteValue(Writer, Metric.Value);
                continue;
            }
            Writer.StartObject();
            Writer.Key("value");
            WriteValue(Writer, Metric.Value);
            Writer.Key("unit");
            WriteString(Writer, *Metric.Unit);
            Writer.EndObject();
        }
        if (!Part.Tables().empty())
        {
            Writer.Key("tables");
            Writer.StartObject();
            for (const FTable& Table : Part.Tables())
            {
                WriteString(Writer, Table.Name);
                Writer.StartArray();
                for (const auto& Row : Table.Rows)
                {
                    Writer.StartObject();
                    const size_t Count = std::min(Row.size(), Table.Columns.size());
                    for (size_t I = 0; I < Count; ++I)
                    {
                        WriteString(Writer, Table.Columns[I]);
                        WriteValue(Writer, Row[I]);
                    }
                    Writer.EndObject();
                }
                Writer.EndArray();
            }
            Writer.EndObject();
        }
        if (!Part.Notes().empty())
        {
            Writer.Key("notes");
            Writer.StartArray();
            for (const std::string& Note : Part.Notes()) WriteString(Writer, Note);
            Writer.EndArray();
        }
        Writer.EndObject();
    }
    Writer.EndObject();
    Writer.EndObject();
    return std::string(Buffer.GetString(), Buffer.GetSize());
}

void Report::WriteJson(const std::filesystem::path& Path) const
{
    const std::string Text = ToJson(FLocalDateTime::Now());
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    if (!File)
        throw std::runtime_error(fmt::format("cannot create the results file '{}': {}", Path.string(),
                                             std::strerror(errno)));
    File.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    File.close();
    if (!File) throw std::runtime_error(fmt::format("cannot write the results file '{}'", Path.string()));
}

} // namespace vorel
