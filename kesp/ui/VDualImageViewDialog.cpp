/*
 * Shows the left and right camera pictures side by side, steps both together and saves either one
 * as a png. The constructor builds the controls and fills them through UpdateImages, which a
 * finished step calls again. Either source may be null: its side then shows an empty area and a
 * text saying so, and stepping and export pass it over. Throughout, a negative side means left and
 * any other right. MakeCameraSource belongs to this scheme, turning a source that cannot be made
 * into null.
 */
#include "kesp/ui/VDualImageViewDialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/joints/VImageSource.h"
#include "kesp/chain/VImageSourceZazorKESP.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VImagePanel2.h"

namespace
{
constexpr int EmptyWidth = 640;
constexpr int EmptyHeight = 480;
} // namespace

VDualImageViewDialog::VDualImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> left,
                                           std::shared_ptr<VImageSource> right, std::vector<std::wstring> leftLines,
                                           std::vector<std::wstring> rightLines, const std::wstring& title)
    : wxDialog(parent, wxID_ANY, wxString(title), wxDefaultPosition, GetDefaultDialogSize(1),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      left(std::move(left)), right(std::move(right)), leftLines(std::move(leftLines)), rightLines(std::move(rightLines))
{
    auto text = [this]
    {
        auto* control = new wxTextCtrl(this, wxID_ANY);
        control->SetEditable(false);
        return control;
    };
    leftText = text();
    rightText = text();
    RegisterPictureHandlers();
    leftPanel = new VImagePanel2(this, wxID_ANY, wxDefaultPosition, wxSize(EmptyWidth, EmptyHeight));
    rightPanel = new VImagePanel2(this, wxID_ANY, wxDefaultPosition, wxSize(EmptyWidth, EmptyHeight));
    auto button = [this](wxWindowID id, const char* label)
    { return new wxButton(this, id, wxString::FromUTF8(label), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE); };
    previous = button(ID_PREVIOUS, "Предыдущий кадр");
    next = button(ID_NEXT, "Следующий кадр");
    wxButton* exportLeft = button(ID_EXPORT_LEFT, "Экспорт (лев.сторона)");
    wxButton* exportRight = button(ID_EXPORT_RIGHT, "Экспорт (прав.сторона)");
    // With the id wxID_CANCEL wxDialog closes itself on this button, so no handler is bound for
    // it.
    wxButton* close = button(wxID_CANCEL, "Закрыть");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The panels get no share of spare height; their height comes from the minimum size that
    // UpdateSide sets.
    for (auto [textControl, panel] : {std::pair{leftText, leftPanel}, std::pair{rightText, rightPanel}})
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(textControl, wxSizerFlags(0).Expand().Border(wxALL, 1));
        column->Add(panel, wxSizerFlags(0).Expand().Border(wxALL, 1));
        row->Add(column, wxSizerFlags(1).Expand());
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* b : {previous, exportLeft, close, exportRight, next})
        buttons->Add(b, wxSizerFlags(1).Expand().Border(wxALL, 1));
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(row, wxSizerFlags(1).Expand());
    main->Add(buttons, wxSizerFlags(0).Right());
    SetSizer(main);

    RegisterPictureHandlers();
    main->SetSizeHints(this);
    // UpdateImages returns at once until this is set, because it needs the panels, the texts and
    // the sizer to exist.
    built = true;
    UpdateImages();

    // Binds a range of ids, not two single ones: ID_PREVIOUS must not be above ID_NEXT, and an id
    // placed between them would land in OnStep too, where everything but ID_PREVIOUS steps
    // forward. The export pair below works the same way, with ID_EXPORT_LEFT as the id tested.
    Bind(wxEVT_BUTTON, &VDualImageViewDialog::OnStep, this, ID_PREVIOUS, ID_NEXT);
    Bind(wxEVT_BUTTON, &VDualImageViewDialog::OnExport, this, ID_EXPORT_LEFT, ID_EXPORT_RIGHT);
}

void VDualImageViewDialog::UpdateImages()
{
    if (!built)
        return;
    // Both sides set their panel sizes first; Fit then sizes the dialog to them, and centring
    // comes last because it depends on the new size.
    UpdateSide(-1);
    UpdateSide(1);
    GetSizer()->Fit(this);
    Centre(wxBOTH);
}

void VDualImageViewDialog::UpdateSide(int side)
{
    const std::shared_ptr<VImageSource>& source = side < 0 ? left : right;
    VImagePanel2* panel = GetPanel(side);
    const wxString word = wxString::FromUTF8(side < 0 ? "Левая" : "Правая");
    // Stays in force when there is no source or its stream does not decode, so the panel keeps a
    // visible area of 640 by 480.
    wxSize size(EmptyWidth, EmptyHeight);
    if (source)
    {
        const wxImage frame = DecodePicture(source->GetImageStream());
        if (frame.IsOk())
        {
            std::vector<wxString> lines;
            for (const std::wstring& line : GetLines(side))
                lines.emplace_back(line);
            // The frame below its lines, whole: the composition is as much taller as the lines take.
            const wxImage picture = ComposeCaptionedPicture(frame, lines);
            panel->SetImage(picture);
            panel->Paint();
            size = picture.GetSize();
        }
        // Set even when the frame could not be decoded, so the position can still be read.
        GetText(side)->SetValue(word + wxString::FromUTF8(" сторона :: ДПП ") + wxString(source->GetDppText()));
    }
    else
        GetText(side)->SetValue(word + wxString::FromUTF8(" сторона :: Изображение отсутствует"));
    panel->SetSize(size);
    // The minimum size is what the sizer goes by when the dialog is fitted; SetSize alone would be
    // undone by the next layout.
    panel->SetMinSize(size);
}

void VDualImageViewDialog::OnStep(wxCommandEvent& event)
{
    // Lets one step run at a time; a click that still arrives while the buttons are disabled is
    // dropped.
    if (stepping)
        return;
    stepping = true;
    previous->Disable();
    next->Disable();
    const bool back = event.GetId() == ID_PREVIOUS;
    // Run gets the stepping and the follow-up as separate functions. The first holds its own
    // copies of the shared pointers, so the sources live as long as it does, and it touches no
    // window; all work on the controls belongs in the second.
    fetch.Run(
        [back, left = left, right = right]
        {
            // Both sources go the same way, one after the other, so the two pictures stay in step.
            // An exception from the left one leaves the loop before the right one has moved.
            for (const auto& source : {left, right})
                if (source)
                    back ? source->StepBack() : source->StepForward();
        },
        [this](std::exception_ptr error)
        {
            // Restored before the error is looked at, so that a failed step does not leave the
            // buttons disabled.
            stepping = false;
            previous->Enable();
            next->Enable();
            // The pictures are refreshed only when ShowRaised returns true.
            if (ShowRaised(error, this))
                UpdateImages();
        });
}

bool VDualImageViewDialog::ExportSide(int side, const std::wstring& path, std::wstring& refusal) const
{
    // Saves what the panel holds, which is the frame with its caption lines, not the source's raw
    // stream. Without a valid picture it gives false and leaves the refusal untouched, which
    // OnExport takes as nothing to report.
    const wxImage& picture = GetPanel(side)->GetImage();
    return picture.IsOk() && SaveImageFile(picture, path, refusal);
}

void VDualImageViewDialog::OnExport(wxCommandEvent& event)
{
    const int side = event.GetId() == ID_EXPORT_LEFT ? -1 : 1;
    // Without a source there is neither a picture nor a name to propose, so no file dialog
    // appears.
    const std::shared_ptr<VImageSource>& source = side < 0 ? left : right;
    if (!source)
        return;
    wxFileDialog dialog(this, wxString::FromUTF8("Сохранить файл"), wxEmptyString,
                        wxString::Format("%s.png", wxString(source->GetImageName())),
                        wxString::FromUTF8("Файлы png (*.png)|*.png"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    std::wstring refusal;
    // The order matters: the export runs only after OK, and the refusal is read only after the
    // export has had its chance to fill it.
    if (dialog.ShowModal() == wxID_OK && !ExportSide(side, dialog.GetPath().ToStdWstring(), refusal) &&
        !refusal.empty())
        ShowErrorMessage(L"Не удалось сохранить файл: " + refusal, this);
}

// No exception of the source's constructor gets out: it is logged and the result is null, which
// the dialog shows as a missing picture. A camera that fails thus costs one side, not the whole
// view.
std::shared_ptr<VImageSource> MakeCameraSource(std::int32_t moveDirection, std::int32_t carOrientation,
                                               std::int32_t side, std::uint32_t dpp, const std::wstring& failure,
                                               const std::wstring& failureWithoutMessage)
{
    try
    {
        return std::make_shared<VImageSourceZazorKESP>(moveDirection, carOrientation, side,
                                                       static_cast<std::int32_t>(dpp));
    }
    catch (...)
    {
        // The error's text is fetched inside the handler, while the exception is still the current
        // one. Composing it may throw as well, and then the fixed text is logged in its place.
        try
        {
            WriteLog(LogLevelError, failure + L" " + CurrentErrorText(VErrorText::FullText));
        }
        catch (...)
        {
            WriteLog(LogLevelError, failureWithoutMessage);
        }
    }
    return nullptr;
}
