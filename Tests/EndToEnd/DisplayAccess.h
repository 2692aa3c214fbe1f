#pragma once

// An X display opened to another local user of this machine for as long as
// the object lives. A display that xvfb-run starts asks its clients for a
// cookie from a file that only the user who started it may read, so a game
// run as another user could not connect; the server lets that user in by a
// host entry of its own, "localuser:#<uid>" (the tests' users are numbers
// with no names). A display without access control has no need of the
// entry, and takes it all the same.

#include <sys/types.h>

#include <string>

struct _XDisplay;

namespace EndToEnd
{
class FDisplayAccess
{
public:
    // Opens the display named (":7"; DISPLAY's when empty) to User.
    FDisplayAccess(const std::string& Display, uid_t User);
    ~FDisplayAccess();
    FDisplayAccess(const FDisplayAccess&) = delete;
    FDisplayAccess& operator=(const FDisplayAccess&) = delete;

    // Why the user could not be let in; empty when it was.
    const std::string& Refusal() const { return Why; }

private:
    // The connection that added the entry stays open: a server that resets
    // once its last client has left (as xvfb-run's does) drops its host
    // entries with it, before the game may have connected.
    _XDisplay* Server = nullptr;
    // The entry's value, "#<uid>"; empty when this object added none.
    std::string Added;
    std::string Why;
};
} // namespace EndToEnd
