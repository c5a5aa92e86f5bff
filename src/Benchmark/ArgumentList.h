#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// A value given for an option outside what its reader can use: the program
// refuses the run with the message, as it does an unknown command.
class FUsageError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The values a numeric option may take: from Min (or, with bAboveMin, above
// it) to Max.
struct FNumberRange
{
    double Min = 0;
    double Max = 0;
    bool bAboveMin = false;

    bool Contains(double Value) const { return (bAboveMin ? Value > Min : Value >= Min) && Value <= Max; }
};

// The command-line words, consumed as options are read: reading an option
// removes its words, so what is left decides the command. Words compare
// exactly, case included.
class FArgumentList
{
public:
    FArgumentList() = default;
    explicit FArgumentList(std::vector<std::string> Words) : Words(std::move(Words)) {}

    // The word after the first occurrence of Name (whatever it is, even one that
    // starts with "-"), removing both; none when Name is absent or last, and the
    // list is then unchanged.
    std::optional<std::string> Option(std::string_view Name);
    // Removes the first occurrence of Name; true when there was one.
    bool Flag(std::string_view Name);
    // Option parsed as an invariant floating-point number; Default when absent
    // or unparsable. A number outside Range is a usage error (FUsageError)
    // naming the option and the range.
    double Number(std::string_view Name, double Default, FNumberRange Range);
    // Number truncated toward zero; the truncated value must lie in Range.
    int32_t Integer(std::string_view Name, int32_t Default, FNumberRange Range);
    // The same checks on an option's value without taking it from the list,
    // for an option read only when its command runs: its usage error comes
    // before anything has run.
    void CheckNumber(std::string_view Name, FNumberRange Range) const;
    void CheckInteger(std::string_view Name, FNumberRange Range) const;

    // An invariant floating-point number (white space around, a sign, a point,
    // an exponent; no thousands separators). Only finite values count: "NaN" or
    // an overflow would give every reader a broken tick rate, budget or duration.
    static std::optional<double> ParseNumber(std::string_view Text);
    // Truncates toward zero into the signed 32-bit range; values beyond it are
    // held at its ends instead of wrapping.
    static int32_t TruncateToInt32(double Value);

    bool Empty() const { return Words.empty(); }
    const std::string& Front() const { return Words.front(); }
    void PopFront() { Words.erase(Words.begin()); }
    const std::vector<std::string>& Remaining() const { return Words; }

private:
    // The parsed value (truncated for an integer) when Text parses; a usage
    // error when it lies outside Range.
    static std::optional<double> InRange(std::string_view Name, std::string_view Text, FNumberRange Range,
                                         bool bInteger);
    const std::string* Peek(std::string_view Name) const;

    std::vector<std::string> Words;
};

} // namespace vorel
