#include "admin/commands/RideCorrections.h"

#include <algorithm>
#include <array>
#include <memory>

#include <wx/msgdlg.h>

#include "admin/dialogs/VOverstepCorrectionDialog.h"
#include "admin/dialogs/VZazorDialog.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VZazor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The loading messages of the lists, in the order of the selector.
constexpr std::array<const wchar_t*, 10> GapLoadingTexts{
    L"Зазор левый опт.", L"Зазор правый опт.", L"Зазор левый маг.", L"Зазор правый маг.", L"Зазор левый ППР",
    L"Зазор правый ППР", L"Зазор левый РА",   L"Зазор правый РА",   L"Длины левого рельса", L"Длины правого рельса"};

// The next step of the ride's loading, or false once the program's end is seen there: the loading ends, the ride file
// untouched (it is only read).
bool StepOn(VProgressInterface& progress)
{
    if (ProgramEnds(progress))
    {
        VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Загрузка данных для правки зазоров прервана",
                                                         L"файл не изменён");
        return false;
    }
    progress.Step(0);
    return true;
}

void ShowError(const wxString& text, wxWindow* parent)
{
    wxMessageBox(text, L"Ошибка", wxOK | wxICON_ERROR, parent);
}
} // namespace

bool LoadRideDataWithProgress(wxWindow* parent, const VFileName& file, const boost::shared_ptr<VIBDatabase>& database)
{
    auto ride = std::make_shared<VDataSet>();
    std::array<bool, 10> available{};
    {
        std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка данных", false));
        progress->SetRange(0, 14);
        progress->SetMessage(0, L"Загрузка файла");
        // A ride without its own a-priori block still opens; the database gives the passport.
        ride->OpenWithLosses(file.GetFullName(), VFileOpenMode::Read);
        if (!StepOn(*progress))
            return false;
        progress->SetMessage(0, L"Абсолютная координата");
        if (!ride->Load(PRM_ABS_COORD))
        {
            ShowError(L"Не загружена абсолютная координата", parent);
            return false;
        }
        if (!StepOn(*progress))
            return false;
        progress->SetMessage(0, L"Отбраковки");
        if (!ride->Load(PRM_CORRUPT))
        {
            ShowError(L"Не загружена отбраковка параметров", parent);
            return false;
        }
        for (std::size_t i = 0; i < ZAZOR_SELECTOR_CODES.size(); ++i)
        {
            if (!StepOn(*progress))
                return false;
            progress->SetMessage(0, GapLoadingTexts[i]);
            const std::int32_t code = ZAZOR_SELECTOR_CODES[i];
            available[i] = ride->Load(code) && ride->GetZazorList(code).GetCount() > 0;
        }
        if (!StepOn(*progress))
            return false;
        progress->SetMessage(0, L"Априорная информация");
        // The gaps are shown against the passport: a ride that lost its own and finds none in the database is
        // refused with the lost block's text.
        if (database)
            ride->LoadAprinfoOrUseFile(*database, VDateTime());
        if (!ride->Load(PRM_APRINFO))
        {
            ShowErrorMessage(ride->GetLastError(), parent);
            return false;
        }
        if (!StepOn(*progress))
            return false;
    }
    if (std::find(available.begin(), available.end(), true) == available.end())
    {
        ShowError(L"В файле отсутствуют зазоры", parent);
        return false;
    }
    VZazorSelector selector(parent, available);
    if (selector.ShowModal() != wxID_OK || selector.GetSelection() < 0)
        return false;
    const std::int32_t code = ZAZOR_SELECTOR_CODES[static_cast<std::size_t>(selector.GetSelection())];
    const bool lengths = code == PRM_RAIL_LEN_LEFT || code == PRM_RAIL_LEN_RIGHT;
    VZazorDialog dialog(parent, ride->GetZazorList(code), ride->GetAbsCoord(), ride->GetAprinfo(), lengths);
    if (dialog.ShowModal() == wxID_OK && dialog.IsModified())
    {
        ride->MarkChanged(code);
        ride->MarkChanged(PRM_CORRUPT);
        if (!ride->Save(L""))
        {
            VLogStream(LogLevelError) << L"Не удалось сохранить изменения в файл: " << ride->GetLastError();
            ShowError(L"Не удалось сохранить изменения в файл\n" + ride->GetLastError(), parent);
        }
    }
    return true;
}

bool ApplyOverstepCorrections(wxWindow* parent, const VFileName& file)
{
    auto ride = std::make_shared<VDataSet>();
    // Without an a-priori block the ride stays open and the load of APRINFO_2 below reports it.
    ride->Open(file.GetFullName(), VFileOpenMode::Read);
    if (!ride->Load(PRM_OVRS3))
    {
        wxMessageBox(L"Не удалось загрузить отступления (расшифровка версии 3) из файла", wxMessageBoxCaptionStr,
                     wxOK, parent);
        return false;
    }
    if (!ride->Load(PRM_APRINFO_2))
    {
        wxMessageBox(L"Не удалось загрузить априорную информацию из файла", wxMessageBoxCaptionStr, wxOK, parent);
        return false;
    }
    // The editor reads these where the file has them.
    for (std::int32_t code : {PRM_ABS_COORD, PRM_DPP, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_GPS_ALTITUDE, PRM_HISTORY})
        ride->Load(code);
    // The dialog's OK writes the history lines and saves the ride, and ends only once the save succeeded; its
    // "Отмена" after a change warns that the measurements were not saved.
    VOverstepCorrectionDialog dialog(parent, *ride);
    return dialog.ShowModal() == wxID_OK && dialog.IsModified();
}
