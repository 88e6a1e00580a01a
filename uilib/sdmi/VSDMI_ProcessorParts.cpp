// The parts of the SDMI export: each empties the staged files and the description of info.xml, loads what its
// writers need, calls them in the packet's order, releases what it loaded, then writes info.xml and the packet.
// A parameter that does not load is shown (and logged where the receiver must know of it) and the part writes
// what it still can; an exception of a writer ends the part without its packet.

#include "baselib/log/WriteLog.h"
#include "uilib/sdmi/VSDMI_Processor.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/msgdlg.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/HashWideStringFnv1a.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/common/VMessageBox.h"

namespace
{

void ShowWarning(const std::wstring& message, const std::wstring& caption)
{
    VMessageBox(wxString(message), wxString(caption), wxOK | wxICON_WARNING, nullptr);
}

// The data set's reason why the last parameter did not load.
void ShowMissing(const VSDMI_Processor& processor)
{
    ShowWarning(processor.dataSet->GetLastError(), L"Ошибка");
}

// Loads the codes in order; false at the first that does not load, the data set holding its reason.
bool LoadAll(VDataSet& dataSet, const std::vector<std::int32_t>& codes)
{
    for (const std::int32_t code : codes)
        if (!dataSet.Load(code))
            return false;
    return true;
}

// Loads every code whatever the results: the writer itself leaves out what is missing.
void LoadEach(VDataSet& dataSet, const std::vector<std::int32_t>& codes)
{
    for (const std::int32_t code : codes)
        static_cast<void>(dataSet.Load(code));
}

// Removes the files that an earlier part or ride left in the staging folder, so that none of them can be taken
// for a file of this part; VSimpleException "Ошибка" when one stays.
void EmptyStagingFolder(const std::wstring& folder)
{
    // A missing folder holds nothing stale; the writers report that they cannot create their files.
    std::wstring notes;
    for (const VWalkedEntry& entry : FolderEntries(platform::ToPath(folder), notes))
        if (S_ISREG(entry.facts.st_mode))
            notes += RemoveFileIfThere(entry.path);
    if (!notes.empty())
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось очистить папку " + folder + L": " + notes);
}

void BeginPart(VSDMI_Processor& processor)
{
    EmptyStagingFolder(processor.stagingFolder);
    processor.stagedFiles.clear();
    processor.context.Reset();
    processor.context.header.dver = L"2";
}

void EndPart(VSDMI_Processor& processor, const std::wstring& kind)
{
    processor.context.WriteInfoXml(kind, processor.stagingFolder + L"info.xml");
    processor.stagedFiles.push_back(L"info.xml");
    processor.WritePacket(kind);
}

// The bounds of the repaired stretch, taken only when the repair estimation names all four.
void TakeRepairSection(VSDMI_Processor& processor)
{
    const VTagTree& tree = processor.dataSet->GetRepairEstimation().tree;
    for (const wchar_t* key : {L"repair.start.km", L"repair.start.m", L"repair.end.km", L"repair.end.m"})
        if (!tree.Contains(key))
            return;
    VSDMI_RepairSection& repair = processor.repair;
    repair.startKm = static_cast<std::int32_t>(tree.GetInt(L"repair.start.km", 0));
    repair.startM = static_cast<float>(tree.GetDouble(L"repair.start.m", 0));
    repair.endKm = static_cast<std::int32_t>(tree.GetInt(L"repair.end.km", 0));
    repair.endM = static_cast<float>(tree.GetDouble(L"repair.end.m", 0));
    repair.set = true;
}

// The gauge channel of the tape by WIDTH_SOURCE; 0 lets the tape choose between the front and the back gauge.
std::int32_t GetTapeWidthCode()
{
    const VOptionVar& source = VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE");
    if (source.ValueIs(L"спереди"))
        return PRM_WIDTH_FRONT;
    if (source.ValueIs(L"сзади"))
        return PRM_WIDTH_BACK;
    if (source.ValueIs(L"ППР"))
        return PRM_PPR_WIDTH;
    if (source.ValueIs(L"стандарт"))
        return PRM_WIDTH;
    return 0;
}

void TakeWearCodes(VSDMI_Processor& processor)
{
    const VOptionVar& source = VDetectOptions::Instance().GetVar(L"WEAR_SOURCE");
    if (source.ValueIs(L"ППР"))
    {
        processor.wearCodeLeft = PRM_PPR_IZN_LEFT;
        processor.wearCodeRight = PRM_PPR_IZN_RIGHT;
    }
    else if (source.ValueIs(L"ППР по рабочей грани"))
    {
        processor.wearCodeLeft = PRM_PPR_IZN_INT_LEFT;
        processor.wearCodeRight = PRM_PPR_IZN_INT_RIGHT;
    }
    else
    {
        processor.wearCodeLeft = PRM_WEAR_LEFT;
        processor.wearCodeRight = PRM_WEAR_RIGHT;
    }
}

void LoadAdditionalTape(VSDMI_Processor& processor)
{
    TakeWearCodes(processor);
    processor.hasAdditionalTape =
        LoadAll(*processor.dataSet, {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT,
                                     processor.wearCodeLeft, processor.wearCodeRight, PRM_REDUCED_WEAR_LEFT,
                                     PRM_REDUCED_WEAR_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT, PRM_SPEED});
    if (!processor.hasAdditionalTape)
        WriteLog(LogLevelError,
                 L"Ошибка загрузки дополнительных параметров. Лента дополнительных параметров не выгружена.");
}

// The tape of the geometry parts. With the gauge chosen automatically the speed and both gauges must be there; the
// channels of the additional tape stay loaded for the parts that follow.
void WriteGeometryTape(VSDMI_Processor& processor)
{
    const std::vector<std::int32_t> automaticCodes{PRM_SPEED, PRM_WIDTH_FRONT, PRM_WIDTH_BACK};
    std::vector<std::int32_t> tape{PRM_LEVEL, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT};
    const std::int32_t widthCode = GetTapeWidthCode();
    const bool automatic = widthCode == 0;
    if (!automatic)
        tape.push_back(widthCode);
    else if (!LoadAll(*processor.dataSet, automaticCodes))
    {
        WriteLog(LogLevelError,
                 L"Для автоматического определения источника ШК требуются Скорость вагона, ШК сзади и ШК "
                 L"спереди. Лента не выгружена.");
        ShowWarning(L"Для автоматического определения источника ШК требуются\nСкорость вагона, ШК сзади и ШК "
                    L"спереди.\nЛента не выгружена.\n\nВы можете выбрать Источник ШК вручную в настройках "
                    L"расшифровки.",
                    L"Ошибка");
        processor.UnloadParameters(automaticCodes);
        return;
    }
    if (LoadAll(*processor.dataSet, tape))
    {
        LoadAdditionalTape(processor);
        processor.ProcessTape(widthCode);
    }
    else
        ShowMissing(processor);
    processor.UnloadParameters(tape);
    if (automatic)
        processor.UnloadParameters(automaticCodes);
}

} // namespace

void VSDMI_Processor::ExportGrk()
{
    BeginPart(*this);
    if (dataSet->Load(PRM_OVRS3))
    {
        WriteDeviationsCsv();
        WriteKilometers();
        UnloadParameters({PRM_OVRS3});
    }
    else
        ShowMissing(*this);
    WriteGeometryTape(*this);
    WriteNullLine();
    WriteRouteXml();
    EndPart(*this, L"grk");
}

void VSDMI_Processor::ExportGrkFpo()
{
    BeginPart(*this);
    if (dataSet->Load(PRM_REPAIR_ESTIMATION))
    {
        TakeRepairSection(*this);
        WriteDeviationsCsvFpo();
        WriteTapeDuplicates();
    }
    else
    {
        WriteLog(LogLevelError, L"Ошибка загрузки оценки ремонтов");
        ShowWarning(dataSet->GetLastError(), L"Ошибка загрузки ФПО");
    }
    UnloadParameters({PRM_REPAIR_ESTIMATION});
    WriteGeometryTape(*this);
    // With the repair section taken the zero line covers the repaired stretch alone.
    WriteNullLine();
    EndPart(*this, L"grkfpo");
    // The values stay; the parts after this one name their packets by the ride's bounds again.
    repair.set = false;
}

void VSDMI_Processor::ExportBallastScan()
{
    BeginPart(*this);
    const bool left = dataSet->Load(PRM_BALLAST_ARM_LEFT_OVERSTEPS);
    if (!left)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует левое плечо балластной призмы (отступления)");
    }
    const bool right = dataSet->Load(PRM_BALLAST_ARM_RIGHT_OVERSTEPS);
    if (!right)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует правое плечо балластной призмы (отступления)");
    }
    if (!left && !right)
    {
        WriteLog(LogLevelWarn, L"СДМИ: данные пространственного сканирования отсутствуют.");
        return;
    }
    WriteBalastWsbpCsv(left && right ? 0 : (left ? -1 : 1));
    UnloadParameters({PRM_BALLAST_ARM_LEFT_OVERSTEPS, PRM_BALLAST_ARM_RIGHT_OVERSTEPS});
    WriteBalastHgCsv();
    WriteBalastWbpCsv();
    WriteBalastWsCsv();
    WriteNotgbrpl();
    WritePereezd();
    EndPart(*this, L"gbrt");
}

void VSDMI_Processor::ExportRideComfort()
{
    BeginPart(*this);
    const bool comfort = dataSet->Load(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
    if (!comfort)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn,
                 L"В файле C4F отсутствуют превышения порога показателя комфорта при дискретных событиях");
    }
    const bool speed = dataSet->Load(PRM_SPEED);
    if (!speed)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует скорость вагона");
    }
    bool accelerations = dataSet->Load(PRM_USK_HOR) && dataSet->Load(PRM_USK_VERT);
    if (!accelerations)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует ускорение вагона");
    }
    if (!dataSet->Load(PRM_CURVE_MARKS))
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует разметка кривых");
    }
    if (comfort && speed && accelerations)
        WriteIkarDeviations();
    UnloadParameters({PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS});
    if (!dataSet->Load(PRM_USK_LINEAR))
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствует продольное ускорение вагона");
        accelerations = false;
    }
    if (speed && accelerations)
        WriteIkarData();
    UnloadParameters({PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT, PRM_USK_LINEAR});
    EndPart(*this, L"ikar");
}

void VSDMI_Processor::ExportKaps()
{
    BeginPart(*this);
    gapSourceLeft = GetZazorSourceCode(-1);
    gapSourceRight = GetZazorSourceCode(1);
    temperatureSourceLeft = GetTemperatureSourceCode(-1);
    temperatureSourceRight = GetTemperatureSourceCode(1);
    const bool left = dataSet->Load(gapSourceLeft);
    if (!left)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствуют левые зазоры " + GetParameterDisplayName(gapSourceLeft));
    }
    const bool right = dataSet->Load(gapSourceRight);
    if (!right)
    {
        ShowMissing(*this);
        WriteLog(LogLevelWarn, L"В файле C4F отсутствуют правые зазоры " + GetParameterDisplayName(gapSourceRight));
    }
    LoadEach(*dataSet, {temperatureSourceLeft, temperatureSourceRight});
    if (left || right)
        WriteSZazor(left && right ? 0 : (left ? -1 : 1));
    UnloadParameters({gapSourceLeft, gapSourceRight});
    if (gapSourceLeft == PRM_RA_ZAZOR_LEFT &&
        VExportOptions::Instance().GetVar(L"SDMI_KAPS_RA_RAILGAP").ValueHashIs(HashWideStringFnv1a(L"Да")))
    {
        if (dataSet->Load(PRM_RA_RAILGAP))
            WriteRails();
        else
            WriteLog(LogLevelError, L"В файле C4F отсутствует расширенные данные по зазорам от Радиоавионики");
    }
    UnloadParameters({PRM_RA_RAILGAP});
    const std::vector<std::int32_t> temperatures{PRM_RICH_LEFT,          PRM_RICH_RIGHT, temperatureSourceLeft,
                                                 temperatureSourceRight, PRM_DIFF_WIDTH, PRM_SPEED};
    LoadEach(*dataSet, temperatures);
    WriteUrranWm2();
    UnloadParameters(temperatures);
    const std::vector<std::int32_t> sleepers{PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT, PRM_SLEEPER_LIST};
    LoadEach(*dataSet, sleepers);
    WriteUrranSleepers();
    UnloadParameters(sleepers);
    const std::vector<std::int32_t> beacons{PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT};
    LoadEach(*dataSet, beacons);
    WriteBeaconsCsv();
    UnloadParameters(beacons);
    EndPart(*this, L"kaps");
}

void VSDMI_Processor::ExportProfile()
{
    BeginPart(*this);
    const std::vector<std::int32_t> tape{PRM_PROFILE, PRM_DIFF_PROFILE, PRM_JAGGY_PROFILE, PRM_GRADIENT,
                                         PRM_CURV,    PRM_PLAN_OFFSET,  PRM_JAGGY_PLAN};
    if (LoadAll(*dataSet, tape))
        WriteProfileTapes();
    else
        ShowMissing(*this);
    UnloadParameters(tape);
    if (dataSet->Load(PRM_PROFILE_SLOPE_PK))
        WriteGrlgprofpk();
    else
        ShowMissing(*this);
    UnloadParameters({PRM_PROFILE_SLOPE_PK});
    const std::vector<std::int32_t> roughness{PRM_JAGGY_PROFILE_OVERSTEP,  PRM_JAGGY_PLAN_OVERSTEP,
                                              PRM_IMPULSE_LEFT_OVERSTEP02, PRM_IMPULSE_RIGHT_OVERSTEP02,
                                              PRM_IMPULSE_LEFT_OVERSTEP07, PRM_IMPULSE_RIGHT_OVERSTEP07,
                                              PRM_IMPULSE_LEFT_OVERSTEP15, PRM_IMPULSE_RIGHT_OVERSTEP15};
    LoadEach(*dataSet, roughness);
    WriteLSroug();
    UnloadParameters(roughness);
    EndPart(*this, L"prof");
}

void VSDMI_Processor::ExportCurves()
{
    BeginPart(*this);
    if (dataSet->Load(PRM_CURVE_MARKS) && dataSet->Load(PRM_PLAN))
    {
        WriteCurveTable();
        WriteElementCsv();
        WritePickets();
        WriteWearSections();
    }
    else
        ShowMissing(*this);
    UnloadParameters({PRM_CURVE_MARKS, PRM_PLAN});
    EndPart(*this, L"ctr");
}

void VSDMI_Processor::ExportCurvesFpo()
{
    BeginPart(*this);
    if (!dataSet->Load(PRM_REPAIR_ESTIMATION))
    {
        repair.set = false;
        ShowWarning(dataSet->GetLastError(), L"Ошибка загрузки ФПО");
        return;
    }
    TakeRepairSection(*this);
    WriteCurveTableFpo();
    WriteElementCsvFpo();
    WritePicketsFpo();
    WriteWearSectionsFpo();
    UnloadParameters({PRM_REPAIR_ESTIMATION});
    EndPart(*this, L"ctrfpo");
    // The values stay; the parts after this one name their packets by the ride's bounds again.
    repair.set = false;
}
