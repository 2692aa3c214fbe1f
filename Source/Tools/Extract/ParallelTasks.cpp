/*
 * Each thread takes the next index from a shared atomic counter until the index passes Count; the
 * calling thread works too, so only Workers - 1 threads are started.
 */
#include "Tools/Extract/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void RunParallelTasks(size_t Count, unsigned Threads, const std::function<void(size_t)>& Task)
{
    const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t Workers = std::min<size_t>(Threads == 0 ? Cores : Threads, Count);
    std::atomic<size_t> Next{0};
    const auto Work = [&]
    {
        for (size_t Index = Next++; Index < Count; Index = Next++)
        {
            Task(Index);
        }
    };
    // A Count of 0 or 1 also lands here and runs with no extra threads.
    if (Workers <= 1)
    {
        Work();
        return;
    }
    std::vector<std::jthread> Pool;
    for (size_t Worker = 1; Worker < Workers; ++Worker)
    {
        Pool.emplace_back(Work);
    }
    // The jthreads join when Pool goes out of scope, so the call returns only after every task.
    Work();
}
