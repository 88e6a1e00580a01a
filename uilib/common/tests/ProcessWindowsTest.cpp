// The windows of one process on the shared test display: found by the process id on them while other programs'
// windows, some of the same title, come and go; a window not mapped is not shown.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "baselib/threads/tests/VTestThread.h"
#include "uilib/common/tests/ProcessWindows.h"

namespace
{
const std::string Title = "Окно процесса";

// A top-level window off the screen, so that it covers no window of another test, with the title and the process id
// a toolkit puts on it.
Window MakeWindow(Display* display, pid_t process, const std::string& title, bool mapped)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -50, -50, 10, 10, 0, 0, 0);
    const unsigned long pid = static_cast<unsigned long>(process);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (mapped)
        XMapWindow(display, window);
    return window;
}
} // namespace

TEST(ProcessWindows, OnlyTheMappedWindowsOfTheProcessCountWhileOthersComeAndGo)
{
    Display* own = XOpenDisplay(nullptr);
    ASSERT_NE(own, nullptr);
    const pid_t self = ::getpid();
    // Another program's window of the same title: the process id it carries is not ours.
    const pid_t other = self + 1;
    MakeWindow(own, self, Title, true);
    MakeWindow(own, self, "Скрытое окно", false);
    MakeWindow(own, other, Title, true);
    XSync(own, False);

    // Other tests make and close their windows all the while: a window that is gone by the time it is asked about
    // is no error of the listing.
    std::atomic<bool> stop = false;
    VTestThread churn(
        [&stop, other]
        {
            Display* display = XOpenDisplay(nullptr);
            if (display == nullptr)
                return;
            while (!stop)
            {
                std::vector<Window> windows;
                for (int i = 0; i < 20; ++i)
                    windows.push_back(MakeWindow(display, other, Title, true));
                XSync(display, False);
                for (const Window window : windows)
                    XDestroyWindow(display, window);
                XSync(display, False);
            }
            XCloseDisplay(display);
        });
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(ShownWindowTitles(self), std::vector<std::string>{Title});
        EXPECT_TRUE(ShowsWindowTitled(self, Title));
        EXPECT_TRUE(ShowsWindowTitleWith(self, "процесса"));
        EXPECT_FALSE(ShowsWindowTitled(self, "Скрытое окно"));
    }
    stop = true;
    churn.Join();
    XCloseDisplay(own);
}
