#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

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
    // or unparsable.
    double Number(std::string_view Name, double Default);
    // Number truncated toward zero.
    int32_t Integer(std::string_view Name, int32_t Default);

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
    std::vector<std::string> Words;
};

} // namespace vorel
