// The extra sheet drawn for a kilometre of a synthetic ride: its strips in their places by the instruction, the
// scales by SCALE, the limit labels, the corrupt stretches and the files it writes.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "grlib/sheets/VKESPExtraGraph.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/sheets/tests/ExtraSheetTestSupport.h"

namespace
{
class VProbeExtra : public VKESPExtraGraph
{
public:
    using VKESPExtraGraph::VKESPExtraGraph;
    const VAxes& Axes(std::size_t index) const { return *axesList.at(index); }
};

// The situation axes 40 measure the page; every axes of the sheet shares its x.
constexpr std::size_t SITUATION_AXES = 0;

using VExtraSheet = ExtraSheetRide;

// Whether a gap stick stands at the coordinate in the strip: ink on every row just above the strip's bottom.
bool StickAt(cairo_surface_t* page, const VAxes& axes, const VPageBox& strip, double x)
{
    const int column = static_cast<int>(strip.left + axes.XToDevice(x));
    const int bottom = static_cast<int>(strip.Bottom()) - 3;
    return !SolidColumns(page, column - 2, column + 2, bottom - 10, bottom).empty();
}
} // namespace

// From the top: situation, "План", "Шаблон", "Отжатия", "Износ", the two gap strips, "Нер.проф.", the band of
// unbalanced-acceleration marks (no name) and the event strip, each with its name box. Under ЦДИ-436/р the right
// rail's gaps (joints at 15 + 25 k m) are above the left rail's (10 + 25 k m), under ЦП-617 below.
TEST_F(VExtraSheet, StripsStandInTheirPlacesAndTheGapStripsFollowTheInstruction)
{
    struct Row
    {
        const char* name;
        double y;
        double height;
    };
    const std::vector<Row> rows = {{"Км", 0, 5},     {"План", 5, 9},       {"Шаблон", 14, 9},  {"Отжатия", 23, 9},
                                   {"Износ", 32, 9}, {"first gaps", 41, 9}, {"second gaps", 50, 9},
                                   {"Нер.проф.", 59, 9}, {"events", 74, 26}};
    std::map<std::wstring, std::vector<std::vector<std::uint32_t>>> boxes;
    for (const wchar_t* instruction : {L"ЦДИ-436/р", L"ЦП-617"})
    {
        SCOPED_TRACE(testing::Message() << (instruction[0] == L'Ц' && instruction[1] == L'П' ? "ЦП-617" : "436"));
        VScopedDetectOption scoped(L"INSTRUCTION", instruction);
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        const VCairoSurface page = DrawPage(sheet, 101, "X_101_0.tmp");
        ASSERT_TRUE(page);
        for (const Row& row : rows)
            EXPECT_TRUE(HasNameBox(page.get(), PlacedBox(row.y, row.height))) << row.name;
        EXPECT_FALSE(HasNameBox(page.get(), PlacedBox(68, 3))) << "the marks band has no name";
        const bool rightAbove = std::wstring(instruction) == L"ЦДИ-436/р";
        const VAxes& axes = sheet.Axes(SITUATION_AXES);
        EXPECT_EQ(StickAt(page.get(), axes, PlacedBox(41, 9), 1515), rightAbove);
        EXPECT_EQ(StickAt(page.get(), axes, PlacedBox(41, 9), 1510), !rightAbove);
        EXPECT_EQ(StickAt(page.get(), axes, PlacedBox(50, 9), 1510), rightAbove);
        boxes[instruction] = {NameBoxPixels(page.get(), PlacedBox(41, 9)), NameBoxPixels(page.get(), PlacedBox(50, 9))};
    }
    // The names go with their rails: "Зазор пр." above under ЦДИ-436/р is the lower name under ЦП-617.
    EXPECT_EQ(boxes[L"ЦДИ-436/р"][0], boxes[L"ЦП-617"][1]);
    EXPECT_EQ(boxes[L"ЦДИ-436/р"][1], boxes[L"ЦП-617"][0]);
    EXPECT_NE(boxes[L"ЦДИ-436/р"][0], boxes[L"ЦДИ-436/р"][1]);
}

// Without the developer switch SHOW_DIFF_WIDTH the strips are 10 % high and there is no gauge-difference strip.
TEST_F(VExtraSheet, WithoutTheGaugeDifferenceStripTheOthersAreTaller)
{
    SHOW_DIFF_WIDTH::Mutable().SetValue(false);
    const TempFolder out;
    VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
    SHOW_DIFF_WIDTH::Mutable().SetValue(true);
    const VCairoSurface page = DrawPage(sheet, 101, "X_101_0.tmp");
    ASSERT_TRUE(page);
    for (const double y : {5, 15, 25, 35, 45, 55})
        EXPECT_TRUE(HasNameBox(page.get(), PlacedBox(y, 10))) << y;
    for (const double y : {14, 23, 32})
        EXPECT_FALSE(HasNameBox(page.get(), PlacedBox(y, 9))) << y;
    EXPECT_TRUE(HasNameBox(page.get(), PlacedBox(74, 26)));
}

// SCALE gives the metres per cm along the track and the gauge strip's mm per cm: "основной" 40 and 20,
// "дополнительный 1" 20 and 10, "дополнительный 2" 40 and 10. The joints lie 25 m apart; the 14 mm widening at
// 1900 m (on the kilometre's last page at either scale) stands 14 / scale cm above the unchanged gauge, which lies
// at 75 % of the strip's height.
TEST_F(VExtraSheet, TheScaleOptionSetsTheTrackAndGaugeScalesOfThePage)
{
    struct Case
    {
        const wchar_t* scale;
        double metresPerCm;
        double gaugePerCm;
    };
    for (const Case& c : std::vector<Case>{{L"основной", 40, 20}, {L"дополнительный 1", 20, 10}, {L"дополнительный 2", 40, 10}})
    {
        SCOPED_TRACE(testing::Message() << c.metresPerCm << " " << c.gaugePerCm);
        VScopedDetectOption scale(L"SCALE", c.scale);
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        const VCairoSurface page = DrawPage(sheet, 101, "X_101_0.tmp");
        ASSERT_TRUE(page);
        const VAxes& axes = sheet.Axes(SITUATION_AXES);
        EXPECT_NEAR(std::fabs(axes.XToDevice(1910) - axes.XToDevice(1935)), 25 / c.metresPerCm * PAGE_UNITS_PER_CM, 1);
        const VPageBox lower = PlacedBox(50, 9);
        EXPECT_TRUE(StickAt(page.get(), axes, lower, 1910));
        EXPECT_TRUE(StickAt(page.get(), axes, lower, 1935));
        EXPECT_FALSE(StickAt(page.get(), axes, lower, 1922));

        const VPageBox gauge = PlacedBox(14, 9);
        const auto inkAt = [&](double x, double value)
        {
            const int px = static_cast<int>(gauge.left + axes.XToDevice(x));
            const int py = static_cast<int>(std::lround(gauge.top + gauge.height * 0.75 -
                                                        (value - 1520) / c.gaugePerCm * PAGE_UNITS_PER_CM));
            return CountInk(page.get(), px - 2, py - 2, px + 2, py + 2) > 0;
        };
        EXPECT_TRUE(inkAt(1900, 1534));
        EXPECT_FALSE(inkAt(1800, 1534));
        EXPECT_TRUE(inkAt(1800, 1520));
    }
}

// A wear overstep is a red bar about the wear strip's zero line at its bottom and stands in the event strip; the
// sheet has no gauge band, and a gauge overstep is not one of its events.
TEST_F(VExtraSheet, WearOverstepsAreBarsOnTheWearStripAndEventsBelow)
{
    const VKESPKmDataPtr km = KmWith(101, {PlacedOverstep(1, 3, 1480, 1520), PlacedOverstep(4, 2, 1800, 1840)});
    ASSERT_TRUE(km);
    VProbeExtra sheet(Out(), Temp(), L"ride");
    const VCairoSurface page = DrawPage(sheet, km, "X_101_0.tmp");
    ASSERT_TRUE(page);
    const VAxes& axes = sheet.Axes(SITUATION_AXES);
    const VPageBox wear = PlacedBox(32, 9);
    const int left = static_cast<int>(wear.left + axes.XToDevice(1840));
    const int right = static_cast<int>(wear.left + axes.XToDevice(1800));
    // Degree 2: 0.5 mm each side of the strip's bottom edge.
    const auto bar = RedRows(page.get(), left, static_cast<int>(wear.top), right,
                            static_cast<int>(wear.Bottom()) + 20);
    EXPECT_NEAR(bar.first, wear.Bottom() - 0.05 * PAGE_UNITS_PER_CM, 2);
    EXPECT_NEAR(bar.second, wear.Bottom() + 0.05 * PAGE_UNITS_PER_CM, 2);
    const VPageBox gauge = PlacedBox(14, 9);
    EXPECT_EQ(RedRows(page.get(), static_cast<int>(gauge.left), static_cast<int>(gauge.top),
                     static_cast<int>(gauge.Right()), static_cast<int>(gauge.Bottom())).first, -1);
    const VPageBox events = PlacedBox(74, 26);
    const auto columnAt = [&](double x)
    {
        const int column = static_cast<int>(events.left + axes.XToDevice(x));
        const int base = static_cast<int>(events.Bottom() - 0.1 * PAGE_UNITS_PER_CM);
        return CountInk(page.get(), column - 15, base - 40, column + 15, base - 2) > 0;
    };
    EXPECT_FALSE(columnAt(km->GetOverstep(0)->GetExactCoord()));
    EXPECT_TRUE(columnAt(km->GetOverstep(1)->GetExactCoord()));
}

// The limit lines of the plan at 50 and -50 are both labelled "50", under any instruction.
TEST_F(VExtraSheet, ANegativeLimitIsLabelledWithItsAbsoluteValue)
{
    for (const wchar_t* instruction : {L"ЦДИ-436/р", L"ЦП-617"})
    {
        VScopedDetectOption scoped(L"INSTRUCTION", instruction);
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        const VCairoSurface page = DrawPage(sheet, 101, "X_101_0.tmp");
        ASSERT_TRUE(page);
        // The plan strip: 150 per cm around its middle, so the lines lie 1/3 cm above and below it.
        const VPageBox plan = PlacedBox(5, 9);
        const double middle = plan.top + plan.height / 2;
        const auto label = [&](double y)
        {
            std::vector<std::uint32_t> pixels;
            const int top = static_cast<int>(std::lround(y)) - 20;
            for (int row = top; row < top + 40; ++row)
                for (int x = static_cast<int>(plan.Right()) + 2; x < static_cast<int>(plan.Right() + 0.75 * PAGE_UNITS_PER_CM); ++x)
                    pixels.push_back(PixelOf(page.get(), x, row));
            return pixels;
        };
        const auto above = label(middle - PAGE_UNITS_PER_CM / 3);
        EXPECT_NE(std::count(above.begin(), above.end(), 0xFFFFFFu), static_cast<long>(above.size()));
        EXPECT_EQ(above, label(middle + PAGE_UNITS_PER_CM / 3));
    }
}

// With the long irregularities evaluated and a passport that sets speeds of a special category, the plan strip
// shows the horizontal acceleration: named "Гор.уск.", 0.7 per cm, its lines at 0.2 and -0.2 both labelled "0.2"
// and its zero line "0.0".
TEST_F(VExtraSheet, ThePlanStripShowsTheHorizontalAccelerationWhereThePassportHasSpecialSpeeds)
{
    const auto draw = [&](bool acceleration)
    {
        VAprinfo aprinfo = VSituation::Instance().GetAprinfo();
        std::vector<VAprinfoSpeedRecord> speeds = aprinfo.GetAllSpeedRecords();
        if (acceleration)
            speeds.front().spd.SetSpeed(SpecialSpeedCategories.front(), VSpeed(160));
        EXPECT_TRUE(aprinfo.SetSpeedList(speeds, 0, L""));
        VSituation::Install(aprinfo);
        VScopedDetectOption apply(L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да");
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        return DrawPage(sheet, 101, "X_101_0.tmp");
    };
    const VCairoSurface plan = draw(false);
    const VCairoSurface acceleration = draw(true);
    ASSERT_TRUE(plan && acceleration);
    const VPageBox strip = PlacedBox(5, 9);
    EXPECT_NE(NameBoxPixels(plan.get(), strip), NameBoxPixels(acceleration.get(), strip));
    const double middle = strip.top + strip.height / 2;
    const auto label = [&](cairo_surface_t* page, double y)
    {
        std::vector<std::uint32_t> pixels;
        const int top = static_cast<int>(std::lround(y)) - 20;
        for (int row = top; row < top + 40; ++row)
            for (int x = static_cast<int>(strip.Right()) + 2; x < static_cast<int>(strip.Right() + 0.75 * PAGE_UNITS_PER_CM); ++x)
                pixels.push_back(PixelOf(page, x, row));
        return pixels;
    };
    const double offset = 0.2 / 0.7 * PAGE_UNITS_PER_CM;
    const auto above = label(acceleration.get(), middle - offset);
    EXPECT_NE(std::count(above.begin(), above.end(), 0xFFFFFFu), static_cast<long>(above.size()));
    EXPECT_EQ(above, label(acceleration.get(), middle + offset));
    EXPECT_NE(label(acceleration.get(), middle - offset), label(plan.get(), middle - PAGE_UNITS_PER_CM / 3));
    EXPECT_NE(label(acceleration.get(), middle), label(plan.get(), middle)) << "\"0.0\" and \"0\"";
}

// With SHOW_CORRUPT_GRAPH "Да" the corrupt gauge stretch is drawn red at a quarter (0xff000040 over white); with
// "Нет" it is not drawn at all.
TEST_F(VExtraSheet, CorruptStretchesShowOnlyWhenAskedFor)
{
    for (const auto& [show, expected] : {std::pair{L"Да", true}, std::pair{L"Нет", false}})
    {
        VScopedDetectOption corrupt(L"SHOW_CORRUPT_GRAPH", show);
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        const VCairoSurface page = DrawPage(sheet, 101, "X_101_0.tmp");
        ASSERT_TRUE(page);
        // The gauge-difference channel needs the front and back gauges that this ride lacks: all of it corrupt.
        const VPageBox diff = PlacedBox(23, 9);
        const VAxes& axes = sheet.Axes(SITUATION_AXES);
        const int x = static_cast<int>(diff.left + axes.XToDevice(1300));
        int reddish = 0;
        for (int y = static_cast<int>(diff.top); y < static_cast<int>(diff.Bottom()); ++y)
            for (int dx = -20; dx <= 20; ++dx)
            {
                const std::uint32_t pixel = PixelOf(page.get(), x + dx, y);
                reddish += (pixel >> 16) == 0xff && ((pixel >> 8) & 0xff) < 0xf0 && ((pixel >> 8) & 0xff) > 0x80;
            }
        EXPECT_EQ(reddish > 0, expected) << reddish;
    }
}

TEST_F(VExtraSheet, DocumentsCarryTheSheetsNames)
{
    VKESPExtraGraph sheet(Out(), L"", L"X");
    EXPECT_EQ(sheet.GetDocumentFileName(), L"X_ДОП_436р.pdf");
    EXPECT_EQ(sheet.GetPageFileName(2, L"12"), L"X_ДОП_436р_12_(2).pdf");
    EXPECT_EQ(sheet.GetPageImageFileName(2, L"12"), L"X_ДОП_436р_12_(2).png");
    EXPECT_EQ(sheet.GetTempFileName(2, L"12"), L"X_12_2.tmp");
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    sheet.WriteCombinedDocument();
    EXPECT_EQ(PdfPageCount(folder.Path() / "out" / "X_ДОП_436р.pdf"), 1);
}

// The wear strip follows the track situation of the thread that begins the kilometre, wherever it is drawn: the
// kilometre drawn on a thread of its own looks as the one drawn whole on the caller's thread, where the situation (a
// stand-in here, with a right-hand curve the process-wide one lacks) puts the wear of the outer rail on the strip.
TEST_F(VExtraSheet, TheWearStripReadsTheSituationOnTheThreadThatBeginsTheKilometre)
{
    VScopedDetectOption noCurv(L"USE_CURV", L"Нет");
    VSituation curved = VSituation::Instance();
    curved.SetPlanZeroLine({{1000, 0}, {1500, -1}, {2000, -1}, {2500, 0}});
    const VPageBox strip = PlacedBox(32, 9);
    const auto wearPixels = [&](cairo_surface_t* page)
    {
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(strip.top); y < static_cast<int>(strip.Bottom()); ++y)
            for (int x = static_cast<int>(strip.left); x < static_cast<int>(strip.Right()); ++x)
                pixels.push_back(PixelOf(page, x, y));
        return pixels;
    };
    const auto drawn = [&](bool apart, bool standIn)
    {
        std::optional<VSituationStandIn> given;
        if (standIn)
            given.emplace(curved);
        const TempFolder out;
        VProbeExtra sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
        VScopedDetectOption landscape(L"PORTRAIT_ORIENTATION_TMP", L"Нет");
        sheet.BeginKm(byNumber.at(101), VSheetSituation(VSituation::Instance(), *byNumber.at(101)));
        FinishKmApartOrHere(sheet, apart);
        const VCairoSurface page = ReadPng(folder.Path() / "temp" / "graph" / "X_101_0.tmp");
        EXPECT_TRUE(page);
        return page ? wearPixels(page.get()) : std::vector<std::uint32_t>{};
    };
    const std::vector<std::uint32_t> whole = drawn(false, true);
    ASSERT_NE(whole, drawn(false, false)) << "the curve of the stand-in shows on the wear strip";
    EXPECT_EQ(drawn(true, true), whole);
}
