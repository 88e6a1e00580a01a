/*
 * Writes the PPR gaps of each ride into a CSV file whose rows are bound to the system coordinate
 * and the way coordinate. ExportPprGapsForRa walks the files inside a VRideBatch; for each one
 * ExportRideGaps loads the ride, sums the gap records of the rails that loaded and lets
 * ExportGapList write the rows through ReplaceWholeFile. A VRaGapExport context carries the
 * stream, the ride and the counters from one rail's list to the next, so the numbering and the
 * percentage run on across both. The ride must be prepared first, because a row looks up the gap's
 * frame in the ride's coordinates.
 */
#include "admin/commands/RaGapExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <wx/msgdlg.h>

#include "admin/commands/ProgressScale.h"
#include "admin/commands/RideOpening.h"
#include "admin/commands/VRideBatch.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VZazor.h"

namespace
{
// For a failure that leaves the ride in the run, such as one missing rail: the batch is not told
// of it.
void ShowFileError(const std::wstring& text, const std::wstring& title, wxWindow* parent)
{
    VLogStream(LogLevelError) << text;
    wxMessageBox(text, title, wxOK | wxICON_ERROR, parent);
}

// A ride that cannot be exported: its line in the log, counted, and the error box.
void FailRide(VRideBatch& batch, const VFileName& file, const std::wstring& text, const std::wstring& title,
              wxWindow* parent)
{
    batch.Fail(file, text);
    wxMessageBox(text, title, wxOK | wxICON_ERROR, parent);
}

// Opens the ride and loads what every row needs; false after the error box of the first that fails.
bool PrepareRide(VDataSet& ride, const VFileName& file, wxWindow* parent, VRideBatch& batch)
{
    const std::wstring path = file.GetFullName();
    if (!OpenRideFile(ride, path, VFileOpenMode::ReadWrite))
    {
        FailRide(batch, file, L"Ошибка: не удалось открыть файл проезда " + path, L"Ошибка", parent);
        return false;
    }
    // The chain stops at the first parameter that fails, so a ride gives at most one box and one
    // failure in the batch from here.
    std::wstring failure;
    if (!ride.Load(PRM_ABS_COORD))
        failure = L"Ошибка: не удалось загрузить абсолютную координату из файла ";
    else if (!ride.Load(PRM_APRINFO))
        failure = L"Ошибка: не удалось загрузить априорную информацию из файла ";
    else if (ride.Load(PRM_HEADER_ADDON) && ride.GetSessionId().empty())
        failure = L"Ошибка: не удалось загрузить GUID из файла ";
    else if (!ride.Load(PRM_RA_SYSCOORD))
        failure = L"Ошибка: не удалось загрузить системную координату РА из файла ";
    if (failure.empty())
        return true;
    FailRide(batch, file, failure + path, L"Ошибка C4F", parent);
    return false;
}

// The gap lists that load, left before right, with their sides.
std::vector<std::pair<const VZazorList*, std::int32_t>> LoadGapLists(VDataSet& ride, const std::wstring& path,
                                                                     wxWindow* parent)
{
    // The pointers lead into the ride, so the result may be used only while the ride lives. When
    // one rail fails to load, the other is still exported; an empty result means that neither
    // loaded.
    std::vector<std::pair<const VZazorList*, std::int32_t>> lists;
    if (ride.Load(PRM_PPR_ZAZOR_LEFT))
        lists.emplace_back(&ride.GetZazorList(PRM_PPR_ZAZOR_LEFT), -1);
    else
        ShowFileError(L"Ошибка: не удалось левый зазор ППР из файла " + path, L"Ошибка C4F", parent);
    if (ride.Load(PRM_PPR_ZAZOR_RIGHT))
        lists.emplace_back(&ride.GetZazorList(PRM_PPR_ZAZOR_RIGHT), 1);
    else
        ShowFileError(L"Ошибка: не удалось правый зазор ППР из файла " + path, L"Ошибка C4F", parent);
    return lists;
}

// For 120 gaps and 118 rows this gives "всего 120; доб 118; проп 2"; with equal numbers the last
// part is left out. The difference is unsigned, so added must not exceed total.
std::wstring Summary(std::uint64_t total, std::uint64_t added)
{
    std::wstring text = L"всего " + std::to_wstring(total) + L"; доб " + std::to_wstring(added);
    if (total != added)
        text += L"; проп " + std::to_wstring(total - added);
    return text;
}

// A ride with a row for each of its gaps gets a log line alone. Otherwise a box comes first and
// the log line follows once it is closed. Gaps excluded by their corrupt mark count as skipped
// here, because total includes them.
void ReportRide(const std::wstring& csvName, std::uint64_t total, std::uint64_t added, wxWindow* parent)
{
    const std::wstring quoted = L"\"" + csvName + L"\"";
    if (total == added)
    {
        VLogStream(LogLevelInfo) << L"Экспорт файла " << quoted << L" завершен. (" << Summary(total, added) << L")";
        return;
    }
    wxMessageBox(L"Экспорт файла " + quoted + L" завершен с ошибками.\n\nВсего зазоров: " + std::to_wstring(total) +
                     L"\nДобавлено: " + std::to_wstring(added) + L"\nПропущено: " + std::to_wstring(total - added) +
                     L"\n\nПодробности см. в журнале ошибок",
                 L"Экспорт зазоров завершен с ошибками", wxOK | wxICON_WARNING, parent);
    VLogStream(LogLevelInfo) << L"Экспорт файла " << quoted << L" завершен с ошибками. (" << Summary(total, added)
                             << L")";
}

// The CSV file of one ride; false when it cannot be written, which ends the export.
bool ExportRideGaps(const VFileName& file, const std::wstring& folder, VProgressInterface& progress, wxWindow* parent,
                    VRideBatch& batch)
{
    const std::wstring path = file.GetFullName();
    VDataSet ride;
    // PrepareRide has already reported the failure; true lets the run go on to the next file.
    if (!PrepareRide(ride, file, parent, batch))
        return true;
    const auto lists = LoadGapLists(ride, path, parent);
    if (lists.empty())
        return true;
    // Summed before the first row is written, since the scale of the bar depends on it.
    std::uint64_t total = 0;
    for (const auto& [list, side] : lists)
        total += list->GetCount();

    // The session identifier comes from the ride's content: it names a file only once cleaned.
    const std::wstring csvName = VFileName::SanitizeName(ride.GetSessionId() + L".csv");
    const std::filesystem::path target = platform::ToPath(folder) / platform::ToPath(csvName);
    // Kept outside the callback because the context that counts the rows ends with it.
    std::uint64_t added = 0;
    try
    {
        // This overload reports through the code instead of throwing. The code is not looked at: a
        // folder that already exists is no obstacle, and one that could not be made shows when the
        // file cannot be written.
        std::error_code ignored;
        std::filesystem::create_directory(platform::ToPath(folder), ignored);
        ReplaceWholeFile(platform::ToWide(target),
                         [&](const std::filesystem::path& temporary)
                         {
                             // Binary mode keeps the CR LF of the rows as it is; a text stream on
                             // Windows would put out CR CR LF.
                             std::ofstream csv(temporary, std::ios::binary | std::ios::trunc);
                             VRaGapExport context{csv, ride, progress};
                             context.total = total;
                             // 5000 gaps give shift 3 and range 625, as 5000 >> 2 is still 1250.
                             context.shift = ProgressShift(total);
                             context.range = total >> context.shift;
                             progress.SetRange(0, static_cast<unsigned>(context.range));
                             for (const auto& [list, side] : lists)
                                 ExportGapList(*list, side, context);
                             added = context.added;
                             // Closing flushes what is still buffered, so a full disk may show
                             // only here. Tested after it, fail() covers opening, writing and
                             // closing alike.
                             csv.close();
                             return !csv.fail();
                         });
    }
    catch (const VException& error)
    {
        // A VException ends the run, as false goes back to ExportPprGapsForRa. Exceptions of other
        // types pass through to the batch.
        VLogStream(LogLevelError) << L"Ошибка создания CSV файла " << platform::ToWide(target);
        VLogStream(LogLevelError) << error.what() << L": " << error.GetDetails();
        return false;
    }
    progress.Step(1);
    ReportRide(csvName, total, added, parent);
    return true;
}
} // namespace

void ExportGapList(const VZazorList& list, std::int32_t side, VRaGapExport& context)
{
    const VUlongParameter& sysCoord = context.ride.GetUlongParameter(PRM_RA_SYSCOORD);
    const VAbsCoordData& absCoord = context.ride.GetAbsCoord();
    // A gap of the file may name a frame the ride does not have: it is logged and left out like an excluded one.
    const std::uint64_t frames = std::min(absCoord.GetCount(), sysCoord.GetCount());
    for (const VZazor& gap : list.GetRecords())
    {
        const std::uint64_t step = context.counter >> context.shift;
        // With 5000 gaps (shift 3, range 625) gap 2500 is step 312 and shows 49%. Range 0, the
        // default of the context, would otherwise divide by zero.
        const std::uint64_t percent = context.range == 0 ? 100 : step * 100 / context.range;
        context.progress.SetMessage(0, L"Импорт зазоров: " + std::to_wstring(percent) + L"% (" +
                                           std::to_wstring(context.counter) + L" из " +
                                           std::to_wstring(context.total) + L")");
        context.progress.SetPosition(0, static_cast<unsigned>(step));
        // Raised ahead of the checks, so that the gaps left out below still move the bar and it
        // reaches its end.
        ++context.counter;
        if (gap.corrupt != 0)
            continue;
        // The upper bound is the shorter of the two coordinates, since both are read at this
        // frame.
        if (gap.index < 0 || static_cast<std::uint64_t>(gap.index) >= frames)
        {
            VLogStream(LogLevelError) << L"Неверный индекс кадра зазора: " << gap.index << L" (кадров в файле: "
                                      << frames << L")";
            continue;
        }
        const auto frame = static_cast<std::uint64_t>(gap.index);
        const VWayCoord way = context.ride.GetAprinfo().GetWayCoord(absCoord.GetItem(frame));
        // A coordinate of 12.25 m gives metres 12 and millimetres 250. Truncation goes towards
        // zero, so with a negative value both parts bear the same sign.
        const double metres = std::trunc(static_cast<double>(way.m));
        const long millimetres = std::lround((static_cast<double>(way.m) - metres) * 1000.0);
        // The gap is rounded to a whole number, halves away from zero: 12.5 becomes 13.
        context.out << sysCoord.GetItem(frame) << ';' << way.km << ';' << static_cast<long>(metres) << ';'
                    << millimetres << ';' << (side < 0 ? '0' : '1') << ';' << std::lround(gap.GetValue()) << "\r\n";
        ++context.added;
    }
}

void ExportPprGapsForRa(const std::vector<VFileName>& files, const std::wstring& folder, VProgressInterface& progress,
                        wxWindow* parent)
{
    progress.SetRange(1, static_cast<unsigned>(files.size()));
    VLogStream(LogLevelInfo) << L"Экспорт в: " << folder;
    VRideBatch batch(L"Экспорт зазоров ППР из файла ", L" не выполнен");
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        // Asked between rides, so a CSV file is not broken off halfway; i is then the number of
        // files already passed.
        if (ProgramEnds(progress))
        {
            batch.LogClosing(ProgramEndText(L"Экспорт зазоров ППР прерван", i, files.size()));
            return;
        }
        progress.SetPosition(1, static_cast<unsigned>(i));
        // Stays true when the export throws out of the callback, so such a ride does not end the
        // run.
        bool goOn = true;
        batch.Run(files[i], [&] { goOn = ExportRideGaps(files[i], folder, progress, parent, batch); });
        // ExportRideGaps has already logged which file could not be written.
        if (!goOn)
            return;
    }
    batch.LogClosing(L"Экспорт зазоров ППР завершен");
}
