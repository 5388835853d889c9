// How many threads the program may use for work that splits (frames of a sequence).
#pragma once

namespace platform {

// TARVIK_THREADS when it is a whole number of at least 1, otherwise every core of the host.
// 1 keeps all work on the program's own thread.
int WorkerThreads();

}  // namespace platform
