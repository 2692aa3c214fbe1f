/*
 * Resolves host text to an IPv4 address. A dotted address is parsed at once; a name is looked up
 * with ENet on a detached thread while the caller waits up to TimeoutMs. The lookup state is
 * shared, so it lives as long as whichever side finishes last.
 */
#include "Coop/Transport/ResolveHost.h"

#include <chrono>
#include <condition_variable>
#include <enet/enet.h>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
struct FLookup
{
    std::mutex Mutex;
    std::condition_variable Done;
    bool bFinished = false;
    std::optional<uint32_t> Address;
};
} // namespace

std::optional<uint32_t> ResolveHostIpv4(const std::string& HostText, uint32_t TimeoutMs)
{
    ENetAddress Address{};
    if (enet_address_set_host_ip(&Address, HostText.c_str()) == 0)
    {
        return Address.host;
    }

    // The helper thread owns a share of the result, so it may finish after
    // we have given up waiting.
    auto Lookup = std::make_shared<FLookup>();
    // HostText is captured by value because the caller's string may already be gone when a late
    // lookup finishes.
    std::thread(
        [Lookup, HostText]
        {
            ENetAddress Found{};
            const bool bResolved = enet_address_set_host(&Found, HostText.c_str()) == 0;
            std::lock_guard Lock(Lookup->Mutex);
            if (bResolved)
            {
                Lookup->Address = Found.host;
            }
            Lookup->bFinished = true;
            Lookup->Done.notify_all();
        })
        .detach();

    std::unique_lock Lock(Lookup->Mutex);
    // The predicate covers spurious wake-ups and a thread that finished before the wait began. On
    // timeout, the result the thread writes later is never read.
    if (!Lookup->Done.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [&] { return Lookup->bFinished; }))
    {
        return std::nullopt;
    }
    return Lookup->Address;
}
