// The operator marks of a test-kit ride, a masked choice of them, the way markers of the ride and what the
// coordinate correction made of them: the deviations from the passport markers, the correction line and the
// filtered correction.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/params/VOpMark.h"
#include "grlib/providers/VOperatorMarkData.h"
#include "grlib/providers/VWayMarkerData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{
// Provides a short ride with marks at 0, 200, 600 and 800 m and a pit at the mark at 600 m, so
// that one mark of the four meets a measured defect.
class MarkProviders : public RideProviderFixture
{
protected:
    void SetUp() override
    {
        RideProviderFixture::SetUp();
        testkit::VSyntheticRide synthetic = ShortRide();
        // Flag 7 "о лв.", 10 "х пр.", 6 "к", 4 "с"; the ride's kilometre post at 0 m has its mark "к" too.
        synthetic.AddOpMark({200, {7, 10}});
        synthetic.AddOpMark({600, {6}});
        synthetic.AddOpMark({800, {4}});
        synthetic.AddDefect({PRM_PIT_LEFT, 600, 6, 8});
        // A fatal failure inside a called function leaves just that function. The macro makes
        // SetUp stop as well, so no test runs on a ride that failed to open.
        ASSERT_NO_FATAL_FAILURE(Open(synthetic));
    }

    // Builds a mask from flag numbers with the packing of VOpMark itself, so the tests need not
    // know which bit belongs to which flag.
    static std::uint16_t MaskOf(std::initializer_list<std::size_t> flags)
    {
        // The braces set every flag to false before the chosen ones are switched on.
        VOpMarkFlags set{};
        for (std::size_t flag : flags)
            set[flag] = true;
        return VOpMark::PackFlagsAlt(set);
    }

    // The default frame of -1 is for passport posts, which have a coordinate but no frame of the
    // ride. The type and the source make up the label "КМ (паспорт)" that the deviations show.
    static VWayMarker KmPost(std::int64_t km, double at, std::int64_t frame = -1)
    {
        VWayMarker marker;
        marker.index = frame;
        marker.abscoord = at;
        marker.id = km;
        marker.type = 1;
        marker.source = L"паспорт";
        return marker;
    }
};
} // namespace

TEST_F(MarkProviders, OperatorMarksStandAtTheirFramesWithTheTextsOfTheirFlags)
{
    const VOperatorMarkData plain(dataSet, 0);
    // With a parameter code, y is that parameter's value at the mark's frame; with code 0, as in
    // the provider above, y is 0.
    const VOperatorMarkData onPit(dataSet, PRM_PIT_LEFT);
    struct Case
    {
        double x;
        const wchar_t* label;
        double pit;
    };
    // The texts of a mark's flags are joined in flag order without a separator, so flags 7 and 10
    // read as one string. The pit of 8 is seen at 600 m alone.
    const Case cases[] = {{0, L"к", 0}, {200, L"о лв.х пр.", 0}, {600, L"к", 8}, {800, L"с", 0}};
    // This has to be fatal, because the loop uses the same index for the cases.
    ASSERT_EQ(plain.GetCount(), std::size(cases));
    for (std::uint64_t i = 0; i < plain.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(plain.GetX(i), cases[i].x);
        EXPECT_EQ(plain.GetLabel(i), cases[i].label);
        EXPECT_EQ(plain.GetY(i), 0);
        // The parameter's value is compared with a tolerance, since the pit comes from a measured
        // series and not from the mark.
        EXPECT_NEAR(onPit.GetY(i), cases[i].pit, 1e-4);
        EXPECT_EQ(plain.GetFlags(i), 0u);
    }
    // The y range stays inverted although there are four marks, so they do not affect the scale of
    // a drawing.
    EXPECT_EQ(plain.GetMinY(), PROVIDER_NO_VALUE);
    EXPECT_EQ(plain.GetMaxY(), -PROVIDER_NO_VALUE);
    EXPECT_EQ(plain.GetMinX(), 0);
    EXPECT_EQ(plain.GetMaxX(), 800);
    EXPECT_THROW(plain.GetX(4), std::out_of_range);
    // The list is read at every call.
    dataSet->GetOpMarkList().Reset();
    EXPECT_EQ(plain.GetCount(), 0u);
    EXPECT_EQ(plain.GetMinX(), 0);
}

TEST_F(MarkProviders, AMaskKeepsTheMarksSharingAFlagWithItAndShowsOnlyThoseFlags)
{
    struct Case
    {
        const char* name;
        std::uint16_t mask;
        std::vector<double> xs;
        std::vector<std::wstring> labels;
    };
    // A mark is kept when it shares at least one flag with the mask, and its text is cut down to
    // the shared flags. The mark at 200 m has flags 7 and 10; under a mask of 7 it reads "о лв."
    // without "х пр.".
    const Case cases[] = {
        {"nothing", 0, {}, {}},
        {"everything", 0xffff, {0, 200, 600, 800}, {L"к", L"о лв.х пр.", L"к", L"с"}},
        {"left switch blade", MaskOf({7}), {200}, {L"о лв."}},
        {"posts and switches", MaskOf({6, 4}), {0, 600, 800}, {L"к", L"к", L"с"}},
        {"bridges", MaskOf({1}), {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VMarkData marks(dataSet, c.mask);
        std::vector<double> xs;
        std::vector<std::wstring> labels;
        for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
        {
            xs.push_back(marks.GetX(i));
            labels.push_back(marks.GetLabel(i));
            EXPECT_EQ(marks.GetY(i), 0);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(labels, c.labels);
        // The count is one past the last index. For the masks that keep nothing this asks for
        // index 0, which must throw as well.
        EXPECT_THROW(marks.GetLabel(marks.GetCount()), std::out_of_range);
    }
    // The kept marks were copied: a later change of the ride's marks does not reach them.
    const VMarkData kept(dataSet, 0xffff);
    dataSet->GetOpMarkList().Reset();
    // Here the four marks survive the reset that empties VOperatorMarkData, whose list is read
    // anew at each call.
    EXPECT_EQ(kept.GetCount(), 4u);
}

TEST_F(MarkProviders, WayMarkersStandAtTheirFramesWithTheirTypeCode)
{
    // The provider is made before the list is filled, so the checks below also show that it reads
    // the list when asked.
    const VWayMarkerData markers(dataSet);
    VWayMarkerList& list = dataSet->GetWayMarkerList();
    list.Clear();
    // The marker's own coordinate is 0 but its frame lies at 0.5 m. The expected 0.5 shows that x
    // is taken from the frame.
    list.Add(KmPost(1, 0, static_cast<std::int64_t>(At(0.5))));
    VWayMarker rfid;
    rfid.index = static_cast<std::int64_t>(At(420));
    rfid.type = 5;
    list.Add(rfid);
    // A marker of no frame of the ride.
    list.Add(KmPost(2, 1000, static_cast<std::int64_t>(ride.GetFrameCount() + 5)));
    struct Case
    {
        double x;
        std::wstring label;
    };
    // The last marker points beyond the final frame. It keeps its place and its label, but x is 0
    // and not the 1000 in its own coordinate.
    const Case cases[] = {{0.5, L"КМ"}, {420, Cp1251ToWString(rfid.GetTypeCode())}, {0, L"КМ"}};
    ASSERT_EQ(markers.GetCount(), std::size(cases));
    for (std::uint64_t i = 0; i < markers.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(markers.GetX(i), cases[i].x);
        EXPECT_EQ(markers.GetLabel(i), cases[i].label);
    }
    EXPECT_THROW(markers.GetX(3), std::out_of_range);
}

TEST_F(MarkProviders, TheCorrectionShowsItsDeviationsAndItsLineAcrossTheRide)
{
    const VWayMarkerDeviationData deviations(dataSet);
    const VWayMarkerCorrectionLineData line(dataSet);
    VWayMarkerCorrection& correction = dataSet->GetMarkerCorrection();
    VAprinfo& aprinfo = dataSet->GetAprinfo();
    aprinfo.markers_passport.Clear();
    aprinfo.markers_passport.Add(KmPost(1, 300));
    aprinfo.markers_passport.Add(KmPost(2, 800));
    // The correction is handed the passport, so this comes after the two posts have been put into
    // it.
    correction.Reset(aprinfo, 2, VWayMarkerCorrection::Unlimited);
    // No binding yet: no deviations and no line.
    EXPECT_EQ(deviations.GetCount(), 0u);
    EXPECT_EQ(line.GetCount(), 0u);
    EXPECT_EQ(line.GetMinY(), 0);

    // The ride measured the posts 2 m and 4.5 m after the passport.
    correction.BindMarker(KmPost(1, 302, static_cast<std::int64_t>(At(302))));
    correction.BindMarker(KmPost(2, 804.5, static_cast<std::int64_t>(At(804.5))));
    ASSERT_EQ(deviations.GetCount(), 2u);
    struct Case
    {
        double x, y;
    };
    const Case cases[] = {{302, 2}, {804.5, 4.5}};
    for (std::uint64_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(deviations.GetX(i), cases[i].x);
        EXPECT_DOUBLE_EQ(deviations.GetY(i), cases[i].y);
        EXPECT_EQ(deviations.GetLabel(i), L"КМ (паспорт)");
    }
    // All deviations above zero: the range still takes in 0.
    EXPECT_EQ(deviations.GetMinY(), 0);
    EXPECT_EQ(deviations.GetMaxY(), 4.5);
    // The x range is that of the whole ride, 0 to 1000 m, and not the stretch between the two
    // bindings.
    EXPECT_EQ(deviations.GetMinX(), 0);
    EXPECT_EQ(deviations.GetMaxX(), 1000);
    EXPECT_THROW(deviations.GetX(2), std::out_of_range);

    // The straight through both bindings, from the first to the last coordinate of the ride.
    ASSERT_EQ(line.GetCount(), 2u);
    // The deviation grows by 4.5 - 2 = 2.5 over 804.5 - 302 = 502.5 m, about 0.005 per metre.
    // Carried back to 0 m this gives about 0.4975, and on to 1000 m about 5.4726, so the line
    // reaches beyond the largest deviation of 4.5.
    const double slope = 2.5 / 502.5;
    const double atStart = 2 - 302 * slope;
    EXPECT_EQ(line.GetX(0), 0);
    EXPECT_EQ(line.GetX(1), 1000);
    EXPECT_NEAR(line.GetY(0), atStart, 1e-9);
    EXPECT_NEAR(line.GetY(1), atStart + 1000 * slope, 1e-9);
    EXPECT_NEAR(line.GetMinY(), atStart, 1e-9);
    EXPECT_NEAR(line.GetMaxY(), atStart + 1000 * slope, 1e-9);

    // The binding made no filtered correction.
    const VWayMarkerCorrectionFilteredData filtered(dataSet);
    EXPECT_EQ(filtered.GetCount(), 0u);
}

TEST_F(MarkProviders, EveryMarkProviderNeedsARide)
{
    // The type of the exception is all that is checked here; its text is left open.
    EXPECT_THROW(VOperatorMarkData(nullptr, 0), std::runtime_error);
    EXPECT_THROW(VMarkData(nullptr, 1), std::runtime_error);
    EXPECT_THROW(VWayMarkerData(nullptr), std::runtime_error);
    EXPECT_THROW(VWayMarkerDeviationData(nullptr), std::runtime_error);
    EXPECT_THROW(VWayMarkerCorrectionLineData(nullptr), std::runtime_error);
    EXPECT_THROW(VWayMarkerCorrectionFilteredData(nullptr), std::runtime_error);
}
