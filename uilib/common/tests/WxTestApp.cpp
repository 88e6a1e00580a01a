#include "uilib/common/tests/WxTestApp.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/SocketTemporaryFolder.h"
#include "uilib/common/VBackgroundFetch.h"
#include "uilib/common/VProgressWindow.h"

#include <wx/mstream.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <unistd.h>

namespace
{
// How many recorders live: while one does, the test answers the boxes.
int recordersAlive = 0;

// A message box that no recorder of the test answers would wait on the test display for a person, and the test with
// it until ctest's time limit: under the tests it fails the test at once with the box's text, and is answered as
// cancelled so that the test goes on to its end. It is the first hook registered, asked after every later one.
class VUnexpectedBoxes : public wxModalDialogHook
{
public:
    VUnexpectedBoxes() { Register(); }
    ~VUnexpectedBoxes() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        const auto* box = dynamic_cast<const wxMessageDialogBase*>(dialog);
        if (recordersAlive > 0 || box == nullptr)
            return wxID_NONE;
        std::string text = "a message box that no test answers: [" + box->GetTitle().utf8_string() + ": " +
                           box->GetMessage().utf8_string();
        if (!box->GetExtendedMessage().empty())
            text += " " + box->GetExtendedMessage().utf8_string();
        text += "]";
        std::fprintf(stderr, "%s\n", text.c_str());
        ADD_FAILURE() << text;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class WxEnvironment : public testing::Environment
{
public:
    void SetUp() override { EnsureWxStarted(); }
    void TearDown() override
    {
        if (wxTheApp != nullptr)
        {
            PumpEvents();
            VBackgroundFetch::CloseAll();
            wxEntryCleanup();
        }
    }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new WxEnvironment);

// A connection to the X server, tried for two seconds. An X server started without -noreset starts over when its
// last client leaves and refuses connections meanwhile, so the connection is held while the toolkit opens its own.
struct VDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using VHeldDisplay = std::unique_ptr<Display, VDisplayCloser>;

VHeldDisplay HoldDisplay()
{
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return VHeldDisplay(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

// The toolkit ends the program with status 1 and no word when the X server goes away (the test X server of a shell
// that ended before the test program): all its tests may have passed. The test program tells why it ends.
int TellTheLostDisplay(Display*)
{
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "the test X server %s went away: the test program ends (a display that lives as long as the "
                         "tests is needed)\n",
                 display != nullptr ? display : "");
    std::_Exit(1);
}
} // namespace

void EnsureWxStarted()
{
    if (wxTheApp != nullptr)
        return;
    static int argc = 1;
    static char name[] = "uilib_tests";
    static char* argv[] = {name, nullptr};
    platform::KeepTemporaryFolderShortForSockets();
    wxApp::SetInstance(new wxApp());
    const VHeldDisplay held = HoldDisplay();
    if (!held || !wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "the toolkit does not start: is DISPLAY set to the test X server?\n");
        std::abort();
    }
    // After the toolkit's own handler, set as it opened the display.
    XSetIOErrorHandler(&TellTheLostDisplay);
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // The tests run every caller at the programs' delay of an operation's progress window, so that they show what
    // the callers do before their window is due; TG_PROGRESS_SHOW_DELAY_MS runs them at another (0: every window at
    // once). A test that looks at the window while a short run lasts sets zero itself.
    if (const char* delay = std::getenv("TG_PROGRESS_SHOW_DELAY_MS"))
        VProgressWindow::SetShowDelay(std::chrono::milliseconds(std::atoi(delay)));
    static VUnexpectedBoxes unexpectedBoxes;
    // A failed toolkit check would open a box on the shared display and wait; it fails the test instead.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
        {
            ADD_FAILURE() << "toolkit assertion " << cond.utf8_string() << " in " << func.utf8_string() << " at "
                          << file.utf8_string() << ":" << line << ": " << msg.utf8_string();
        });
}

void PumpEvents()
{
    for (int round = 0; round < 20; ++round)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        if (!wxTheApp->HasPendingEvents())
            break;
    }
}

void DestroyMadeWindow(wxWindow* window)
{
    if (window != nullptr)
        window->Destroy();
    PumpEvents();
}

bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

VModalDialogRecorder::VModalDialogRecorder(int answer)
    : VModalDialogRecorder(Answer([answer](wxDialog*) { return answer; }))
{
}

VModalDialogRecorder::VModalDialogRecorder(Answer answer) : answer(std::move(answer))
{
    ++recordersAlive;
    Register();
}

VModalDialogRecorder::~VModalDialogRecorder()
{
    Unregister();
    --recordersAlive;
}

int VModalDialogRecorder::Enter(wxDialog* dialog)
{
    VShownDialog shown;
    shown.title = dialog->GetTitle();
    shown.parent = dialog->GetParent();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
    {
        shown.message = box->GetMessage();
        shown.style = box->GetMessageDialogStyle();
        if (shown.title.empty())
            shown.title = box->GetTitle();
    }
    // The native folder and file dialogs keep their title as the message they were built with.
    if (auto* folder = dynamic_cast<wxDirDialogBase*>(dialog))
        shown.message = folder->GetMessage();
    if (auto* file = dynamic_cast<wxFileDialogBase*>(dialog))
        shown.message = file->GetMessage();
    if (shown.title.empty())
        shown.title = shown.message;
    dialogs.push_back(shown);
    return answer(dialog);
}

std::string CapturePath(const std::string& name)
{
    const std::filesystem::path build(UILIB_TEST_OUTPUT_DIR);
    return (::access(build.c_str(), W_OK) == 0 ? build / name : TemporaryScratchPath("tg-capture-", "-" + name))
        .string();
}

namespace
{
// One capture of the whole screen into the file: whether it holds more than one colour.
bool CaptureScreenOnce(const std::string& path)
{
    PumpEvents();
    // The picture is read by another client of the X server: every drawing request of this one is done first.
    XSync(wxGetX11Display(), False);
    const std::string command = "import -window root '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    wxImage image;
    if (!image.LoadFile(path) || !image.IsOk())
        return false;
    const unsigned char* data = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 1; i < pixels; ++i)
        if (data[3 * i] != data[0] || data[3 * i + 1] != data[1] || data[3 * i + 2] != data[2])
            return true;
    return false;
}
} // namespace

bool CaptureScreen(const std::string& path)
{
    // A window just shown is mapped and painted by the X server and the toolkit in their own time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CaptureScreenOnce(path))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    return true;
}

wxImage CaptureWindow(const wxWindow& window, const std::string& path)
{
    if (!CaptureScreen(path))
        return wxImage();
    wxImage screen;
    if (!screen.LoadFile(path))
        return wxImage();
    const wxRect area = window.GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    return area.IsEmpty() ? wxImage() : screen.GetSubImage(area);
}

wxImage CaptureWindowUntil(wxWindow& window, const std::string& path, const std::function<bool(const wxImage&)>& drawn,
                           std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    wxImage shown;
    do
    {
        wxGetTopLevelParent(&window)->Raise();
        window.Refresh();
        window.Update();
        shown = CaptureWindow(window, path);
    } while (!(shown.IsOk() && drawn(shown)) && std::chrono::steady_clock::now() < deadline);
    return shown;
}

long CountPixelsNear(const wxImage& image, const wxColour& colour, int tolerance)
{
    if (!image.IsOk())
        return 0;
    const unsigned char* data = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    long near = 0;
    for (long i = 0; i < pixels; ++i)
        near += std::abs(data[3 * i] - colour.Red()) <= tolerance &&
                std::abs(data[3 * i + 1] - colour.Green()) <= tolerance &&
                std::abs(data[3 * i + 2] - colour.Blue()) <= tolerance;
    return near;
}

std::vector<std::uint8_t> EncodeImage(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    std::vector<std::uint8_t> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
