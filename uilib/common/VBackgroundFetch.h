#pragma once

// Work that waits on a server (each exchange within its own time limit) done on a thread of its own, its end handed
// back to the window on the GUI thread, so that the window repaints and takes input meanwhile. The window owns the
// fetcher as a member: once the window is destroyed, ends still to come are dropped on the GUI thread, and the work
// finishes with what it holds; its thread is joined after it (at the latest when the program ends), never left to
// run on its own. So the work must own (by shared pointers) everything it touches and touch no window; the window
// leaves what a running work uses alone until its end has come (IsBusy).

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class VBackgroundFetch
{
public:
    // What the work raised, or null when it returned.
    using Done = std::function<void(std::exception_ptr error)>;
    // Called by a work on its thread to run a step on the GUI thread (a message, the progress) before the work's
    // end, in the order posted; the steps are dropped once the fetcher has gone.
    using Post = std::function<void(std::function<void()> step)>;

    VBackgroundFetch();
    VBackgroundFetch(const VBackgroundFetch&) = delete;
    VBackgroundFetch& operator=(const VBackgroundFetch&) = delete;

    // Starts the work; done runs on the GUI thread after it, unless the fetcher has gone by then.
    void Run(std::function<void()> work, Done done);
    // The work's way to post steps; it may be called from any thread.
    Post Poster() const;
    // Whether a work started here has not had its end handed back yet.
    bool IsBusy() const { return *running > 0; }
    // Waits, at most for the limit, until no work of any fetcher runs any more and what the works held is released,
    // and joins their threads: true then. The program's end waits so, before the application goes.
    static bool WaitForAll(std::chrono::milliseconds limit);
    // The program's end, from the application's OnExit: waits as WaitForAll (a work is a few exchanges of at most
    // five seconds each, so at most the limit), and from then on no end or step of any work is handed to the
    // application, which is about to go; a work still running finishes with what it holds and its thread is joined
    // at the latest when the program ends.
    static bool CloseAll(std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    // The count of works under way; the threads hold it weakly, so its end tells them the window has gone.
    std::shared_ptr<int> running;
};
