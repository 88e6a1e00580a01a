// The report windows on the test display with the real web engine: the page is loaded and drawn (checked on a
// screen capture), the preview's buttons end it with their identifiers, and the viewer saves the page source as
// UTF-8 into the file the save dialog names.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/filedlg.h>
#include <wx/timer.h>
#include <wx/sstream.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/reports/VReportPreview.h"
#include "uilib/reports/VReportView.h"

namespace
{
// A page of the suite's form with a block of pure red that the capture finds.
const char* const PAGE = "<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=utf-8\">\n<title>Ведомость</title>\n</head>\n\n<body>\n<h3>Ведомость отступлений</h3>"
                         "<div style=\"background: #ff0000; width: 300px; height: 150px\"></div>"
                         "<table><tr><td>Путь 1 &amp; ПЧ-7</td></tr></table>\n</body>\n</html>\n";

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A path of the test's folders as wide text (the suite's file names are UTF-8 whatever the locale).
std::wstring Wide(const std::filesystem::path& path)
{
    return StringToWString(path.string());
}

// Runs the events until the engine shows the page's heading (at most a minute), asking the engine every 50 ms.
bool WaitShown(wxWebView* view)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end)
    {
        PumpEvents();
        wxString text;
        if (!view->IsBusy() && view->RunScript(wxS("document.body ? document.body.innerText : ''"), &text) &&
            text.Contains(wxString::FromUTF8("Ведомость отступлений")))
            return true;
        wxMilliSleep(50);
    }
    return false;
}

// The red block of the page inside the window's part of a screen capture, captured again until the expected part of
// it is drawn: the test display is shared with the windows of other test programs, and the web engine draws in its
// own time.
long RedPixels(wxWindow& window, const std::string& name, long expected)
{
    const wxImage shown =
        CaptureWindowUntil(window, CapturePath(name),
                           [&](const wxImage& image) { return CountPixelsNear(image, *wxRED, 30) >= expected; });
    return CountPixelsNear(shown, *wxRED, 30);
}

// The pixels of the page's red block, less a tenth for its antialiased edges.
constexpr long RED_BLOCK = 300 * 150 * 9 / 10;


// The top-level windows of the display, by their titles: the print dialog of the web engine is a window of GTK's
// own that the toolkit does not know.
class VDisplayWindows
{
public:
    VDisplayWindows() : display(XOpenDisplay(nullptr)) {}
    ~VDisplayWindows()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    VDisplayWindows(const VDisplayWindows&) = delete;
    VDisplayWindows& operator=(const VDisplayWindows&) = delete;

    // A mapped top-level window with the title, or 0.
    Window Find(const std::string& title) const
    {
        if (display == nullptr)
            return 0;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            XTextProperty name;
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable ||
                XGetWMName(display, children[i], &name) == 0)
                continue;
            if (name.value != nullptr && title == reinterpret_cast<const char*>(name.value))
                found = children[i];
            XFree(name.value);
        }
        XFree(children);
        return found;
    }
    // Asks the window to close, as a window manager's close box does.
    void Close(Window window) const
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

private:
    Display* display;
};

class ReportWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        parent = new wxFrame(nullptr, wxID_ANY, wxS("parent"), wxPoint(100, 80), wxSize(1300, 900));
        parent->Show();
    }
    void TearDown() override { DestroyMadeWindow(parent); }

    wxFrame* parent = nullptr;
};
} // namespace

TEST_F(ReportWindows, ThePreviewShowsThePageFittedAndCentredAndEndsByItsButtons)
{
    struct Case
    {
        const char* name;
        std::function<void(wxDialog&)> act;
        int result;
    };
    const auto press = [](int id)
    {
        return [id](wxDialog& dialog)
        { dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(id))); };
    };
    const std::vector<Case> cases{
        {"Продолжить", press(wxID_OK), wxID_OK},
        {"Отмена", press(wxID_CANCEL), wxID_CANCEL},
        {"close box", [](wxDialog& dialog) { dialog.Close(); }, wxID_CANCEL},
        {"Escape",
         [](wxDialog& dialog)
         {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&dialog);
             dialog.HandleWindowEvent(key);
         },
         wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxStringInputStream html(wxString::FromUTF8(PAGE));
        VReportPreview preview(parent, html, wxString::FromUTF8("Результат сравнения"));
        EXPECT_EQ(preview.GetTitle(), wxString::FromUTF8("Результат сравнения"));
        const wxButton* ok = dynamic_cast<wxButton*>(preview.FindWindow(wxID_OK));
        const wxButton* cancel = dynamic_cast<wxButton*>(preview.FindWindow(wxID_CANCEL));
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->GetLabel(), wxString::FromUTF8("Продолжить"));
        EXPECT_EQ(cancel->GetLabel(), wxString::FromUTF8("Отмена"));
        // Fitted to the 1000 by 700 view with its border and the button row, not 0.9 of the display.
        EXPECT_EQ(preview.GetWebView()->GetSize(), wxSize(1000, 700));
        EXPECT_LE(preview.GetClientSize().GetWidth(), 1030);
        EXPECT_LE(preview.GetClientSize().GetHeight(), 790);
        const wxPoint centre = preview.GetRect().GetPosition() + preview.GetSize() / 2;
        const wxPoint parentCentre = parent->GetRect().GetPosition() + parent->GetSize() / 2;
        EXPECT_NEAR(centre.x, parentCentre.x, 40);
        EXPECT_NEAR(centre.y, parentCentre.y, 40);
        bool shown = false;
        long red = 0;
        int result = 0;
        dialog_test::RunModal(preview,
                              [&]
                              {
                                  shown = WaitShown(preview.GetWebView());
                                  if (c.result == wxID_OK)
                                      red = RedPixels(preview, "report_preview.png", RED_BLOCK);
                                  c.act(preview);
                              },
                              result);
        EXPECT_TRUE(shown);
        if (c.result == wxID_OK)
        {
            EXPECT_GT(red, RED_BLOCK);
        }
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(ReportWindows, TheViewOpensMaximisedWithItsToolsAndShowsTheFile)
{
    TempFolder folder;
    const std::filesystem::path page = folder.Write("Ведомость 1.html", PAGE);
    auto* view = new VReportView(parent, wxString(L"file://" + Wide(page)), wxString::FromUTF8("Отступления"));
    view->Show();
    ASSERT_TRUE(WaitShown(view->GetWebView()));
    EXPECT_TRUE(view->IsMaximized());
    EXPECT_EQ(view->GetTitle(), wxString::FromUTF8("Отступления"));
    wxToolBar* tools = view->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetToolsCount(), 2u);
    EXPECT_EQ(tools->GetToolShortHelp(VReportView::ID_SAVE), wxString::FromUTF8("Сохранить"));
    EXPECT_EQ(tools->GetToolShortHelp(VReportView::ID_PRINT), wxString::FromUTF8("Печать"));
    EXPECT_LT(tools->GetScreenPosition().y, view->GetWebView()->GetScreenPosition().y);
    ASSERT_NE(view->GetStatusBar(), nullptr);
    EXPECT_EQ(view->GetStatusBar()->GetStatusText(), wxString());
    EXPECT_GT(view->GetStatusBar()->GetScreenPosition().y, view->GetWebView()->GetScreenPosition().y);
    EXPECT_EQ(view->GetProposedFileName(), wxString::FromUTF8("Ведомость 1.html"));
    // The test display has no window manager to maximise the window: it is given a size of its own to be seen.
    view->SetSize(wxRect(0, 0, 900, 600));
    view->SendSizeEvent();
    EXPECT_TRUE(PumpEventsUntil([&] { return view->GetWebView()->GetSize().GetHeight() >= 400; },
                                std::chrono::seconds(30)));
    EXPECT_GT(RedPixels(*view, "report_view.png", RED_BLOCK), RED_BLOCK);
    view->Destroy();
}

TEST_F(ReportWindows, SaveWritesThePageSourceAsUtf8IntoTheChosenFileOfTheReportFolder)
{
    TempFolder folder;
    const std::filesystem::path page = folder.Write("Ведомость 1.html", PAGE);
    auto* view = new VReportView(parent, wxString(L"file://" + Wide(page)), wxString::FromUTF8("Отступления"));
    view->Show();
    ASSERT_TRUE(WaitShown(view->GetWebView()));
    const auto clickSave = [view]
    {
        wxCommandEvent click(wxEVT_TOOL, VReportView::ID_SAVE);
        click.SetEventObject(view->GetToolBar());
        view->GetToolBar()->HandleWindowEvent(click);
    };

    const std::filesystem::path saved = folder.Path() / "копия.html";
    wxString message, directory, name;
    long style = 0;
    {
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                auto* files = dynamic_cast<wxFileDialog*>(shown);
                if (files == nullptr)
                    return int(wxID_CANCEL);
                message = files->GetMessage();
                directory = files->GetDirectory();
                name = files->GetFilename();
                style = files->GetWindowStyle();
                files->SetPath(wxString(Wide(saved)));
                return int(wxID_OK);
            });
        clickSave();
        EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
    }
    EXPECT_EQ(message, wxString::FromUTF8("Сохранить ведомость"));
    EXPECT_EQ(directory, wxString(VDirectory::Instance().GetReportDir().GetFullName()));
    EXPECT_EQ(name, wxString::FromUTF8("Ведомость 1.html"));
    EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
    // The source as the page holds it: UTF-8 as its head declares, no byte-order mark.
    EXPECT_EQ(Read(saved), PAGE);

    // Cancelling writes nothing.
    std::filesystem::remove(saved);
    {
        VModalDialogRecorder dialogs(wxID_CANCEL);
        clickSave();
    }
    EXPECT_FALSE(std::filesystem::exists(saved));

    // A file that cannot be written says so.
    std::vector<VShownDialog> boxes;
    {
        VModalDialogRecorder dialogs;
        EXPECT_FALSE(view->SavePage(wxString(Wide(folder.Path() / "нет" / "x.html"))));
        boxes = dialogs.GetDialogs();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith(wxString::FromUTF8("Не удалось сохранить файл: ")));
    view->Destroy();
}

TEST_F(ReportWindows, PrintOpensTheEnginesPrintDialogOverThePage)
{
    TempFolder folder;
    const std::filesystem::path page = folder.Write("print.html", PAGE);
    auto* view = new VReportView(parent, wxString(L"file://" + Wide(page)), wxString::FromUTF8("Отступления"));
    view->Show();
    ASSERT_TRUE(WaitShown(view->GetWebView()));

    // The engine's dialog runs a loop of its own until it is closed; the timer closes it from inside that loop.
    VDisplayWindows windows;
    bool dialogShown = false;
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   ++ticks;
                   if (const Window dialog = windows.Find("Print"))
                   {
                       dialogShown = true;
                       windows.Close(dialog);
                   }
               });
    timer.Start(100);
    wxCommandEvent click(wxEVT_TOOL, VReportView::ID_PRINT);
    click.SetEventObject(view->GetToolBar());
    view->GetToolBar()->HandleWindowEvent(click);
    timer.Stop();
    EXPECT_TRUE(dialogShown) << ticks << " ticks";
    view->Destroy();
}
