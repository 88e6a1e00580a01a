// The mark tables of the export dialog: curve marks, operator marks and profile marks with their values.

#include <cmath>
#include <iomanip>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/situation/VCurveList.h"

namespace
{
// The absolute coordinate of a frame and its way coordinate as the cells "x S km S m".
void WriteMarkPlace(VTextFileWriter& writer, const std::wstring& separator, const VAprinfo& aprinfo, double x)
{
    // The digits of x and of the metres follow the number format the caller has set on the writer,
    // so the format must be set before the first row.
    const VWayCoord way = aprinfo.GetWayCoord(x);
    writer << x << separator << way.km << separator << way.m;
}
} // namespace

// Returns the number of mark rows, headings not counted, and writes nothing when the kind is not 0
// or 1 or an input does not load.
std::uint64_t VDataSet::WriteCurveMarksTable(VTextFileWriter& writer, const std::wstring& separator, int kind)
{
    const std::int32_t code = PRM_CURVE_MARKS + kind;
    // The kind is tested first, so a code outside the two lists is not handed to Load.
    if ((kind != 0 && kind != 1) || !Load(code) || !Load(PRM_ABS_COORD) || !Load(PRM_APRINFO))
        return 0;
    const std::wstring& s = separator;
    writer << s << s << L"кривизна" << s << s << s;
    writer.WriteLineEnds(1);
    writer << L"№ кривой" << s << L"№ метки" << s << L"абс.к-та" << s << L"км" << s << L"м" << s << L"значение" << s
           << L"радиус" << s << L"абс.к-та" << s << L"км" << s << L"м" << s << L"значение";
    writer.WriteLineEnds(2);
    writer << std::fixed << std::setprecision(6);

    std::uint64_t lines = 0;
    const VCurveList& curves = GetCurveList(code);
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        const VCurve& curve = curves.GetItem(i);
        const VCurveMarks& plan = curve.GetPlanMarks();
        const VCurveMarks& level = curve.GetLevelMarks();
        writer << i + 1;
        // The plan marks set the number of rows: three plan marks and two level marks give three
        // rows, the last with four empty level cells.
        for (std::size_t j = 0; j < plan.size(); ++j)
        {
            // The lines after the first leave the curve-number cell empty.
            writer << s << j + 1 << s;
            WriteMarkPlace(writer, s, aprinfo, absCoord.GetItem(plan[j].index));
            writer << s << plan[j].value << s;
            // A zero value has no finite radius, so its cell stays empty; the separator before it
            // is already out, which keeps the level cells in their columns.
            if (plan[j].value != 0)
                writer << CurvatureFromRadius(plan[j].value);
            // A curve with fewer level marks than plan marks leaves the level cells of the rest empty.
            if (j < level.size())
            {
                writer << s;
                WriteMarkPlace(writer, s, aprinfo, absCoord.GetItem(level[j].index));
                writer << s << level[j].value;
            }
            else
                writer << s << s << s << s;
            writer.WriteLineEnds(1);
            ++lines;
        }
        // Closes the curve with a blank row, or ends the row that holds just the number of a curve
        // without plan marks.
        writer.WriteLineEnds(1);
    }
    return lines;
}

std::uint64_t VDataSet::WriteMarkValuesTable(VTextFileWriter& writer, const std::wstring& separator)
{
    if (!Load(PRM_PROF_MARKS) || !Load(PRM_ABS_COORD) || !Load(PRM_APRINFO))
        return 0;
    const VProfileMarkList& marks = GetProfileMarkList();
    // An empty list gives the same 0 as a failed load, and no heading is left behind.
    if (marks.GetCount() == 0)
        return 0;
    const std::wstring& s = separator;
    writer << L"№ метки" << s << L"абс.к-та" << s << L"км" << s << L"м" << s << L"величина";
    writer.WriteLineEnds(1);
    writer << std::fixed << std::setprecision(6);
    for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
    {
        const VProfileMark& mark = marks.GetItem(i);
        writer << i + 1 << s;
        // A profile mark carries its absolute coordinate itself, so no frame lookup is needed as
        // with the curve marks.
        WriteMarkPlace(writer, s, aprinfo, mark.x);
        writer << s << mark.height;
        writer.WriteLineEnds(1);
    }
    return marks.GetCount();
}

std::uint64_t VDataSet::WriteOpMarksTable(VTextFileWriter& writer, const std::wstring& separator)
{
    if (!Load(PRM_OP_MARKS) || !Load(PRM_ABS_COORD))
        return 0;
    // The passport and the system coordinate are optional: each flag decides both the heading and
    // the cell of its column, so rows and heading keep the same width.
    const bool hasAprinfo = Load(PRM_APRINFO);
    Load(PRM_APRINFO_2);
    const bool hasRaCoord = Load(PRM_RA_SYSCOORD);

    writer << L"абс.координата";
    if (hasAprinfo)
        writer << separator << L"координата";
    if (hasRaCoord)
        writer << separator << L"сист.координата РА";
    writer << separator << L"метки";
    writer.WriteLineEnds(1);

    const VUlongParameter& raCoord = GetUlongParameter(PRM_RA_SYSCOORD);
    std::uint64_t count = 0;
    for (const VOpMark& mark : opMarks.GetRecords())
    {
        // Marks beyond the coordinates were dropped when the list loaded.
        const double x = absCoord.GetItem(mark.index);
        writer << std::fixed << std::setprecision(2) << x;
        if (hasAprinfo)
        {
            const VWayCoord way = aprinfo.GetWayCoord(x);
            // The metres are rounded to a whole number, halves away from zero, so 345.5 is written
            // as 346.
            writer << separator << way.km << L" км " << static_cast<std::int64_t>(std::lround(way.m)) << L" м";
        }
        if (hasRaCoord)
        {
            writer << separator;
            // The series may end before the mark; the cell is then empty but keeps its separator.
            if (mark.index < raCoord.GetCount())
                writer << raCoord.GetItem(mark.index);
        }
        writer << separator << OpMarkSideText(mark);
        writer.WriteLineEnds(1);
        ++count;
    }
    return count;
}

