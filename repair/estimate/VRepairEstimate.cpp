/*
 * Evaluates a repair project from the ride measured after it and, when given, the ride before it,
 * and stores the result as database rows and a document in the ride file. Run loads the rides,
 * re-decodes the repair area if asked, searches the GRK speeds, fills the two areas, builds the
 * document and writes the rows; EstimateYearAfter adds the СССП of a later ride. Both work in a
 * transaction whose rollback belongs to requestScope, and a later step can join the one left open.
 * Nothing is final until Commit, which ends the transaction first and then puts the document into
 * the ride file.
 */
#include "repair/estimate/VRepairEstimate.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/WholeFiles.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/CalcMaxSpeedByGRK.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/VCurveDbWriter.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSituation.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "repair/estimate/RepairEstimateDocument.h"
#include "repair/estimate/VGrkSpeedSearch.h"

namespace
{
// The bar of a run: 57 steps with a ride before the repair, 30 without, one more for the re-decoding.
constexpr unsigned STEPS_WITH_BEFORE = 57;
constexpr unsigned STEPS_WITHOUT_BEFORE = 30;

const wchar_t* const RIDE_BEFORE = L"Файл до ремонта";
const wchar_t* const RIDE_AFTER = L"Файл после ремонта";
const wchar_t* const RIDE_YEAR_AFTER = L"Файл через год после ремонта";
const wchar_t* const REDECODE_STAGE = L"Загрузка данных :: Файл после ремонта :: Перешифровка участка ремонта";
const wchar_t* const REDECODE_FAILED = L"Перешифровка участка ремонта завершена с ошибками";
const wchar_t* const GRK_SPEEDS_STAGE = L"Загрузка данных :: Файл после ремонта :: Расчет максимальной скорости по ГРК";
const wchar_t* const GRK_SPEEDS_FAILED = L"Поиск макс. скоростей по ГРК завершен с ошибками";

// Every profile mark takes the PROFILE height at its point.
void SetHeightsFromProfile(VDataSet& ride)
{
    const VParameter& profile = ride.GetParameter(PRM_PROFILE);
    VProfileMarkList& marks = ride.GetProfileMarkList();
    for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
    {
        VProfileMark& mark = marks.GetItem(i);
        // A mark may point past the last PROFILE value, and such a mark keeps the height it had.
        // With 1000 values, index 999 is still read and index 1000 is skipped.
        if (mark.index < profile.GetCount())
            mark.height = profile.GetItem(mark.index);
    }
}

// The picture of the GRK tape of the i-th kilometre row out of count, from the file numbered i or, when that is
// missing, from the one numbered from the end.
void AddGrkTapePicture(VDbRowWriter& row, VIBDatabase& database, VIBTransaction& transaction,
                       const std::wstring& folder, std::int32_t km, std::size_t i, std::size_t count)
{
    // Needs i < count, since the subtraction is unsigned. For i = 1 of 5 kilometres the files
    // tried are number 1 and then number 3; for the middle row, i = 2, both numbers are the same.
    for (const std::size_t number : {i, count - i - 1})
    {
        const std::filesystem::path path =
            platform::ToPath(folder) / "graph" / ("G_" + std::to_string(km) + "_" + std::to_string(number) + ".tmp");
        // A picture not read to its end is not stored as the kilometre's diagram.
        const std::optional<std::string> bytes = ReadWholeFile(path);
        // The overload with an error code does not throw. A file that exists but could not be read
        // is logged as an error, while a missing one is passed over quietly because the other
        // number may still be found.
        std::error_code error;
        if (!bytes && std::filesystem::exists(path, error))
            WriteLog(LogLevelError, L"Не удалось прочитать изображение из временного файла " + platform::ToWide(path));
        if (!bytes)
            continue;
        const VIBBlobData blob(bytes->data(), bytes->size());
        ISC_QUAD id{};
        // The blob is written first because the row stores only its id. Both go through the same
        // transaction, so a rollback removes the picture together with the row.
        database.WriteBlob(id, transaction, blob);
        VIBField picture;
        // The low bit added to the SQL type marks the field as one that may be null in the
        // Firebird and InterBase interface.
        picture.Assign(SQL_BLOB + 1, &id, 0);
        row.AddParameter("picture_grk", picture);
        WriteLog(LogLevelDebug, L"Добавлено изображение из временного файла " + platform::ToWide(path));
        return;
    }
    WriteLog(LogLevelError, L"Не найдено изображение графической диаграммы для км " + std::to_wstring(km));
}
} // namespace

VRecalcFolderGuard::~VRecalcFolderGuard()
{
    RemoveRecalcFolder(folder);
}

// Takes over the next folder and removes the one held so far. The same name given again must not
// trigger the removal, or the folder still in use would be deleted.
void VRecalcFolderGuard::Reset(const std::wstring& next)
{
    if (next != folder)
        RemoveRecalcFolder(folder);
    folder = next;
}

// The parameter database is already moved from when the writer is built, so the writer has to take
// the member through this->database. This relies on database being declared before writer in the
// class.
VRepairEstimate::VRepairEstimate(boost::shared_ptr<VIBDatabase> database, std::int64_t projectId,
                                 VProgressFactory createProgress)
    : createProgress(std::move(createProgress)), database(std::move(database)), projectId(projectId),
      project(projectId), writer(*this->database, transaction, projectId)
{
    VLogStream(LogLevelInfo) << L"ID ремонта: " << projectId;
}

VRepairEstimate::~VRepairEstimate() = default;

// Dropping the scope rolls back whatever the request has written, including the deletion of the
// old estimate. The text in error is left alone, so a caller sets it first; the constant false
// lets a step end with "return Fail()".
bool VRepairEstimate::Fail()
{
    requestScope.reset();
    return false;
}

bool VRepairEstimate::Fail(const std::wstring& text)
{
    error = text;
    return Fail();
}

// Each call also moves bar 0 by one step, so adding or removing a stage shifts the bar against the
// fixed step totals.
void VRepairEstimate::Stage(const std::wstring& text)
{
    ProgressSetMessage(progress.get(), 0, text);
    ProgressStep(progress.get(), 0);
    ProgressUpdate(progress.get());
    WriteLog(LogLevelInfo, text);
}

// Joins the transaction when one is open, otherwise begins one together with the scope that rolls
// it back. The handle is what tells the two cases apart.
void VRepairEstimate::StartTransaction()
{
    if (transaction.handle != 0)
        return;
    // The scope of a transaction already ended has nothing to roll back; it goes before the next one starts.
    requestScope.reset();
    database->StartTransaction(transaction);
    requestScope.emplace(*database, transaction);
}

// Whatever a step throws, the transaction is rolled back before the exception reaches the caller.
// A successful run leaves it open, for EstimateYearAfter to join or Commit to end.
bool VRepairEstimate::Run(const VFileName& before, const VFileName& after)
{
    try
    {
        return RunSteps(before, after);
    }
    catch (...)
    {
        requestScope.reset();
        throw;
    }
}

bool VRepairEstimate::RunSteps(const VFileName& before, const VFileName& after)
{
    error.clear();
    notice.clear();
    // Without a factory there is no window and progress stays null; the progress helpers below are
    // then called with that null pointer.
    progress = createProgress ? createProgress(2, L"Оценка ремонта", VProgressCancel::Disabled) : nullptr;
    // A run starts afresh; what an earlier run of the object left open is not its.
    requestScope.reset();
    StartTransaction();
    fileBefore = before;
    fileAfter = after;
    dataBefore.reset();
    dataAfter.reset();
    documentToStore = false;
    // Estimate expects a fresh area, and the re-decoding and the speed search fill areaAfter
    // before it runs, so leftovers of an earlier run must go here.
    areaBefore = VRepairArea();
    areaAfter = VRepairArea();

    const bool redecode = VCalcOptions::Instance().GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").ValueIs(L"Да");
    // With a ride before the repair and re-decoding the bar has 57 + 1 = 58 steps; without either
    // it has 30.
    ProgressSetRange(progress.get(), 0,
                     (before.IsEmpty() ? STEPS_WITHOUT_BEFORE : STEPS_WITH_BEFORE) + (redecode ? 1 : 0));

    ProgressSetMessage(progress.get(), 0, L"Удаление устаревших данных");
    ProgressUpdate(progress.get());
    // The old estimate is deleted inside the open transaction, so a run that fails later and rolls
    // back brings it back.
    if (!writer.DeleteEstimate())
    {
        error = writer.GetError() + L"Не удалось удалить старую оценку ремонта";
        return Fail();
    }
    // The ride before the repair is optional: with an empty name dataBefore stays null, and its
    // evaluation and its rows are skipped further down.
    if (!before.IsEmpty() && !LoadRideBefore(before))
        return false;
    if (!LoadRideAfter(after))
        return false;

    // Has to come before areaAfter.Estimate, which reads the project's km results and the maximal
    // speeds filled here. Errors of either part are only logged, and the estimate goes on without
    // those results.
    RedecodeAndCalcGrkMaxSpeeds(redecode);
    // The program asked to end (the window's cancel) stops the re-decoding and the speed search where they are:
    // what they left is no estimate to store.
    if (ProgressIsCancelled(progress.get()))
        return Fail(L"Оценка ремонта прервана");

    const VRepairAreaOptions options = VRepairAreaOptions::FromSettings();
    if (dataBefore)
    {
        Stage(L"Оценка ремонта :: Файл до ремонта");
        areaBefore.Estimate(*dataBefore, project, true, options);
    }
    Stage(L"Оценка ремонта :: Файл после ремонта");
    areaAfter.Estimate(*dataAfter, project, false, options);

    Stage(L"Оценка ремонта :: Экспорт данных");
    // The document is built before any new row is written, so a page that cannot be written ends
    // the run with only the deletion to undo.
    if (!WriteEstimateDocument())
        return Fail();
    return StoreEstimate(redecode);
}

bool VRepairEstimate::WriteEstimateDocument()
{
    // A row writer's exception leaves at once, before the page is touched; Run rolls back. The ride file gets the
    // document only once the rows are committed (Commit).
    VRepairDocumentInput input{dataAfter, areaAfter, VRepairDocumentOptions::FromSettings()};
    WriteRepairEstimateDocument(document, input);
    error = WriteRepairEstimateHtml(document, VDirectory::Instance().GetReportDir(), *dataAfter);
    documentToStore = error.empty();
    return documentToStore;
}

bool VRepairEstimate::FindTrail(const VFileName& file, const std::wstring& ride, std::int64_t& trailId)
{
    trailId = FindRideTrailId(database, transaction, file);
    // 0: the ride has no row; -1: the lookup failed and rolled back.
    if (trailId > 0)
        return true;
    return Fail(error + ride + L" должен быть занесен в базу");
}

// The coordinates are loaded at once because the later steps turn way coordinates into frame
// indices through them. The pointer is replaced before the file is opened, so after a failure it
// holds a data set that must not be evaluated.
bool VRepairEstimate::OpenRide(const VFileName& file, const std::wstring& prefix, std::shared_ptr<VDataSet>& ride)
{
    ride = std::make_shared<VDataSet>();
    if (ride->OpenWithLosses(file.GetFullName(), VFileOpenMode::Read) && ride->Load(PRM_ABS_COORD))
        return true;
    return Fail(prefix + ride->GetLastError());
}

bool VRepairEstimate::LoadAprinfo(const std::shared_ptr<VDataSet>& ride, const std::wstring& prefix)
{
    VAprinfo& aprinfo = ride->GetAprinfo();
    if (aprinfo.ApplyRepairProject(*database, project, ride->GetRideDate()))
        return true;
    return Fail(prefix + aprinfo.message);
}

// Loads the codes in the order given. A code that fails ends the run unless it is a key of
// optional; then only a warning is logged, with the text given there or, when that is empty, the
// ride's own error.
bool VRepairEstimate::LoadParameters(VDataSet& ride, const std::wstring& name, const std::vector<std::int32_t>& codes,
                                     const std::map<std::int32_t, std::wstring>& optional)
{
    const std::wstring prefix = name + L": ";
    WriteLog(LogLevelInfo, L"Загрузка данных :: " + name + L" :: Параметры");
    for (const std::int32_t code : codes)
    {
        ProgressSetMessage(progress.get(), 0, L"Загрузка данных :: " + name + L" :: " + GetParameterDisplayName(code));
        ProgressStep(progress.get(), 0);
        ProgressUpdate(progress.get());
        if (ride.Load(code))
        {
            // The heights go into the profile marks as soon as PROFILE is there, so a list holding
            // PRM_PROFILE must name PRM_PROF_MARKS earlier.
            if (code == PRM_PROFILE)
                SetHeightsFromProfile(ride);
            continue;
        }
        const auto warning = optional.find(code);
        if (warning == optional.end())
            return Fail(prefix + ride.GetLastError());
        WriteLog(LogLevelWarn, warning->second.empty() ? prefix + ride.GetLastError() : warning->second);
    }
    return true;
}

// The gauge can come from different parameters, so the code is asked of the ride itself and the
// choice is logged.
bool VRepairEstimate::LoadGauge(VDataSet& ride, const std::wstring& name)
{
    const std::int32_t gauge = GetWidthSourceCode(ride);
    if (!ride.Load(gauge))
        return Fail(name + L": " + ride.GetLastError());
    WriteLog(LogLevelInfo, name + L" оценен по ШК по параметру " + GetParameterDisplayName(gauge));
    return true;
}

bool VRepairEstimate::LoadRideBefore(const VFileName& file)
{
    const std::wstring name = RIDE_BEFORE;
    Stage(L"Загрузка данных :: " + name);
    if (!FindTrail(file, name, trailBefore) || !OpenRide(file, name + L": ", dataBefore))
        return false;
    Stage(L"Загрузка данных :: " + name + L" :: Априорная информация");
    // The chain stops at the first part that fails, and that part has already set the error and
    // rolled back. Missing side ways only cause a warning, while missing statistics end the run.
    return LoadAprinfo(dataBefore, name + L": ") &&
           LoadParameters(*dataBefore, name, {PRM_SIDEWAYS, PRM_STATISTICS},
                          {{PRM_SIDEWAYS, name + L": Не загружены боковые пути"}}) &&
           LoadGauge(*dataBefore, name);
}

bool VRepairEstimate::LoadRideAfter(const VFileName& file)
{
    const std::wstring name = RIDE_AFTER;
    Stage(L"Загрузка данных :: " + name);
    if (!FindTrail(file, name, trailAfter) || !OpenRide(file, name + L": ", dataAfter))
        return false;
    Stage(L"Загрузка данных :: " + name + L" :: Априорная информация");
    // PRM_PROF_MARKS stands before PRM_PROFILE because loading the profile writes heights into the
    // marks. Side ways and curve marks may be missing, and the warning is then the ride's own
    // error text.
    if (!LoadAprinfo(dataAfter, name + L": ") ||
        !LoadParameters(*dataAfter, name,
                        {PRM_SIDEWAYS, PRM_LEVEL, PRM_PROF_MARKS, PRM_CURVE_MARKS, PRM_PROFILE, PRM_STATISTICS,
                         PRM_PROFILE_SLOPE_ELEMENT, PRM_JAGGY_PROFILE, PRM_JAGGY_PLAN},
                        {{PRM_SIDEWAYS, L""}, {PRM_CURVE_MARKS, L""}}))
        return false;
    // Missing curve marks and an empty curve list are treated alike: the run continues, and the
    // notice tells the user that the curves were not evaluated.
    if (!dataAfter->IsLoaded(PRM_CURVE_MARKS) || dataAfter->GetCurveList(PRM_CURVE_MARKS).GetCount() == 0)
        notice = L"в файле после ремонта " + file.GetName() + L" нет разметки кривых, кривые не оценены";
    if (!dataAfter->Load(PRM_SITUATION))
        return Fail(name + L": " + dataAfter->GetLastError());
    return LoadGauge(*dataAfter, name);
}

// Turns the project's section into frame indices of the given ride, through that ride's own
// a-priori data and coordinates. The a-priori data and PRM_ABS_COORD must therefore be loaded
// first.
std::pair<std::uint64_t, std::uint64_t> VRepairEstimate::ProjectFrames(VDataSet& ride) const
{
    const VAprinfo& aprinfo = ride.GetAprinfo();
    const VAbsCoordData& coords = ride.GetAbsCoord();
    return {coords.FindIndex(aprinfo.GetAbsCoord(project.section.start), VClamp::On),
            coords.FindIndex(aprinfo.GetAbsCoord(project.section.end), VClamp::On)};
}

void VRepairEstimate::RedecodeAndCalcGrkMaxSpeeds(bool redecode)
{
    // Each side holds a frame record for every frame of the range until it ends; one after the other, the
    // re-decoding lets its records go before the search makes its own.
    const auto [first, end] = ProjectFrames(*dataAfter);
    // The indices are unsigned, so an end at or before the start is turned into zero frames
    // instead of a huge difference.
    const std::uint64_t frames = end > first ? end - first : 0;
    // The quotient is the number of frame records that fit into the memory limit. A longer range
    // takes the two jobs one after the other, and without re-decoding only the search runs.
    if (redecode && frames <= sideBySideRecordBytes / sizeof(VKespParameter))
    {
        RedecodeBesideGrkMaxSpeeds();
        return;
    }
    if (redecode)
        RedecodeAlone();
    CalcGrkMaxSpeedsAlone();
}

void VRepairEstimate::RedecodeAlone()
{
    Stage(REDECODE_STAGE);
    if (!RedecodeRepairArea(areaAfter, dataAfter))
        WriteLog(LogLevelError, REDECODE_FAILED);
}

void VRepairEstimate::CalcGrkMaxSpeedsAlone()
{
    Stage(GRK_SPEEDS_STAGE);
    if (!CalcGrkMaxSpeeds(areaAfter, dataAfter))
        WriteLog(LogLevelError, GRK_SPEEDS_FAILED);
}

// The search is started first and works while the re-decoding runs. Its speeds enter areaAfter
// only in Finish, after the re-decoding has returned, so the two do not fill the area at the same
// time. A search that could not start does not stop the re-decoding.
void VRepairEstimate::RedecodeBesideGrkMaxSpeeds()
{
    Stage(REDECODE_STAGE);
    VGrkSpeedSearch search;
    const auto [first, end] = ProjectFrames(*dataAfter);
    const bool searching = search.Start(*dataAfter, first, end);
    if (!RedecodeRepairArea(areaAfter, dataAfter))
        WriteLog(LogLevelError, REDECODE_FAILED);
    Stage(GRK_SPEEDS_STAGE);
    if (!searching)
    {
        WriteLog(LogLevelError, GRK_SPEEDS_FAILED);
        return;
    }
    search.Finish(areaAfter.grkMaxSpeeds, progress.get());
    // The step of bar 0 that the search makes at its end when it runs alone.
    ProgressStep(progress.get(), 0);
}

bool VRepairEstimate::CalcGrkMaxSpeeds(VRepairArea& area, std::shared_ptr<VDataSet> ride)
{
    const auto [first, end] = ProjectFrames(*ride);
    VProgressInterface* window = progress.get();
    // The search asks the callback whether to stop; RunSteps checks the same cancel state
    // afterwards and drops the run.
    return CalcMaxSpeedByGRK(ride, ride->GetAprinfo(), window, first, end, area.grkMaxSpeeds,
                             [window] { return ProgressIsCancelled(window); });
}

// Writes the rows in order: the estimate, the area before if there is one, the area after with its
// tape pictures, the curves and the counts of deviations. The first failure ends it, with the
// reason in error.
bool VRepairEstimate::StoreEstimate(bool withGeometry)
{
    const auto written = [&](bool ok)
    {
        if (!ok)
            error = writer.GetError();
        return ok;
    };
    if (!written(writer.WriteEstimate()))
        return false;
    if (dataBefore && !written(writer.WriteArea(areaBefore, trailBefore, withGeometry)))
        return false;
    const std::wstring& folder = areaAfter.redecodingFolder;
    const std::size_t count = areaAfter.kms.size();
    // The picture files exist only where the re-decoding left a folder; without one the rows are
    // stored without a diagram. The index i is the position in areaAfter.kms and also enters the
    // file name.
    const auto picture = [&](VDbRowWriter& row, std::size_t i)
    {
        if (!folder.empty())
            AddGrkTapePicture(row, *database, transaction, folder, areaAfter.kms[i].km, i, count);
    };
    if (!written(writer.WriteArea(areaAfter, trailAfter, withGeometry, picture)))
        return false;
    Stage(L"Оценка ремонта :: Экспорт кривых");
    if (!WriteCurves())
        return Fail();
    Stage(L"Оценка ремонта :: Экспорт данных ПУ-32 участка ремонта");
    return written(writer.WriteCountOversteps(areaAfter, trailAfter, project.section, VSituation::Instance()));
}

bool VRepairEstimate::WriteCurves()
{
    // A ride after without its curve marking is evaluated all the same; it has no curves to store.
    if (!dataAfter->IsLoaded(PRM_CURVE_MARKS))
        return true;
    VCurveDbWriter context(3, dataAfter, database, transaction, trailAfter, projectId, 1);
    if (!context.LoadRideData())
    {
        error = context.GetErrorText();
        return false;
    }
    const VCurveList& curves = dataAfter->GetCurveList(PRM_CURVE_MARKS);
    // Numbers only the stored curves, without gaps, while i stays the position in the ride's list.
    // If curves 0 and 2 of four lie outside the area, curve 1 is stored as number 1 and curve 3 as
    // number 2.
    std::int64_t number = 0;
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        const VCurve& curve = curves.GetItem(i);
        // A share of 0 means that no part of the curve lies in the area. The range is the one
        // Estimate left in areaAfter, so the curves can be written only after the evaluation.
        if (CoveredCurveShare(areaAfter.range, curve, *dataAfter) == 0)
            continue;
        if (!WriteCurveRecord(context, curve, i, areaAfter.range, ++number))
        {
            error = context.GetErrorText();
            return false;
        }
        ProgressStep(progress.get(), 0);
    }
    const std::wstring leftOut = context.GetLeftOutNotice();
    // Added to the notice that LoadRideAfter may have set, with a semicolon between them only when
    // there is already a text.
    if (!leftOut.empty())
        notice += (notice.empty() ? L"" : L"; ") + std::wstring(L"в файле после ремонта ") + fileAfter.GetName() +
                  L" " + leftOut;
    return true;
}

bool VRepairEstimate::EstimateYearAfter(const VFileName& yearAfter)
{
    try
    {
        return YearAfterSteps(yearAfter);
    }
    catch (...)
    {
        requestScope.reset();
        throw;
    }
}

bool VRepairEstimate::YearAfterSteps(const VFileName& yearAfter)
{
    // Only the error is cleared here; a notice left by Run stays for the caller.
    error.clear();
    progress = createProgress ? createProgress(1, L"Оценка ремонта", VProgressCancel::Disabled) : nullptr;
    // After Run of the same request the rows go into its transaction, so that one commit stores both.
    StartTransaction();
    const std::wstring name = RIDE_YEAR_AFTER;
    Stage(L"Загрузка данных :: " + name);
    fileYearAfter = yearAfter;
    if (!FindTrail(yearAfter, name, trailYearAfter) || !OpenRide(yearAfter, name + L": ", dataYearAfter))
        return false;
    Stage(L"Загрузка данных :: " + name + L" :: Априорная информация");
    if (!LoadAprinfo(dataYearAfter, name + L": "))
        return false;
    Stage(L"Загрузка данных :: " + name + L" :: Статистика");
    if (!dataYearAfter->Load(PRM_STATISTICS))
        return Fail(name + L": " + dataYearAfter->GetLastError());

    const VAprinfo& aprinfo = dataYearAfter->GetAprinfo();
    const VAbsCoordData& coords = dataYearAfter->GetAbsCoord();
    const VStatList& statistics = dataYearAfter->GetStatistics().kms;
    yearAfterKms.clear();
    // Both end kilometres count: a section from km 10 to km 12 gives 10, 11 and 12. Each is taken
    // whole, from its metre 0 to metre 0 of the next, even if the section begins or ends inside
    // it.
    for (std::int32_t km = project.section.start.km; km <= project.section.end.km; ++km)
    {
        const std::uint64_t from = coords.FindIndex(aprinfo.GetAbsCoord(VWayCoord(km, 0)), VClamp::On);
        const std::uint64_t to = coords.FindIndex(aprinfo.GetAbsCoord(VWayCoord(km + 1, 0)), VClamp::On);
        // An empty frame range means the ride has nothing measured in this kilometre, so no row is
        // made for it.
        if (from >= to)
            continue;
        VRepairAreaKm record;
        record.km = km;
        const VStatData found = statistics.FindPicket(km, 0);
        // The lookup may come back with a record of another kilometre, so the number is compared
        // before the value is taken. Without a match the row is still stored, with no СССП.
        if (found.km == km)
            record.sssp = found.sssp;
        yearAfterKms.push_back(record);
    }
    Stage(L"Оценка ремонта :: Экспорт данных через год после ремонта");
    if (writer.WriteYearAfter(yearAfterKms, trailYearAfter))
        return true;
    error = writer.GetError();
    return false;
}

// Returns an empty text when there was no document to store or it was stored. Any other text
// reports a failure of the ride file alone, since the database rows are already committed by then.
std::wstring VRepairEstimate::Commit()
{
    if (progress)
    {
        ProgressSetMessage(progress.get(), 0, L"Завершение работы");
        ProgressStep(progress.get(), 0);
    }
    // A refused commit leaves the transaction open for the request's scope to roll back.
    database->Commit(transaction);
    if (!documentToStore)
        return std::wstring();
    // The ride file follows the committed rows: a run cut before this point leaves the file with the estimate
    // the database held before, and the rerun that the missing estimate asks for writes both anew.
    documentToStore = false;
    const std::wstring stored = StoreRepairEstimateInRide(document, *dataAfter);
    if (!stored.empty())
        WriteLog(LogLevelError, stored);
    return stored;
}
