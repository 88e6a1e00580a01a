// The optimal elevation of the circular parts of a curve and one common elevation for all of them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveRide.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

class CurveOptimalLevel : public CurveRide
{
protected:
    // Passenger 80, weighted average 60 km/h.
    static VSpeeds Speeds(std::int32_t passenger)
    {
        VSpeeds speeds;
        speeds.SetSpeed(PassengerCategory, passenger);
        speeds.SetSpeed(AverageWeightCategory, 60);
        return speeds;
    }

    VCurveList curves;
    VSidewayList sideways;
    VLineMarkList lineMarks;
};

TEST_F(CurveOptimalLevel, EachCircularPartGetsTheOptimalElevationOnThePlanFrames)
{
    VCurveRide curveRide(*dataSet, curves, sideways, lineMarks);
    // R 500: at 60 km/h the acceleration 3600 / 6500 = 0.554 m/s² is best balanced by 90 mm (0.549); at
    // 80 km/h 6400 / 6500 − 0.0061 · 90 = 0.436 keeps the passenger norm.
    VCurve right = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                   {{1002, 0}, {1048, 20}, {1252, 20}, {1298, 0}});
    right.SetSpeeds(Speeds(80));
    EXPECT_EQ(right.FindOptimalLevel(curveRide), 90);
    const VCurveMarks expected{{1000, 0}, {1050, 90}, {1250, 90}, {1300, 0}};
    EXPECT_EQ(right.GetLevelMarks(), expected);

    // A left curve takes it with its sign; the returned value is the last one written.
    VCurve left = MakeMarkedCurve({{1000, 0}, {1050, -100}, {1250, -100}, {1300, 0}},
                                  {{1000, 0}, {1050, -20}, {1250, -20}, {1300, 0}});
    left.SetSpeeds(Speeds(80));
    EXPECT_EQ(left.FindOptimalLevel(curveRide), -90);
    EXPECT_EQ(left.GetLevelMarks()[2].value, -90);

    // Marks of the wrong form change nothing.
    VCurve odd = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}}, {{1000, 0}, {1050, 20}, {1250, 20}});
    EXPECT_EQ(odd.FindOptimalLevel(curveRide), 0);
    EXPECT_EQ(odd.GetLevelMarks()[1].value, 20);
}

TEST_F(CurveOptimalLevel, TightRightCurvesRoundTheirRadiusByTenMetres)
{
    VCurveRide curveRide(*dataSet, curves, sideways, lineMarks);
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, 40);
    speeds.SetSpeed(AverageWeightCategory, 30);
    // Curvature 400 (R 125) rounds down to R 120 by the 10 m step: 900 / 1560 = 0.577 m/s² wants 95 mm. The
    // mirror curve rounds by 5 m and stays at R 125: 900 / 1625 = 0.554 wants 90 mm.
    for (const double c : {400.0, -400.0})
    {
        SCOPED_TRACE(c);
        VCurve curve =
            MakeMarkedCurve({{1000, 0}, {1050, c}, {1250, c}, {1300, 0}}, {{1000, 0}, {1050, 0}, {1250, 0}, {1300, 0}});
        curve.SetSpeeds(speeds);
        EXPECT_EQ(curve.FindOptimalLevel(curveRide), c > 0 ? 95 : -90);
    }
}

TEST_F(CurveOptimalLevel, APartWithoutAnAdmissibleElevationChangesNothing)
{
    VCurveRide curveRide(*dataSet, curves, sideways, lineMarks);
    // The second part, R 50, admits no elevation at 80 km/h; the first one does.
    const VCurveMarks level{{1000, 0}, {1050, 20}, {1100, 20}, {1150, 20}, {1250, 20}, {1300, 0}};
    VCurve curve = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1100, 100}, {1150, 1000}, {1250, 1000}, {1300, 0}}, level);
    curve.SetSpeeds(Speeds(80));
    try
    {
        curve.FindOptimalLevel(curveRide);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(
            std::string(error.what())
                .find("Невозможно подобрать оптимальное возвышение. Кривая с координатами 2 км 150 м - 2 км 250 м"),
            std::string::npos)
            << error.what();
    }
    EXPECT_EQ(curve.GetLevelMarks(), level);

    // Level marks that do not pair with the plan marks are an error, not a range fault.
    VCurve unpaired = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1100, 100}, {1150, 100}, {1250, 100}, {1300, 0}},
                                      {{1000, 0}, {1050, 20}, {1250, 20}, {1300, 0}});
    EXPECT_THROW(unpaired.FindOptimalLevel(curveRide), std::runtime_error);
}

TEST_F(CurveOptimalLevel, EqualizingTakesTheTableValueNearestTheSignedMeanLevel)
{
    VCurveRide curveRide(*dataSet, curves, sideways, lineMarks);
    struct Case
    {
        float measured;
        double plan;
        double expected;
    };
    // Ties go to the lower table value.
    for (const Case& c : {Case{17.5f, 100, 15}, Case{7.5f, 100, 0}, Case{-17.5f, 100, -20}, Case{-17.5f, -100, -20},
                          Case{42.f, -100, 40}, Case{42.f, 0, 0}})
    {
        SCOPED_TRACE(c.measured);
        SCOPED_TRACE(c.plan);
        Fill(PRM_LEVEL, [&](std::uint64_t) { return c.measured; });
        VCurve curve = MakeMarkedCurve({{1000, 0}, {1050, c.plan}, {1250, c.plan}, {1300, 0}},
                                       {{1000, 3}, {1050, 50}, {1250, 60}, {1300, 4}});
        curve.EqualizeLevel(curveRide);
        const VCurveMarks expected{{1000, 3}, {1050, c.expected}, {1250, c.expected}, {1300, 4}};
        EXPECT_EQ(curve.GetLevelMarks(), expected);
    }
}

} // namespace
