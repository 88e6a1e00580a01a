/*
 * Exports a list of rides part by part, each ride through a VSDMI_Processor of its own.
 * GetCheckedSdmiParts turns the dialog's ticks into a list of name suffixes and member pointers;
 * ExportRidesToSdmi takes that list for every ride and runs ExportRide under the batch, which is
 * returned to the caller. A ride that fails to load is shown in a box first and then thrown on
 * into the batch's run.
 */
#include "admin/commands/SdmiExport.h"

#include <memory>

#include <wx/msgdlg.h>

#include "admin/dialogs/VSDMI_ExportDialog.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{
// The processor with the ride loaded; what it throws is shown in a box over the parent and goes on to the caller.
std::unique_ptr<VSDMI_Processor> LoadSdmiRide(const std::wstring& ride, const std::wstring& folder, wxWindow* parent)
{
    try
    {
        return std::make_unique<VSDMI_Processor>(ride, folder);
    }
    catch (const VSimpleException& e)
    {
        VMessageBox(wxString(e.GetDetails()), wxString(e.what()), wxOK | wxICON_ERROR, parent);
        throw;
    }
    catch (const std::exception& e)
    {
        VMessageBox(wxString::FromUTF8("СДМИ: Неизвестная ошибка"), wxMessageBoxCaptionStr, wxOK, parent);
        VLogStream(LogLevelDebug) << L"SDMI: unknown_constructor_error: " << StringToWString(e.what());
        throw;
    }
}

// The parts of one ride, one progress step each.
void ExportRide(const VFileName& file, const std::wstring& folder, const std::vector<VSdmiExportPart>& parts,
                bool encryption, VProgressInterface& progress, wxWindow* parent)
{
    std::unique_ptr<VSDMI_Processor> processor = LoadSdmiRide(file.GetFullName(), folder, parent);
    // Set before the first writer runs, so that it holds for all parts of the ride.
    processor->SetEncryption(encryption);
    for (const VSdmiExportPart& part : parts)
    {
        // The message is set and updated before the writer starts, so the window names the part
        // being written. A full run takes one step per part and ride: 3 rides with 2 parts make 6
        // steps.
        progress.SetMessage(0, file.GetName() + part.suffix);
        progress.Update();
        (processor.get()->*part.writer)();
        progress.Step(0);
        progress.Update();
    }
    // This failure is a status of the processor, not an exception, so it is asked for once after
    // the last part.
    if (processor->HasStatus(VSDMI_Processor::STATUS_ZIP_NOT_CREATED))
        VMessageBox(wxString::Format(wxString::FromUTF8("Экспорт файла %s не выполнен: не удалось создать ZIP-файл!"),
                                     wxString(file.GetFullName())),
                    wxMessageBoxCaptionStr, wxOK, parent);
}
} // namespace

// The order of the table is the order in which the parts are exported and named in the progress. A
// new part needs its tick, suffix and writer in one row here. With nothing ticked the list is
// empty, and an export given it still loads each ride but writes no part.
std::vector<VSdmiExportPart> GetCheckedSdmiParts(const VSDMI_ExportDialog& dialog)
{
    const struct
    {
        bool checked;
        VSdmiExportPart part;
    } parts[] = {
        {dialog.IsGrkChecked(), {L": ГРК", &VSDMI_Processor::ExportGrk}},
        {dialog.IsProfileChecked(), {L": Профиль", &VSDMI_Processor::ExportProfile}},
        {dialog.IsKapsChecked(), {L": КАПС", &VSDMI_Processor::ExportKaps}},
        {dialog.IsCurvesChecked(), {L": Кривые", &VSDMI_Processor::ExportCurves}},
        {dialog.IsGrkFpoChecked(), {L": ГРК (ФПО)", &VSDMI_Processor::ExportGrkFpo}},
        {dialog.IsCurvesFpoChecked(), {L": Кривые (ФПО)", &VSDMI_Processor::ExportCurvesFpo}},
        {dialog.IsBallastScanChecked(),
         {L": Пространственное сканирование (ширина балластной призмы)", &VSDMI_Processor::ExportBallastScan}},
        {dialog.IsRideComfortChecked(), {L": плавность хода", &VSDMI_Processor::ExportRideComfort}},
    };
    std::vector<VSdmiExportPart> checked;
    for (const auto& entry : parts)
        if (entry.checked)
            checked.push_back(entry.part);
    return checked;
}

VRideBatch ExportRidesToSdmi(const std::vector<std::wstring>& rides, const std::wstring& folder,
                             const std::vector<VSdmiExportPart>& parts, bool encryption, VProgressInterface& progress,
                             wxWindow* parent)
{
    VRideBatch batch(L"Экспорт файла ", L" в ЕКАСУИ СДМИ не выполнен");
    for (std::size_t i = 0; i < rides.size(); ++i)
    {
        // The program's end is looked for only between rides, so a ride once begun goes through
        // its parts. Here i is the number of rides already handled, and the batch returned covers
        // just those.
        if (ProgramEndsTheRun(progress, L"Экспорт в ЕКАСУИ СДМИ прерван", i, rides.size()))
            break;
        const VFileName file(rides[i]);
        batch.Run(file, [&] { ExportRide(file, folder, parts, encryption, progress, parent); });
    }
    return batch;
}
