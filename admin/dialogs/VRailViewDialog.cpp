/*
 * Shows the left and right rail pictures of a ride side by side, with stepping, a jump to a way
 * coordinate and export of either picture. Each side has its own image source and panel, and both
 * sources share the ride. Every navigation handler moves the two sources together and then calls
 * LoadFrames, which composes the pictures anew and fits the window to them. The jump relies on the
 * ride's passport data and ABS_COORD.
 */
#include "admin/dialogs/VRailViewDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "admin/dialogs/VWayCoordinateDialog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "uilib/common/VImagePanel2.h"

namespace
{
enum
{
    ID_GO_TO_COORDINATE = 0,
    ID_PREVIOUS = 1,
    ID_NEXT = 2,
    ID_SAVE_LEFT = 4,
    ID_SAVE_RIGHT = 5,
};
} // namespace

VRailViewDialog::VRailViewDialog(wxWindow* parent, std::shared_ptr<VDataSet> ride, VPngPathChooser choosePath)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Просмотр изображений")), ride(std::move(ride)),
      choosePath(std::move(choosePath))
{
    RegisterPictureHandlers();
    // The member is named through this because the parameter of the same name was moved from in
    // the initialiser list and is now null. The sources differ only in the third argument, -1 for
    // left and 1 for right.
    leftSource = std::make_shared<VImageSourceZazor>(this->ride, 0, -1, false);
    rightSource = std::make_shared<VImageSourceZazor>(this->ride, 0, 1, false);
    leftPanel = new VImagePanel2(this);
    rightPanel = new VImagePanel2(this);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const auto add = [&](wxWindowID id, const char* label)
    { buttons->Add(new wxButton(this, id, wxString::FromUTF8(label)), wxSizerFlags().Expand().Border(wxALL, 5)); };
    add(ID_GO_TO_COORDINATE, "Перейти к координате");
    add(ID_PREVIOUS, "Предыдущий кадр");
    add(ID_NEXT, "Следующий кадр");
    add(ID_SAVE_LEFT, "Сохранить левый");
    add(ID_SAVE_RIGHT, "Сохранить правый");
    add(wxID_OK, "Ok");
    add(wxID_CANCEL, "Отмена");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(leftPanel, wxSizerFlags(1).Expand().Border(wxALL, 5));
    sizer->Add(rightPanel, wxSizerFlags(1).Expand().Border(wxALL, 5));
    sizer->Add(buttons);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    // Ruler, scale and orientation are taken from the sources once, before the first load;
    // stepping to another frame does not set them again.
    for (auto [panel, source] : {std::pair{leftPanel, leftSource.get()}, std::pair{rightPanel, rightSource.get()}})
    {
        panel->SetRulerOn(source->HasRuler());
        panel->SetScale(source->GetScale());
        panel->SetHorizontal(source->GetOrientation());
    }
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnGoToCoordinate, this, ID_GO_TO_COORDINATE);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnPrevious, this, ID_PREVIOUS);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnNext, this, ID_NEXT);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnSaveLeft, this, ID_SAVE_LEFT);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnSaveRight, this, ID_SAVE_RIGHT);
    LoadFrames();
}

void VRailViewDialog::LoadSide(VImagePanel2* panel, VImageSourceZazor& source)
{
    const wxImage picture = ComposeSourcePicture(source);
    // An invalid image is not handed on; the panel is then left as it is.
    if (!picture.IsOk())
        return;
    panel->SetImage(picture);
    panel->Paint();
    panel->SetSize(picture.GetSize());
}

void VRailViewDialog::LoadFrames()
{
    LoadSide(leftPanel, *leftSource);
    LoadSide(rightPanel, *rightSource);
    // The sizer lays out by minimum sizes, so each picture's size must become its panel's minimum
    // before Fit resizes the dialog.
    for (VImagePanel2* panel : {leftPanel, rightPanel})
        if (panel->GetImage().IsOk())
            panel->SetMinSize(panel->GetImage().GetSize());
    GetSizer()->Fit(this);
}

void VRailViewDialog::OnGoToCoordinate(wxCommandEvent&)
{
    const VAbsCoordData& coords = ride->GetAbsCoord();
    // The frame number also serves as an index into ABS_COORD. A negative one would become a huge
    // unsigned value, fail the range check and open the dialog at a default coordinate.
    const auto frame = static_cast<std::uint64_t>(leftSource->GetFrameIndex());
    const VWayCoord start =
        frame < coords.GetCount() ? ride->GetAprinfo().GetWayCoord(coords.GetItem(frame)) : VWayCoord();
    VWayCoordinateDialog dialog(this, start, ride);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const double x = ride->GetAprinfo().GetAbsCoord(dialog.GetCoordinate());
    // The clamp turns a coordinate beyond the ride into its nearest end. Both sources get the same
    // target, though only the left one gave the starting frame.
    const auto target = static_cast<std::int64_t>(coords.FindIndex(x, VClamp::On));
    leftSource->GoToFrame(target);
    rightSource->GoToFrame(target);
    LoadFrames();
}

void VRailViewDialog::OnPrevious(wxCommandEvent&)
{
    leftSource->StepBack();
    rightSource->StepBack();
    LoadFrames();
}

void VRailViewDialog::OnNext(wxCommandEvent&)
{
    leftSource->StepForward();
    rightSource->StepForward();
    LoadFrames();
}

void VRailViewDialog::OnSaveLeft(wxCommandEvent&)
{
    // The picture comes from the panel, so what is exported is the image on display; the source
    // supplies only the name.
    ExportPicture(this, leftPanel->GetImage(), leftSource->GetImageName(), choosePath);
}

void VRailViewDialog::OnSaveRight(wxCommandEvent&)
{
    ExportPicture(this, rightPanel->GetImage(), rightSource->GetImageName(), choosePath);
}
