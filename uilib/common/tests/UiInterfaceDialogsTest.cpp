/*
 * Drives the dialog interfaces that a drawing is given, with no user at the screen. A
 * VModalDialogRecorder made before a Show call answers the modal dialog, either with a fixed
 * button id or through a callback that checks the dialog, fills it in and returns the id. Such a
 * recorder has to be alive while Show runs, hence the inner blocks that end one recorder before
 * the next is made. Each test makes its visible owner window first, so the dialog object declared
 * after it goes before the window does. The progress tests use no recorder and look at the window
 * between calls, and the last test checks that one call hands a drawing its whole set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/textdlg.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/UiInterfaceDialogs.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VwxPropertyDialog.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <chrono>

namespace
{
// The least a drawing offers to take the callbacks: one setter per interface.
struct TestDrawing
{
    void SetSaveFileDialog(std::shared_ptr<VAUISaveFileDialog> d) { saveFile = std::move(d); }
    void SetSelectDirDialog(std::shared_ptr<VAUISelectDirDialog> d) { selectDir = std::move(d); }
    void SetSelectItemDialog(std::shared_ptr<VAUISelectItemDialog> d) { selectItem = std::move(d); }
    void SetProgressDialog(std::shared_ptr<VAUIProgressDialog> d) { progress = std::move(d); }
    void SetPropertyDialog(std::shared_ptr<VAUIPropertyDialog> d) { property = std::move(d); }
    void SetInputDialog(std::shared_ptr<VAUIInputDialog> d) { input = std::move(d); }
    void SetImageView(std::shared_ptr<VAUIImageView> d) { imageView = std::move(d); }
    void SetWebView(std::shared_ptr<VAUIWebView> d) { webView = std::move(d); }
    // These start null, so a pointer found set after InstallUiInterfaces shows that its setter was
    // called.
    std::shared_ptr<VAUISaveFileDialog> saveFile;
    std::shared_ptr<VAUISelectDirDialog> selectDir;
    std::shared_ptr<VAUISelectItemDialog> selectItem;
    std::shared_ptr<VAUIProgressDialog> progress;
    std::shared_ptr<VAUIPropertyDialog> property;
    std::shared_ptr<VAUIInputDialog> input;
    std::shared_ptr<VAUIImageView> imageView;
    std::shared_ptr<VAUIWebView> webView;
};

// A shown top-level window to own the dialogs of one test. The raw pointer is good as long as this
// object lives; the toolkit deletes the window itself after Destroy.
class Frame
{
public:
    Frame() : frame(new wxFrame(nullptr, wxID_ANY, "graph")) { frame->Show(); }
    ~Frame()
    {
        // Destroy only marks a top-level window for deletion, which the toolkit does from its
        // event loop. Without the pumping the window would linger into the next test.
        frame->Destroy();
        PumpEvents();
    }
    wxFrame* frame;
};
} // namespace

TEST(InputDialog, OkKeepsTheTextAndCancelTheDefault)
{
    Frame owner;
    VInputDialog input(owner.frame);
    {
        // The callback sees the default "10" already in the field, types "25" over it and
        // confirms, so the value read below can only come from the dialog.
        VModalDialogRecorder typed(
            [](wxDialog* dialog)
            {
                auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
                EXPECT_EQ(entry->GetValue(), "10");
                entry->SetValue("25");
                return wxID_OK;
            });
        EXPECT_TRUE(input.Show(L"Шаг", L"10"));
        EXPECT_EQ(typed.GetDialogs()[0].title, wxString::FromUTF8("Шаг"));
    }
    EXPECT_EQ(input.GetValue(), L"25");
    VModalDialogRecorder cancelled(wxID_CANCEL);
    // A cancelled call leaves its own default, "7", and not the "25" confirmed in the call before.
    EXPECT_FALSE(input.Show(L"Шаг", L"7"));
    EXPECT_EQ(input.GetValue(), L"7");
}

TEST(SelectItemDialog, PreselectsTheValueAndKeepsTheConfirmedChoice)
{
    Frame owner;
    VSelectItemDialog select(owner.frame);
    select.SetItems({L"Уровень", L"Рихтовка", L"Шаблон"});
    struct Case
    {
        const wchar_t* value;
        int preselected;
    };
    // The match is by the whole text with its case: "Рихтовка" is row 1, while an unknown text and
    // the lower-case "рихтовка" both fall back to row 0.
    for (const Case& c : {Case{L"Рихтовка", 1}, Case{L"нет такого", 0}, Case{L"рихтовка", 0}})
    {
        // One object serves all three cases, so each pass has to replace the "Шаблон" that the
        // pass before left as the value.
        select.SetValue(c.value);
        VModalDialogRecorder pick(
            [&](wxDialog* dialog)
            {
                auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
                EXPECT_EQ(choice->GetSelection(), c.preselected);
                EXPECT_EQ(dialog->GetParent(), owner.frame);
                // Row 2 is preselected in none of the cases, so the value and index read
                // afterwards prove that the choice was taken over.
                choice->SetSelection(2);
                return wxID_OK;
            });
        EXPECT_TRUE(select.Show(L"Параметр", L"Выберите параметр"));
        EXPECT_EQ(select.GetValue(), L"Шаблон");
        EXPECT_EQ(select.GetSelection(), 2);
    }
}

TEST(SelectItemDialog, EmptyListGivesFalseAndAHiddenParentNoOwner)
{
    Frame owner;
    VSelectItemDialog select(owner.frame);
    EXPECT_EQ(select.GetSelection(), -1);
    select.SetValue(L"было");
    {
        // The recorder would answer OK, so the false result comes from the empty list and not from
        // a cancel. The value and the index -1 stay as they were.
        VModalDialogRecorder ok(wxID_OK);
        EXPECT_FALSE(select.Show(L"Параметр", L"Выберите"));
    }
    EXPECT_EQ(select.GetValue(), L"было");
    EXPECT_EQ(select.GetSelection(), -1);
    // A hidden window cannot serve as the owner: the dialog is expected to open with no parent at
    // all.
    owner.frame->Hide();
    select.SetItems({L"один"});
    VModalDialogRecorder check(
        [](wxDialog* dialog)
        {
            EXPECT_EQ(dialog->GetParent(), nullptr);
            return wxID_CANCEL;
        });
    EXPECT_FALSE(select.Show(L"Параметр", L"Выберите"));
    // Proves that the callback ran: its check of the parent would otherwise be skipped without a
    // failure.
    EXPECT_EQ(check.GetDialogs().size(), 1u);
}

TEST(PropertyDialog, KeepsTheFirstValueAndTakesEditsOnlyOnSave)
{
    Frame owner;
    VPropertyDialog properties(owner.frame);
    properties.AddProperty(L"Шаг", L"1");
    // The name is there already, so this changes nothing: the count below is 2, not 3, and "Шаг"
    // stays "1".
    properties.InsertProperty(L"Шаг", L"2");
    properties.AddProperty(L"База", L"30");
    EXPECT_EQ(properties.GetCount(), 2u);
    EXPECT_EQ(properties.GetProperty(L"Шаг"), L"1");
    EXPECT_EQ(properties.GetProperty(L"нет"), L"");
    // Makes the same edit for both runs, so that only the answer differs between them. The answer
    // is captured by value because the recorder calls the inner lambda after this one has
    // returned.
    auto edit = [](int answer)
    {
        return [answer](wxDialog* dialog)
        {
            auto* editor = dynamic_cast<VwxPropertyDialog*>(dialog);
            wxGrid* grid = editor->GetGrid();
            EXPECT_EQ(grid->GetNumberRows(), 2);
            // Rows in name order: "База" before "Шаг".
            EXPECT_EQ(grid->GetRowLabelValue(0), wxString::FromUTF8("База"));
            // Row 1 is "Шаг" and column 0 holds its value: "1" becomes "5" in the grid, and in the
            // properties only if the dialog is confirmed.
            grid->SetCellValue(1, 0, "5");
            EXPECT_EQ(editor->FindWindow(wxID_OK)->GetLabel(), wxString::FromUTF8("Сохранить"));
            return answer;
        };
    };
    {
        // The "5" typed into the grid is dropped with the cancelled dialog, so the next run starts
        // from "1" again.
        VModalDialogRecorder cancel(edit(wxID_CANCEL));
        EXPECT_FALSE(properties.Show(L"Настройки"));
    }
    EXPECT_EQ(properties.GetProperty(L"Шаг"), L"1");
    {
        VModalDialogRecorder save(edit(wxID_OK));
        EXPECT_TRUE(properties.Show(L"Настройки"));
    }
    EXPECT_EQ(properties.GetProperty(L"Шаг"), L"5");
    EXPECT_EQ(properties.GetProperty(L"База"), L"30");
    properties.Clear();
    EXPECT_EQ(properties.GetCount(), 0u);
}

TEST(ProgressDialog, OneWindowBetweenOpenAndClose)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    Frame owner;
    VProgressDialog progress(owner.frame);
    EXPECT_FALSE(progress.IsCancelled());
    // With no window open the message has nowhere to go and must be ignored.
    progress.SetMessage(0, L"ничего не открыто");
    progress.Open(1, L"Первый");
    VProgressWindow* window = progress.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), owner.frame);
    EXPECT_FALSE(owner.frame->IsEnabled());
    // An Open while a window is up neither makes another nor renames it: the pointer and the title
    // "Первый" stay.
    progress.Open(2, L"Второй");
    EXPECT_EQ(progress.GetWindow(), window);
    EXPECT_EQ(window->GetTitle(), wxString::FromUTF8("Первый"));
    progress.SetRange(0, 10);
    // Half of the range moves the bar by far more than a pixel; the window skips smaller changes,
    // and the gauge would then not show the value.
    progress.SetPosition(0, 5);
    EXPECT_EQ(window->GetGauge(0)->GetValue(), 5);
    progress.SetMessage(0, L"Шаг");
    EXPECT_FALSE(progress.IsCancelled());
    progress.Close();
    EXPECT_EQ(progress.GetWindow(), nullptr);
    EXPECT_TRUE(owner.frame->IsEnabled());
    // Closing with nothing open must be accepted, as a caller may close twice.
    progress.Close();
}

// A script's run that ends before its window is due closes a window never shown: with no toolkit check failed (a box
// of the toolkit in the programs) and the owner enabled.
TEST(ProgressDialog, AShortRunClosesAWindowNeverShown)
{
    // Puts the programs' own delay in place of the immediate showing that the test programs use.
    const VProgressShowDelay programs(VProgressWindow::ShippedShowDelay);
    Frame owner;
    VProgressDialog progress(owner.frame);
    progress.Open(1, L"Короткий");
    progress.SetMessage(0, L"Шаг");
    ASSERT_NE(progress.GetWindow(), nullptr);
    // The window object exists from Open on, but its controls are built only when it is due. This
    // holds as long as the lines above take less than the delay.
    EXPECT_FALSE(progress.GetWindow()->IsBuilt());
    progress.Close();
    EXPECT_EQ(progress.GetWindow(), nullptr);
    EXPECT_TRUE(owner.frame->IsEnabled());
}

TEST(SaveFileDialog, OneDialogKeepsPathAndFilterAcrossCalls)
{
    Frame owner;
    VSaveFileDialog save(owner.frame, L"Сохранить как ...", L"Все файлы |*.*");
    EXPECT_EQ(save.GetWildcard(), L"Все файлы |*.*");
    save.SetWildcard(L"CSV |*.csv");
    save.SetPath(L"/tmp/table.csv");
    {
        VModalDialogRecorder cancel(wxID_CANCEL);
        // Cancelling must leave the path and the filter set before the call, including the filter
        // that replaced the constructor's.
        EXPECT_FALSE(save.Show());
        EXPECT_EQ(cancel.GetDialogs()[0].message, wxString::FromUTF8("Сохранить как ..."));
    }
    EXPECT_EQ(save.GetPath(), L"/tmp/table.csv");
    EXPECT_EQ(save.GetWildcard(), L"CSV |*.csv");
    VSelectDirDialog folder(owner.frame, L"Выберите папку ...");
    folder.SetPath(L"/tmp");
    VModalDialogRecorder cancel(wxID_CANCEL);
    EXPECT_FALSE(folder.Show());
    EXPECT_EQ(folder.GetPath(), L"/tmp");
}

TEST(WebView, OnlyWebAddressesAndExistingLocalFiles)
{
    Frame owner;
    VWebView web(owner.frame);
    const std::filesystem::path page = TemporaryScratchPath("tg-web-", ".html");
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before it is shown.
    std::ofstream(page) << "<html></html>";
    EXPECT_TRUE(web.Show(StringToWString(page.string())));
    EXPECT_FALSE(web.Show(L"/nonexistent/page.html"));
    // A file address is held to the same rule as a plain path: the file has to exist. The two
    // addresses below are refused for their scheme.
    EXPECT_FALSE(web.Show(L"file:///nonexistent/page.html"));
    EXPECT_FALSE(web.Show(L"javascript:alert(1)"));
    EXPECT_FALSE(web.Show(L"smb://server/share"));
    std::filesystem::remove(page);
}

TEST(ImageView, ShowsTheViewerWithItsFixedTitleAndReportsTrue)
{
    Frame owner;
    VImageView view(owner.frame);
    VModalDialogRecorder close(
        [](wxDialog* dialog)
        {
            EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Просмотр изображений"));
            EXPECT_NE(dialog->FindWindow(wxID_BACKWARD), nullptr);
            EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
            EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
            return wxID_CANCEL;
        });
    // The title given here is not used, as the callback finds the fixed one. With no image the OK
    // button is disabled, and the result is true although the dialog was closed with Cancel.
    EXPECT_TRUE(view.Show(L"не показывается", nullptr));
    EXPECT_EQ(close.GetDialogs().size(), 1u);
}

TEST(InstallUiInterfaces, GivesTheDrawingOneFullSet)
{
    Frame owner;
    auto drawing = std::make_shared<TestDrawing>();
    InstallUiInterfaces(drawing, owner.frame);
    EXPECT_NE(drawing->selectDir, nullptr);
    EXPECT_NE(drawing->selectItem, nullptr);
    EXPECT_NE(drawing->progress, nullptr);
    EXPECT_NE(drawing->property, nullptr);
    EXPECT_NE(drawing->input, nullptr);
    EXPECT_NE(drawing->imageView, nullptr);
    EXPECT_NE(drawing->webView, nullptr);
    // Stops the test on null, since the next line reads the filter through this pointer.
    ASSERT_NE(drawing->saveFile, nullptr);
    EXPECT_EQ(drawing->saveFile->GetWildcard(), L"Все файлы |*.*");
    // Lets go of the drawing, and of the references it holds to the dialogs, while their owner
    // window still exists.
    drawing.reset();
}
