#include "DisplayAccess.h"

#include <X11/Xlib.h>

#include <string>
#include <string_view>
#include <utility>

namespace EndToEnd
{
namespace
{
constexpr std::string_view LocalUser = "localuser";

// A refused change of the host list is an answer, not a reason to end the
// test program, which is what Xlib's own handler does.
int IgnoreError(Display* /*Server*/, XErrorEvent* /*Error*/)
{
    return 0;
}

// The host entry "localuser:<Value>", which points into what it holds.
class FLocalUserEntry
{
public:
    explicit FLocalUserEntry(std::string_view InValue) : Value(InValue)
    {
        Address.type = Type.data();
        Address.typelength = int(Type.size());
        Address.value = Value.data();
        Address.valuelength = int(Value.size());
        Host.family = FamilyServerInterpreted;
        Host.length = int(sizeof(Address));
        Host.address = reinterpret_cast<char*>(&Address);
    }
    FLocalUserEntry(const FLocalUserEntry&) = delete;
    FLocalUserEntry& operator=(const FLocalUserEntry&) = delete;

    XHostAddress* Get() { return &Host; }

private:
    std::string Type{LocalUser};
    std::string Value;
    XServerInterpretedAddress Address{};
    XHostAddress Host{};
};

struct FHostLook
{
    // Whether the server lets in only those who show a cookie or are listed.
    bool bControlled = false;
    // Whether it lists the entry "localuser:<Value>".
    bool bListed = false;
};

// A round trip: every request sent before it has been taken.
FHostLook LookUpHosts(Display* Server, std::string_view Value)
{
    int Count = 0;
    Bool bEnabled = False;
    XHostAddress* Hosts = XListHosts(Server, &Count, &bEnabled);
    FHostLook Look{bEnabled == True, false};
    for (int Index = 0; Index < Count && !Look.bListed; ++Index)
    {
        if (Hosts[Index].family != FamilyServerInterpreted)
        {
            continue;
        }
        const auto* Address = reinterpret_cast<const XServerInterpretedAddress*>(Hosts[Index].address);
        Look.bListed = std::string_view(Address->type, size_t(Address->typelength)) == LocalUser &&
                       std::string_view(Address->value, size_t(Address->valuelength)) == Value;
    }
    if (Hosts)
    {
        XFree(Hosts);
    }
    return Look;
}
} // namespace

FDisplayAccess::FDisplayAccess(const std::string& DisplayName, uid_t User)
{
    XSetErrorHandler(IgnoreError);
    Server = XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str());
    if (!Server)
    {
        Why = "the display cannot be opened";
        return;
    }
    std::string Value = "#" + std::to_string(User);
    // An entry that another holder added stays its own to remove.
    const FHostLook Before = LookUpHosts(Server, Value);
    if (!Before.bControlled || Before.bListed)
    {
        return;
    }
    FLocalUserEntry Entry(Value);
    XAddHost(Server, Entry.Get());
    if (!LookUpHosts(Server, Value).bListed)
    {
        Why = "the X server refused the host entry " + std::string(LocalUser) + ":" + Value;
        return;
    }
    Added = std::move(Value);
}

FDisplayAccess::~FDisplayAccess()
{
    if (!Server)
    {
        return;
    }
    // A server that never resets would keep the user's way in.
    if (!Added.empty())
    {
        FLocalUserEntry Entry(Added);
        XRemoveHost(Server, Entry.Get());
    }
    XCloseDisplay(Server);
}
} // namespace EndToEnd
