#pragma once

// Test support of the user-interface library: the toolkit started once per test program on the X display
// of the test run, and a recorder of the modal dialogs that the code under test shows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/string.h>

// Starts the toolkit before the first test (registered as a GoogleTest environment by linking this library). From
// then on a message box shown while no VModalDialogRecorder lives fails the test with its text and is answered as
// cancelled, instead of waiting on the test display for a person.
void EnsureWxStarted();
// Runs the pending events and idle handlers until none are left (at most a few rounds).
void PumpEvents();
// Runs the pending events until the condition holds (true) or the limit has passed (false): the wait of a test for
// work that a window does on a thread of its own.
bool PumpEventsUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
// The take-down of the window that a test's set-up made: destroys it and runs the events its destruction leaves. A
// set-up that stopped before making it (the server refused its connection) leaves nothing to destroy.
void DestroyMadeWindow(wxWindow* window);

// One modal dialog that was to be shown: its title and, for message boxes, the message and style.
struct VShownDialog
{
    wxString title;
    wxString message;
    long style = 0;
    // The window the dialog was given as its parent (none for a box of no window).
    wxWindow* parent = nullptr;
};

// While it lives, every modal dialog is recorded instead of being shown and ends with the answer that the
// test gives (by default wxID_OK; a callback may drive the dialog and return the identifier).
class VModalDialogRecorder : public wxModalDialogHook
{
public:
    using Answer = std::function<int(wxDialog*)>;

    explicit VModalDialogRecorder(int answer = wxID_OK);
    explicit VModalDialogRecorder(Answer answer);
    ~VModalDialogRecorder() override;

    const std::vector<VShownDialog>& GetDialogs() const { return dialogs; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    Answer answer;
    std::vector<VShownDialog> dialogs;
};

// The file of a window test's screen capture of that name: in the build folder, where it stays for a look after the
// run, or in the tests' temporary folder when the tree is another user's, who may only read it (CI builds it as root
// and runs the tests as a user who is not root).
std::string CapturePath(const std::string& name);
// Saves the whole screen of the test display into the file with ImageMagick's "import" and tells whether
// the picture holds more than one colour (a window was drawn): captured again, the events running between, until it
// does or half a minute has passed.
bool CaptureScreen(const std::string& path);
// The part of a capture of the whole screen (saved into the file) that the window covers, after the pending
// repaints; an invalid image when nothing could be captured.
wxImage CaptureWindow(const wxWindow& window, const std::string& path);
// The same captured again until the check of the part holds or the limit has passed, the window's frame raised
// before each capture: on the shared display of a loaded machine the X server draws a repaint in its own time, and a
// window of another program may lie over the frame. The last capture.
wxImage CaptureWindowUntil(wxWindow& window, const std::string& path, const std::function<bool(const wxImage&)>& drawn,
                           std::chrono::milliseconds limit = std::chrono::seconds(30));
// The bytes of the image in the file format (PNG, JPEG), as a picture server sends them.
std::vector<std::uint8_t> EncodeImage(const wxImage& image, wxBitmapType type);
// How many pixels of the image lie within the tolerance of the colour in each channel.
long CountPixelsNear(const wxImage& image, const wxColour& colour, int tolerance = 40);
