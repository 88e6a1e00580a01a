/*
 * Turns the measured course of a ride into straight pieces, one for a plan element, written frame
 * by frame into the parameter's own array. The element list is built here from curves, line marks
 * and sideways, so these are loaded before their lists are taken. Course and coordinates must have
 * equal counts, because one frame index addresses both.
 */
#include "calclib/dataset/VIdealCourse.h"

#include "baselib/geometry/PlaneGeometry.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"
#include "calclib/situation/VSidewayList.h"

bool VIdealCourse::Load(VDataSet& dataSet)
{
    // The elements with curves split into transitions and circular parts, and straights split at line marks.
    const std::int32_t curveCode = model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
    dataSet.Load(PRM_SIDEWAYS);
    dataSet.Load(curveCode);
    dataSet.Load(PRM_LINE_MARKS);
    // The file's aprinfo stands in when the data set's own is not loaded, and the dependency is
    // recorded on the one actually used.
    VAprinfo& aprinfo = dataSet.GetAprinfo().isLoaded ? dataSet.GetAprinfo() : dataSet.GetFileAprinfo();
    dataSet.DependOnAprinfo(aprinfo);
    VPlanElemList elements;
    elements.Build(dataSet.GetCurveList(curveCode), dataSet.GetLineMarkList(), dataSet.GetSidewayList(), aprinfo,
                   dataSet.GetAbsCoord(), true, true);
    if (loaded)
        return true;
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (!course.loaded || !coords.loaded || !elements.loaded || course.GetCount() != coords.GetCount())
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    Create(coords.GetCount(), 0, 0.0f);
    for (const VPlanElement& element : elements.GetRecords())
    {
        const std::uint64_t s = element.startIndex;
        const std::uint64_t e = element.endIndex;
        if (e >= coords.GetCount() || s > e)
            continue;
        // One frame, or ends at one coordinate (a damaged coordinate): nothing to draw a line through.
        if (s == e || coords.GetItem(s) == coords.GetItem(e))
        {
            GetItem(s) = course.GetItem(s);
            continue;
        }
        // The coordinate is x and the course is y: ends at 100 and 200 m with courses 0.10 and
        // 0.30 give 0.20 at 150 m.
        const VLineEquation line = LineByTwoPoints(VPlanePoint{coords.GetItem(s), course.GetItem(s)},
                                                   VPlanePoint{coords.GetItem(e), course.GetItem(e)});
        for (std::uint64_t i = s; i <= e; ++i)
            GetItem(i) = static_cast<float>(LineYAtX(line, coords.GetItem(i)));
    }
    ResetCaches();
    message.clear();
    return true;
}
