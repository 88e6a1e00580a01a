// The mark tables of the export dialog: curve marks, operator marks and profile marks with their values.

#include <cmath>
#include <iomanip>

#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

std::uint64_t VDataSet::WriteOpMarksTable(VTextFileWriter& writer, const std::wstring& separator)
{
    if (!Load(PRM_OP_MARKS) || !Load(PRM_ABS_COORD))
        return 0;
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
            writer << separator << way.km << L" км " << static_cast<std::int64_t>(std::lround(way.m)) << L" м";
        }
        if (hasRaCoord)
        {
            writer << separator;
            if (mark.index < raCoord.GetCount())
                writer << raCoord.GetItem(mark.index);
        }
        writer << separator << OpMarkSideText(mark);
        writer.WriteLineEnds(1);
        ++count;
    }
    return count;
}

