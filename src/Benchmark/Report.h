#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorel
{

// Where the benchmark's own report goes: the real console, kept apart from the
// server's log so that silencing the log never silences the report.
class FConsoleWriter
{
public:
    virtual ~FConsoleWriter() = default;
    virtual void Write(std::string_view Text) = 0;
    // Text and its line break in one write, so lines from threads never interleave.
    void WriteLine(std::string_view Text);
};

// Writes to a stdio stream and flushes each write, so a person watching a long
// step sees its line at once even when the output is piped.
class FFileConsoleWriter final : public FConsoleWriter
{
public:
    explicit FFileConsoleWriter(std::FILE* File) : File(File) {}
    void Write(std::string_view Text) override;

private:
    std::FILE* File;
    std::mutex Lock;
};

// Collects everything written (tests).
class FStringConsoleWriter final : public FConsoleWriter
{
public:
    void Write(std::string_view Text) override;
    std::string Text() const;

private:
    mutable std::mutex Lock;
    std::string Buffer;
};

// A report value keeps its type: the console and the results file print
// integers and floats differently.
class FReportValue
{
public:
    using FStorage = std::variant<std::monostate, bool, int32_t, int64_t, double, float, std::string>;

    FReportValue() = default;
    FReportValue(std::nullopt_t) {}
    FReportValue(bool Value) : Storage(Value) {}
    FReportValue(double Value) : Storage(Value) {}
    FReportValue(float Value) : Storage(Value) {}
    FReportValue(std::string Value) : Storage(std::move(Value)) {}
    FReportValue(std::string_view Value) : Storage(std::string(Value)) {}
    FReportValue(const char* Value) : Storage(std::string(Value)) {}
    // Signed types up to 32 bits stay 32-bit integers, wider ones 64-bit; an
    // unsigned 64-bit value beyond the signed range is kept as its digits.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    FReportValue(T Value)
    {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
            Storage = static_cast<int32_t>(Value);
        else if constexpr (sizeof(T) < 8 || std::is_signed_v<T>)
            Storage = static_cast<int64_t>(Value);
        else if (Value <= static_cast<T>(INT64_MAX))
            Storage = static_cast<int64_t>(Value);
        else
            Storage = std::to_string(Value);
    }
    template <typename T>
    FReportValue(const std::optional<T>& Value)
    {
        if (Value) *this = FReportValue(*Value);
    }

    const FStorage& Get() const { return Storage; }
    bool IsNone() const { return std::holds_alternative<std::monostate>(Storage); }
    bool operator==(const FReportValue&) const = default;

private:
    FStorage Storage;
};

// A local date and time with its offset from UTC.
struct FLocalDateTime
{
    std::chrono::system_clock::time_point Time;
    int32_t OffsetSeconds = 0;

    static FLocalDateTime Now();
    // "2024-03-05T14:07:09.1234567+02:00": up to seven fraction digits, trailing
    // zeros and a zero fraction left out.
    std::string ToIso8601() const;
    // "20240305-140709", the local time in the results file's default name.
    std::string ToFileStamp() const;
    bool operator==(const FLocalDateTime&) const = default;
};

// The benchmark's report: sections of metrics, tables and notes, printed as
// they are added and written as one JSON results file at the end of the run.
class Report
{
public:
    struct FMetric
    {
        std::string Name;
        FReportValue Value;
        std::optional<std::string> Unit;
        bool operator==(const FMetric&) const = default;
    };

    // A table of step rows. Commands add the table first and append rows as
    // results arrive; tables are not printed, only written to the file.
    struct FTable
    {
        std::string Name;
        std::vector<std::string> Columns;
        std::vector<std::vector<FReportValue>> Rows;
    };

    class Section
    {
    public:
        explicit Section(std::string Key) : SectionKey(std::move(Key)) {}

        const std::string& Key() const { return SectionKey; }
        // Appends the metric and prints "  name(padded to 34) value [unit]".
        void Add(std::string Name, FReportValue Value, std::optional<std::string> Unit = std::nullopt);
        // Appends the note and prints "  - text".
        void Note(std::string Text);
        // The returned table stays valid for the life of the report.
        FTable& AddTable(std::string Name, std::vector<std::string> Columns);

        const std::vector<FMetric>& Metrics() const { return MetricList; }
        const std::vector<std::string>& Notes() const { return NoteList; }
        const std::deque<FTable>& Tables() const { return TableList; }

    private:
        std::string SectionKey;
        std::vector<FMetric> MetricList;
        std::vector<std::string> NoteList;
        std::deque<FTable> TableList;
    };

    Report() : Report(FLocalDateTime::Now()) {}
    explicit Report(FLocalDateTime StartedAt) : StartedAt(StartedAt) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Prints an empty line and "== title ==", then appends a new section. The
    // section stays valid for the life of the report.
    Section& Begin(std::string Key, std::string_view Title);

    const std::deque<Section>& Sections() const { return SectionList; }
    const FLocalDateTime& StartedAtTime() const { return StartedAt; }

    // The results file's text with the given finishing time.
    std::string ToJson(const FLocalDateTime& FinishedAt) const;
    // Creates (or replaces) the results file; throws when it cannot be written.
    void WriteJson(const std::filesystem::path& Path) const;

    // Console form of a value: "-" for none, "yes"/"no", floats with 0, 1 or 2
    // decimals by size, "NaN"/"Infinity"/"-Infinity", integers and texts as is.
    static std::string Format(const FReportValue& Value);

    // The console the report prints to, captured by the entry point before the
    // server's log is silenced. Null discards everything.
    static FConsoleWriter* Out();
    static void SetOut(FConsoleWriter* Writer);
    // One whole line on Out, when there is one.
    static void WriteLine(std::string_view Text);

private:
    FLocalDateTime StartedAt;
    std::deque<Section> SectionList;
};

} // namespace vorel
