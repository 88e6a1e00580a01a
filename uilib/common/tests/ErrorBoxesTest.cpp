/*
 * Compares what the user sees in message boxes with what the log keeps, and covers the button
 * identifiers, theme colours and tree paths that windows build on. A recorder answers the boxes
 * and a log capture collects the lines, so both sides of one error can be checked after a single
 * call. Both must be alive before the call under test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
const wxString ErrorCaption = wxString::FromUTF8("Ошибка");
} // namespace

// The same error box is reached in three ways: from the program's own exception, from plain text
// and from a standard exception. For the first, the message and its detail are joined by a blank,
// and the log line goes on with the source place.
TEST(ErrorBoxes, EachLogsTheErrorThenShowsThePlainErrorBox)
{
    VLogCapture log;
    VModalDialogRecorder recorder;
    const VException error(L"Нет связи", L"сервер молчит", L"Db.cpp:12");
    error.ShowMessage(nullptr);
    ShowErrorMessage(L"Файл не найден", nullptr);
    ShowStdExceptionMessage(std::runtime_error("Сбой чтения"), nullptr);

    ASSERT_EQ(recorder.GetDialogs().size(), 3u);
    const wxString shown[] = {wxString::FromUTF8("Нет связи сервер молчит"), wxString::FromUTF8("Файл не найден"),
                              wxString::FromUTF8("Сбой чтения")};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.GetDialogs()[i].title, ErrorCaption);
        EXPECT_EQ(recorder.GetDialogs()[i].message, shown[i]);
        EXPECT_TRUE(recorder.GetDialogs()[i].style & wxICON_ERROR);
        EXPECT_TRUE(recorder.GetDialogs()[i].style & wxOK);
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"Нет связи сервер молчит Db.cpp:12"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Файл не найден"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Сбой чтения"));
}

// The place is cut off wherever it came from: added by a macro, standing inside the detail, or
// written in plain text. "1.html" also looks like a file name but stays, as it is part of the
// message.
TEST(ErrorBoxes, TheBoxLeavesOutTheSourcePlaceThatTheLogKeeps)
{
    VLogCapture log;
    VModalDialogRecorder recorder;
    // ShowingErrors returns false when the callable throws, after it has logged the error and
    // shown the box.
    EXPECT_FALSE(ShowingErrors(nullptr, [] { LOCATION_ERROR(L"Файл отчёт 1.html не существует."); }));
    EXPECT_FALSE(ShowingErrors(nullptr, [] { throw VSIMPLE_EXCEPTION(L"Нет связи", L"Сбой чтения VFile.cpp:3"); }));
    ShowErrorMessage(L"Не удалось сохранить файл: Сбой записи VRide.cpp:40", nullptr);

    const wxString shown[] = {wxString::FromUTF8("Файл отчёт 1.html не существует."),
                              wxString::FromUTF8("Нет связи Сбой чтения"),
                              wxString::FromUTF8("Не удалось сохранить файл: Сбой записи")};
    ASSERT_EQ(recorder.GetDialogs().size(), std::size(shown));
    for (std::size_t i = 0; i < std::size(shown); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.GetDialogs()[i].message, shown[i]);
        EXPECT_EQ(recorder.GetDialogs()[i].title, ErrorCaption);
    }
    const std::vector<std::string> logged = log.Texts(LogLevelError);
    ASSERT_EQ(logged.size(), 3u);
    // Only the beginning is compared because the number after the colon is the line of the
    // throwing statement in this file and moves with each edit above it.
    EXPECT_TRUE(logged[0].starts_with("Файл отчёт 1.html не существует. ErrorBoxesTest.cpp:")) << logged[0];
    // Two places follow each other here: the one already in the detail text and the one added
    // where the exception was thrown.
    EXPECT_TRUE(logged[1].starts_with("Нет связи Сбой чтения VFile.cpp:3 ErrorBoxesTest.cpp:")) << logged[1];
    EXPECT_EQ(logged[2], "Не удалось сохранить файл: Сбой записи VRide.cpp:40");
}

// Under the tests a box that no recorder answers would wait on the test display for a person: the test fails at
// once with the box's text instead, and the code under test sees the box cancelled.
TEST(ErrorBoxes, ABoxThatNoTestAnswersFailsTheTestAtOnceWithItsText)
{
    VLogCapture log;
    // The macro turns the result round: it passes only if the statement causes exactly one
    // non-fatal failure whose text contains the given part.
    EXPECT_NONFATAL_FAILURE(ShowErrorMessage(L"Сервер Firebird отклонил служебную учётную запись.", nullptr),
                            "a message box that no test answers: [Ошибка: Сервер Firebird отклонил");
    // The check's statement reaches only what lives beyond the test.
    static int answer = 0;
    // The answer starts as 0, so finding wxID_CANCEL below shows that the call returned and gave
    // its caller a cancelled box.
    EXPECT_NONFATAL_FAILURE(answer = VMessageBox(wxString::FromUTF8("Удалить?"), wxString::FromUTF8("Вопрос"),
                                                 wxYES_NO | wxICON_QUESTION, nullptr),
                            "[Вопрос: Удалить?");
    EXPECT_EQ(answer, wxID_CANCEL);
}

TEST(MessageBox, ReturnsTheButtonIdentifierOfARealDialog)
{
    // The dialog's modal run ends with the No button's identifier, as a click on it would end it.
    wxFrame frame(nullptr, wxID_ANY, "owner");
    frame.Show();
    int seen = 0;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            ++seen;
            EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Вопрос"));
            return wxID_NO;
        });
    const int answer =
        VMessageBox(wxString::FromUTF8("Удалить?"), wxString::FromUTF8("Вопрос"), wxYES_NO | wxICON_QUESTION, &frame);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(answer, wxID_NO);
    // wxMessageBox returns flags such as wxNO, but this function returns identifiers such as
    // wxID_NO. The values differ, so a caller that compares with wxNO would never see the refusal.
    EXPECT_NE(answer, wxNO);
}

TEST(ThemeColours, LightColumnWithoutTheDarkSetting)
{
    wxFrame frame(nullptr, wxID_ANY, "theme");
    // The expected values belong to the light column, so with the dark theme on the comparisons
    // would mean nothing.
    ASSERT_FALSE(IsDarkThemeEnabled());
    const VThemeColours colours(&frame);
    EXPECT_EQ(colours.GetColour(0), wxColour(192, 0, 0));
    EXPECT_EQ(colours.GetColour(1), wxColour(0, 0, 255));
    EXPECT_EQ(colours.GetColour(2), wxColour(128, 128, 128));
    // Entries 3 and 5 are taken from the window handed to the constructor, not from fixed values.
    EXPECT_EQ(colours.GetColour(3), frame.GetForegroundColour());
    EXPECT_EQ(colours.GetColour(4), wxTheColourDatabase->Find("navy"));
    EXPECT_EQ(colours.GetColour(5), frame.GetBackgroundColour());
    EXPECT_EQ(colours.GetColour(6), wxTheColourDatabase->Find("light grey"));
    EXPECT_EQ(colours.GetColour(7), wxTheColourDatabase->Find("grey"));
    EXPECT_EQ(colours.GetColour(8), wxColour(255, 192, 192));
    EXPECT_EQ(colours.GetColour(9), wxColour(192, 192, 255));
    // The table ends at index 9. A number outside it gives an invalid colour and no error, so
    // callers can test it with IsOk.
    EXPECT_FALSE(colours.GetColour(10).IsOk());
    EXPECT_FALSE(colours.GetColour(-1).IsOk());
}

TEST(ThemeColours, ApplyingWithTheSettingOffChangesAndLogsNothing)
{
    VLogCapture log;
    wxFrame frame(nullptr, wxID_ANY, "theme");
    auto* child = new wxWindow(&frame, wxID_ANY);
    const wxColour before = child->GetBackgroundColour();
    const wxBackgroundStyle style = child->GetBackgroundStyle();
    ApplyWindowTheme(&frame);
    EXPECT_EQ(child->GetBackgroundColour(), before);
    EXPECT_EQ(child->GetBackgroundStyle(), style);
    EXPECT_TRUE(log.Lines().empty());
}

// The path runs from the selected item upwards, joined by semicolons, so the deepest name comes
// first: "1" under the direction gives "1;Москва - Тверь". The root's text is left out, which
// makes a selected root look the same as no selection: both give empty text.
TEST(TreeSelectionPath, ItemTextsUpToButWithoutTheRoot)
{
    wxFrame frame(nullptr, wxID_ANY, "tree");
    auto* tree = new wxTreeCtrl(&frame, wxID_ANY);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId direction = tree->AppendItem(root, wxString::FromUTF8("Москва - Тверь"));
    const wxTreeItemId way = tree->AppendItem(direction, "1");
    EXPECT_EQ(GetTreeSelectionPath(tree), "");
    tree->SelectItem(root);
    EXPECT_EQ(GetTreeSelectionPath(tree), "");
    tree->SelectItem(direction);
    EXPECT_EQ(GetTreeSelectionPath(tree), wxString::FromUTF8("Москва - Тверь"));
    tree->SelectItem(way);
    EXPECT_EQ(GetTreeSelectionPath(tree), wxString::FromUTF8("1;Москва - Тверь"));
}
