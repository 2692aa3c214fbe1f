/*
 * Counts the holders of ENet, which is shared by the whole process. Only the first StartNetwork
 * initialises ENet, and only the release that brings the count back to zero deinitialises it. A
 * failed initialisation leaves the count at zero.
 */
#include "Coop/Transport/NetworkStart.h"

#include <cstdio>
#include <enet/enet.h>

namespace
{
unsigned gNetworkStartCount = 0;
}

bool StartNetwork()
{
    if (gNetworkStartCount != 0)
    {
        ++gNetworkStartCount;
        return true;
    }
    if (enet_initialize() != 0)
    {
        std::fprintf(stderr, "Cannot start the network (enet_initialize)\n");
        return false;
    }
    gNetworkStartCount = 1;
    return true;
}

void ReleaseNetwork()
{
    // A release with no holder is ignored, so the unsigned count cannot wrap.
    if (gNetworkStartCount == 0)
    {
        return;
    }
    if (--gNetworkStartCount == 0)
    {
        enet_deinitialize();
    }
}

unsigned NetworkStartCount()
{
    return gNetworkStartCount;
}
