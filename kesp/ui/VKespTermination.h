#pragma once

// The end of the program when the system asks it to stop (SIGTERM, or SIGINT from a terminal). The signal is taken
// on the GUI thread, in whatever event loop runs then: every dialog open is cancelled, also the toolkit's native
// message boxes (a start without its database waits in one), later dialogs are not shown, and the main window is
// closed as its exit command would, a running ride stopped and written first.

#include <functional>
#include <vector>

#include <wx/modalhook.h>

class VKespTermination : public wxModalDialogHook
{
public:
    // close: closes the main window, run on the GUI thread once the window is built.
    explicit VKespTermination(std::function<void()> close);
    ~VKespTermination() override;
    VKespTermination(const VKespTermination&) = delete;
    VKespTermination& operator=(const VKespTermination&) = delete;

    // Takes SIGTERM and SIGINT through the application's signal handling.
    void Install();
    bool IsRequested() const { return requested; }
    // What a signal does: cancels the open dialogs and closes the main window, now or once it is built.
    void Request();
    // The main window is there: a request that came while it was being built closes it now. The signals are taken
    // again from the database client, which takes them at its first connection.
    void WindowBuilt();
    // The signals taken again from the database client after a connection of the window made later (through the
    // menu), which may be the client's first; nothing before Install.
    static void TakeBack();

protected:
    // A dialog asked for after the request is not shown: it answers "Отмена".
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    static void OnSignal(int signal);

    std::function<void()> close;
    std::vector<wxDialog*> open;
    bool requested = false;
    bool built = false;
};
