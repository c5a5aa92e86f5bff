#include "Benchmark/Probes/RequestOperation.h"

#include "Benchmark/Probes/HttpClient.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <stdexcept>

namespace vorel
{

FRequestOperation FRequestOperation::Async(FHttpClient& Pool, FAsync Operation)
{
    FRequestOperation Made;
    Made.AsyncForm = std::move(Operation);
    Made.AsyncPool = &Pool;
    return Made;
}

Outcome FRequestOperation::operator()(int32_t Worker, int64_t Call, std::stop_token Cancel) const
{
    if (BlockingForm) return BlockingForm(Worker, Call, std::move(Cancel));
    if (!AsyncForm) throw std::logic_error("a request kind without an operation was called");
    // On the thread a ramp would give this worker.
    const int32_t Threads = AsyncPool->ThreadCount();
    return boost::asio::co_spawn(AsyncPool->Executor(static_cast<int32_t>(static_cast<uint32_t>(Worker) % static_cast<uint32_t>(Threads))),
                                 AsyncForm(Worker, Call, std::move(Cancel)), boost::asio::use_future)
        .get();
}

} // namespace vorel
