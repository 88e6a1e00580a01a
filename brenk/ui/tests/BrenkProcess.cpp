/*
 * Runs the program as a child process and watches the X display until it ends or 90 seconds pass.
 * RunBrenk notes the windows already on the display, spawns the program with its own HOME and its
 * standard error sent to a file, then polls every 100 ms. Each pass first asks whether the child
 * has ended, then sorts the child's new windows by title, counts the known boxes and asks them to
 * close. The other functions are the X queries behind that loop; all share the one display
 * connection that RunBrenk opens and closes.
 */
#include "brenk/ui/tests/BrenkProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "baselib/strlib/Strings.h"
#include "brenk/ui/BrenkInstall.h"

extern char** environ;

namespace
{
// Other tests share the display: a window that goes away between the listing and the question about it is an X
// error, which without a handler of our own ends the test process.
int IgnoreGoneWindows(Display*, XErrorEvent*)
{
    return 0;
}

using namespace std::chrono_literals;

// The UTF-8 title of a window (_NET_WM_NAME), empty without one.
std::string Title(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string title;
    // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of title. A property
    // of another type than UTF8_STRING gives no items, and the title stays empty.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &left, &data) ==
            Success &&
        data != nullptr)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return title;
}

// Sends the WM_DELETE_WINDOW message instead of destroying the window, so the program goes through
// its own close handling and the code after the box still runs.
void AskToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The process that made a window (_NET_WM_PID, which the toolkit sets on its top-level windows), 0 without one.
pid_t WindowPid(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    // Xlib hands over items of format 32 as longs, eight bytes each on a 64-bit system, so the
    // value is read as an unsigned long and only then narrowed to pid_t.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

// The shown top-level windows of the program that were not there before it started; the windows of tests running
// at the same time on the display are not its.
std::vector<Window> NewWindows(Display* display, const std::set<Window>& before, pid_t program)
{
    std::vector<Window> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (before.count(children[i]) == 0 && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && !Title(display, children[i]).empty() &&
            WindowPid(display, children[i]) == program)
            found.push_back(children[i]);
    }
    XFree(children);
    return found;
}

// Taken unfiltered, hidden and untitled windows included: one that was there before the start and
// is shown later still counts as old.
std::set<Window> AllWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::set<Window> all;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
        all.insert(children, children + count);
    XFree(children);
    return all;
}
} // namespace

VBrenkRun RunBrenk(const std::vector<std::string>& arguments, const std::filesystem::path& home)
{
    VBrenkRun run;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        run.standardError = "no display";
        return run;
    }
    XSetErrorHandler(IgnoreGoneWindows);
    const std::set<Window> before = AllWindows(display);

    // The inherited HOME is left out of the copy, so the child finds exactly one, the test's.
    std::vector<std::string> variables{"HOME=" + home.string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!std::string(*variable).starts_with("HOME="))
            variables.emplace_back(*variable);
    // envp and argv point into the strings of variables and words, which must not grow or change
    // from here until the spawn.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{BRENK_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::filesystem::path errors = home / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        XCloseDisplay(display);
        run.standardError = "the program did not start";
        return run;
    }
    std::set<Window> closed;
    const auto end = std::chrono::steady_clock::now() + 90s;
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
        {
            run.ended = true;
            break;
        }
        for (const Window window : NewWindows(display, before, pid))
        {
            const std::string title = Title(display, window);
            int* const boxes = title == "Ошибка"                                  ? &run.errorBoxes
                               : title == WStringToUtf8(InstallPasswordTitle) ? &run.passwordBoxes
                                                                              : nullptr;
            // A window of another title is only noted, not closed. If it keeps the program
            // running, the loop goes on to the time limit and the run comes back with ended false.
            if (boxes == nullptr)
            {
                run.otherWindow = true;
                continue;
            }
            // A box may still be there at the next pass. The set lets it count once, while the
            // request to close is repeated until it is gone.
            if (closed.insert(window).second)
                ++*boxes;
            AskToClose(display, window);
        }
        std::this_thread::sleep_for(100ms);
    }
    // A program past the limit is killed and reaped, and exitCode stays -1. One that a signal
    // ended has ended true, but also keeps -1, because only a normal exit carries a code.
    if (!run.ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    XCloseDisplay(display);
    std::ifstream in(errors, std::ios::binary);
    run.standardError.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}
