#include "Benchmark/InterruptHandler.h"

#include <atomic>
#include <cerrno>
#include <semaphore.h>

namespace vorel
{

namespace
{
// POSIX semaphores are the one wake-up that may be posted from a signal
// handler (std::counting_semaphore promises nothing there).
sem_t GWake;
std::atomic<bool> GClosing{false};
} // namespace

void FInterruptHandler::OnSignal(int) { sem_post(&GWake); }

FInterruptHandler::FInterruptHandler(std::stop_source Cancel) : Cancel(std::move(Cancel))
{
    sem_init(&GWake, 0, 0);
    GClosing.store(false);
    Watcher = std::jthread(
        [this]
        {
            while (true)
            {
                if (sem_wait(&GWake) != 0 && errno == EINTR) continue;
                if (GClosing.load()) return;
                this->Cancel.request_stop();
            }
        });
    struct sigaction Action{};
    Action.sa_handler = &FInterruptHandler::OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, &Previous);
}

FInterruptHandler::~FInterruptHandler()
{
    sigaction(SIGINT, &Previous, nullptr);
    GClosing.store(true);
    sem_post(&GWake);
    Watcher.join();
    sem_destroy(&GWake);
}

} // namespace vorel
