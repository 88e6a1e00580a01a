// The ride operations of the main window: preparing and starting a ride, the timer that follows it, the saving of
// its ride files, the reset to the stopped state, and the requests of the control source.

#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "kesp/ui/VKespMainFrame.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <functional>
#include <limits>
#include <stdexcept>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/UnevaluatedRides.h"
#include "dblib/dblib/VIBDatabase.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "kesp/acquisition/ControlSource.h"
#include "kesp/acquisition/RouteDatabases.h"
#include "kesp/acquisition/SideTrackFlag.h"
#include "kesp/acquisition/VControlPacketReceiver.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/EvaluateRecoveredRide.h"
#include "kesp/chain/VOverstepPackage.h"
#include "kesp/chain/WriteRideFile.h"
#include "kesp/control/VKespRideControl.h"
#include "kesp/ui/ControlPacketRequest.h"
#include "kesp/ui/KespStatusTexts.h"
#include "kesp/ui/VKespAprInfoPanel.h"
#include "kesp/ui/VKespCtrlAreaList.h"
#include "kesp/ui/VKespKmList.h"
#include "kesp/ui/VKespLimExportDialog.h"
#include "kesp/ui/VKespOvrList.h"
#include "kesp/ui/VKespOvrsDialog.h"
#include "kesp/ui/VKespParamInfoPanel.h"
#include "kesp/ui/VKespRideInfoPanel.h"
#include "kesp/ui/VKespStartPointConfirmDialog.h"
#include "kesp/ui/VKespStartRideDialog.h"
#include "kesp/ui/VKespZazorList.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VScrolledMessageBox.h"

namespace
{
// What the log says when the program ends with a question of the ride open: the sections are written or deleted
// at the next start, as the operator answers then.
const wchar_t* const KeptForNextStart = L"Данные поездки сохранены до следующего запуска программы";

std::wstring DateTimeText(const VDateTime& time)
{
    wchar_t text[40];
    std::swprintf(text, 40, L"%02i.%02i.%04i %02i:%02i:%02i", time.day, time.month, time.year, time.hour, time.minute,
                  time.second);
    return text;
}

bool IsFileSource(const VKespRideDescr& description)
{
    return description.sourceKind != SourceNetwork;
}

// The way leaves the route at the coordinate: the exit-mark index is 1 before it and -1 from it on.
void SetExitMark(VAprinfo& aprinfo, double coord)
{
    constexpr double Farthest = std::numeric_limits<float>::max();
    aprinfo.chrouteList.Clear();
    VAprinfoIndexRecord before;
    before.base = -Farthest;
    before.end = coord;
    before.value = 1;
    aprinfo.chrouteList.Add(before);
    VAprinfoIndexRecord after;
    after.base = coord;
    after.end = Farthest;
    after.value = -1;
    aprinfo.chrouteList.Add(after);
}

// The exit mark of a section that another one follows: at its end when the route changes at once, else 1000 m
// before the end in the section's direction of travel, so that the operator is warned in time.
void MarkRouteExit(VAprinfo& aprinfo, const VRideSection& section, bool immediate)
{
    const double end = aprinfo.GetAbsCoord(section.end->position);
    if (immediate)
    {
        VLogStream(LogLevelInfo) << L"Добавили точку съезда " << end;
        SetExitMark(aprinfo, end);
        return;
    }
    const double mark = section.end->position > section.start->position ? end - 1000 : end + 1000;
    VLogStream(LogLevelInfo) << L"Добавили точку предупреждения о съезде " << mark;
    SetExitMark(aprinfo, mark);
}

VKespGapRecord GapRecord(const VKespMessageData& message)
{
    VKespGapRecord gap;
    gap.side = message.gapSide;
    gap.value = message.gapWidth;
    gap.coord = message.gapAbsCoord;
    gap.dpp = message.gapDpp;
    gap.wayCoord = message.gapWayCoord;
    gap.moveDirection = message.gapExtra1;
    gap.carOrientation = message.gapExtra2;
    return gap;
}
} // namespace

bool VKespMainFrame::PrepareRide(std::shared_ptr<VKespRideDescr> description)
{
    if (IsRideActive())
        return false;
    if (!database->IsConnected())
        throw std::runtime_error(WStringToString(L"Отсутствует соединение с базой данных ") + __FILE__ + ":" +
                                 std::to_string(__LINE__));
    const bool byHand = description->importFormat.empty();
    SetStatus(0, L"Подготовка поездки");
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Подготовка поездки", false));
    progress->SetMessage(0, L"Загрузка априорной информации");
    progress->SetRange(0, static_cast<unsigned>(description->route.size()));
    std::wstring passportErrors;
    for (std::size_t i = 0; i < description->route.size(); ++i)
    {
        VRideSection& section = description->route[i];
        progress->SetMessage(0, L"Загрузка априорной информации: " + section.dirWay->GetText());
        progress->Update();
        auto aprinfo = std::make_shared<VAprinfo>();
        const bool loaded = LoadSectionAprinfo(*aprinfo, section, description->rideTime);
        if (!loaded || aprinfo->error)
        {
            passportErrors = aprinfo->message;
            WriteLog(LogLevelError, L"Ошибки паспорта для " + aprinfo->GetDirectionText() + L"\n" + passportErrors);
            aprinfo->CompleteDefaults();
        }
        else if (!aprinfo->message.empty())
            WriteLog(LogLevelWarn, aprinfo->message);

        // A ride on norms that did not load would be scored silently against defaults: the operator who started it
        // by hand decides whether it goes on.
        if (!passportErrors.empty() && byHand)
        {
            wxRichMessageDialog ask(this,
                                    L"Паспортные данные содержат ошибки.\nОценка участка может быть некорректной.",
                                    L"Внимание!", wxYES_NO | wxICON_WARNING);
            ask.SetYesNoLabels(L"Продолжить", L"Прервать");
            ask.ShowDetailedText(passportErrors);
            if (ask.ShowModal() != wxID_YES)
            {
                SetStatus(0, L"Поездка отменена (неполные данные)");
                return false;
            }
            passportErrors.clear();
        }
        const std::wstring coverageGaps =
            aprinfo->GetMissingDataReport(VRange(aprinfo->absCoordBase, aprinfo->absCoordEnd));
        if (description->importFormat == L"json" && !coverageGaps.empty())
            Broadcast(MakeOmbrikReportJson(ReportError, coverageGaps,
                                           L"{\"system\": \"1\", " + MakeRouteSiteJson(*section.dirWay) + L"}"));
        if (i + 1 < description->route.size())
            MarkRouteExit(*aprinfo, section, description->settings.ImmediateChroute.value);
        section.aprinfo = aprinfo;
        if (aprinfo->kmList.GetCount() == 0)
        {
            WriteLog(LogLevelError,
                     L"Для направления/пути " + section.dirWay->GetText() + L" недоступна километровая сетка");
            break;
        }
        progress->Step(0);
        progress->Update();
    }
    progress->SetMessage(0, L"Инициализация расшифровщика");
    if (!rideControl->StartRide(description))
    {
        // The ride that failed to begin is ended before its box: the timer has no ride to follow and to fail.
        const std::wstring reason = rideControl->startRefusal.Get();
        rideControl->StopRide();
        if (byHand)
            RideBox(L"Не удалось запустить поездку" + (reason.empty() ? L"" : L":\n" + reason),
                    wxString(wxMessageBoxCaptionStr).ToStdWstring(), wxOK);
        SetStatus(0, L"Сбой инициализации расшифровщика");
        WriteLog(LogLevelError, L"Сбой инициализации расшифровщика");
        return false;
    }
    // What the timer and the saving read is the description of the ride that runs.
    rideDescr = description;
    {
        const std::lock_guard lock(rideControl->routeMutex);
        shownRideTime = description->rideTime;
    }
    rideInfoPanel->EnableRideControls(true);
    EnableItems({IdExit, IdProgramSettings, IdDetectOptions, IdCalcOptions, IdExportOptions, IdConnectDatabase}, false);
    EnableItems({IdAbout, IdStopRide, IdRestartRegistration, IdSaveNotices}, true);
    GetMenuBar()->Enable(IdPause, IsFileSource(*description));
    for (VKespOvrList* list : ovrLists)
        list->Clear();
    for (VKespOvrsDialog* window : {overstepWindow, expressWindow})
    {
        window->GetMainList()->Clear();
        window->GetExtraList()->Clear();
    }
    kmList->Clear();
    aprInfoPanel->Clear();
    paramInfoPanel->Clear();
    rideInfoPanel->Clear();
    zazorList->Clear();
    limExportDialog->ClearPackages();
    return true;
}

void VKespMainFrame::OnStartRide(wxCommandEvent&)
{
    const bool active = IsRideActive();
    if (active)
        rideControl->pauseToggle.set();
    std::shared_ptr<VKespRideDescr> chosen;
    {
        // The dialog saves the settings file on OK and when it goes; its choices of the detection options must not
        // be undone by a reload.
        const VWatcherDetach detached(*this);
        VKespStartRideDialog dialog(this, database, trackObjects, active);
        if (dialog.ShowModal() == wxID_OK)
            chosen = dialog.GetRideDescr();
    }
    // The timer may have ended the ride while the dialog was open: then nothing is asked of it any more.
    if (active && !IsRideActive())
        return;
    if (chosen)
    {
        if (!active)
        {
            rideDescr = chosen;
            PrepareRide(chosen);
        }
        else
            AddEmergencyExit(*chosen);
        rideControl->settingsChanged.set();
    }
    if (active)
        rideControl->pauseToggle.set();
}

void VKespMainFrame::AddEmergencyExit(const VKespRideDescr& chosen)
{
    if (!database->IsConnected())
        WriteLog(LogLevelError, L"Отсутствует соединение с базой данных: " + StringToWString(database->GetErrorText()));
    if (chosen.route.empty())
        return;
    VRideSection section = chosen.route.front();
    auto aprinfo = std::make_shared<VAprinfo>();
    if (!LoadSectionAprinfo(*aprinfo, section, chosen.rideTime))
    {
        WriteLog(LogLevelError, aprinfo->message);
        return;
    }
    if (aprinfo->error)
        WriteLog(LogLevelError, L"Ошибки паспорта для " + aprinfo->GetDirectionText() + L"\n" + aprinfo->message);
    section.aprinfo = aprinfo;
    // The ride thread appends the section to the route it runs on.
    rideControl->PrepareEmergencyExit(section);
}

void VKespMainFrame::OnTimer(wxTimerEvent&)
{
    RideTick();
}

void VKespMainFrame::RideTick()
{
    // Every tick, a failed one too, ends by starting the timer again: one error must not stop following the ride.
    if (openRideBoxes > 0)
    {
        StartTimer();
        return;
    }
    tickErrors.clear();
    Guarded([this] { FollowRide(); });
    if (!tickErrors.empty())
    {
        std::wstring text;
        for (const std::wstring& error : tickErrors)
            text += (text.empty() ? L"" : L"\n") + error;
        RideBox(text, L"Ошибка", wxOK | wxICON_ERROR);
    }
    StartTimer();
}

int VKespMainFrame::RideBox(const std::wstring& text, const std::wstring& caption, long style)
{
    struct Open
    {
        int& boxes;
        explicit Open(int& boxes) : boxes(++boxes) {}
        ~Open() { --boxes; }
    } open(openRideBoxes);
    // A list of the parameters a ride lost can be taller than the screen: the box fits it all the same. It opens over
    // the window, not where the window manager puts a box of no window.
    return ShowMessageBox(text, caption, style | wxCENTRE, this);
}

VKespMainFrame::VRideAnswer VKespMainFrame::RideQuestion(const std::wstring& text)
{
    switch (RideBox(text, L"ВОПРОС", wxYES_NO))
    {
    case wxYES:
        return VRideAnswer::Yes;
    case wxNO:
        return VRideAnswer::No;
    default:
        return VRideAnswer::None;
    }
}

void VKespMainFrame::Guarded(const std::function<void()>& step)
{
    std::wstring error;
    try
    {
        step();
        return;
    }
    catch (...)
    {
        error = CurrentErrorText(VErrorText::FullText);
    }
    WriteLog(LogLevelError, error);
    tickErrors.push_back(error);
}

void VKespMainFrame::FollowRide()
{
    TakeControlEvents();
    if (!IsRideActive())
        return;
    if (rideControl->failed.is_set())
    {
        RideBox(L"Ошибка в процессе поездки", wxString(wxMessageBoxCaptionStr).ToStdWstring(), wxOK);
        ResetRide(true);
        return;
    }
    GetMenuBar()->Enable(IdExitNow, rideControl->waitingChange.is_set());
    GetMenuBar()->Enable(IdExitCancel, rideControl->waitingChange.is_set());
    AskStartPoint();
    if (!IsRideActive())
        return;
    if (rideControl->sectionChanged.Get())
    {
        rideControl->sectionChanged.Set(false);
        StopRideAndSave(false);
    }
    ShowRideStatus();
    TakeRideValues();
    DrainMessages();
    if (rideControl->decodingFinished.is_set())
        ResetRide(true);
}

void VKespMainFrame::ShowRideStatus()
{
    const bool developer = DEVELOPER_MODE::Instance().GetValue();
    SetStatus(0, RideStateName(rideControl->state.Get()));
    SetStatus(1, PositionStatusText(rideControl->coordDirection.Get(), rideControl->travelDirection.Get()));
    if (IsFileSource(*rideDescr))
        SetStatus(2, FileSourceStatusText(rideDescr->source.file.GetName(), rideControl->decodedPercent.Get()));
    else
        SetStatus(2, NetworkSourceStatusText(rideControl->linkState.Get(), rideControl->queueLength.Get(), developer));
    SetStatus(3, DistanceStatusText(rideControl->distance.Get(), rideControl->rideTimer.Seconds(), developer));
}

void VKespMainFrame::TakeRideValues()
{
    if (const std::optional<VRideInfoRecord> position = rideControl->rideInfo.TakeChanged())
    {
        rideInfoPanel->ShowPosition(*position);
        VClientInfo client;
        if (position->clientTexts.size() == 3)
        {
            client.rideId = position->clientTexts[1];
            client.sessionId = position->clientTexts[2];
        }
        SetStatus(5, L"GUID: " + client.rideId + L" / FRAG: " + client.sessionId);
    }
    if (const std::optional<VKespLiveValues> values = rideControl->liveValues.TakeChanged())
    {
        VFramePassportFields passport;
        if (const std::shared_ptr<const VAprinfo> aprinfo = rideControl->coordServer.publishedAprinfo.Get())
        {
            const double coord = aprinfo->GetAbsCoord(values->wayCoord);
            passport.orderSpeeds = aprinfo->GetSpeeds(coord);
            passport.tempSpeeds = aprinfo->GetTempSpeeds(coord);
            passport.runInSpeeds = aprinfo->GetTestrunSpeeds(coord);
        }
        rideInfoPanel->ShowRideInfo(*values, passport);
        paramInfoPanel->ShowValues(*values);
        SetStatus(4, L"Дата поездки: " + RideDateText(values->rideTime));
    }
}

void VKespMainFrame::DrainMessages()
{
    // The lists are drawn once per tick however many rows arrive.
    const VKespListBatch batches[] = {VKespListBatch(*ovrLists[0]), VKespListBatch(*ovrLists[1]),
                                      VKespListBatch(*ovrLists[2]), VKespListBatch(*ovrLists[3]),
                                      VKespListBatch(*kmList),      VKespListBatch(*zazorList),
                                      VKespListBatch(*ctrlAreaList)};
    std::deque<VKespMessageData> taken;
    rideControl->messages.Modify([&](std::deque<VKespMessageData>& messages) { taken.swap(messages); });
    // A message that cannot be shown costs its own row: the ones after it are still handled.
    for (const VKespMessageData& message : taken)
        Guarded([&] { HandleMessage(message); });
}

void VKespMainFrame::HandleMessage(const VKespMessageData& message)
{
    switch (message.kind)
    {
    case MESSAGE_APRINFO_EVENT:
        aprInfoPanel->AddAprObject(message.text, message.wayCoord);
        break;
    case MESSAGE_MARK:
        aprInfoPanel->AddOpMark(message.text, message.wayCoord);
        break;
    case MESSAGE_OVERSTEP:
        if (message.replaces)
            ReplaceOverstep(message);
        else
            HandleOverstep(message.overstep, message.provisional);
        break;
    case MESSAGE_KM_RESULT:
        // The list keeps its own kind of shared pointer; this one holds the message's result alive.
        if (message.replacesKm && (message.kmData ? kmList->ReplaceKm(*message.replacesKm, *message.kmData)
                                                  : kmList->RemoveKm(*message.replacesKm)))
            break;
        if (message.kmData)
            kmList->AddKm(std::shared_ptr<VKESPKmData>(message.kmData.get(), [keep = message.kmData](VKESPKmData*) {}));
        break;
    case MESSAGE_END_OF_RIDE:
        for (VKespOvrList* list : ovrLists)
            list->AddSeparator();
        kmList->AddSeparator();
        aprInfoPanel->AddSeparators();
        zazorList->AddSeparator();
        ctrlAreaList->AddSeparator();
        break;
    case MESSAGE_RIDE_TIME:
        // The ride thread has put the new time into the description under the route lock before it sent this.
        WriteLog(LogLevelInfo,
                 L"Обновлено время поездки: " + DateTimeText(shownRideTime) + L" --> " + DateTimeText(message.time));
        shownRideTime = message.time;
        break;
    case MESSAGE_SECTION_FOLDER:
        noticeFolder = message.text;
        break;
    case MESSAGE_RAIL_GAP:
        zazorList->AddGap(GapRecord(message));
        break;
    default:
        break;
    }
}

void VKespMainFrame::ReplaceOverstep(const VKespMessageData& message)
{
    VKespOvrList* const lists[] = {ovrLists[0],
                                   ovrLists[1],
                                   ovrLists[2],
                                   ovrLists[3],
                                   overstepWindow->GetMainList(),
                                   overstepWindow->GetExtraList(),
                                   expressWindow->GetMainList(),
                                   expressWindow->GetExtraList()};
    bool listed = ctrlAreaList->ReplaceControlArea(message.replaces, message.overstep);
    for (VKespOvrList* list : lists)
        listed = list->ReplaceOverstep(message.replaces, message.overstep) || listed;
    const VBasicOverstepPtr& overstep = message.overstep;
    if (!overstep)
        return;
    // One the lists did not show (below the indication level then) is listed as new.
    if (!listed)
    {
        HandleOverstep(overstep, message.provisional);
        return;
    }
    const int group = overstep->GetGroup();
    if (group >= 1 && group <= 4 && overstep->HasRestriction() && !message.replaces->HasRestriction() &&
        GetKespConfig().RestrictionBell.value)
        wxBell();
    if (!message.provisional && NeedsOverstepPackage(*overstep))
        WriteRestrictionNotice(rideControl->rideInfo.Get(), overstep);
}

void VKespMainFrame::HandleOverstep(const VBasicOverstepPtr& overstep, bool provisional)
{
    if (!overstep)
        return;
    const int group = overstep->GetGroup();
    if (group == 8)
        ctrlAreaList->AddControlArea(overstep);
    const bool restricting = overstep->HasRestriction();
    if (!provisional && NeedsOverstepPackage(*overstep))
        WriteRestrictionNotice(rideControl->rideInfo.Get(), overstep);
    const VKespConfig& settings = GetKespConfig();
    VKespOvrList* list = nullptr;
    VKespOvrList* detail = nullptr;
    if (group == 1 || group == 3 || group == 2 || group == 4)
    {
        if (settings.RestrictionBell.value && restricting)
            wxBell();
        const bool main = group == 1 || group == 3;
        list = ovrLists[main ? 0 : 1];
        detail = main ? overstepWindow->GetMainList() : overstepWindow->GetExtraList();
    }
    else if (group == 5)
    {
        if (settings.ExpressBell.value)
            wxBell();
        list = ovrLists[2];
        detail = expressWindow->GetMainList();
    }
    else if (group == 6)
    {
        list = ovrLists[3];
        detail = expressWindow->GetExtraList();
    }
    if (list != nullptr)
    {
        list->AddOverstep(overstep);
        detail->AddOverstep(overstep);
    }
}

void VKespMainFrame::AskStartPoint()
{
    rideControl->ConfirmStartPoint(
        [this](const VStartPoint& point, const VAprinfo& aprinfo) -> std::optional<VWayCoord>
        {
            WriteLog(LogLevelInfo, L"Привязка координаты для направления " + aprinfo.GetDirectionText());
            VKespStartPointConfirmDialog dialog(this, static_cast<float>(point.path), point.absCoord,
                                                aprinfo.GetWayCoord(point.absCoord), point.kind);
            if (dialog.ShowModal() != wxID_OK)
                return std::nullopt;
            return dialog.GetStartPoint();
        });
}

bool VKespMainFrame::StopRideAndSave(bool ask)
{
    const VRideDirectory& directory = rideControl->GetDirectory();
    std::vector<std::uint64_t> sections = directory.ListTempSections(true);
    std::erase_if(sections, [this](std::uint64_t index) { return toldWithoutWay.contains(index); });
    saveDeclined = false;
    if (sections.empty())
    {
        WriteLog(LogLevelInfo, L"Отсутствует информация для записи в файл");
        return true;
    }
    for (std::uint64_t index : sections)
        WriteLog(LogLevelDebug, L"Сохраняем индекс " + std::to_wstring(index));
    SetStatus(0, L"Сохранение данных");
    const VRideAnswer answer = ask ? RideQuestion(L"Сохранить результаты измерений?") : VRideAnswer::Yes;
    saveDeclined = answer == VRideAnswer::No;
    if (saveDeclined)
        return true;
    // The program ends with the question open: the finalized sections stay for its next start (RemoveRideFolders).
    if (answer == VRideAnswer::None)
    {
        WriteLog(LogLevelInfo, KeptForNextStart);
        return true;
    }
    bool result = true;
    for (std::uint64_t index : sections)
        result = SaveSection(directory, index, ask) && result;
    return result;
}

bool VKespMainFrame::SaveSection(const VRideDirectory& directory, std::uint64_t index, bool ask)
{
    VFileName file;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    bool written = false;
    bool wayless = false;
    // A section whose file cannot be made is a failed write like any other: the sections after it are still
    // written, and its own data stays in its folder. The section carries the folder of its own database: a folder
    // left by an earlier ride belongs to that ride's route, not to this one.
    try
    {
        written = WriteFile(directory, index, file, directory.ReadSectionDescr(index).ridesFolder, noticeFolder, frames,
                            text, shortened,
                            [this](const std::wstring& caption, const std::wstring& message)
                            { RideBox(message, caption, wxOK | wxICON_WARNING); });
        wayless = !written && !SectionNamesItsWay(directory, index);
    }
    catch (...)
    {
        text = CurrentErrorText(VErrorText::FullText);
    }
    const std::wstring path = file.GetFullName();
    const std::wstring format = rideDescr->importFormat;
    if (written)
    {
        LogWrittenFile(path, frames, shortened, directory.ReadSectionFrames(index), ask);
        directory.RemoveTempSection(index);
        if (format == L"xml")
            Broadcast(MakeRegistrationSavedXml(path, true));
        else if (format == L"json")
            Broadcast(MakeOmbrikReportJson(ReportRideWritten, L"", text));
        return true;
    }
    WriteLog(LogLevelInfo, L"Сбой при записи файла: " + path);
    if (ask)
        RideBox(L"Сбой при записи файла: " + path + L"\n" + text, L"Ошибка", wxOK | wxICON_ERROR);
    // A section that received no frame holds nothing a later write could save; told now, a kept one that names no
    // way is left out of the later stops of the run (a section of a later ride may take the number of a removed one).
    if (!directory.HasFrames(index))
        directory.RemoveTempSection(index);
    else if (wayless)
        toldWithoutWay.insert(index);
    if (format == L"xml")
        Broadcast(MakeRegistrationSavedXml(path, false));
    else if (format == L"json")
        Broadcast(MakeOmbrikReportJson(ReportError, L"Сбой при записи файла: " + path + L": " + text,
                                       L"{\"system\": \"1\"}"));
    return false;
}

void VKespMainFrame::LogWrittenFile(const std::wstring& path, std::uint32_t frames,
                                    const std::vector<VShortParameter>& shortened,
                                    const std::optional<VSectionFrames>& counts, bool ask)
{
    const std::wstring line = L"Записан файл: " + path + L" [" + std::to_wstring(frames) + L" кадров]";
    std::wstring loss = ShortParametersText(shortened);
    // Frames that found no room while the ride went on are missing from the file: measured, written and lost, as
    // the section counted what it was given.
    if (counts && counts->measured > frames)
        loss += (loss.empty() ? L"" : L"\n") + std::wstring(L"Кадров измерено: ") + std::to_wstring(counts->measured) +
                L", записано: " + std::to_wstring(frames) + L", потеряно: " +
                std::to_wstring(counts->measured - frames);
    if (loss.empty())
    {
        WriteLog(LogLevelInfo, line);
        return;
    }
    // One line of the log; the box shows a parameter a line.
    std::wstring logged = line + L". " + loss;
    std::replace(logged.begin(), logged.end(), L'\n', L' ');
    WriteLog(LogLevelWarn, logged);
    if (ask)
        RideBox(line + L"\n" + loss, L"Предупреждение", wxOK | wxICON_WARNING);
}

void VKespMainFrame::ResetRide(bool ask)
{
    if (IsRideActive())
    {
        EnableItems({IdStopRide, IdPause, IdRestartRegistration, IdStartRide, IdSaveNotices}, false);
        rideControl->StopRide();
        DrainMessages();
        StopRideAndSave(ask);
        SetStatus(0, L"Удаление временных файлов");
        RemoveRideFolders();
        DrainMessages();
    }
    GetKespConfig().LoadDatabase(VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName());
    SetTitleFromDatabase();
    SideTrackFlag.store(false);
    rideInfoPanel->EnableRideControls(false);
    EnableItems(
        {IdExit, IdStartRide, IdProgramSettings, IdDetectOptions, IdCalcOptions, IdExportOptions, IdConnectDatabase},
        true);
    EnableItems({IdExitNow, IdExitCancel}, false);
    SetStatus(0, L"Останов");
}

void VKespMainFrame::RecoverLeftoverRides()
{
    // The sections of runs that ended without writing them (a power cut, a crash) are found by the process ids
    // in their folder names; a run that still goes keeps its own.
    // A recovered ride whose evaluation an earlier start did not finish goes first, without a question: the
    // operator chose its file then.
    for (const std::wstring& ride : UnevaluatedRides(VRideDirectory::PrivateRoot()))
    {
        WriteLog(LogLevelInfo, L"Расчёт восстановленной поездки " + ride + L" продолжен после прерывания");
        if (!EvaluateRecovered(ride))
            return;
    }
    std::vector<VRideDirectory> leftovers = ListLeftoverRideDirectories(VRideDirectory::PrivateRoot());
    std::size_t count = 0;
    for (const VRideDirectory& directory : leftovers)
        count += directory.ListTempSections(false).size();
    if (count == 0)
        return;
    WriteLog(LogLevelInfo, L"Найдены данные незаписанной поездки: участков " + std::to_wstring(count));
    // Asked while the window is built: it shows itself first, laid out and placed, so that the question opens over it.
    Show();
    const VRideAnswer answer =
        RideQuestion(L"Найдены данные поездки, не записанные при прошлой работе программы (участков: " +
                     std::to_wstring(count) + L").\nЗаписать файлы поездки?");
    if (answer == VRideAnswer::None)
    {
        WriteLog(LogLevelInfo, KeptForNextStart);
        return;
    }
    if (answer == VRideAnswer::No)
    {
        WriteLog(LogLevelInfo, L"Данные незаписанной поездки удалены по выбору оператора");
        for (const VRideDirectory& directory : leftovers)
            for (std::uint64_t index : directory.ListTempSections(false))
                directory.RemoveTempSection(index);
        return;
    }
    const std::wstring currentFolder = GetKespConfig().database ? GetKespConfig().database->ridesFolder : L"";
    for (const VRideDirectory& directory : leftovers)
    {
        // The run never finalised its sections: each holds the frames up to its last flush.
        for (std::uint64_t index : directory.ListTempSections(false))
        {
            if (!directory.HasFrames(index))
            {
                directory.RemoveTempSection(index);
                continue;
            }
            VFileName file;
            std::uint32_t frames = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            bool written = false;
            ShowingErrors(this,
                          [&]
                          {
                              const std::wstring folder = directory.ReadSectionDescr(index).ridesFolder;
                              written = WriteFile(directory, index, file, folder.empty() ? currentFolder : folder,
                                                  currentFolder, frames, text, shortened,
                                                  [this](const std::wstring& caption, const std::wstring& message)
                                                  { RideBox(message, caption, wxOK | wxICON_WARNING); });
                          });
            if (written)
            {
                LogWrittenFile(file.GetFullName(), frames, shortened, directory.ReadSectionFrames(index), true);
                MarkUnevaluatedRide(VRideDirectory::PrivateRoot(), file.GetFullName());
                directory.RemoveTempSection(index);
                if (!EvaluateRecovered(file.GetFullName()))
                {
                    // Cancelled, or the program asked to end: the sections not yet written wait for the next start.
                    for (const VRideDirectory& rest : leftovers)
                        if (!rest.ListTempSections(false).empty())
                        {
                            WriteLog(LogLevelInfo, KeptForNextStart);
                            break;
                        }
                    return;
                }
            }
            else
                WriteLog(LogLevelError, L"Сбой при записи файла: " + file.GetFullName() +
                                            L"; данные участка сохранены в " +
                                            platform::ToWide(directory.TempSectionFolder(index)));
        }
    }
}

bool VKespMainFrame::EvaluateRecovered(const std::wstring& rideFile)
{
    // The killed run never finished the section's evaluation: the ride gets it from its file, as a running
    // operation, which the program's end cancels and waits for.
    const std::unique_ptr<VProgressInterface> progress(
        CreateProgressWindow(2, L"Расчёт восстановленной поездки", true));
    progress->SetMessage(0, rideFile);
    if (EvaluateRecoveredRide(rideFile, MakeSheetStageFactory(), progress.get()).cancelled)
        return false;
    UnmarkUnevaluatedRide(VRideDirectory::PrivateRoot(), rideFile);
    return true;
}

void VKespMainFrame::RemoveRideFolders()
{
    const VRideDirectory& directory = rideControl->GetDirectory();
    const std::vector<std::uint64_t> finalized = directory.ListTempSections(true);
    for (std::uint64_t index : directory.ListTempSections(false))
    {
        // A finalised section whose file could not be written keeps its measured data unless the operator
        // declined to save (a section left out of the question as one that names no way is kept all the same); an
        // unfinished one holds nothing a ride file could be made of.
        const bool unsaved = std::find(finalized.begin(), finalized.end(), index) != finalized.end();
        if (unsaved && (!saveDeclined || toldWithoutWay.contains(index)))
            WriteLog(LogLevelError,
                     L"Данные участка сохранены в " + platform::ToWide(directory.TempSectionFolder(index)));
        else
            directory.RemoveTempSection(index);
    }
}

void VKespMainFrame::TakeControlEvents()
{
    if (!commandThread)
        return;
    for (const VControlEvent& event : commandThread->TakeEvents())
    {
        if (event.kind == VControlEventKind::Started)
            WriteLog(LogLevelInfo, event.text);
        else if (event.kind == VControlEventKind::Error)
            WriteLog(LogLevelError, event.text);
        else
            HandleControlPacket(event.text);
    }
}

void VKespMainFrame::HandleControlPacket(const std::wstring& text)
{
    const VControlPacketRequest request = ReadControlPacket(text, GetKespConfig());
    if (!request.recognised || !request.sufficient)
        return;
    rideControl->ChangeOptions([options = request.detectOptions] { ApplyDetectOptions(options); });
    const std::shared_ptr<VKespRideDescr>& description = request.description;
    if (!request.Starts())
    {
        SetStatus(0, L"Автоматическая остановка поездки");
        ResetRide(false);
        OpenKespDatabase(*database, *GetKespConfig().database, GetKespConfig());
        return;
    }
    SetStatus(0, L"Автоматический запуск поездки");
    // The choice connects to the databases it looks at, and a connect makes no progress call however long a slow
    // server keeps it: the window is shown now, not once the choice has lasted the show delay.
    const auto progress = std::make_unique<VProgressWindow>(0, L"Выбор базы данных", false);
    progress->ShowNow();
    progress->SetMessage(0, L"Подготовка данных");
    ChooseRouteDatabases(*description, request.databaseId,
                         VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), *progress);
    description->settings.startedByControl.value = true;
    if (!IsRideActive())
    {
        rideDescr = description;
        PrepareRide(description);
        return;
    }
    VRideSection& first = description->route.front();
    auto aprinfo = std::make_shared<VAprinfo>();
    if (LoadSectionAprinfo(*aprinfo, first, description->rideTime))
    {
        if (!aprinfo->message.empty())
            WriteLog(LogLevelError, aprinfo->message);
        first.aprinfo = aprinfo;
        rideControl->PrepareEmergencyExit(first);
        WriteLog(LogLevelInfo, L"Назначена смена направления-пути -> " + first.dirWay->GetText());
    }
    else
        wxMessageBox(aprinfo->message, first.dirWay->GetText(), wxOK | wxCENTRE);
}
