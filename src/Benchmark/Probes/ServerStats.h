#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace vorel
{

class FHttpClient;

// A number of an answer that is a number but not of the form its field needs
// (a fraction where a count is read, a count beyond 32 bits).
class FFormatException : public std::runtime_error
{
public:
    explicit FFormatException(const std::string& Message) : std::runtime_error(Message) {}
};

// The back end's own process figures, read through its admin API.
class ServerStats
{
public:
    // The client and the admin key of the run. The key is a credential: it
    // goes into the one request header and nowhere else.
    struct BackEnd
    {
        FHttpClient* Client = nullptr;
        std::optional<std::string> AdminKey;
    };

    struct Snapshot
    {
        double CpuSeconds = 0;
        double WorkingSetMiB = 0;
        double GcHeapMiB = 0;
        int32_t Processors = 0;
        int32_t XmppClients = 0;
        // The load generator's clock when the answer had been read.
        std::chrono::system_clock::time_point At;

        // Reals by value (NaN equals NaN, 0 equals -0), At in 100 ns ticks.
        bool operator==(const Snapshot& Other) const;
        std::string ToString() const;
    };

    // One reading, or none when there is no key, the key or the route is
    // refused, the back end is unreachable or the answer is not a whole
    // overview, a figure among them missing or of the wrong kind or form (a
    // count that is not a whole 32-bit number). Cancellation and the client's
    // time-outs pass as FOperationCanceled; a key that cannot be a header
    // value as FFormatException.
    static std::optional<Snapshot> ReadAsync(const BackEnd& Stats, std::stop_token Cancel);

    // The overview answer's body as a snapshot stamped At; the same rules.
    static std::optional<Snapshot> Parse(std::string_view Body, std::chrono::system_clock::time_point At);

    // The back end's processor use between two readings, in percent of all
    // its processors; none when either is missing or time did not move on.
    static std::optional<double> CpuPercent(const std::optional<Snapshot>& Earlier, const std::optional<Snapshot>& Later);

    // Whole 100 ns ticks since the clock's epoch.
    static int64_t Ticks(std::chrono::system_clock::time_point At);
};

} // namespace vorel
