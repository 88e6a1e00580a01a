/*
 * Drives two picture sources, one per rail, in step behind one dialog. The constructor builds the
 * window at once and leaves the making of both sources to a background thread; the end handler
 * then stores them, sets up the panels and shows the first frames. After that each move goes
 * through Fetch, which shifts both sources on the thread and lets LoadFrames repaint afterwards.
 * While the fetch is busy the sources belong to the thread, so the handlers check for that before
 * they touch them, and EnableCommands keeps the buttons grey for the same time.
 */
#include "uilib/dialogs/VRailViewDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/dialogs/VWayCoordinateDialog.h"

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
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnGoToCoordinate, this, ID_GO_TO_COORDINATE);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnPrevious, this, ID_PREVIOUS);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnNext, this, ID_NEXT);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnSaveLeft, this, ID_SAVE_LEFT);
    Bind(wxEVT_BUTTON, &VRailViewDialog::OnSaveRight, this, ID_SAVE_RIGHT);
    // The parameters the sources read are loaded here, so that their thread only reads the ride.
    for (std::int32_t code : {PRM_ABS_COORD, PRM_SPEED, PRM_DPP, PRM_PPR_DPP})
        this->ride->Load(code);
    // Both lambdas share this pair: the thread fills it and the end handler copies it into the
    // members. The thread's lambda holds the pair and the ride but no pointer to the dialog, so it
    // can finish after the window is gone.
    auto made = std::make_shared<std::pair<std::shared_ptr<VImageSourceZazor>, std::shared_ptr<VImageSourceZazor>>>();
    fetch.Run(
        [made, ride = this->ride]
        {
            // The third argument picks the rail: -1 makes the source of the left panel, 1 that of
            // the right.
            made->first = std::make_shared<VImageSourceZazor>(ride, 0, -1, false);
            made->second = std::make_shared<VImageSourceZazor>(ride, 0, 1, false);
        },
        [this, made](std::exception_ptr error)
        {
            // After an error both members stay null, and EnableCommands below then leaves the
            // camera buttons disabled.
            if (ShowRaised(error, this))
            {
                leftSource = made->first;
                rightSource = made->second;
                for (auto [panel, source] :
                     {std::pair{leftPanel, leftSource.get()}, std::pair{rightPanel, rightSource.get()}})
                {
                    panel->SetRulerOn(source->HasRuler());
                    panel->SetScale(source->GetScale());
                    panel->SetHorizontal(source->GetOrientation());
                }
                LoadFrames();
            }
            EnableCommands();
        });
    // The sources are not there yet, so this first call greys the buttons until the end handler
    // asks again.
    EnableCommands();
}

void VRailViewDialog::EnableCommands()
{
    const bool ready = leftSource && rightSource && !fetch.IsBusy();
    for (wxWindowID id : {ID_GO_TO_COORDINATE, ID_PREVIOUS, ID_NEXT, ID_SAVE_LEFT, ID_SAVE_RIGHT})
        FindWindow(id)->Enable(ready);
}

void VRailViewDialog::Fetch(std::function<void()> exchange)
{
    // A second exchange is refused, not queued: two of them would move the same sources at once.
    if (!leftSource || !rightSource || fetch.IsBusy())
        return;
    fetch.Run(std::move(exchange),
              [this](std::exception_ptr error)
              {
                  // The buttons are brought up to date before any error box appears. After an
                  // error LoadFrames is skipped, so the panels keep their last pictures.
                  EnableCommands();
                  if (ShowRaised(error, this))
                      LoadFrames();
              });
    EnableCommands();
}

void VRailViewDialog::LoadSide(VImagePanel2* panel, VImageSourceZazor& source)
{
    const wxImage picture = ComposeSourcePicture(source);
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
    // The minimum size comes from the image the panel holds, so a side that kept its older picture
    // still gets room for it. Fit reads these minimums and therefore has to come last.
    for (VImagePanel2* panel : {leftPanel, rightPanel})
        if (panel->GetImage().IsOk())
            panel->SetMinSize(panel->GetImage().GetSize());
    GetSizer()->Fit(this);
}

void VRailViewDialog::OnGoToCoordinate(wxCommandEvent&)
{
    if (!leftSource || !rightSource || fetch.IsBusy())
        return;
    const VAbsCoordData& coords = ride->GetAbsCoord();
    // The cast turns a negative index into a huge number, so the one comparison below rejects both
    // ends, and the dialog then starts from a default coordinate.
    const auto frame = static_cast<std::uint64_t>(leftSource->GetFrameIndex());
    const VWayCoord start =
        frame < coords.GetCount() ? ride->GetAprinfo().GetWayCoord(coords.GetItem(frame)) : VWayCoord();
    VWayCoordinateDialog dialog(this, start, ride);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The chosen way coordinate becomes an absolute one, and its index in the coordinate array is
    // the frame number; clamping keeps a place outside the ride at its nearest end.
    const double x = ride->GetAprinfo().GetAbsCoord(dialog.GetCoordinate());
    const auto target = static_cast<std::int64_t>(coords.FindIndex(x, VClamp::On));
    // The lambda has its own shared pointers, so the sources live until the exchange ends even if
    // the dialog is closed first.
    Fetch(
        [left = leftSource, right = rightSource, target]
        {
            left->GoToFrame(target);
            right->GoToFrame(target);
        });
}

void VRailViewDialog::OnPrevious(wxCommandEvent&)
{
    Fetch(
        [left = leftSource, right = rightSource]
        {
            left->StepBack();
            right->StepBack();
        });
}

void VRailViewDialog::OnNext(wxCommandEvent&)
{
    Fetch(
        [left = leftSource, right = rightSource]
        {
            left->StepForward();
            right->StepForward();
        });
}

void VRailViewDialog::OnSaveLeft(wxCommandEvent&)
{
    if (!leftSource || fetch.IsBusy())
        return;
    // The picture comes from the panel, so the file matches the screen. Its name comes from the
    // source, which must not be moving at that moment, hence the busy check above.
    ExportPicture(this, leftPanel->GetImage(), leftSource->GetImageName(), choosePath);
}

void VRailViewDialog::OnSaveRight(wxCommandEvent&)
{
    if (!rightSource || fetch.IsBusy())
        return;
    ExportPicture(this, rightPanel->GetImage(), rightSource->GetImageName(), choosePath);
}
