// The acceleration statements on test-kit rides whose acceleration channels are written through the data set:
// the areas of the car-body accelerations, the accelerations caused by irregularities, and the peaks of the
// reduced axle-box accelerations with their steps and the largest hundred; the steps that fail and their texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/signal/VOverstepList.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/AccelerationExport.h"
#include "uilib/htmlexport/AxleBoxPeak.h"
#include "uilib/htmlexport/ImpulseExport.h"
#include "uilib/htmlexport/tests/ExtraChannels.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
using VExporter =
    std::function<std::wstring(const VFileName&, const VFileName&, const boost::shared_ptr<VIBDatabase>&)>;

// The text a page cell should hold for a number: rounded by printf to the given decimals, so
// Fixed(3, 2) is "3.00" and Fixed(79.6, 0) is "80". Expected values go through it so that they
// compare with cells as strings.
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Gives the tests one way to run a statement that should succeed. The ride, its path, the
// temporary folder and the report names come from the base fixture. Export passes no database, so
// the passport has to come from the ride file.
class AccelerationExportTest : public VStatementTest
{
protected:
    // The ride with the channels, then the statement: its result must be empty and its page parse cleanly.
    std::string Export(const VExporter& exporter, const std::map<std::int32_t, VChannelShape>& channels)
    {
        // The ride file has to exist before the extra channels are added to it. Writing it anew
        // also drops channels left from an earlier call in the same test.
        ride.Write(ridePath);
        if (!channels.empty())
            WriteExtraChannels(ridePath, channels);
        const std::wstring result = exporter(Ride(), Report("page.html"), nullptr);
        // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that
        // returns a value; the early return below stands in for it and keeps a failed statement's
        // page from being read.
        EXPECT_EQ(result, L"");
        if (!result.empty())
            return "";
        const std::string page = ReadSavedPage(folder.Path() / "page.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        return page;
    }

    // The speed the ride was written with at the coordinate, km/h.
    double SpeedAt(double coord) const { return ride.Value(PRM_SPEED, ride.GetFrame(coord)); }
};

} // namespace

// Both failures are shared by the five exporters, which have one signature and so run from one
// table. The order matters: the first loop needs the ride file not to exist yet, the second needs
// it complete.
TEST_F(AccelerationExportTest, EveryStatementNamesAMissingRideAndAPageThatCannotBeWritten)
{
    struct Case
    {
        const char* name;
        VExporter exporter;
    };
    const std::vector<Case> cases{
        {"body", ExportBodyAccelerationsHtml},        {"irregularity", ExportIrregularityAccelerationsHtml},
        {"axle box", ExportAxleBoxAccelerationsHtml}, {"impulse", ExportImpulseIrregularitiesHtml},
        {"rail jaggy km", ExportRailJaggyKmHtml},
    };
    // Nothing has been written to the ride's path at this point, so each statement stops at
    // opening it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exporter(Ride(), Report("page.html"), nullptr),
                  L"Не доступен локальный файл " + Ride().GetFullName());
    }
    ride.Write(ridePath);
    // Flat zero channels for all five statements together. Their values do not matter; they only
    // have to load, so that a statement gets as far as saving its page. Without one of them a load
    // message would come back instead of the save error.
    std::map<std::int32_t, VChannelShape> channels = AxleBoxChannels(Step(0, 0, 0, 0), Step(0, 0, 0, 0));
    channels[PRM_USK_VERT] = Step(0, 0, 0, 0);
    channels[PRM_USK_HOR] = Step(0, 0, 0, 0);
    channels[PRM_GRADIENT] = Step(0, 0, 0, 0);
    for (std::int32_t code : {PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT, PRM_NER_MID_RIGHT,
                              PRM_NER_LONG_LEFT, PRM_NER_LONG_RIGHT})
        channels[code] = Step(0, 0, 0, 0);
    WriteExtraChannels(ridePath, channels);
    // The folder "missing" is never created, which makes the save the step that fails.
    const VFileName unwritable = Report("missing/page.html");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exporter(Ride(), unwritable, nullptr), MissingFolderSaveError(unwritable));
        // A failed save must not leave the folder behind either, or the next exporter in the loop
        // would find it and succeed.
        EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
    }
}

// One area gives a row for each threshold it passes: 0.8 is above 0.2 and 0.7, so the single
// stretch at 3500-3510 m must appear twice, with only the threshold differing.
TEST_F(AccelerationExportTest, BodyAccelerationAreasListTheirPlaceValueThresholdAndSpeed)
{
    // 0.8 m/s² across the car over 3500-3510 m passes the horizontal thresholds 0.2 and 0.7, not 1.0.
    const std::string page = Export(ExportBodyAccelerationsHtml,
                                    {{PRM_USK_VERT, Step(0, 0, 0, 0)}, {PRM_USK_HOR, Step(0, 0.8f, 3500, 3510)}});
    EXPECT_NE(page.find("<title>Ускорения кузова</title>"), std::string::npos);
    EXPECT_NE(page.find("<br>Ускорения кузова</h3>"), std::string::npos);
    // The bounds line closes its paragraph here, and the table follows after an empty line.
    EXPECT_NE(page.find("100 км 0 м - 110 км 0 м</p>\n\n<table>"), std::string::npos);
    const auto rows = HtmlTableRows(page);
    // The header row and two area rows; fatal, because the lines below index into them.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"координата", "длина участка, м", "величина", "порог", "скорость факт",
                                                 "тип"}));
    const std::vector<std::string> thresholds{"0.20", "0.70"};
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 6u);
        // A starts-with test: rfind from position 0 can match only at the beginning. The ride
        // starts at kilometre 100 with 3500 m falling on 103 км 500 м, and the prefix leaves room
        // for the metre within the area that the statement picks.
        EXPECT_EQ(rows[i][0].rfind("103 км 5", 0), 0u) << rows[i][0];
        // Half a metre of slack, since the ends of the area fall on frames of the ride and not
        // exactly on 3500 and 3510 m.
        EXPECT_NEAR(std::stod(rows[i][1]), 10, 0.5);
        EXPECT_EQ(rows[i][2], "0.80");
        // Row 0 is the header, so row 1 goes with 0.20 and row 2 with 0.70.
        EXPECT_EQ(rows[i][3], thresholds[i - 1]);
        EXPECT_EQ(rows[i][4], Fixed(SpeedAt(3505), 0));
        EXPECT_EQ(rows[i][5], "гор");
    }
    EXPECT_NE(page.find("</tbody></table></body>\n</html>\n"), std::string::npos);
}

// Zero accelerations are a valid result with a header and no rows, while absent channels end the
// statement with a message and no page.
TEST_F(AccelerationExportTest, BodyAccelerationsWithoutAreasGiveAnEmptyTableAndWithoutChannelsTheirMessage)
{
    const std::string page =
        Export(ExportBodyAccelerationsHtml, {{PRM_USK_VERT, Step(0, 0, 0, 0)}, {PRM_USK_HOR, Step(0, 0, 0, 0)}});
    EXPECT_EQ(HtmlTableRows(page).size(), 1u);
    EXPECT_NE(page.find("<tbody>\n\n</tbody></table>"), std::string::npos);

    // The page of the first half is removed, or the last check would find it and say nothing about
    // the failed statement.
    fs::remove(folder.Path() / "page.html");
    // Rewriting the ride leaves it without the two acceleration channels.
    ride.Write(ridePath);
    EXPECT_EQ(ExportBodyAccelerationsHtml(Ride(), Report("page.html"), nullptr),
              L"Не удалось загрузить ускорения кузова");
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}

namespace
{
// A faint ripple of the gradient keeps the profile's deviation defined everywhere; a 60 m dip at 5500 m gives
// vertical accelerations above the norm at 200 km/h.
float DippedGradient(double x)
{
    // One full sine period over 60 m: the gradient reaches +60 at 5515 m and -60 at 5545 m and is
    // about 0 at both ends. The halves cancel, so the profile returns to its level after the dip.
    const double dip = x > 5500 && x < 5560 ? std::sin((x - 5500) / 60 * 6.28318) * 60 : 0.0;
    // The ripple has an amplitude of 0.05 and a period of about 23 m (3.7 times 2π), small beside
    // the dip's 60.
    return static_cast<float>(0.05 * std::sin(x / 3.7) + dip);
}

// The largest |value| of the series over the frames of [from, to].
double MaxAbsBetween(VDataSet& data, std::int32_t code, double from, double to)
{
    // Stays 0 when no frame lies in the range. Both ends count, and a NaN value is passed over,
    // because std::max keeps its first argument when the comparison fails.
    double result = 0;
    const VAbsCoordData& coords = data.GetAbsCoord();
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        if (coords.GetItem(i) >= from && coords.GetItem(i) <= to)
            result = std::max(result, std::fabs(static_cast<double>(data.GetParameter(code).GetItem(i))));
    return result;
}
} // namespace

// The expected rows are not fixed numbers: a second data set over the same ride file supplies the
// oversteps, and the page is compared with them cell by cell.
TEST_F(AccelerationExportTest, IrregularityAccelerationsListTheOverstepsWithTheGreatestSpeedAndTheCorrelation)
{
    // A high-speed category makes the accelerations count: in the curves' transitions across the track, at the
    // dip of the profile along it.
    ride.AddCategorySpeed({0, 10100, 4, 200});
    const std::string page = Export(ExportIrregularityAccelerationsHtml, {{PRM_GRADIENT, DippedGradient}});
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_ACCELERATION_HORIZONTAL_OVERSTEP));
    ASSERT_TRUE(data.Load(PRM_ACCELERATION_VERTICAL_OVERSTEP));
    const VOverstepList& horizontal = data.GetOversteps().Get(PRM_ACCELERATION_HORIZONTAL_OVERSTEP);
    // Horizontal oversteps first, then vertical, the order of the page's rows. The two kinds are
    // kept in different lists of the data set, hence the two ways of reading them.
    std::vector<VBasicOverstepPtr> oversteps;
    for (std::size_t i = 0; i < horizontal.GetCount(); ++i)
        oversteps.push_back(horizontal.GetItem(i));
    const std::vector<VBasicOverstepPtr>& vertical =
        data.GetProfileOverstepList(PRM_ACCELERATION_VERTICAL_OVERSTEP).oversteps;
    // Both kinds must occur, otherwise the row checks below would pass without having tested one
    // of them.
    ASSERT_GT(horizontal.GetCount(), 0u);
    ASSERT_GT(vertical.size(), 0u);
    oversteps.insert(oversteps.end(), vertical.begin(), vertical.end());

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), oversteps.size() + 1);
    EXPECT_EQ(rows[0][2], "величина, м/с2");
    for (std::size_t i = 0; i < oversteps.size(); ++i)
    {
        SCOPED_TRACE(i);
        const VBasicOverstep& overstep = *oversteps[i];
        // The index alone tells the kind, as the vertical oversteps were appended after the
        // horizontal ones.
        const bool isVertical = i >= horizontal.GetCount();
        const std::vector<std::string>& row = rows[i + 1];
        ASSERT_EQ(row.size(), 7u);
        // The place is the overstep's own coordinate, while the largest irregularity further down
        // is sought between its start and end.
        EXPECT_EQ(row[0], WStringToUtf8(KmPosText(data.GetAprinfo().GetWayCoord(overstep.GetCoord()))));
        EXPECT_EQ(row[1], Fixed(overstep.GetLength(), 2));
        EXPECT_EQ(row[2], Fixed(overstep.GetValue(), 2));
        EXPECT_EQ(row[3], "");
        // The largest irregularity of the kind between the ends, to the nearest points.
        const double largest = MaxAbsBetween(data, isVertical ? PRM_JAGGY_PROFILE : PRM_JAGGY_PLAN, overstep.GetStart(),
                                             overstep.GetEnd());
        // The tolerance is 1 or 5 % of the value, whichever is greater: 1 for a largest value of
        // 10, 3 for 60.
        EXPECT_NEAR(std::stod(row[4]), largest, std::max(1.0, largest * 0.05));
        // The speed of the category added to the ride above.
        EXPECT_EQ(row[5], "200");
        EXPECT_EQ(row[6], isVertical ? "верт." : "гор.");
    }
    // A horizontal row ends with one line end, a vertical one with two and breaks after its length and value too.
    EXPECT_NE(page.find("<td>гор.</td></tr>\n<tr>"), std::string::npos);
    EXPECT_NE(page.find("<td>верт.</td></tr>\n\n"), std::string::npos);
    // The last row is a vertical one, so its cells can be used to check the line breaks peculiar
    // to that kind.
    EXPECT_NE(page.find("<td>" + rows.back()[1] + "</td>\n<td>" + rows.back()[2] + "</td>\n<td></td>\n"),
              std::string::npos);
    // The coefficients come from the data set itself, so the check covers which series are paired,
    // their order on the page and the two decimals, not the calculation.
    const double across = data.GetParameterCorrelation(PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_JAGGY_PLAN);
    const double along = data.GetParameterCorrelation(PRM_JAGGY_ACCELERATION_VERTICAL, PRM_JAGGY_PROFILE);
    EXPECT_NE(page.find("</tbody></table>\n\nКорреляция ускорений и неровностей:<br/>Горизонтальные: " +
                        Fixed(across, 2) + "<br/>Вертикальные: " + Fixed(along, 2) + "<br/></body>"),
              std::string::npos);
}

// A series without variation leaves the correlation undefined. The page must show 0.00 for it, and
// the search for "nan" covers the whole page, the horizontal coefficient included.
TEST_F(AccelerationExportTest, AnIrregularityAccelerationWithoutVariationHasACoefficientOfZero)
{
    // A level profile: its irregularities and the accelerations from them are 0 everywhere, which gives the
    // coefficient no value.
    const std::string page = Export(ExportIrregularityAccelerationsHtml, {{PRM_GRADIENT, Step(0, 0, 0, 0)}});
    EXPECT_NE(page.find("<br/>Вертикальные: 0.00<br/></body>"), std::string::npos);
    EXPECT_EQ(page.find("nan"), std::string::npos);
}

TEST_F(AccelerationExportTest, IrregularityAccelerationsNameTheFirstSeriesThatDoesNotLoad)
{
    // Without the gradient there is no profile, so no vertical accelerations.
    ride.Write(ridePath);
    // The horizontal series loads from the kit's ride as it is, so the vertical one is the first
    // to fail and gives the message.
    EXPECT_EQ(ExportIrregularityAccelerationsHtml(Ride(), Report("page.html"), nullptr),
              L"Не удалось загрузить вертикальные ускорения");
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}

// The first table follows the way, the second the sum of both sides: 8 + 7.5 = 15.5 comes before
// 6.5 + 7 = 13.5, so the two peaks change places.
TEST_F(AccelerationExportTest, AxleBoxPointsCloserThanTheGapJoinOnePeakAndTheLargestComeFirstInTheSecondTable)
{
    // 100.0 and 101.0 m make one peak at 100.5 m (left 6.5, right 7 g); 103.5 m is 3 m further, a peak of its own
    // with the larger sum (8 + 7.5).
    const std::string page =
        Export(ExportAxleBoxAccelerationsHtml,
               AxleBoxChannels(Spikes({{100.0, 6.5}, {103.5, 8.0}}), Spikes({{101.0, 7.0}, {103.5, 7.5}})));
    EXPECT_NE(page.find("<strong>Порог отсечки:</strong> 6.000000<br>\n"), std::string::npos);
    EXPECT_NE(page.find("<strong>Количество записей:</strong> 2<br>\n"), std::string::npos);
    // Two peaks have one step between them, 103.5 - 100.5 = 3 m, which is therefore also the
    // average.
    EXPECT_NE(page.find("<strong>Средний шаг: </strong> 3.000000</p>\n\n"), std::string::npos);
    // Looked for in the raw page, because the parsed rows below give the cell's text without its
    // tags.
    EXPECT_NE(page.find("<td><strong>6.50</strong></td>"), std::string::npos);
    ASSERT_EQ(HtmlTableCount(page), 2);
    // The speed of a joined peak is expected from its first point, 100.0 m, not from its middle at
    // 100.5 m.
    const std::string speed1 = Fixed(SpeedAt(100.0), 0);
    const std::string speed2 = Fixed(SpeedAt(103.5), 0);
    const auto first = HtmlTableRows(page, 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0],
              (std::vector<std::string>{"Координата", "Уск. лев. (g)", "Уск. прав. (g)", "Ск. вагона", "Шаг, м"}));
    // The middle at 100.5 m is shown as metre 101, and 103.5 m as 104. The first peak has nothing
    // before it, so its step is a dash.
    EXPECT_EQ(first[1], (std::vector<std::string>{"100 км 101 м", "6.50", "7.00", speed1, "-"}));
    EXPECT_EQ(first[2], (std::vector<std::string>{"100 км 104 м", "8.00", "7.50", speed2, "3"}));
    const auto largest = HtmlTableRows(page, 1);
    ASSERT_EQ(largest.size(), 3u);
    EXPECT_EQ(largest[1], (std::vector<std::string>{"100 км 104 м", "8.00", "7.50", speed2}));
    EXPECT_EQ(largest[2], (std::vector<std::string>{"100 км 101 м", "6.50", "7.00", speed1}));
}

TEST_F(AccelerationExportTest, AxleBoxPeaksBeyondAHundredStayOutOfTheTableOfTheLargest)
{
    // 150 peaks 10 m apart, the left acceleration growing by 0.01 g from one to the next.
    const VChannelShape rising = [](double x)
    {
        // The number of the peak at x; only whole numbers from 0 to 149 give a value, so the peaks
        // stand at single points 2000, 2010, ... 3490 m. The first is exactly 6 g and is counted
        // too: the threshold belongs to the peaks.
        const double k = (x - 2000) / 10;
        return x >= 2000 && k < 150 && k == std::floor(k) ? static_cast<float>(6 + 0.01 * k) : 0.0f;
    };
    const std::string page = Export(ExportAxleBoxAccelerationsHtml, AxleBoxChannels(rising, Step(0, 0, 0, 0)));
    EXPECT_NE(page.find("<strong>Количество записей:</strong> 150<br>"), std::string::npos);
    EXPECT_NE(page.find("<strong>Средний шаг: </strong> 10.000000</p>"), std::string::npos);
    EXPECT_EQ(HtmlTableRows(page, 0).size(), 151u);
    const auto largest = HtmlTableRows(page, 1);
    ASSERT_EQ(largest.size(), 101u);
    // The last peak is the largest, 6 + 0.01 * 149 = 7.49. The hundredth from the top is number
    // 50, 6.50, and the 50 smaller ones appear only in the first table.
    EXPECT_EQ(largest[1][1], "7.49");
    EXPECT_EQ(largest[100][1], "6.50");
}

TEST_F(AccelerationExportTest, AxleBoxWithoutPeaksCountsNoneAndWithoutItsChannelsGivesTheDataSetsError)
{
    // 5.9 g all along the left rail stays just under the threshold of 6, so no point makes a peak.
    const std::string page =
        Export(ExportAxleBoxAccelerationsHtml, AxleBoxChannels(Step(0, 5.9f, 0, 20000), Step(0, 0, 0, 0)));
    EXPECT_NE(page.find("<strong>Количество записей:</strong> 0<br>"), std::string::npos);
    // With no steps to average, the page shows zero rather than the outcome of a division by zero.
    EXPECT_NE(page.find("<strong>Средний шаг: </strong> 0.000000</p>"), std::string::npos);
    EXPECT_EQ(HtmlTableRows(page, 0).size(), 1u);
    EXPECT_EQ(HtmlTableRows(page, 1).size(), 1u);

    fs::remove(folder.Path() / "page.html");
    ride.Write(ridePath);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    // The same load fails here to obtain the data set's own text. That the statement returns this
    // text shows it stops at the left channel's block.
    ASSERT_FALSE(data.Load(PRM_USK_BUKS_SUM_LEFT));
    EXPECT_EQ(ExportAxleBoxAccelerationsHtml(Ride(), Report("page.html"), nullptr), data.GetLastError());
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}

TEST_F(AccelerationExportTest, AxleBoxPeaksOfARideWithoutSpeedAreWrittenWithSpeedZeroAndTheLoadLogged)
{
    ride.Write(ridePath);
    WriteExtraChannels(ridePath, AxleBoxChannels(Spikes({{100.0, 6.5}}), Step(0, 0, 0, 0)));
    {
        // The scope closes the data set before the ride is opened again below.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.RemoveParameterBlock(PRM_SPEED));
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }
    // The expected warning is taken from a real failed load instead of being spelled out, so it
    // follows the data set's wording.
    std::wstring speedError;
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_FALSE(data.Load(PRM_SPEED));
        speedError = data.GetLastError();
    }
    // Capture starts only after the loads above, so that what they may log is not taken for the
    // statement's.
    VLogCapture log;
    ASSERT_EQ(ExportAxleBoxAccelerationsHtml(Ride(), Report("page.html"), nullptr), L"");
    EXPECT_TRUE(log.Has(LogLevelWarn, speedError));
    // Without a database the passport from the database fails; that is logged and the statement goes on.
    EXPECT_FALSE(log.Texts(LogLevelError).empty());
    const auto rows = HtmlTableRows(ReadSavedPage(folder.Path() / "page.html"), 0);
    ASSERT_EQ(rows.size(), 2u);
    // Neither the absent speed nor the failed passport load drops the peak: the speed reads 0, and
    // its place still comes from the ride file.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"100 км 100 м", "6.50", "0.00", "0", "-"}));
}

// The threshold is inclusive: 6.0 is emphasised and 5.99 is not. Side -1 takes the left value and
// 1 the right; with 0 the text is 0.00 though both values reach the threshold.
TEST(AxleBoxPeakText, ASideReachingTheThresholdIsEmphasised)
{
    struct Case
    {
        double left;
        double right;
        std::int32_t side;
        std::wstring text;
    };
    const std::vector<Case> cases{
        {6.0, 5.99, -1, L"<strong>6.00</strong>"},
        {6.0, 5.99, 1, L"5.99"},
        {1.234, 7.5, 1, L"<strong>7.50</strong>"},
        {6.0, 6.0, 0, L"0.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.side);
        AxleBoxPeak peak;
        peak.left = c.left;
        peak.right = c.right;
        EXPECT_EQ(peak.GetSideText(c.side), c.text);
    }
}
