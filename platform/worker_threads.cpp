/*
 * Turns the host's core count and an environment setting into a thread count from 1 to 256.
 */
#include "platform/worker_threads.h"

#include <thread>

#include "platform/environment.h"

namespace platform {

int WorkerThreads() {
    constexpr long kMost = 256;
    // hardware_concurrency returns 0 when the number is unknown.
    const long cores = static_cast<long>(std::thread::hardware_concurrency());
    long n = EnvInteger("TARVIK_THREADS", cores > 0 ? cores : 1);
    if (n < 1) n = cores > 0 ? cores : 1;
    return static_cast<int>(n > kMost ? kMost : n);
}

}  // namespace platform
