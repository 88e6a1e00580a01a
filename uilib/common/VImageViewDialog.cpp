#include "uilib/common/VImageViewDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

VImageViewDialog::VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool withFrameButtons,
                                   bool withOkButton, const std::wstring& title)
    : wxDialog(parent, wxID_ANY, wxString(title)), source(std::move(source))
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto add = [&](wxWindowID id, const char* label)
    {
        auto* button = new wxButton(this, id, wxString::FromUTF8(label));
        button->Enable(this->source != nullptr);
        buttons->Add(button, wxSizerFlags().Border());
    };
    if (withFrameButtons)
    {
        add(wxID_BACKWARD, "Предыдущий кадр");
        add(wxID_FORWARD, "Следующий кадр");
    }
    add(wxID_SAVEAS, "Экспорт");
    if (withOkButton)
        add(wxID_OK, "Ok");
    add(wxID_CANCEL, "Закрыть");
    // Closing needs no picture.
    FindWindow(wxID_CANCEL)->Enable();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(FromDIP(480));
    sizer->Add(buttons, wxSizerFlags().Centre());
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}
