/*
 * Turns the passport curves of a synthetic ride into curve marks, in memory or in a ride file.
 * Each curve is built anew for both lists, with the same marks and a different model flag. The
 * file variant opens the data set, loads the coordinates, marks, flags both lists as changed and
 * then saves.
 */
#include "calclib/dataset/testkit/MarkedCurves.h"

#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

namespace testkit
{

void MarkPassportCurves(VDataSet& data, const VSyntheticRide& ride, const std::vector<VSyntheticCurve>& curves)
{
    for (const std::int32_t code : {std::int32_t{PRM_CURVE_MARKS}, std::int32_t{PRM_MODEL_CURVES}})
    {
        VCurveList& list = data.GetCurveList(code);
        for (const VSyntheticCurve& passport : curves)
        {
            VCurve curve;
            // Radius 500 with orientation -1 gives -100.
            const double plan = passport.orientation * 50000.0 / passport.radius;
            const double level = passport.orientation * passport.level;
            // Start 1000, both transitions 100 and an end of 1500 give the corners 1000, 1100,
            // 1400 and 1500.
            const double at[] = {passport.start, passport.start + passport.transitionIn,
                                 passport.End() - passport.transitionOut, passport.End()};
            const double levelAt[] = {passport.LevelStart(), passport.LevelStart() + passport.LevelIn(),
                                      passport.LevelEnd() - passport.LevelOut(), passport.LevelEnd()};
            for (int i = 0; i < 4; ++i)
            {
                // Corners 1 and 2 bound the circular part and carry the full value; the outer two
                // are zero, which makes a trapezoid.
                const bool inside = i == 1 || i == 2;
                curve.AddPlanMark(ride.GetFrame(at[i]), inside ? plan : 0);
                curve.AddLevelMark(ride.GetFrame(levelAt[i]), inside ? level : 0);
            }
            curve.SetModel(code == PRM_MODEL_CURVES);
            list.Append(curve);
        }
        // Set by hand, because the list was filled by Append and not by a load.
        list.loaded = true;
    }
}

bool WriteCurveMarking(const std::filesystem::path& file, const VSyntheticRide& ride)
{
    VDataSet data;
    const std::wstring path = platform::ToWide(file);
    if (!data.Open(path, VFileOpenMode::ReadWrite) || !data.Load(PRM_ABS_COORD))
        return false;
    MarkPassportCurves(data, ride, ride.GetCurves());
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    return data.Save(path);
}

} // namespace testkit
