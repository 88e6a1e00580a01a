/*
 * Shows a proposed start point and keeps a corrected copy of it while the operator types. An edit
 * of either field runs UpdateStartPoint, which parses both texts, takes over the numbers that are
 * readable and switches the OK button. The two parse functions accept a text only as a whole and
 * leave the target untouched on failure.
 */
#include "kesp/ui/VKespStartPointConfirmDialog.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include <wx/button.h>
#include <wx/sizer.h>

#include "grlib/drawing/VScreenBox.h"
#include "kesp/ui/KespScreenBoxes.h"
#include "kesp/ui/VKespListCtrl.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// True also for an empty rest, so a number may end the text or be followed by blanks.
bool OnlyBlanks(const wchar_t* text)
{
    while (*text != 0 && std::iswspace(*text))
        ++text;
    return *text == 0;
}
} // namespace

bool ParseDecimalInt(const std::wstring& text, std::int32_t& value)
{
    wchar_t* end = nullptr;
    errno = 0;
    // The end pointer equals the start when no digit was read, as with an empty text. "12 " gives
    // 12 and "12a" is refused. Where long has 64 bits, the INT32 limits catch what ERANGE does
    // not.
    const long parsed = std::wcstol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || !OnlyBlanks(end) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool ParseDecimalFloat(const std::wstring& text, float& value)
{
    wchar_t* end = nullptr;
    errno = 0;
    // The decimal separator follows the C locale of the program.
    const float parsed = std::wcstof(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !OnlyBlanks(end))
        return false;
    value = parsed;
    return true;
}

VKespStartPointConfirmDialog::VKespStartPointConfirmDialog(wxWindow* parent, float distancePassed, double absCoord,
                                                           const VWayCoord& wayCoord, const std::wstring& markText)
    : VKespDialog(parent, wxID_ANY, L"Подтверждение точки старта", wxDefaultPosition, wxSize(600, 1000),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      startPoint(wayCoord)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    infoBox = MakeValueBox(this, L"", {L"Пройденный путь, м", L"Абс. координата, м", L"Метка оператора"}, 100);
    infoBox->SetValue(0, FixedText(distancePassed, 0));
    infoBox->SetValue(1, FixedText(absCoord, 0));
    infoBox->SetValue(2, markText);
    for (std::size_t index = 0; index < 3; ++index)
        infoBox->EnableValue(index, false);
    sizer->Add(infoBox, 0, wxEXPAND | wxALL, 1);

    startBox = new VScreenBox(this, L"Точка старта", 2);
    startBox->AddTextValue(L"км", 50, IdKm, true);
    startBox->AddTextValue(L"м", 50, IdM, true);
    startBox->ApplySizer();
    startBox->SetValue(0, std::to_wstring(wayCoord.km));
    startBox->SetValue(1, FixedText(wayCoord.m, 0));
    sizer->Add(startBox, 0, wxEXPAND | wxALL, 1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, L"OK");
    buttons->Add(okButton, 0, wxALL, 1);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 1);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 1);
    SetSizerAndFit(sizer);

    // Bound after the fields are filled and the OK button exists, since the handler uses both.
    // Until the first edit startPoint keeps the exact coordinate it was given, not the text shown.
    Bind(wxEVT_TEXT, &VKespStartPointConfirmDialog::OnKmText, this, IdKm);
    Bind(wxEVT_TEXT, &VKespStartPointConfirmDialog::OnMText, this, IdM);
}

int VKespStartPointConfirmDialog::ShowModal()
{
    SetMinSize(wxSize(350, -1));
    CentreOnScreen(wxBOTH);
    return VKespDialog::ShowModal();
}

void VKespStartPointConfirmDialog::OnKmText(wxCommandEvent&)
{
    UpdateStartPoint();
}

void VKespStartPointConfirmDialog::OnMText(wxCommandEvent&)
{
    UpdateStartPoint();
}

// Both fields are read whichever was edited. With "12" and an empty metre field, km becomes 12,
// the metres keep their last value and OK is disabled.
void VKespStartPointConfirmDialog::UpdateStartPoint()
{
    std::int32_t km = 0;
    float m = 0;
    const bool kmParsed = ParseDecimalInt(startBox->GetValueText(0), km);
    const bool mParsed = ParseDecimalFloat(startBox->GetValueText(1), m);
    if (kmParsed)
        startPoint.km = km;
    if (mParsed)
        startPoint.m = m;
    // A point confirmed with one field unreadable would start the ride at a place the operator never typed.
    okButton->Enable(kmParsed && mParsed);
}
