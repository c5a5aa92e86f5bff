#pragma once

#include "Benchmark/Probes/Outcome.h"

#include <boost/asio/awaitable.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <type_traits>

namespace vorel
{

class FHttpClient;

// One request kind of a ramp: what a worker calls with its number, its call
// number and the cancellation signal, and which gives an Outcome.
//
// The load test's kinds are coroutines that run on the HTTP client's threads
// (the pool), so a ramp keeps any number of workers busy on about as many
// threads as cores, each worker on the thread of its connections. A plain
// blocking function is a kind too; a ramp gives each of its workers a thread
// of its own, since a blocking call must not hold a pool thread.
//
// Either form can be called directly (operator()), which blocks until the
// outcome is in; the coroutine form then runs on the pool.
class FRequestOperation
{
public:
    using FBlocking = std::function<Outcome(int32_t Worker, int64_t Call, std::stop_token Cancel)>;
    using FAsync = std::function<boost::asio::awaitable<Outcome>(int32_t Worker, int64_t Call, std::stop_token Cancel)>;

    FRequestOperation() = default;

    template <typename F>
        requires std::is_invocable_r_v<Outcome, const F&, int32_t, int64_t, std::stop_token>
    FRequestOperation(F Blocking) : BlockingForm(std::move(Blocking))
    {
    }

    // A coroutine kind run on Pool's threads; Pool must outlive it.
    static FRequestOperation Async(FHttpClient& Pool, FAsync Operation);

    // Calls the kind once and waits for its outcome; its failures pass.
    Outcome operator()(int32_t Worker, int64_t Call, std::stop_token Cancel) const;

    explicit operator bool() const { return BlockingForm || AsyncForm; }
    bool IsAsync() const { return static_cast<bool>(AsyncForm); }
    FHttpClient* Pool() const { return AsyncPool; }
    // The coroutine of one call; only for an IsAsync kind.
    boost::asio::awaitable<Outcome> Start(int32_t Worker, int64_t Call, std::stop_token Cancel) const
    {
        return AsyncForm(Worker, Call, std::move(Cancel));
    }

private:
    FBlocking BlockingForm;
    FAsync AsyncForm;
    FHttpClient* AsyncPool = nullptr;
};

} // namespace vorel
