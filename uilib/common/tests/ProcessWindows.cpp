#include "uilib/common/tests/ProcessWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

namespace
{
// A window of another program that goes away between the listing and the questions about it is an X error, which
// the default handler makes the end of the test process.
int IgnoreGoneWindows(Display*, XErrorEvent*)
{
    return 0;
}

// The handler of the calling process (the toolkit's, in a window test) is back once the windows are read.
class VGoneWindowsIgnored
{
public:
    VGoneWindowsIgnored() : previous(XSetErrorHandler(IgnoreGoneWindows)) {}
    ~VGoneWindowsIgnored() { XSetErrorHandler(previous); }
    VGoneWindowsIgnored(const VGoneWindowsIgnored&) = delete;
    VGoneWindowsIgnored& operator=(const VGoneWindowsIgnored&) = delete;

private:
    int (*previous)(Display*, XErrorEvent*);
};

struct VDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct VXFree
{
    void operator()(void* data) const { XFree(data); }
};

// The property's items, none when the window has no such property of the type or is gone.
std::unique_ptr<unsigned char, VXFree> Property(Display* display, Window window, const char* name, Atom type,
                                                unsigned long& count)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    count = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                           &format, &count, &left, &data) != Success)
        return nullptr;
    std::unique_ptr<unsigned char, VXFree> owned(data);
    if (actualType != type)
        count = 0;
    return owned;
}

bool MadeBy(Display* display, Window window, pid_t process)
{
    unsigned long count = 0;
    const auto pid = Property(display, window, "_NET_WM_PID", XA_CARDINAL, count);
    // Xlib hands 32-bit items as longs.
    return pid && count == 1 && static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid.get())) == process;
}

std::string Title(Display* display, Window window)
{
    unsigned long count = 0;
    const auto title = Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), count);
    return title ? std::string(reinterpret_cast<const char*>(title.get()), count) : std::string();
}
} // namespace

std::vector<std::string> ShownWindowTitles(pid_t process)
{
    std::vector<std::string> titles;
    const std::unique_ptr<Display, VDisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return titles;
    const VGoneWindowsIgnored ignored;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count) == 0)
        return titles;
    const std::unique_ptr<Window, VXFree> owned(children);
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            MadeBy(display.get(), children[i], process))
            titles.push_back(Title(display.get(), children[i]));
    }
    // The errors of windows gone meanwhile arrive before the handler of the process is back.
    XSync(display.get(), False);
    return titles;
}

bool ShowsWindowTitled(pid_t process, const std::string& title)
{
    const std::vector<std::string> titles = ShownWindowTitles(process);
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

bool ShowsWindowTitleWith(pid_t process, const std::string& text)
{
    const std::vector<std::string> titles = ShownWindowTitles(process);
    return std::any_of(titles.begin(), titles.end(),
                       [&text](const std::string& title) { return title.find(text) != std::string::npos; });
}
