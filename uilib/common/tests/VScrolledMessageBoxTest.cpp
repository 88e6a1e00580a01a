// The message box that fits the screen, shown on the test display (1600 x 1000) as a program shows it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "uilib/common/VScrolledMessageBox.h"
#include "uilib/common/tests/ProcessWindows.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// A box at the end of a ride cut by a full disk: its first line, some sixty parameters and the line of the dropped
// frames.
wxString LongMessage()
{
    wxString message =
        wxString::FromUTF8("Записан файл: /data/Поездки 1/ride.c4f [5120 кадров]\nПотеряны кадры параметров:");
    for (int i = 1; i <= 60; ++i)
        message += wxString::Format(wxString::FromUTF8("\nПараметр %d: записано 5120 из 5632"), i);
    return message + wxString::FromUTF8("\nПоездка сохранена до кадра 5120: отброшено последних кадров 512 из 5632");
}
} // namespace

// A message far taller than the screen: the whole box lies on the display, its first line, the lines after it and
// its last line in view above its OK button, and the OK button's answer is the box's answer.
TEST(ScrolledMessageBox, AMessageTallerThanTheScreenFitsItWithItsFirstAndLastLineAndItsButton)
{
    EnsureWxStarted();
    const wxString message = LongMessage();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    bool checked = false;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            auto* box = dynamic_cast<VScrolledMessageDialog*>(dialog);
            if (box == nullptr)
                return int(wxID_CANCEL);
            box->CallAfter(
                [&, box]
                {
                    const auto onScreen = [&](const wxWindow* window)
                    {
                        return window != nullptr && window->IsShownOnScreen() &&
                               screen.Contains(window->GetScreenRect()) &&
                               box->GetScreenRect().Contains(window->GetScreenRect());
                    };
                    EXPECT_TRUE(PumpEventsUntil([&] { return box->IsShownOnScreen(); }));
                    EXPECT_TRUE(PumpEventsUntil([] { return ShowsWindowTitled(::getpid(), "Предупреждение"); }))
                        << "the title on the display";
                    EXPECT_TRUE(screen.Contains(box->GetScreenRect()))
                        << box->GetScreenRect().x << "," << box->GetScreenRect().y << " " << box->GetScreenRect().width
                        << "x" << box->GetScreenRect().height;
                    ASSERT_TRUE(onScreen(box->GetHead()));
                    EXPECT_EQ(box->GetHead()->GetLabel(),
                              wxString::FromUTF8("Записан файл: /data/Поездки 1/ride.c4f [5120 кадров]"));
                    ASSERT_TRUE(onScreen(box->GetTail()));
                    EXPECT_EQ(
                        box->GetTail()->GetLabel(),
                        wxString::FromUTF8("Поездка сохранена до кадра 5120: отброшено последних кадров 512 из 5632"));
                    ASSERT_TRUE(onScreen(box->GetText()));
                    EXPECT_EQ(box->GetHead()->GetLabel() + "\n" + box->GetText()->GetValue() + "\n" +
                                  box->GetTail()->GetLabel(),
                              message);
                    // The text begins in view: the lines after the first stand at its top.
                    long column = 0;
                    long line = 0;
                    EXPECT_EQ(box->GetText()->HitTest(wxPoint(5, 5), &column, &line), wxTE_HT_ON_TEXT);
                    EXPECT_EQ(line, 0);
                    ASSERT_TRUE(onScreen(box->FindWindow(wxID_OK)));
                    checked = true;
                    box->EndModal(wxID_OK);
                });
            return int(wxID_NONE);
        });
    const int answer = ShowMessageBox(message, wxString::FromUTF8("Предупреждение"), wxOK | wxICON_WARNING);
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer, wxOK);
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].message, message);
    EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Предупреждение"));
}

// A message of a few lines keeps the toolkit's box.
TEST(ScrolledMessageBox, AShortMessageHasTheToolkitsBox)
{
    EnsureWxStarted();
    bool scrolled = true;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            scrolled = dynamic_cast<VScrolledMessageDialog*>(dialog) != nullptr;
            return int(wxID_OK);
        });
    ShowMessageBox(wxString::FromUTF8("Сбой при записи файла: /data/ride.c4f\nДиск заполнен"),
                   wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR);
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_FALSE(scrolled);
}

// A first and a last line wider than the box (a long path of the rides folder) are wrapped at their blanks inside
// it: none of their text is cut, and what they say is the message's first and last line.
TEST(ScrolledMessageBox, AFirstAndALastLineWiderThanTheBoxAreWrappedInIt)
{
    EnsureWxStarted();
    wxString folder;
    for (int i = 0; i < 12; ++i)
        folder += wxString::FromUTF8("Направление Москва - Санкт-Петербург ");
    const wxString first = wxString::FromUTF8("Записан файл: /data/Поездки 1/") + folder + "ride.c4f [5120 кадров]";
    const wxString last = wxString::FromUTF8("Поездка сохранена до кадра 5120 в папке ") + folder;
    const wxString message = first + "\n" + LongMessage() + "\n" + last;
    bool checked = false;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            auto* box = dynamic_cast<VScrolledMessageDialog*>(dialog);
            if (box == nullptr)
                return int(wxID_CANCEL);
            box->CallAfter(
                [&, box]
                {
                    EXPECT_TRUE(PumpEventsUntil([&] { return box->IsShownOnScreen(); }));
                    EXPECT_TRUE(wxDisplay(0u).GetGeometry().Contains(box->GetScreenRect()));
                    const wxRect inside = box->GetClientRect();
                    for (const auto& [line, text] : {std::pair{box->GetHead(), first}, std::pair{box->GetTail(), last}})
                    {
                        ASSERT_NE(line, nullptr);
                        wxString label = line->GetLabel();
                        label.Replace("\n", " ");
                        EXPECT_EQ(label, text);
                        const wxRect at = line->GetRect();
                        EXPECT_TRUE(inside.Contains(at));
                        EXPECT_LE(line->GetBestSize().GetWidth(), at.width) << "the text is cut";
                    }
                    ASSERT_NE(box->FindWindow(wxID_OK), nullptr);
                    EXPECT_TRUE(inside.Contains(box->FindWindow(wxID_OK)->GetRect()));
                    checked = true;
                    box->EndModal(wxID_OK);
                });
            return int(wxID_NONE);
        });
    EXPECT_EQ(ShowMessageBox(message, wxString::FromUTF8("Предупреждение"), wxOK | wxICON_WARNING), wxOK);
    EXPECT_TRUE(checked);
}
