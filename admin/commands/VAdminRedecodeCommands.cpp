#include "admin/commands/VAdminRedecodeCommands.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

#include "admin/commands/VRideBatch.h"
#include "admin/dialogs/VRedetectForm.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/VBaseDataFile.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/CalcMaxSpeedByGRK.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"

namespace
{
// What the passport prompt of a run does with a ride whose passport data have errors.
enum class VPassportErrors
{
    Ask,
    Continue,
    Skip,
};

// The answer to the passport prompt: go on with the ride, skip it, or end the run.
enum class VPassportAnswer
{
    Continue,
    Skip,
    Abort,
};

std::int64_t SecondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The question about a ride whose passport data have errors; the box "Больше не спрашивать." when remember is given,
// ticked at the start, its state on return.
VPassportAnswer AskAboutPassport(wxWindow* parent, const std::wstring& details, bool* remember)
{
    wxRichMessageDialog prompt(
        parent, wxString::FromUTF8("Паспортные данные содержат ошибки.\nОценка участка может быть некорректной."),
        wxString::FromUTF8("Внимание!"), wxYES_NO | wxCANCEL | wxICON_WARNING | wxCENTRE);
    prompt.ShowDetailedText(wxString(details));
    prompt.SetYesNoCancelLabels(wxString::FromUTF8("Продолжить"), wxString::FromUTF8("Пропустить"),
                                wxString::FromUTF8("Прервать"));
    if (remember)
        prompt.ShowCheckBox(wxString::FromUTF8("Больше не спрашивать."), true);
    const int answer = prompt.ShowModal();
    if (remember)
        *remember = prompt.IsCheckBoxChecked();
    if (answer == wxID_YES)
        return VPassportAnswer::Continue;
    if (answer == wxID_NO)
        return VPassportAnswer::Skip;
    return VPassportAnswer::Abort;
}

void LogPassportSource(const VAprinfo& aprinfo)
{
    VLogStream(LogLevelInfo) << L"Режим формирования априорной информации: " << aprinfo.mode << L"; "
                             << aprinfo.dateComp.FormatDot(VTimeKind::Seconds);
}

// The selected files of the active layout, taken once before a run.
std::vector<VFileName> SelectedRides(VListModel& model, int layoutKind)
{
    std::vector<VFileName> files;
    if (layoutKind == VAdminPaneLayout::StationWays)
        for (const auto& item : model.GetStationSelection().GetItems())
            files.push_back(*item);
    else
        for (const auto& item : model.GetMainSelection().GetItems())
            files.push_back(*item);
    return files;
}

std::wstring FileLine(std::size_t n, std::size_t count, const VFileName& file)
{
    return L"Файл " + std::to_wstring(n) + L" из " + std::to_wstring(count) + L": " + file.GetName();
}

// How a run over the selected rides ended.
enum class VRunEnd
{
    Finished,
    // The user ended it (at the passport prompt).
    Stopped,
    // The program was asked to end: the ride it cut stores nothing, the rides after it are not started.
    ProgramEnd,
};

// The work of each ride in turn, named on the first line of the window, whose bar moves on after it (a ride
// skipped or failed too); the work's false ends the run. The window has no cancel of its own: a cancelled one is
// the program asked to end, for which the rides after the one it cut wait no more. started counts the rides begun.
VRunEnd RunRides(const std::vector<VFileName>& files, VProgressWindow& progress, VRideBatch& batch,
                 const std::function<bool(const VFileName&)>& work, std::size_t& started)
{
    for (started = 0; started < files.size(); ++started)
    {
        // The end asked for while a dialog of the ride before was open reaches the window here.
        if (ProgramEnds(progress))
            return VRunEnd::ProgramEnd;
        const VFileName& file = files[started];
        progress.SetMessage(0, FileLine(started + 1, files.size(), file));
        bool goOn = true;
        batch.Run(file, [&] { goOn = work(file); });
        progress.SetPosition(0, static_cast<unsigned>(started + 1));
        if (!goOn)
        {
            ++started;
            return progress.IsCancelled() ? VRunEnd::ProgramEnd : VRunEnd::Stopped;
        }
    }
    return VRunEnd::Finished;
}

// The closing line of a run the program's end cut short, after what the run is: "Перешифровка прервана".
void LogProgramEnd(const VRideBatch& batch, const std::wstring& run, std::size_t started, std::size_t count)
{
    batch.LogClosing(ProgramEndText(run, started, count));
}

// What the user chose for a re-decoding run.
struct VRedecodeChoices
{
    int source = VRedetectForm::RideFile;
    bool reverse = false;
    bool save = false;
};

// The re-decoding of the selected rides one after the other, the answer to the passport prompt kept from ride to
// ride.
class VRedecodeRun
{
public:
    VRedecodeRun(const VAdminCommandContext& parts, const VRedecodeChoices& choices, VProgressWindow& progress,
                 VRideBatch& batch)
        : parts(parts), choices(choices), progress(progress), batch(batch), sheets(MakeSheetStageFactory()),
          passportErrors(VDetectOptions::Instance().GetVar(L"SHOW_PASSPORT_WARNINGS").IsYes()
                             ? VPassportErrors::Ask
                             : VPassportErrors::Continue)
    {
    }

    // One ride re-decoded, skipped or failed; false when the user ends the run at the passport prompt or the
    // program's end cancels the ride (which stores nothing).
    bool Redecode(const VFileName& file)
    {
        const std::wstring path = file.GetFullName();
        VLogStream(LogLevelInfo) << L"Перешифровка файла " << path;
        const std::int64_t fileStart = SecondsNow();
        auto ride = std::make_shared<VDataSet>();
        ride->Open(path, VFileOpenMode::Read);
        progress.SetMessage(1, L"Загрузка априорных данных");
        const int source = choices.source;
        if ((source == VRedetectForm::DatabaseOnRideDate &&
             !ride->LoadAprinfoFromDB(*parts.database.Get(), VDateTime())) ||
            (source == VRedetectForm::DatabaseToday &&
             !ride->LoadAprinfoFromDB(*parts.database.Get(), VDateTime::Now())))
        {
            batch.Fail(file, L"Не удалось загрузить априорные данные для файла " + path);
            return true;
        }
        VAprinfo& aprinfo = source == VRedetectForm::RideFile ? ride->GetFileAprinfo() : ride->GetAprinfo();
        const std::wstring status = Trim(aprinfo.message);
        if (!status.empty())
        {
            GetProgramLog().Write(VLogRecord(status, aprinfo.error ? LogLevelError : LogLevelWarn));
            const VPassportAnswer answer = AnswerAboutPassport(status);
            if (answer == VPassportAnswer::Abort)
            {
                VLogStream(LogLevelWarn) << L"Перешифровка отменена";
                return false;
            }
            if (answer == VPassportAnswer::Skip)
            {
                VLogStream(LogLevelWarn) << L"Файл пропущен";
                return true;
            }
        }
        LogPassportSource(aprinfo);
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring outputFolder, imageFolder;
        if (!RedecodeRide(choices.save, false, choices.reverse, *ride, aprinfo, &progress, 0, UINT64_MAX, oversteps,
                          kms, images, outputFolder, imageFolder, sheets))
        {
            if (progress.IsCancelled())
                return false;
            batch.Fail(file, L"Перешифровка файла " + path + L" завершена с ошибкой");
            return true;
        }
        // The file is closed first, so that its description reads what was saved; a station ride's description
        // lives in the station list.
        ride.reset();
        if (choices.save && parts.layout.GetKind() == VAdminPaneLayout::StationWays)
            parts.listModel.AddStationFile(file);
        else if (choices.save)
            parts.listModel.AddFile(file);
        VLogStream(LogLevelInfo) << L"Перешифровка файла " << path << L" заняла "
                                 << FormatDuration(SecondsNow() - fileStart);
        return true;
    }

private:
    // The prompt by the run's answer so far; the box "Больше не спрашивать." keeps an answer for the rest of the run.
    VPassportAnswer AnswerAboutPassport(const std::wstring& status)
    {
        if (passportErrors == VPassportErrors::Skip)
            return VPassportAnswer::Skip;
        if (passportErrors == VPassportErrors::Continue)
            return VPassportAnswer::Continue;
        bool remember = true;
        const VPassportAnswer answer = AskAboutPassport(&parts.window, status, &remember);
        if (remember && answer == VPassportAnswer::Continue)
            passportErrors = VPassportErrors::Continue;
        if (remember && answer == VPassportAnswer::Skip)
            passportErrors = VPassportErrors::Skip;
        return answer;
    }

    const VAdminCommandContext& parts;
    const VRedecodeChoices choices;
    VProgressWindow& progress;
    VRideBatch& batch;
    const VSheetStageFactory sheets;
    VPassportErrors passportErrors;
};

// The maximum speeds of one ride by kilometre, into the CSV file its save dialog names; false when the user ends
// the run at the passport prompt or the program's end cut the ride short.
bool SaveMaxSpeeds(const VAdminCommandContext& parts, const VFileName& file, VProgressWindow& progress,
                   VRideBatch& batch)
{
    const std::wstring path = file.GetFullName();
    VLogStream(LogLevelInfo) << L"Вычисление макс. скорости ГРК для файла " << path;
    const std::int64_t fileStart = SecondsNow();
    auto ride = std::make_shared<VDataSet>();
    ride->Open(path, VFileOpenMode::Read);
    progress.SetMessage(1, L"Загрузка априорных данных");
    if (!ride->LoadAprinfoFromDB(*parts.database.Get(), VDateTime()))
    {
        batch.Fail(file, L"Не удалось загрузить априорные данные для файла " + path);
        return true;
    }
    VAprinfo& aprinfo = ride->GetAprinfo();
    if (!aprinfo.message.empty())
    {
        const std::wstring status = Trim(aprinfo.message);
        GetProgramLog().Write(VLogRecord(L"Ошибки при построении априорной информации\n" + status,
                                         aprinfo.error ? LogLevelError : LogLevelWarn));
        const VPassportAnswer answer = AskAboutPassport(&parts.window, status, nullptr);
        if (answer == VPassportAnswer::Abort)
        {
            VLogStream(LogLevelInfo) << L"Анализ максимальной скорости для выбранных файлов отменен (неполные данные)";
            return false;
        }
        if (answer == VPassportAnswer::Skip)
        {
            VLogStream(LogLevelInfo) << L"Анализ максимальной скорости для файла " << file.GetName()
                                     << L" отменен (неполные данные)";
            return true;
        }
    }
    LogPassportSource(aprinfo);
    std::map<std::int32_t, VSpeeds> maxSpeeds;
    const bool calculated = CalcMaxSpeedByGRK(ride, aprinfo, &progress, 0, UINT64_MAX, maxSpeeds);
    // The program asked to end meanwhile: no table is asked for, and the run ends.
    if (progress.IsCancelled())
    {
        VLogStream(LogLevelWarn) << L"Вычисление макс. скорости ГРК для файла " << path
                                 << L" прервано: таблица не записана";
        return false;
    }
    if (!calculated)
    {
        batch.Fail(file, L"Вычисление макс. скорости ГРК для файла " + path + L" завершено с ошибкой");
        return true;
    }
    VSaveTableDialog dialog(&parts.window, VSaveTableDialog::KIND_TEXT_TABLE, path, L"grk_max_spd.csv",
                            parts.database.Get());
    if (dialog.ShowModal() != wxID_OK)
        return true;
    VTextFileWriter writer(VWriterLocale::Classic);
    const std::wstring& separator = dialog.ExportDialogGetOptions().separator;
    for (const auto& [km, speeds] : maxSpeeds)
    {
        const VSpeed highest = speeds.GetMaxSpeed();
        writer << km << separator << (highest.IsSet() ? highest.GetValue() : -1) << L"\n";
    }
    const std::wstring& name = dialog.GetFileName();
    std::wstring refusal;
    dialog.ReportResult(writer.SaveToFile(name, VByteOrderMark::Written, &refusal)
                            ? std::wstring()
                            : MakeSaveErrorText(name) + L"\n" + refusal);
    VLogStream(LogLevelInfo) << L"Вычисление макс. скорости ГРК для файла " << path << L" заняло "
                             << FormatDuration(SecondsNow() - fileStart);
    return true;
}
} // namespace

void VAdminRedecodeCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdRedecode, *this, &VAdminRedecodeCommands::OnRedecode);
    registry.Add(VAdminCommandIds::IdMaxSpeedByTrackGeometry, *this,
                 &VAdminRedecodeCommands::OnMaxSpeedByTrackGeometry);
}

void VAdminRedecodeCommands::OnRedecode(wxCommandEvent&)
{
    // Option files saved while the run goes on are not read back meanwhile.
    parts.services.WithoutOptionsWatcher([this] { Redecode(); });
}

void VAdminRedecodeCommands::Redecode()
{
    VRedetectForm form(&parts.window);
    if (form.ShowModal() != wxID_OK)
        return;
    VRedecodeChoices choices;
    choices.source = form.GetSource();
    choices.reverse = form.GetReverse();
    const int saveAnswer =
        wxMessageBox(wxString::FromUTF8("Сохранить результаты перешифровки?"), wxString::FromUTF8("Внимание"),
                     wxYES_NO | wxCANCEL | wxICON_WARNING, &parts.window);
    if (saveAnswer == wxCANCEL)
        return;
    choices.save = saveAnswer == wxYES;

    VProgressWindow progress(2, L"Оценка ГРК", false, &parts.window);
    progress.SetMessage(0, L"Подготовка списка файлов");
    parts.lists.UpdateSelection();
    const std::vector<VFileName> files = SelectedRides(parts.listModel, parts.layout.GetKind());
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    VRideBatch batch(L"Перешифровка файла ", L" завершена с ошибкой");
    VRedecodeRun run(parts, choices, progress, batch);
    const std::int64_t runStart = SecondsNow();
    std::size_t started = 0;
    const VRunEnd end = RunRides(
        files, progress, batch, [&](const VFileName& file) { return run.Redecode(file); }, started);
    if (end == VRunEnd::ProgramEnd)
        LogProgramEnd(batch, L"Перешифровка прервана", started, files.size());
    else if (end == VRunEnd::Finished)
        batch.LogClosing(L"Перешифровка " + CountedText(files.size(), {L"файла", L"файлов", L"файлов"}) + L" заняла " +
                         FormatDuration(SecondsNow() - runStart));
    parts.controls.fileList.Refresh();
}

void VAdminRedecodeCommands::OnMaxSpeedByTrackGeometry(wxCommandEvent&)
{
    VProgressWindow progress(2, L"Расчет максимальной скорости по ГРК", false, &parts.window);
    progress.SetMessage(0, L"Подготовка списка файлов");
    parts.lists.UpdateSelection();
    const std::vector<VFileName> files = SelectedRides(parts.listModel, parts.layout.GetKind());
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    VRideBatch batch(L"Вычисление макс. скорости ГРК для файла ", L" завершено с ошибкой");
    const std::int64_t runStart = SecondsNow();
    std::size_t started = 0;
    const VRunEnd end = RunRides(
        files, progress, batch, [&](const VFileName& file) { return SaveMaxSpeeds(parts, file, progress, batch); },
        started);
    if (end == VRunEnd::ProgramEnd)
        LogProgramEnd(batch, L"Вычисление макс. скорости ГРК прервано", started, files.size());
    else if (end == VRunEnd::Finished)
        batch.LogClosing(L"Вычисление макс. скорости ГРК для " +
                         CountedText(files.size(), {L"файла", L"файлов", L"файлов"}) + L" заняло " +
                         FormatDuration(SecondsNow() - runStart));
    parts.controls.fileList.Refresh();
}
