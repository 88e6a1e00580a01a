/*
 * Shows the ride's joints with the camera pictures and defects of both rail threads, lets the user
 * edit them, and writes the result back into the ride file. The constructor builds the window,
 * opens the ride and loads its joint list, or evaluates one when the ride has none to load. From
 * then on the commands change the joints in memory, and Save carries those changes over to the
 * ride's picture, gap, correction and defect lists before the file is written. Camera pictures for
 * one or many joints are requested on a background thread through a VCameraBatch, and enter the
 * joints on the GUI thread after the requests end. Throughout, side -1 is the left thread and 1
 * the right.
 */
#include "uilib/joints/VComplexJointsDialog.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/joints/JointPropertyGrids.h"
#include "uilib/joints/VComplexJointsViewer.h"

namespace
{
enum
{
    ID_REQUEST_PICTURE = 0,
    ID_REQUEST_ALL = 1,
    ID_REQUEST_OVER_NORM = 2,
    ID_BIND_LEFT = 501,
    ID_BIND_RIGHT = 502,
    ID_DELETE_LEFT = 503,
    ID_DELETE_RIGHT = 504,
    ID_EXCLUDE_LEFT = 509,
    ID_INCLUDE_LEFT = 510,
    ID_EXCLUDE_RIGHT = 511,
    ID_INCLUDE_RIGHT = 512,
    ID_JOINT_KIND_FOR_ALL = 513,
    ID_JOINT_BAR_KIND_FOR_ALL = 514,
    ID_FASTENING_KIND_FOR_ALL = 516,
};

// The jointKind value that OverNorm lets through whatever the gap, and that the bulk change of
// joint kinds leaves alone.
constexpr std::int32_t INSULATED_JOINT = 1;
// The correction of an excluded gap overstep: deletion, reason "аппаратный сбой", source "РПС".
constexpr std::int32_t CORRECTION_DELETION = 1;
constexpr std::int32_t REASON_HARDWARE_FAULT = 1;
constexpr std::int32_t SOURCE_RPS = 4;

const VCalcOptions& Options()
{
    return VCalcOptions::Instance();
}

void ConfigurePanel(VImagePanel2* panel, const wchar_t* prefix)
{
    // The option key is the prefix and a fixed ending: LEFT_CAMERA_ gives LEFT_CAMERA_SCALE and
    // LEFT_CAMERA_ORIENTATION. Any orientation other than the one compared here makes the panel
    // not horizontal.
    panel->SetScale(Options().GetVar(std::wstring(prefix) + L"SCALE").GetValue<double>());
    panel->SetHorizontal(Options().GetVar(std::wstring(prefix) + L"ORIENTATION").ValueIs(L"Горизонтальная"));
}

bool OverNorm(const VComplexJoint& joint)
{
    // One thread is enough to select the joint. An insulated joint on a measured side counts
    // without looking at its gap; otherwise a mark counts unless its evaluation is excluded. So a
    // joint whose left mark is excluded still counts if the right mark is not.
    for (std::int32_t side : {-1, 1})
    {
        if (joint.HasSide(side) && joint.GetSide(side).jointKind == INSULATED_JOINT)
            return true;
        if (joint.HasMark(side) && !joint.GetGapEvaluation(side).IsExcluded())
            return true;
    }
    return false;
}

// The frame index of a joint as the picture sources take it: that of its measured side.
std::uint64_t FrameOf(const VComplexJoint& joint)
{
    // A negative index is raised to 0 before the cast, since -1 would otherwise turn into a huge
    // unsigned frame number.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(joint.GetIndex(), 0));
}

// A picture a camera gave for a joint's thread, taken on the requests' thread.
struct VCameraPicture
{
    // A position in the joint list rather than a pointer, so the requests' thread does not touch
    // the joint itself. The end handler looks the joint up again.
    std::size_t joint;
    std::int32_t side;
    std::vector<std::uint8_t> data;
};
} // namespace

// The requests of one camera command: the joints (list index and frame) asked for in turn, the pictures that came
// (read on the GUI thread only after the requests' end), and how many joints are done, which the progress window
// shows meanwhile.
struct VCameraBatch
{
    std::vector<std::pair<std::size_t, std::uint64_t>> joints;
    std::vector<VCameraPicture> pictures;
    // Atomic because the requests' thread raises it while the GUI thread reads it for the progress
    // window.
    std::atomic<std::size_t> done{0};
};

VComplexJointsDialog::VComplexJointsDialog(wxWindow* parent, const std::wstring& rideFile,
                                           boost::shared_ptr<VIBDatabase> database)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Комплексная оценка стыка"), wxDefaultPosition,
               GetDefaultDialogSize(2),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      ride(std::make_shared<VDataSet>())
{
    // Lives only as long as the constructor, so the window also goes away when one of the loading
    // steps below throws.
    const std::unique_ptr<VProgressInterface> progress(
        CreateProgressWindow(0, L"Загрузка комплексной оценки стыка", false));
    progress->SetRange(0, 6);
    const auto phase = [&](const wchar_t* text)
    {
        progress->SetMessage(0, text);
        progress->Step(0);
        progress->Update();
    };

    phase(L"Подготовка интерфейса");
    RegisterPictureHandlers();
    leftPanel = new VImagePanel2(this, wxID_ANY, wxDefaultPosition, wxSize(640, 480));
    rightPanel = new VImagePanel2(this, wxID_ANY, wxDefaultPosition, wxSize(640, 480));
    ConfigurePanel(leftPanel, L"LEFT_CAMERA_");
    ConfigurePanel(rightPanel, L"RIGHT_CAMERA_");
    // The list and the grids share the ride before it is opened; the list gets its row count only
    // once the joints are loaded.
    list = new VComplexJointsViewer(this, wxID_ANY, ride);
    jointGrid = new VJointProperties(this, wxID_ANY, ride);
    leftGrid =
        new VJointDefectsProperties(this, wxID_ANY, ride, L"Дефекты левой нити", L"Характеристики левой нити", -1);
    rightGrid =
        new VJointDefectsProperties(this, wxID_ANY, ride, L"Дефекты правой нити", L"Характеристики правой нити", 1);
    const auto border = wxSizerFlags().Expand().Border(wxALL, 1);
    auto* leftColumn = new wxBoxSizer(wxVERTICAL);
    leftColumn->Add(leftPanel, wxSizerFlags(border).Proportion(0));
    leftColumn->Add(leftGrid, wxSizerFlags(border).Proportion(1));
    auto* rightColumn = new wxBoxSizer(wxVERTICAL);
    rightColumn->Add(rightPanel, wxSizerFlags(border).Proportion(0));
    rightColumn->Add(rightGrid, wxSizerFlags(border).Proportion(1));
    auto* third = new wxBoxSizer(wxVERTICAL);
    third->Add(jointGrid, wxSizerFlags(border).Proportion(1));
    third->Add(list, wxSizerFlags(border).Proportion(1));
    for (auto [id, label] : {std::pair{ID_REQUEST_PICTURE, "Запрос изображения"},
                             std::pair{ID_REQUEST_ALL, "Запрос изображений для всех записей"},
                             std::pair{ID_REQUEST_OVER_NORM, "Запрос изображений для сверхнорм. зазоров"}})
        third->Add(new wxButton(this, id, wxString::FromUTF8(label)), wxSizerFlags(border).Proportion(0));
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК")));
    buttons->AddButton(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")));
    buttons->Realize();
    third->Add(buttons, wxSizerFlags(0).Border(wxALL, 10).Right());
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(leftColumn, wxSizerFlags(0).Expand().Border(wxALL, 1));
    columns->Add(rightColumn, wxSizerFlags(0).Expand().Border(wxALL, 1));
    columns->Add(third, wxSizerFlags(1).Expand().Border(wxALL, 1));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(columns, wxSizerFlags(1).Expand().Border(wxALL, 1));
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());
    CentreOnParent(wxBOTH);
    Maximize();
    // A code of 0 marks a setting that names no source. It is logged, and the dialog still opens.
    leftGapCode = GetZazorSourceCode(-1);
    rightGapCode = GetZazorSourceCode(1);
    pictureCode = GetPictureSourceCode();
    if (leftGapCode == 0 || rightGapCode == 0)
        VLogStream(LogLevelError) << L"Неверная настройка: Источник зазоров";
    if (pictureCode == 0)
        VLogStream(LogLevelError) << L"Неверная настройка: Источник изображений подвагонной камеры";

    phase(L"Открытие файла");
    // A ride that does not open would be saved as an empty one.
    if (!ride->OpenWithLosses(rideFile, VFileOpenMode::Read))
        throw std::runtime_error(WStringToUtf8(ride->GetLastError()));

    phase(L"Загрузка априорной информации");
    // Without a database the ride's own copy of its passport places the joints.
    if (database)
        ride->LoadAprinfoOrUseFile(*database, VDateTime());
    // The joints are placed and evaluated by the passport: a ride that lost its own and has none from the
    // database is refused with the block's text.
    if (!ride->Load(PRM_APRINFO) && ride->HasBlock(PRM_APRINFO))
        throw std::runtime_error(WStringToUtf8(ride->GetLastError()));

    phase(L"Загрузка оценки стыка");
    // Taken before loading because either way the same list is filled, by Load or by
    // EvaluateComplexJoints.
    VComplexJointList& joints = ride->GetComplexJointList();
    if (!ride->Load(PRM_COMPLEX_JOINTS))
    {
        VLogStream(LogLevelError) << ride->GetLastError();
        VLogStream(LogLevelWarn) << L"В файле отсутствует комплексная оценка стыка, загружаются значения по умолчанию";
        // A failed evaluation is logged but does not close the dialog, which then shows whatever
        // records the list holds.
        if (!EvaluateComplexJoints(*ride))
            VLogStream(LogLevelError) << joints.GetErrorText();
    }
    VLogStream(LogLevelInfo) << L"Комплексная оценка стыка: загружено записей " << joints.GetCount();
    list->SetItemCount(static_cast<long>(joints.GetCount()));

    phase(L"Завершение загрузки");
    // The menu and the handlers are connected after loading, so no command or selection reaches a
    // joint list that is not ready.
    BuildMenu();
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &VComplexJointsDialog::OnContextMenu, this);
    list->Bind(wxEVT_LIST_COL_RIGHT_CLICK, &VComplexJointsDialog::OnContextMenu, this);
    list->Bind(wxEVT_LIST_ITEM_SELECTED,
               [this](wxListEvent&)
               {
                   ShowSelectedJointPictures();
                   ShowSelectedJoint();
               });
    // OnOk does not skip the event, so the standard handling of wxID_OK does not run and the
    // dialog stays open when saving fails.
    Bind(wxEVT_BUTTON, &VComplexJointsDialog::OnOk, this, wxID_OK);
    progressTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowProgress(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RequestPicture(); }, ID_REQUEST_PICTURE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RequestPictures(false); }, ID_REQUEST_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RequestPictures(true); }, ID_REQUEST_OVER_NORM);
}

void VComplexJointsDialog::BuildMenu()
{
    // Adds one item and binds its command to the menu itself, so the dialog needs no handler per
    // identifier. The command is copied into the handler because this local is gone when the user
    // picks the item.
    const auto item = [this](int id, const char* label, auto command)
    {
        menu.Append(id, wxString::FromUTF8(label));
        menu.Bind(
            wxEVT_MENU, [command](wxCommandEvent&) { command(); }, id);
    };
    item(ID_BIND_LEFT, "Привязать изображение с камеры (левая нить)", [this] { BindPicture(-1); });
    item(ID_DELETE_LEFT, "Удалить изображение с камеры (левая нить)", [this] { DeletePicture(-1); });
    item(ID_EXCLUDE_LEFT, "Исключить зазор из оценки (левая нить)", [this] { SetGapExcluded(-1, true); });
    item(ID_INCLUDE_LEFT, "Включить зазор в оценку (левая нить)", [this] { SetGapExcluded(-1, false); });
    menu.AppendSeparator();
    item(ID_BIND_RIGHT, "Привязать изображение с камеры (правая нить)", [this] { BindPicture(1); });
    item(ID_DELETE_RIGHT, "Удалить изображение с камеры (правая нить)", [this] { DeletePicture(1); });
    item(ID_EXCLUDE_RIGHT, "Исключить зазор из оценки (правая нить)", [this] { SetGapExcluded(1, true); });
    item(ID_INCLUDE_RIGHT, "Включить зазор в оценку (правая нить)", [this] { SetGapExcluded(1, false); });
    menu.AppendSeparator();
    item(ID_JOINT_KIND_FOR_ALL, "Установить тип стыка для всех (кроме изолирующих)",
         [this] { SetKindForAll(ID_JOINT_KIND_FOR_ALL); });
    item(ID_JOINT_BAR_KIND_FOR_ALL, "Установить тип накладки для всех",
         [this] { SetKindForAll(ID_JOINT_BAR_KIND_FOR_ALL); });
    item(ID_FASTENING_KIND_FOR_ALL, "Установить тип скрепления для всех",
         [this] { SetKindForAll(ID_FASTENING_KIND_FOR_ALL); });
}

long VComplexJointsDialog::SelectedRow() const
{
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The row is checked against the joint list as well as for being selected, so a result of 0 or
    // more can index the list: with five joints, row 4 passes and row 5 gives -1. Callers test for
    // a negative row before using it.
    return row >= 0 && static_cast<std::size_t>(row) < ride->GetComplexJointList().GetCount() ? row : -1;
}

void VComplexJointsDialog::UpdateMenu()
{
    // All four items start disabled, which is how they stay without a selection. With one, each
    // thread gets exactly one of its pair: exclude for a gap that counts, include for an excluded
    // one.
    for (int id : {ID_EXCLUDE_LEFT, ID_INCLUDE_LEFT, ID_EXCLUDE_RIGHT, ID_INCLUDE_RIGHT})
        menu.Enable(id, false);
    const long row = SelectedRow();
    if (row < 0)
        return;
    const VComplexJoint& joint = ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row));
    const bool left = joint.IsGapExcluded(-1);
    const bool right = joint.IsGapExcluded(1);
    menu.Enable(ID_EXCLUDE_LEFT, !left);
    menu.Enable(ID_INCLUDE_LEFT, left);
    menu.Enable(ID_EXCLUDE_RIGHT, !right);
    menu.Enable(ID_INCLUDE_RIGHT, right);
}

void VComplexJointsDialog::OnContextMenu(wxListEvent& event)
{
    // The menu is shared by rows and column headings, so its state has to be set afresh just
    // before each showing.
    UpdateMenu();
    list->PopupMenu(&menu, event.GetPoint());
    event.Skip();
}

void VComplexJointsDialog::SetGapExcluded(std::int32_t side, bool excluded)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    VComplexJoint& joint = ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row));
    // Two independent records are kept: the mark takes a deferred exclusion, and the measured side
    // takes the faulty flag. A joint may have either one without the other. Nothing goes to the
    // ride's gap or correction lists here; Save does that.
    if (joint.HasMark(side))
        joint.SetGapDeferredExclusion(side, excluded);
    if (joint.HasSide(side))
        joint.SetGapFaulty(side, excluded);
    list->RefreshItem(row);
}

void VComplexJointsDialog::SetKindForAll(int item)
{
    struct VKindCommand
    {
        const wchar_t* title;
        const wchar_t* label;
        const wchar_t* key;
        const VJointValueTable& table;
        // A pointer to the member of VJointSide that the command changes, which lets one loop
        // below serve all three commands.
        std::int32_t VJointSide::*field;
        bool keepInsulated;
    };
    const VKindCommand command =
        item == ID_JOINT_KIND_FOR_ALL ? VKindCommand{L"Тип стыка для всех (кроме изолирующих)",
                                                     L"Тип стыка",
                                                     L"gap_type",
                                                     JointKindValues,
                                                     &VJointSide::jointKind,
                                                     true}
        : item == ID_JOINT_BAR_KIND_FOR_ALL
            ? VKindCommand{L"Тип накладки для всех", L"Тип накладки",           L"overlay_type",
                           JointBarKindValues,       &VJointSide::jointBarKind, false}
            : VKindCommand{L"Тип скрепления для всех", L"Тип скрепления",          L"brace_type",
                           FasteningKindValues,        &VJointSide::fasteningKind, false};
    PropertyDialog dialog(this, command.title, command.label, command.key, command.table);
    // Leaving the dialog without choosing a value counts as a cancel, so no joint is given the
    // empty code.
    if (dialog.ShowModal() != wxID_OK || dialog.GetCode() == JOINT_NO_CODE)
        return;
    for (VComplexJoint& joint : ride->GetComplexJointList().joints)
        for (std::int32_t side : {-1, 1})
        {
            VJointSide& thread = joint.GetSide(side);
            // Unmeasured threads are passed over. Insulated ones are spared only by the joint kind
            // command: with an insulated left thread and an ordinary right one, that command
            // changes the right alone, while the bar and fastening commands change both.
            if (!joint.HasSide(side) || (command.keepInsulated && thread.jointKind == INSULATED_JOINT))
                continue;
            // The member access binds tighter than the pointer-to-member operator, so
            // command.field is read first and then applied to the thread.
            thread.*command.field = dialog.GetCode();
        }
    list->Refresh();
    ShowSelectedJoint();
}

void VComplexJointsDialog::ShowSelectedJoint()
{
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    jointGrid->ShowJoint(static_cast<std::uint64_t>(row));
    leftGrid->ShowJoint(static_cast<std::uint64_t>(row));
    rightGrid->ShowJoint(static_cast<std::uint64_t>(row));
}

void VComplexJointsDialog::ShowSelectedJointPictures()
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    const VComplexJoint& joint = ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row));
    for (std::int32_t side : {-1, 1})
    {
        // A thread without a picture clears its panel; otherwise the picture of the joint selected
        // before would stay beside this one.
        if (joint.HasPicture(side))
            GetPanel(side)->SetImage(joint.GetPicture(side));
        else
            GetPanel(side)->Clear();
    }
}

bool VComplexJointsDialog::LoadCameraInputs(const wchar_t* failure)
{
    // These three are required: the first that does not load is logged after the caller's text and
    // the request is given up. The ones in LoadCameraReads are attempted too, but their failure is
    // ignored.
    for (std::int32_t code : {PRM_SPEED, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        if (!ride->Load(code))
        {
            VLogStream(LogLevelError) << failure << GetParameterDisplayName(code);
            return false;
        }
    LoadCameraReads();
    return true;
}

void VComplexJointsDialog::LoadCameraReads()
{
    // Runs on the GUI thread before any camera source is made, so that the ride's parameters are
    // not being loaded from here while the other thread reads them.
    for (std::int32_t code : {PRM_SPEED, PRM_DPP, PRM_PPR_DPP})
        ride->Load(code);
}

void VComplexJointsDialog::StorePicture(VComplexJoint& joint, std::int32_t side, std::vector<std::uint8_t> data,
                                        std::uint32_t dpp)
{
    VPicture picture;
    // The picture is filed under the joint's frame, not under a number from the camera. Its time
    // is the moment of storing, and the kind is 1 for side -1 and 2 for side 1.
    picture.index = static_cast<std::uint32_t>(FrameOf(joint));
    picture.type = side == -1 ? 1 : 2;
    picture.time = VDateTime::Now();
    picture.dpp = dpp;
    picture.data = std::move(data);
    joint.SetPicture(picture, side);
}

void VComplexJointsDialog::RequestCameras(std::shared_ptr<VCameraBatch> batch)
{
    // Set before the requests start, because ShowProgress draws nothing without a running batch.
    running = batch;
    fetch.Run(
        [batch, ride = ride]
        {
            // An over-norm request may select no joint. Returning here keeps front() from being
            // called on an empty vector, and the end handler still runs and tidies up.
            if (batch->joints.empty())
                return;
            const std::uint64_t first = batch->joints.front().second;
            VImageSourceZazor left(ride, first, -1, true);
            VImageSourceZazor right(ride, first, 1, true);
            for (std::size_t i = 0; i < batch->joints.size(); ++i)
            {
                const auto [joint, frame] = batch->joints[i];
                for (auto [source, side] : {std::pair{&left, -1}, std::pair{&right, 1}})
                {
                    // The sources were made at the first frame and hold its picture already.
                    if (i > 0)
                        source->SetFrame(frame);
                    // A frame the camera lacks leaves an earlier frame's picture in the source: not this joint's.
                    if (source->GetImageSize() > 0 && source->LastLoadFound())
                        batch->pictures.push_back({joint, side, source->GetImageStream()});
                }
                // Raised once per joint after both threads were asked, whether or not a picture
                // came, so it counts joints and not pictures.
                ++batch->done;
            }
        },
        [this, batch](std::exception_ptr error)
        {
            // The batch, the timer and the window are let go first, so that no timer tick can draw
            // progress for requests that are over.
            running.reset();
            progressTimer.Stop();
            progress.reset();
            VComplexJointList& joints = ride->GetComplexJointList();
            // Runs after an error too: if the fifth joint raised it, the pictures already taken
            // for the first four are still stored.
            for (VCameraPicture& picture : batch->pictures)
            {
                VComplexJoint& joint = joints.GetJoint(picture.joint);
                StorePicture(joint, picture.side, std::move(picture.data), joint.GetDpp());
            }
            EnableCommands();
            list->Refresh();
            ShowSelectedJointPictures();
            // Comes last, so the pictures are stored and the buttons usable before the error is
            // shown.
            ShowRaised(error, this);
        });
    // Called after Run so that IsBusy is already true and the buttons go off; the end handler
    // calls it again to turn them back on.
    EnableCommands();
}

void VComplexJointsDialog::EnableCommands()
{
    // OK goes off with the request buttons so the ride is not saved while requests read it. The
    // int casts give the braced list a single element type, as wxID_OK belongs to a different
    // enum.
    for (int id : {int(ID_REQUEST_PICTURE), int(ID_REQUEST_ALL), int(ID_REQUEST_OVER_NORM), int(wxID_OK)})
        FindWindow(id)->Enable(!fetch.IsBusy());
}

void VComplexJointsDialog::ShowProgress()
{
    // Each call below repaints through the pending events, among which the requests' end may come and let the
    // window and the batch go: they are held here until the last call has returned.
    const std::shared_ptr<VProgressInterface> window = progress;
    const std::shared_ptr<VCameraBatch> batch = running;
    if (!window || !batch)
        return;
    // Read once so that the bar and the text agree although the other thread goes on counting.
    // With ten joints, 3 done shows record 4 of 10; at 10 done the minimum keeps the text at 10
    // instead of 11.
    const std::size_t done = batch->done;
    window->SetPosition(0, static_cast<unsigned>(done));
    window->SetMessage(0, L"Запись " + std::to_wstring(std::min(done + 1, batch->joints.size())) + L" из " +
                              std::to_wstring(batch->joints.size()));
    window->Update();
}

void VComplexJointsDialog::RequestPicture()
{
    if (fetch.IsBusy())
        return;
    const long row = SelectedRow();
    if (row < 0)
    {
        wxMessageBox(wxString::FromUTF8("Выберите зазор"), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
        return;
    }
    if (!LoadCameraInputs(L"Не удалось загрузить параметр: "))
        return;
    // A batch of one joint. No progress window is made for it, so ShowProgress has nothing to draw
    // and only the disabled buttons show that a request is going on.
    auto batch = std::make_shared<VCameraBatch>();
    const VComplexJoint& joint = ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row));
    batch->joints.emplace_back(static_cast<std::size_t>(row), FrameOf(joint));
    RequestCameras(std::move(batch));
}

void VComplexJointsDialog::RequestPictures(bool overNormOnly)
{
    if (fetch.IsBusy())
        return;
    VComplexJointList& joints = ride->GetComplexJointList();
    // A yes clears both pictures of every joint in the list, even when only the over-norm ones are
    // about to be requested. A no keeps them, and a new picture then replaces the old one only
    // where the camera has the frame.
    if (wxMessageBox(wxString::FromUTF8("Удалить уже загруженные изображения?"), wxString::FromUTF8("Вопрос"),
                     wxYES_NO | wxICON_QUESTION, this) == wxYES)
        for (VComplexJoint& joint : joints.joints)
        {
            joint.RemovePicture(-1);
            joint.RemovePicture(1);
        }
    if (!LoadCameraInputs(L"Не удалось загрузит параметр: "))
        return;
    auto batch = std::make_shared<VCameraBatch>();
    // Positions in the full list are kept, not positions among the selected: if joints 1 and 3 of
    // five are over norm, the batch holds 1 and 3, and the pictures find their way back by these
    // numbers.
    for (std::size_t i = 0; i < joints.GetCount(); ++i)
        if (!overNormOnly || OverNorm(joints.GetJoint(i)))
            batch->joints.emplace_back(i, FrameOf(joints.GetJoint(i)));
    // The progress window keeps the other windows from input until the requests have ended.
    progress.reset(CreateProgressWindow(
        1, overNormOnly ? L"Загрузка изображений сверхнорм. зазоров" : L"Загрузка изображений зазоров", false));
    // One step per requested joint, matching how the batch counts the finished ones.
    progress->SetRange(0, static_cast<unsigned>(batch->joints.size()));
    RequestCameras(std::move(batch));
    ShowProgress();
    progressTimer.Start(100);
}

void VComplexJointsDialog::BindPicture(std::int32_t side)
{
    if (fetch.IsBusy())
        return;
    const long row = SelectedRow();
    if (row < 0)
        return;
    VComplexJoint& joint = ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row));
    const std::uint64_t frame = FrameOf(joint);
    LoadCameraReads();
    VImageViewDialog view(this, nullptr, true, true, L"Просмотр изображений");
    // The source is made by this lambda from copies of the ride, frame and side, so it does not
    // depend on the variables of this method.
    view.FetchSource([ride = ride, frame, side] { return std::make_shared<VImageSourceZazor>(ride, frame, side, true); });
    if (view.ShowModal() != wxID_OK)
        return;
    const auto source = std::dynamic_pointer_cast<VImageSourceZazor>(view.GetSource());
    // A frame the camera lacks leaves an earlier frame's picture in the source: that one is not this joint's.
    if (!source || source->GetImageSize() == 0 || !source->LastLoadFound())
        return;
    const VUlongParameter& dpp = ride->GetUlongParameter(PRM_DPP);
    // Takes the count at the joint's frame when the array reaches that far, else the joint's own:
    // with 1000 values, frame 999 is read from the array and frame 1000 falls back.
    StorePicture(joint, side, source->GetImageStream(), frame < dpp.GetCount() ? dpp.GetItem(frame) : joint.GetDpp());
    list->RefreshItem(row);
    ShowSelectedJointPictures();
}

void VComplexJointsDialog::DeletePicture(std::int32_t side)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    // Only the joint loses its picture here. The ride's picture list follows when Save rebuilds it
    // from the joints.
    ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(row)).RemovePicture(side);
    list->RefreshItem(row);
    ShowSelectedJointPictures();
}

bool VComplexJointsDialog::Save()
{
    try
    {
        VComplexJointList& joints = ride->GetComplexJointList();
        VPictureList& pictures = ride->GetPictureList(pictureCode);
        // The list is rebuilt from the joints and not merged, so pictures deleted in the dialog
        // also leave the ride, and a second OK after a failed save does not add them twice.
        pictures.Reset();
        for (const VComplexJoint& joint : joints.joints)
            for (std::int32_t side : {-1, 1})
                if (joint.HasPicture(side))
                    pictures.Add(joint.GetPicture(side));
        pictures.RemoveEmpty();
        pictures.loaded = true;
        ride->MarkChanged(pictureCode);

        for (const VComplexJoint& joint : joints.joints)
            for (std::int32_t side : {-1, 1})
            {
                if (!joint.HasSide(side))
                    continue;
                const std::int32_t code = side == -1 ? leftGapCode : rightGapCode;
                VZazorList& gaps = ride->GetZazorList(code);
                // The gap is looked up by its own index and not by the joint's position in the
                // list. A negative result means the ride's list has no such gap, and the side is
                // passed over.
                const std::int64_t found = gaps.FindByIndex(static_cast<std::uint64_t>(joint.GetSide(side).gap.index));
                if (found < 0)
                    continue;
                // Written both ways, so a gap taken back into the evaluation loses the mark it got
                // from an earlier exclusion.
                gaps.GetItem(static_cast<std::uint64_t>(found)).corrupt = joint.GetSide(side).faulty ? 1 : 0;
                ride->MarkChanged(code);
            }

        VOverstepCorrectionList& corrections = ride->GetOverstepCorrectionList();
        for (const VComplexJoint& joint : joints.joints)
            for (std::int32_t side : {-1, 1})
            {
                if (!joint.HasMark(side))
                    continue;
                const VOverstepAnalysis& overstep = joint.GetGapEvaluation(side);
                std::wstring message;
                // A mark is in one of three states: excluded in this dialog, taken back in it, or
                // untouched. An untouched one leaves the ride's corrections alone. A correction
                // that cannot be applied is logged without stopping the save.
                if (overstep.IsDeferredExclusion())
                {
                    const std::wstring error = corrections.ApplyCorrection(overstep, CORRECTION_DELETION,
                                                                           REASON_HARDWARE_FAULT, SOURCE_RPS, message);
                    if (!error.empty())
                        VLogStream(LogLevelError) << error;
                    ride->MarkChanged(PRM_OVRS3);
                }
                else if (overstep.IsDeferredUnexclusion())
                {
                    corrections.RemoveCorrection(overstep, message);
                    ride->MarkChanged(PRM_OVRS3);
                }
                if (!message.empty())
                    VLogStream(LogLevelInfo) << message;
            }

        // Collected at the end from the joints as edited, replacing the ride's earlier records as
        // a whole.
        ride->GetJointDefectList().records = joints.CollectDefects();
        ride->GetJointDefectList().loaded = true;
        ride->MarkChanged(PRM_JOINT_DEFECTS);
        ride->MarkChanged(PRM_COMPLEX_JOINTS);
        // A refusal to save is turned into an exception so that it takes the same way out as the
        // others: the catch below shows the text and returns false, and OnOk keeps the dialog
        // open.
        if (!ride->Save(L""))
            throw std::runtime_error(WStringToUtf8(ride->GetLastError()));
    }
    catch (const std::exception& error)
    {
        ShowStdExceptionMessage(error, this);
        return false;
    }
    return true;
}

void VComplexJointsDialog::OnOk(wxCommandEvent&)
{
    // The busy test backs up the disabled button, and the dialog closes only after the ride was
    // saved.
    if (!fetch.IsBusy() && Save())
        EndModal(wxID_OK);
}
