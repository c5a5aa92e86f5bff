#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// A time span as the benchmark's settings carry it: seconds, fractions allowed.
using FTimeSpan = std::chrono::duration<double>;

// Pieces of the records' text form "Type { Field = value, Other = value }".
class RecordText
{
public:
    // "True" / "False".
    static std::string Bool(bool Value);
    // Shortest text that reads back as the same double.
    static std::string Double(double Value);
    // "[-][d.]hh:mm:ss[.fffffff]".
    static std::string TimeSpan(FTimeSpan Value);
    // The text itself, or "none".
    static std::string Optional(const std::optional<std::string>& Value);
    // "***" when there is a secret, else "none": secrets never reach a text form.
    static std::string Secret(const std::optional<std::string>& Value);
    // "[a, b, c]".
    static std::string List(const std::vector<std::string>& Items);
    static std::string List(const std::vector<int32_t>& Items);
};

} // namespace vorel
