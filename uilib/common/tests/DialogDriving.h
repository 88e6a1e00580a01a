#pragma once

// Driving a dialog in its own modal loop: the steps run inside ShowModal, as the user's input would, and the
// message boxes that the dialog opens meanwhile are recorded and answered OK instead of being shown.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "uilib/common/tests/WxTestApp.h"

namespace dialog_test
{
// ShowModal of the dialog with the steps run inside its loop; the boxes shown meanwhile, each answered by answer
// (OK when it is empty). The steps end the loop by the dialog's own buttons; ShowModal's result is kept in result,
// wxID_ABORT when the steps left the dialog open.
inline std::vector<VShownDialog> RunModal(wxDialog& dialog, const std::function<void()>& steps, int& result,
                                          const VModalDialogRecorder::Answer& answer = {})
{
    // The steps are queued when the dialog's own modal loop is about to run, so that events processed earlier
    // (a progress window that ShowModal opens first) do not run them too soon.
    VModalDialogRecorder boxes(
        [&dialog, &answer, &steps](wxDialog* shown)
        {
            if (shown != &dialog)
                return answer ? answer(shown) : int(wxID_OK);
            dialog.CallAfter(
                [&dialog, &steps]
                {
                    steps();
                    if (dialog.IsModal())
                        dialog.EndModal(wxID_ABORT);
                });
            return int(wxID_NONE);
        });
    result = dialog.ShowModal();
    std::vector<VShownDialog> shown;
    for (const VShownDialog& box : boxes.GetDialogs())
        if (box.title != dialog.GetTitle())
            shown.push_back(box);
    return shown;
}

inline void Press(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

// Sets the text as typed: the control sends its change event.
inline void Type(wxTextCtrl* text, const std::string& value)
{
    text->SetValue(wxString::FromUTF8(value));
}

// Selects the entry of the box as the user would, with the box's selection event.
inline void Choose(wxComboBox* box, const std::string& text)
{
    const int found = box->FindString(wxString::FromUTF8(text), true);
    ASSERT_NE(found, wxNOT_FOUND) << text;
    box->SetSelection(found);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(found);
    box->HandleWindowEvent(event);
}

// The pixels of the screen capture that the window covers and that lie near the colour.
inline long PixelsNear(const wxImage& screen, const wxWindow& window, const wxColour& colour, int tolerance)
{
    const wxRect area = window.GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    return area.IsEmpty() ? 0 : CountPixelsNear(screen.GetSubImage(area), colour, tolerance);
}

// Near black: the window's drawn text and lines.
inline long DarkPixels(const wxImage& screen, const wxWindow& window)
{
    return PixelsNear(screen, window, *wxBLACK, 110);
}

// The dialog was drawn: most of it shows its own background, not the black of the empty screen.
inline void ExpectDrawn(const wxImage& screen, const wxWindow& dialog)
{
    const wxSize size = dialog.GetSize();
    EXPECT_GT(PixelsNear(screen, dialog, dialog.GetBackgroundColour(), 12), size.GetWidth() * size.GetHeight() / 2);
}

inline wxImage CaptureScreenImage(const std::string& path)
{
    wxImage screen;
    if (CaptureScreen(path))
        screen.LoadFile(path);
    return screen;
}
} // namespace dialog_test
