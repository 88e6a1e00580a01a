/*
 * Writes a synthetic ride file, reopens it to add curve marks and two oversteps, and enters the
 * saved ride into a database. The additions go through VDataSet and must be saved before the ride
 * writer runs, because the writer is given only the file's path. A failed open, load or save ends
 * the function early with its error text.
 */
#include "calclib/reports/tests/ShippedTemplatesRide.h"

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/StubCurvePictures.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <vector>

namespace
{
// An overstep as the detection stores it in the ride file: its kind, place, value, degree and speeds. Its kilometre
// and metre are those of the test passport, whose kilometre 1 begins at 1000 m and kilometres 1 to 4 are 1000 m.
class VRideOverstep : public VBasicOverstep
{
public:
    VRideOverstep(std::uint32_t kindWord, double at, double measured, std::size_t overstepDegree)
    {
        kind = kindWord;
        coord = start = end = at;
        // Division truncates and fmod keeps the rest: 5500 gives km 5, 500 m. This agrees with the
        // passport only up to the end of km 5, which is 1099 m long; 6300 would give 300 m instead
        // of the passport's 201 m in km 6.
        wayCoord = VWayCoord(static_cast<std::int32_t>(at / 1000), static_cast<float>(std::fmod(at, 1000)));
        value = measured;
        length = 6;
        degree = overstepDegree;
        speeds = VSpeeds(120, 80);
        restrictionSpeeds = VSpeeds(120, 80);
    }
};
} // namespace

std::wstring EnterShippedTemplatesRide(const boost::shared_ptr<VIBDatabase>& database,
                                       const std::filesystem::path& path)
{
    testkit::VSyntheticRide ride;
    ride.SetKilometres(1, std::vector<double>(9, 1000));
    ride.directionCode = 12345;
    ride.wayText = "1";
    ride.Write(path);
    {
        VDataSet data;
        if (!data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite) || !data.Load(PRM_ABS_COORD))
            return data.GetLastError();
        testkit::MarkPassportCurves(data, ride, ride.GetCurves());
        data.MarkChanged(PRM_CURVE_MARKS);
        data.MarkChanged(PRM_MODEL_CURVES);
        data.GetOverstepCorrectionList().AddDetected(
            {boost::make_shared<VRideOverstep>(2, 1500, 1512, 2), boost::make_shared<VRideOverstep>(1, 5500, 1548, 3)});
        data.MarkChanged(PRM_OVRS3);
        if (!data.Save(std::wstring()))
            return data.GetLastError();
    }
    bool written = false;
    const VStubCurvePictures pictures;
    const std::wstring errors =
        WriteMainWayRideToDatabase(VFileName(platform::ToWide(path)), database, nullptr, false, {0, 1}, written);
    // The condition groups as (written || has errors). A run that wrote nothing and reported
    // nothing still returns a text, so an empty result means the ride was written.
    return written || !errors.empty() ? errors : L"не записана";
}
