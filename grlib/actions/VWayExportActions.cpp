/*
 * Writes the measured way of one ride as CSV files into a folder the user picks and, when the
 * option asks for it, packs them into one archive there. Execute drives it: it reads the options,
 * loads the coordinate and the profile, writes the files one after another and notes the finished
 * paths in a list, which Pack then takes. The text builders only return bytes; WriteFile puts them
 * on disk, while the objects file is written by its provider. Coordinate and profile must be
 * loaded before the builders run, and the curve marks before CurvesFile. Failures leave as
 * exceptions, so later steps are not reached.
 */
#include "grlib/actions/VWayExportActions.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include <boost/format.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/ArchiveReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VProgressAdapter.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/VMainWayObjectData.h"
#include "grlib/providers/VStationWayObjectData.h"

namespace
{
// Each option read goes through the initialisation check again, so no reference is kept between
// calls.
VCalcOptions& Options()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance());
}

// The coordinate columns of every file: the absolute coordinate, the kilometre and the metre of the way.
std::string CoordinateColumns(const VAprinfo& aprinfo, double x)
{
    // Metres are printed with two decimals and the kilometre as a whole number; the separator is a
    // comma and a space, which the row builders below repeat.
    const VWayCoord way = aprinfo.GetWayCoord(x);
    return FixedText(x, 2) + ", " + std::to_string(way.km) + ", " + FixedText(way.m, 2);
}

// Every line of the files, the last one too, ends with CR LF.
const char* const LINE_END = "\r\n";

std::string Header(const wchar_t* text)
{
    return WStringToUtf8(text) + LINE_END;
}

// Turns a refused load into an error that names the parameter. Execute calls it before the first
// write, so a ride without coordinate or profile leaves no new files.
void Load(VDataSet& dataSet, std::int32_t code)
{
    if (!dataSet.Load(code))
        LOCATION_ERROR(L"В файле отсутствует необходимый параметр: " + GetParameterDisplayName(code));
}

// The closed a-priori section, its ends in ascending order.
std::pair<double, double> AprinfoSection(const VAprinfo& aprinfo)
{
    // A way measured downwards has its base above its end: 5000 and 3000 give (3000, 5000). minmax
    // returns references here; the return type copies them into values.
    return std::minmax(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

// Points within half the margin of the a-priori section, each coordinate range once: a ride that runs back over
// itself writes a coordinate covered already only the first time.
std::string ProfileFile(VDataSet& dataSet, double margin, bool wholeCentimetres,
                        const std::function<void(std::uint64_t)>& written)
{
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const auto [low, high] = AprinfoSection(aprinfo);
    // A margin of 100 reaches 50 m beyond either end; a negative margin counts as none.
    const double reach = std::max(0.0, 0.5 * margin);
    const VParameter& profile = dataSet.GetParameter(PRM_PROFILE);
    const VAbsCoordData& coordinates = dataSet.GetAbsCoord();
    std::string text = Header(L"Координата, Км, М, Профиль");
    std::optional<std::pair<double, double>> covered;
    for (std::uint64_t i = 0; i < profile.GetCount(); ++i)
    {
        // Profile and coordinate are read with the same index, so the coordinate needs at least as
        // many items as the profile.
        const double x = coordinates.GetItem(i);
        // With a section of 1000 to 2000 and a reach of 50, coordinates from 950 to 2050 pass,
        // both ends included.
        const bool nearSection = x + reach >= low && x - reach <= high;
        // The comparisons are strict, so a repeated coordinate is skipped too: 100, 101, 100.5,
        // 102 writes 100, 101 and 102.
        if (nearSection && (!covered || x < covered->first || x > covered->second))
        {
            text += CoordinateColumns(aprinfo, x) + ", " + FixedText(profile.GetItem(i), wholeCentimetres ? 0 : 2) +
                    LINE_END;
            // x lies outside the range here, so exactly one end moves; the first written point
            // starts the range as (x, x).
            covered = covered ? std::pair(std::min(covered->first, x), std::max(covered->second, x)) : std::pair(x, x);
        }
        // Reported for skipped points as well, so the progress follows the points read and not the
        // rows written.
        written(i);
    }
    return text;
}

// The values arrive as one ready text of three columns (angle, radius, elevation), so that the
// rows match the header of CurvesFile; the side closes the row.
std::string CurveRow(VDataSet& dataSet, const VCurve& curve, std::size_t mark, const std::string& values)
{
    return CoordinateColumns(dataSet.GetAprinfo(), curve.GetMarkCoord(dataSet, mark)) + ", " + values + ", " +
           std::to_string(curve.GetSide()) + LINE_END;
}

// Per curve a start row, two rows for each circular part (the elements after the odd marks but the last) and an
// end row; a curve without plan marks is the range error of its start row.
std::string CurvesFile(VDataSet& dataSet)
{
    std::string text = Header(L"Координата, Км, М, Угол поворота, Радиус, Возвышение, Сторона");
    const VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    for (std::uint64_t c = 0; c < curves.GetCount(); ++c)
    {
        const VCurve& curve = curves.GetItem(c);
        const std::size_t marks = curve.GetPlanMarks().size();
        text += CurveRow(dataSet, curve, 0, "0, 0, 0");
        // Four marks give one part (marks 1 and 2), six give two (j = 1 and 3), three or fewer
        // none. The sum stands on the left because marks - 2 would wrap round for an unsigned
        // count below two.
        for (std::size_t j = 1; j + 2 < marks; j += 2)
        {
            // The turn angle is asked for by the number of the circular part, not by the mark: j =
            // 1 is part 0, j = 3 part 1. It comes in radians, so 0.5 is written as 28.65.
            const double degrees =
                curve.GetTurnAngle(dataSet, static_cast<std::int64_t>((j - 1) / 2)) * 180 / std::numbers::pi;
            const std::string values = FixedText(degrees, 2) + ", " + FixedText(curve.GetSegmentRadius(j), 0) + ", " +
                                       FixedText(curve.GetMeanLevelOfMarks(j), 0);
            // Both ends of the part carry the same values, so a reader sees them constant between
            // the two rows.
            text += CurveRow(dataSet, curve, j, values) + CurveRow(dataSet, curve, j + 1, values);
        }
        text += CurveRow(dataSet, curve, marks == 0 ? 0 : marks - 1, "0, 0, 0");
    }
    return text;
}

// The start of every picket of the kilometres that overlap the a-priori section.
std::string PicketsFile(const VAprinfo& aprinfo)
{
    std::string text = Header(L"Координата, Км, М, Пикет");
    // The kilometres are taken whole, so pickets of the first and last one may lie outside the
    // section.
    const auto [low, high] = AprinfoSection(aprinfo);
    for (const VAprinfoKmRecord& km : aprinfo.GetKms(low, high, VSelectClip::Keep))
        for (const VPicketInfo& picket : km.GetPicketInfos())
            text += CoordinateColumns(aprinfo, picket.base) + ", " + std::to_string(picket.pk) + LINE_END;
    return text;
}

void WriteFile(const std::wstring& file, const std::string& bytes)
{
    std::wstring reason;
    if (!ReplaceFileContents(platform::ToPath(file), bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать файл", reason);
}

// Packs the files under their bare names and removes those packed once the archive is complete. The archive is
// saved whole or not at all (VArchiveReplacement): a failure leaves an older archive as it was, and the files stay.
void Pack(const std::wstring& archive, const std::vector<std::wstring>& files)
{
    VArchiveReplacement zip(platform::ToPath(archive));
    if (zip.Archive() == nullptr)
        LOCATION_ERROR(zip.Refusal());
    // Only files that really entered the archive are listed here; one that was skipped is not
    // removed from the folder below.
    std::vector<std::wstring> packed;
    for (const std::wstring& file : files)
    {
        // A length of -1: the whole file.
        zip_source_t* source = zip_source_file(zip.Archive(), platform::ToPath(file).c_str(), 0, -1);
        if (source == nullptr)
            continue;
        // On success libzip takes over the source; on failure it still belongs to the caller,
        // hence the free in this branch only.
        if (zip_file_add(zip.Archive(), WStringToUtf8(VFileName(file).GetName()).c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
        {
            zip_source_free(source);
            continue;
        }
        packed.push_back(file);
    }
    // libzip reads file sources when the archive is closed, not when they are added, so the loose
    // files must exist until this has succeeded.
    if (!zip.Place())
        LOCATION_ERROR(zip.Refusal());
    for (const std::wstring& file : packed)
        VFileName(file).Remove();
}
} // namespace

VWayExportAction::VWayExportAction(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                                   std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectDirDialog> selectDir,
                                   std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                   std::int32_t code, bool stationLayout, bool comment)
    : database(std::move(database)), transaction(std::move(transaction)), dataSet(std::move(dataSet)),
      selectDir(std::move(selectDir)), progress(std::move(progress)), code(code), stationLayout(stationLayout),
      comment(comment)
{
    // The parameter of the same name has been moved from by now and is empty, so the test has to
    // look at the member.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    SetName(name);
}

void VWayExportAction::WriteObjects(const std::wstring& file) const
{
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    // A ride whose last coordinate lies below its first gives an empty interval.
    const zel::interval<double> ride =
        coordinates.GetCount() == 0
            ? zel::interval<double>(1, 0)
            : zel::interval<double>(coordinates.GetItem(0), coordinates.GetItem(coordinates.GetCount() - 1));
    // Either provider writes the file itself and takes only the objects for the interval of the
    // ride it is given.
    if (stationLayout)
        VStationWayObjectData(database, transaction, dataSet, false, L"-1,0,1").SaveAsCSV(file, ride);
    else
        VMainWayObjectData(database, transaction, dataSet).SaveAsCSV(file, ride);
}

std::wstring VWayExportAction::ArchiveName() const
{
    // Station code 12, park A and way 3 give "12-A-3.zip"; without the station layout, direction
    // code 12 and way 3 give "12-3.zip".
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    if (stationLayout)
        return boost::str(boost::wformat(L"%1%-%2%-%3%.zip") % aprinfo.stCode % aprinfo.parkName % aprinfo.wayName);
    return boost::str(boost::wformat(L"%1%-%2%.zip") % aprinfo.dirCode % aprinfo.wayName);
}

void VWayExportAction::Execute()
{
    if (!selectDir || !selectDir->Show())
        return;
    // Any value other than "Да" counts as no, here and for the archive.
    const bool wholeCentimetres = Options().GetVar(L"EXPORT_PROFILE_PRECISION_CM").ValueIs(L"Да");
    const bool zipped = Options().GetVar(L"ZIP_EXPORTED_STATION_WAY").ValueIs(L"Да");
    const double margin = Options().GetVar(L"EXPAND_STATION_WAY_RANGE").GetValue<double>();
    Load(*dataSet, PRM_ABS_COORD);
    Load(*dataSet, PRM_PROFILE);
    const auto n = static_cast<unsigned>(dataSet->GetParameter(PRM_PROFILE).GetCount());
    // Declared at function level so that the display lasts until Execute ends; it stays empty
    // without a progress callback, and the two lambdas below then do nothing.
    std::optional<VProgressAdapter> shown;
    if (progress)
    {
        shown.emplace(*progress, L"Экспорт данных в ИСУЖТ");
        // One step per profile point, one for each of the three further files and one for the
        // archive: 1000 points give 1004 with an archive and 1003 without.
        shown->SetRange(0, n + (zipped ? 4 : 3));
    }
    const auto message = [&](const wchar_t* text)
    {
        if (shown)
            shown->SetMessage(0, text);
    };
    const auto position = [&](unsigned value)
    {
        if (shown)
            shown->SetPosition(0, value);
    };

    const std::wstring folder = selectDir->GetPath();
    const auto path = [&](const wchar_t* name) { return VFileName(folder, name).GetFullName(); };
    std::vector<std::wstring> written;
    // The path is noted only after the write has succeeded, so Pack never gets a file that failed.
    const auto write = [&](const wchar_t* name, const std::string& bytes)
    {
        WriteFile(path(name), bytes);
        written.push_back(path(name));
    };

    message(L"Профиль");
    write(L"profile.csv", ProfileFile(*dataSet, margin, wholeCentimetres,
                                      [&](std::uint64_t i) { position(static_cast<unsigned>(i)); }));
    message(L"Кривые");
    // A ride never marked has no curves: its file holds the header alone.
    dataSet->Load(PRM_CURVE_MARKS);
    write(L"curves.csv", CurvesFile(*dataSet));
    position(n + 1);
    message(L"Объекты");
    WriteObjects(path(L"objects.csv"));
    // WriteObjects bypasses the write lambda, so its path must be added by hand or the archive
    // would lack the objects.
    written.push_back(path(L"objects.csv"));
    position(n + 2);
    message(L"Пикеты");
    write(L"coordinates.csv", PicketsFile(dataSet->GetAprinfo()));
    position(n + 3);
    if (comment)
        write(L"comment.txt", WStringToUtf8(dataSet->GetParameter(PRM_PROFILE).GetText()) + LINE_END);
    // Without the archive the loose files are the result and stay in the folder.
    if (!zipped)
        return;
    message(L"Архивация");
    Pack(VFileName(folder, ArchiveName()).GetFullName(), written);
    position(n + 4);
}

VExportMainWayAction::VExportMainWayAction(boost::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction,
                                           std::shared_ptr<VDataSet> dataSet,
                                           std::shared_ptr<VAUISelectDirDialog> selectDir,
                                           std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                           std::int32_t code, bool stationLayout)
    : VWayExportAction(std::move(database), std::move(transaction), std::move(dataSet), std::move(selectDir),
                       std::move(progress), name, code, stationLayout, true)
{
}

// The layout is fixed to the station one and there is no comment file; the main-way export above
// leaves the layout to its caller and always writes the comment.
VExportStationWayAction::VExportStationWayAction(boost::shared_ptr<VIBDatabase> database,
                                                 std::shared_ptr<VIBTransaction> transaction,
                                                 std::shared_ptr<VDataSet> dataSet,
                                                 std::shared_ptr<VAUISelectDirDialog> selectDir,
                                                 std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                                 std::int32_t code)
    : VWayExportAction(std::move(database), std::move(transaction), std::move(dataSet), std::move(selectDir),
                       std::move(progress), name, code, true, false)
{
}
