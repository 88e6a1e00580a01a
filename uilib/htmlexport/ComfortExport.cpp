/*
 * Builds two HTML tables of a ride through one shared routine, which opens the ride, takes the
 * passport, loads the parameters it is given, writes the head and column titles and then hands
 * over to a row writer passed in as a function. The exported functions supply the titles, the load
 * list, the row writer and whether a line end follows the rows. Both row writers fill the same
 * five columns, so a change to the header has to be matched in both. The car's speed in a row
 * comes from ActualSpeed, which reads parameters that must be in the data set by then.
 */
#include "uilib/htmlexport/ComfortExport.h"

#include <cmath>
#include <functional>
#include <iomanip>
#include <ios>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/htmlexport/AprinfoFromDatabase.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The passport of the ride from the database. A failure goes to the program log and the rows take the copy the
// ride file holds: without it their positions and permitted speeds would be those of no passport at all. Without
// a database the load fails as on a closed one.
struct VComfortLoad
{
    std::int32_t code;
    // Goes to LoadRequired with the code; a failed load ends the export.
    const wchar_t* message;
};

// The steps the two statements share; the row writer adds the rows of its kind.
std::wstring ExportComfortTable(const std::wstring& progressTitle, const std::wstring& title,
                                std::initializer_list<VComfortLoad> loads, bool lineEndAfterRows, const VFileName& ride,
                                const VFileName& report, const boost::shared_ptr<VIBDatabase>& database,
                                const std::function<void(VDataSet&, VTextFileWriter&)>& writeRows)
{
    VHtmlExport page(progressTitle, 1, L"Загрузка данных");
    if (!page.Open(ride))
        return page.GetResult();
    // Has to come after Open and before the rows: the curve rows turn coordinates into way
    // positions and permitted speeds through this passport.
    LoadAprinfoFromDatabaseOrLog(page, database);
    VDataSet& data = page.GetData();
    // Loads run in list order and the first failure ends the export, so the order decides which
    // message is shown when several parameters are absent.
    for (const VComfortLoad& load : loads)
        if (!page.LoadRequired(load.code, load.message))
            return page.GetResult();

    page.SetMessage(L"Экспорт данных");
    VTextFileWriter& out = page.GetPage();
    // Stays in force for the whole page and makes the precision of WriteNumberCell count digits
    // after the point: 0.456 at 2 gives 0.46. In the default notation it would count significant
    // digits, and 120 at 2 would come out as 1.2e+02.
    out << std::fixed;
    page.WriteHead(title);
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    out << L"<table><thead><tr><th>координата</th><th>длина (м)</th><th>величина</th>";
    out.WriteLineEnds(1);
    out << L"<th>скорость вагона (км/ч)</th><th>установленная скорость (км/ч)</th></tr></thead><tbody>";
    out.WriteLineEnds(2);
    writeRows(data, out);
    if (lineEndAfterRows)
        out.WriteLineEnds(1);
    return page.CloseTableAndSave(report);
}

// The precision stays set on the writer after the call, so each number cell states its own instead
// of relying on the cell before it.
void WriteNumberCell(VTextFileWriter& out, double value, int decimals)
{
    out << L"<td>" << std::setprecision(decimals) << value << L"</td>";
}

// Writes one row per transition. Marks are taken in pairs: a curve with four marks gives j = 0
// (marks 0 and 1) and j = 2 (marks 2 and 3), and the element between marks 1 and 2 is stepped
// over. The loop tests j + 1 against the count because the count is unsigned: with no marks, count
// - 1 would wrap to a huge number.
void WriteCurveRows(VDataSet& data, VTextFileWriter& out)
{
    // The mark coordinates and the car's speed are taken on the ride's coordinates.
    data.Load(PRM_ABS_COORD);
    const VAprinfo& aprinfo = data.GetAprinfo();
    VCurveList& curves = data.GetCurveList(PRM_CURVE_MARKS);
    for (std::size_t c = 0; c < curves.GetCount(); ++c)
    {
        const VCurve& curve = curves.GetItem(c);
        const std::size_t marks = curve.GetPlanMarks().size();
        // Elements with an even index are the transitions.
        for (std::size_t j = 0; j + 1 < marks; j += 2)
        {
            const double from = curve.GetMarkCoord(data, j);
            const double to = curve.GetMarkCoord(data, j + 1);
            out << L"<tr><td>" << KmPosText(aprinfo.GetWayCoord(from)) << L"</td>";
            // The span and the comfort index are asked for by the number of the element's first
            // mark, the same j that gave the start coordinate.
            WriteNumberCell(out, curve.GetMarkSpan(data, j), 0);
            WriteNumberCell(out, curve.GetComfortIndex(data, j), 2);
            WriteNumberCell(out, ActualSpeed(data, from, to), 0);
            out.WriteLineEnds(1);
            // The permitted speeds are looked up over the whole transition, the same stretch the
            // actual speed is averaged on.
            out << L"<td>" << aprinfo.GetMinSpeedsInRange(from, to).ToText() << L"</td></tr>";
            out.WriteLineEnds(2);
        }
    }
}

// Unlike the curve rows, place, length, value and permitted speeds are read from the overstep
// itself; just the car's speed is worked out here, from SPEED and ABS_COORD.
void WriteExceedanceRows(VDataSet& data, VTextFileWriter& out)
{
    const VOverstepList& list = data.GetOversteps().Get(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
    for (std::size_t i = 0; i < list.GetCount(); ++i)
    {
        const VBasicOverstep& overstep = *list.GetItem(i);
        out << L"<tr><td>" << KmPosText(overstep.GetWayCoord()) << L"</td>";
        WriteNumberCell(out, overstep.GetLength(), 0);
        out.WriteLineEnds(1);
        WriteNumberCell(out, overstep.GetValue(), 0);
        out.WriteLineEnds(1);
        WriteNumberCell(out, ActualSpeed(data, overstep.GetStart(), overstep.GetEnd()), 0);
        out.WriteLineEnds(1);
        out << L"<td>" << overstep.GetSpeeds().ToText() << L"</td></tr>";
        out.WriteLineEnds(2);
    }
}
} // namespace

// The sign is dropped after averaging: samples of -60 and -62 give 61, but samples of opposite
// sign cancel first, so -10 and 10 give 0. The clamp lets an end that lies beyond the recorded
// coordinates fall on the outermost frame.
double ActualSpeed(VDataSet& data, double from, double to)
{
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::uint64_t first = coords.FindIndex(from, VClamp::On);
    const std::uint64_t last = coords.FindIndex(to, VClamp::On);
    return std::fabs(data.GetParameter(PRM_SPEED).GetMean(first, last));
}

std::wstring ExportCurveComfortHtml(const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database)
{
    // ABS_COORD is not in this list because WriteCurveRows loads it itself.
    return ExportComfortTable(
        L"Экспорт показателя комфорта при прохождении кривых",
        L"Превышения порога показателя комфорта при прохождении кривых",
        {{PRM_SPEED, L"Не удалось загрузить скорость вагона"}, {PRM_CURVE_MARKS, L"Не удалось загрузить кривые"}}, true,
        ride, report, database, WriteCurveRows);
}

std::wstring ExportComfortExceedancesHtml(const VFileName& ride, const VFileName& report,
                                          const boost::shared_ptr<VIBDatabase>& database)
{
    return ExportComfortTable(L"Экспорт превышений порога показателя комфорта при дискретных событиях",
                              L"Превышения порога показателя комфорта при дискретных событиях",
                              {{PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS,
                                L"Не удалось загрузить превышения порога показателя комфорта при дискретных событиях"},
                               {PRM_SPEED, L"Не удалось загрузить скорость вагона"},
                               {PRM_ABS_COORD, L"Не удалось загрузить абсолютную координату"}},
                              false, ride, report, database, WriteExceedanceRows);
}
