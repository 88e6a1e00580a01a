// The profile elements between the profile marks of a ride and its slope changes.

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/profile/VProfileMarkList.h"
#include "uilib/htmlexport/ProfileExport.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

#include <algorithm>

// Checks two statements derived from the gradient of a ride: the profile elements and the slope
// changes. Each test writes the ride, replaces its gradient through ChangeRide and exports the
// result. The profile test also marks the profile and reopens the saved file, so its expected
// lengths and deviations come from the stored marks; the slope test checks the form of the rows
// and not their values.
TEST_F(VStatsExportTest, ProfileElementsAreRowsOfTheMarksWithTheElementEndingAtEach)
{
    ride.Write(ridePath);
    // The profile is built from the gradient, which the kit does not write: a rise, then a fall.
    ChangeRide([this](VDataSet& data) {
        SetSeries(data, PRM_GRADIENT, 4.0f);
        VParameter& gradient = data.GetParameter(PRM_GRADIENT);
        // The gradient is 4 up to the frame at 5000 m and -3 from there on, so the slope changes
        // sign once.
        for (std::uint64_t i = ride.GetFrame(5000); i < gradient.GetCount(); ++i)
            gradient.GetItem(i) = -3.0f;
        // The items were changed directly, so the caches are reset before the marking reads the
        // gradient.
        gradient.ResetCaches();
        ASSERT_TRUE(data.AutomarkProfile(nullptr)) << WStringToUtf8(data.GetLastError());
    });
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    ASSERT_TRUE(data.Load(PRM_PROF_MARKS));
    ASSERT_TRUE(data.Load(PRM_DIFF_PROFILE));
    const VProfileMarkList& marks = data.GetProfileMarkList();
    // An element lies between two marks; with fewer there would be no length or deviation to
    // compare.
    ASSERT_GE(marks.GetCount(), 2u);
    const VParameter& deviation = data.GetParameter(PRM_DIFF_PROFILE);
    double largest = 0;

    ASSERT_EQ(WStringToUtf8(ExportProfileElementsOnRailTypesHtml(Ride(), Report("profile.html"), nullptr)), "");

    const std::string page = Page("profile.html");
    EXPECT_TRUE(Contains(page, "<br>Отладочная ведомость элементов профиля</h3>\n"));
    const std::vector<std::vector<std::string>> rows = HtmlTableRows(page);
    // Two head rows, then one row per mark.
    ASSERT_EQ(rows.size(), marks.GetCount() + 2);
    // No element ends at the first mark, so its row has four cells and one filler spanning five
    // columns; later rows have 4 + 5 = 9 cells.
    EXPECT_EQ(rows[2].size(), 5u);
    EXPECT_TRUE(Contains(page, "<td colspan=5>&nbsp;</td></tr>"));
    for (std::size_t i = 0; i < marks.GetCount(); ++i)
    {
        const std::vector<std::string>& row = rows[i + 2];
        EXPECT_EQ(row[0], std::to_string(i + 1));
        const std::string index = "(" + std::to_string(marks.GetItem(i).index) + ")";
        // The cell ends with the frame index in parentheses; only that tail is compared.
        EXPECT_EQ(row[1].substr(row[1].size() - index.size()), index);
        if (i > 0)
        {
            ASSERT_EQ(row.size(), 9u);
            const double length = marks.GetItem(i).x - marks.GetItem(i - 1).x;
            // Half a unit of tolerance allows for the rounding of the written length.
            EXPECT_NEAR(std::stod(row[4]), length, 0.5);
            // The largest deviation from the ideal profile within the element, in whole units.
            const double expected = deviation.GetMaxAbs(marks.GetItem(i - 1).index, marks.GetItem(i).index);
            EXPECT_NEAR(std::stod(row[8]), expected, 0.5);
            largest = std::max(largest, expected);
        }
    }
    // Guards the comparison above: if every deviation were below half a unit, a column of zeros
    // would pass it.
    EXPECT_GE(largest, 1.0) << "a ride whose deviations all write as 0 shows nothing";
}

TEST_F(VStatsExportTest, SlopeChangesAreRowsWithTheirAbsoluteCoordinateInAComment)
{
    // A step of the gradient at 2500 m, sharp over either base.
    ride.Write(ridePath);
    ChangeRide([this](VDataSet& data) {
        SetSeries(data, PRM_GRADIENT, 0.0f);
        VParameter& gradient = data.GetParameter(PRM_GRADIENT);
        // The gradient is 12 only between 2500 m and 2505 m and 0 elsewhere, a rise and a fall 5 m
        // apart.
        for (std::uint64_t i = ride.GetFrame(2500); i < ride.GetFrame(2505); ++i)
            gradient.GetItem(i) = 12.0f;
        gradient.ResetCaches();
    });

    ASSERT_EQ(WStringToUtf8(ExportSlopeOnRailTypesHtml(Ride(), Report("uklon.html"), nullptr)), "");

    const std::string page = Page("uklon.html");
    const std::vector<std::vector<std::string>> rows = HtmlTableRows(page);
    // At least one row must follow the head, or the loop below would check nothing.
    ASSERT_GE(rows.size(), 2u) << page;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"К-та", "База", "Порог", "Длина участка", "Величина"}));
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), 5u);
        EXPECT_TRUE(rows[i][1] == "10" || rows[i][1] == "25") << rows[i][1];
    }
    // One HTML comment behind a cell for each data row; the head row is taken off the count.
    EXPECT_EQ(Count(page, "</td><!-- "), rows.size() - 1);
}
