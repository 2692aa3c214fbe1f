#pragma once

// Runs independent tasks on a few threads. Each task writes only its own
// results, so the outcome does not depend on the number of threads.

#include <cstddef>
#include <functional>

// Calls Task(i) once for every i below Count, on up to Threads threads (0:
// one per core); returns when all are done.
void RunParallelTasks(size_t Count, unsigned Threads, const std::function<void(size_t)>& Task);
