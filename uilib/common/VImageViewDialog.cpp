/*
 * Lets the user step through, export and accept the pictures of a source whose exchanges run on
 * another thread. Starting a step disables the buttons that use the source; its end arrives on the
 * GUI thread, enables them and loads the new frame into the panel. The running work shares the
 * source, so the handlers leave it alone while the fetcher is busy.
 */
#include "uilib/common/VImageViewDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "calclib/joints/VImageSource.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VImagePanel2.h"

namespace
{
// The buttons that need a source; "Закрыть" is always there.
constexpr wxWindowID SOURCE_BUTTONS[] = {wxID_BACKWARD, wxID_FORWARD, wxID_SAVEAS, wxID_OK};
} // namespace

VImageViewDialog::VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool withFrameButtons,
                                   bool withOkButton, const std::wstring& title, VPngPathChooser choosePath)
    : wxDialog(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      source(std::move(source)), choosePath(std::move(choosePath))
{
    RegisterPictureHandlers();
    panel = new VImagePanel2(this, wxID_ANY, wxDefaultPosition, wxSize(640, 480));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const auto add = [&](wxWindowID id, const char* label, void (VImageViewDialog::*handler)(wxCommandEvent&))
    {
        auto* button = new wxButton(this, id, wxString::FromUTF8(label));
        buttons->Add(button, wxSizerFlags().Expand().Border(wxALL, 5));
        if (handler != nullptr)
            button->Bind(wxEVT_BUTTON, handler, this);
    };
    if (withFrameButtons)
    {
        add(wxID_BACKWARD, "Предыдущий кадр", &VImageViewDialog::OnPrevious);
        add(wxID_FORWARD, "Следующий кадр", &VImageViewDialog::OnNext);
    }
    add(wxID_SAVEAS, "Экспорт", &VImageViewDialog::OnExport);
    if (withOkButton)
        add(wxID_OK, "Ok", &VImageViewDialog::OnOk);
    // No handler is bound: wxDialog itself ends the modal loop for wxID_CANCEL, also while an
    // exchange runs.
    add(wxID_CANCEL, "Закрыть", nullptr);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(panel, wxSizerFlags(1).Expand());
    sizer->Add(buttons, wxSizerFlags().Align(wxALIGN_BOTTOM));
    SetSizerAndFit(sizer);
    EnableButtons();
    if (this->source)
    {
        panel->SetRulerOn(this->source->HasRuler());
        panel->SetScale(this->source->GetScale());
        LoadFrame();
    }
    Centre(wxBOTH);
}

void VImageViewDialog::EnableButtons()
{
    for (wxWindowID id : SOURCE_BUTTONS)
        if (wxWindow* button = FindWindow(id))
            button->Enable(source != nullptr && !fetch.IsBusy());
}

void VImageViewDialog::FetchSource(VImageSourceMaker make)
{
    // Both functions own this slot: the work's thread fills it and the GUI thread reads it
    // afterwards. When making the source raises, the slot stays null and so does the source.
    auto made = std::make_shared<std::shared_ptr<VImageSource>>();
    fetch.Run([made, make = std::move(make)] { *made = make(); },
              [this, made](std::exception_ptr error)
              {
                  ShowRaised(error, this);
                  source = *made;
                  EnableButtons();
                  if (!source)
                      return;
                  panel->SetRulerOn(source->HasRuler());
                  panel->SetScale(source->GetScale());
                  LoadFrame();
              });
}

void VImageViewDialog::Step(void (VImageSource::*step)())
{
    if (!source || fetch.IsBusy())
        return;
    // The work holds its own reference to the source and none to the dialog, so the source stays
    // alive if the viewer goes in mid-step.
    fetch.Run([source = source, step] { ((*source).*step)(); },
              [this](std::exception_ptr error)
              {
                  EnableButtons();
                  if (ShowRaised(error, this))
                      LoadFrame();
              });
    // Run has raised the count by now, so this disables the buttons; the end is only queued and
    // cannot run before this handler returns.
    EnableButtons();
}

void VImageViewDialog::LoadFrame()
{
    if (!source)
        return;
    const wxImage picture = ComposeSourcePicture(*source);
    if (!picture.IsOk())
    {
        Centre(wxBOTH);
        return;
    }
    panel->SetImage(picture);
    panel->Paint();
    panel->SetSize(picture.GetSize());
    // The sizer measures the panel by its minimum size, so this has to come before Fit.
    panel->SetMinSize(picture.GetSize());
    GetSizer()->Fit(this);
    Centre(wxBOTH);
}

void VImageViewDialog::OnPrevious(wxCommandEvent&)
{
    Step(&VImageSource::StepBack);
}

void VImageViewDialog::OnNext(wxCommandEvent&)
{
    Step(&VImageSource::StepForward);
}

void VImageViewDialog::OnExport(wxCommandEvent&)
{
    // The panel's stored image is passed on without zoom or ruler, which are applied only in
    // drawing.
    if (source && !fetch.IsBusy())
        ExportPicture(this, panel->GetImage(), source->GetImageName(), choosePath);
}

void VImageViewDialog::OnOk(wxCommandEvent&)
{
    if (!source || fetch.IsBusy())
        return;
    // Committed before the modal loop ends, so a caller that gets wxID_OK from here finds the call
    // already made.
    source->CommitShift();
    EndModal(wxID_OK);
}
