// The extra sheet by order 2230 drawn for a kilometre of a synthetic ride: its strips in their places, the scales
// of the gauge graph and of the gap sticks, the limit labels and the files it writes.

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "grlib/sheets/VKESPExtraGraph2230.h"
#include "grlib/sheets/tests/ExtraSheetTestSupport.h"

namespace
{
// The sheet with its axes in the order of the layout, for the places of the data on the page.
class VProbe2230 : public VKESPExtraGraph2230
{
public:
    using VKESPExtraGraph2230::VKESPExtraGraph2230;
    const VAxes& Axes(std::size_t index) const { return *axesList.at(index); }
};

// Indices of the axes list.
constexpr std::size_t GAUGE_AXES = 1;
constexpr std::size_t GAP_LEFT_AXES = 9;
constexpr std::size_t GAP_RIGHT_AXES = 10;

using VExtra2230Sheet = ExtraSheetRide;
} // namespace

// The areas from the top of the working field, each rail's strip 98 % wide with its caption box beside it, the
// pair's caption box beside the boxes of its two rails.
TEST_F(VExtra2230Sheet, StripsStandInTheirLayoutPlacesWithTheirNameBoxes)
{
    VProbe2230 sheet(Out(), Temp(), L"ride");
    const VCairoSurface page = DrawPage(sheet, 101, "E_101_0.tmp");
    ASSERT_TRUE(page);
    struct Row
    {
        const char* name;
        double y;
        double height;
        double width;
    };
    const std::vector<Row> rows = {
        {"Км", 0, 5, 98},         {"Шаблон", 5, 10, 98},       {"Отжатия", 15, 6, 98},
        {"Подуклонка пр.", 21, 6, 98}, {"Подуклонка лв.", 27, 6, 98}, {"Подуклонка", 21, 12, 100},
        {"НакПовКат пр.", 33, 6, 98}, {"НакПовКат лв.", 39, 6, 98},   {"НакПовКат", 33, 12, 100},
        {"Износ пр.", 45, 6, 98},  {"Износ лв.", 51, 6, 98},       {"Износ", 45, 12, 100},
        {"Зазор пр.", 57, 8, 98},  {"Зазор лв.", 65, 8, 98},       {"Зазор", 57, 16, 100},
        {"события", 74, 26, 98},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(HasNameBox(page.get(), PlacedBox(row.y, row.height, row.width)));
    }
    // No box beside a strip that is not there: the space from 73 % to 74 % and a full-width geometry strip.
    EXPECT_FALSE(HasNameBox(page.get(), PlacedBox(5, 10, 100)));
    // The situation strip is framed on all four sides: its top and bottom edges run across the whole strip.
    const VPageBox situation = PlacedBox(0, 5, 98);
    for (const double edge : {situation.top, situation.Bottom()})
        EXPECT_GT(InkOfRow(page.get(), situation, edge), static_cast<int>(situation.width * 0.95)) << edge;
}

// Each channel graph on its strip's scale: the gauge at 30 mm per cm around 1520 at mid-height, so that the
// 14 mm widening at 1500 m stands 0.47 cm above the unchanged gauge; the wear at 15 mm per cm from the strip's
// bottom, the right rail's 10 mm at 1700 m in the upper strip of the pair.
TEST_F(VExtra2230Sheet, ChannelGraphsFollowTheirStripsScales)
{
    VProbe2230 sheet(Out(), Temp(), L"ride");
    const VCairoSurface page = DrawPage(sheet, 101, "E_101_0.tmp");
    ASSERT_TRUE(page);
    struct Case
    {
        const char* name;
        VPageBox strip;
        double scale;  // units per cm
        double origin; // the value on the zero line
        double zero;   // per cent of the height from the top
        double x;
        double value;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"gauge at the widening", PlacedBox(5, 10, 98), 30, 1520, 50, 1500, 1534, true},
        {"gauge beside it", PlacedBox(5, 10, 98), 30, 1520, 50, 1300, 1534, false},
        {"gauge unchanged", PlacedBox(5, 10, 98), 30, 1520, 50, 1300, 1520, true},
        {"right wear", PlacedBox(45, 6, 98), 15, 0, 100, 1700, 10, true},
        {"left wear", PlacedBox(51, 6, 98), 15, 0, 100, 1700, 10, false},
    };
    const VAxes& axes = sheet.Axes(GAUGE_AXES);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int px = static_cast<int>(c.strip.left + axes.XToDevice(c.x));
        const int py = static_cast<int>(
            std::lround(c.strip.top + c.strip.height * c.zero / 100 - (c.value - c.origin) / c.scale * PAGE_UNITS_PER_CM));
        EXPECT_EQ(CountInk(page.get(), px - 2, py - 2, px + 2, py + 2) > 0, c.drawn);
    }
}

// The joints of the synthetic ride lie every 25 m; their gap sticks stand 25 m apart on the page at the scale of
// SCALE: 0.625 cm at 40 m per cm, 1.25 cm at 20 m per cm. The right rail's strip is the upper one of the pair.
TEST_F(VExtra2230Sheet, GapSticksStandAtTheJointsByTheScale)
{
    struct Case
    {
        const wchar_t* scale;
        double metresPerCm;
    };
    for (const Case& c : std::vector<Case>{{L"основной", 40}, {L"дополнительный 1", 20}})
    {
        SCOPED_TRACE(c.metresPerCm);
        VScopedDetectOption scale(L"SCALE", c.scale);
        const TempFolder out;
        VProbe2230 sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        const VCairoSurface page = DrawPage(sheet, 101, "E_101_0.tmp");
        ASSERT_TRUE(page);
        for (const auto& [strip, axesIndex] : {std::pair{PlacedBox(57, 8, 98), GAP_RIGHT_AXES},
                                               std::pair{PlacedBox(65, 8, 98), GAP_LEFT_AXES}})
        {
            const VAxes& axes = sheet.Axes(axesIndex);
            ASSERT_EQ(axes.GetArea()->GetY(), strip.top);
            const int bottom = static_cast<int>(strip.Bottom()) - 3;
            const std::vector<int> sticks = RunStarts(
                SolidColumns(page.get(), static_cast<int>(strip.left) + 5, static_cast<int>(strip.Right()) - 5,
                             bottom - 10, bottom));
            ASSERT_GE(sticks.size(), 10u);
            for (std::size_t i = 1; i < sticks.size(); ++i)
                EXPECT_NEAR(std::abs(sticks[i] - sticks[i - 1]), 25 / c.metresPerCm * PAGE_UNITS_PER_CM, 2);
        }
        // The x runs from right to left (INVERSE_X_AXIS). The left rail's joints lie at 10 + 25 k m, the right
        // rail's 5 m further: the upper strip shows the right rail.
        const VAxes& left = sheet.Axes(GAP_LEFT_AXES);
        EXPECT_TRUE(left.IsReversedX());
        const auto stickAt = [&](const VPageBox& strip, double x)
        {
            const int column = static_cast<int>(strip.left + left.XToDevice(x));
            const int bottom = static_cast<int>(strip.Bottom()) - 3;
            return !SolidColumns(page.get(), column - 2, column + 2, bottom - 10, bottom).empty();
        };
        EXPECT_TRUE(stickAt(PlacedBox(57, 8, 98), 1515));
        EXPECT_FALSE(stickAt(PlacedBox(57, 8, 98), 1510));
        EXPECT_TRUE(stickAt(PlacedBox(65, 8, 98), 1510));
        EXPECT_FALSE(stickAt(PlacedBox(65, 8, 98), 1515));
        EXPECT_GT(left.XToDevice(1510), left.XToDevice(1515));
    }
}

// A gauge overstep is a red bar about the gauge strip's 1520 line, 1.0 mm each side for degree 3, as long as the
// overstep; the wear overstep has no band on this sheet. Both, of the extra-parameter groups, stand in the event
// strip at their coordinates.
TEST_F(VExtra2230Sheet, GaugeOverstepsAreBarsOnTheGaugeStripAndEventsBelow)
{
    const VKESPKmDataPtr km = KmWith(101, {PlacedOverstep(1, 3, 1480, 1520), PlacedOverstep(4, 2, 1800, 1840)});
    ASSERT_TRUE(km);
    VProbe2230 sheet(Out(), Temp(), L"ride");
    const VCairoSurface page = DrawPage(sheet, km, "E_101_0.tmp");
    ASSERT_TRUE(page);
    const VAxes& axes = sheet.Axes(GAUGE_AXES);
    const VPageBox gauge = PlacedBox(5, 10, 98);
    const int barLeft = static_cast<int>(gauge.left + axes.XToDevice(1520));
    const int barRight = static_cast<int>(gauge.left + axes.XToDevice(1480));
    const auto bar = RedRows(page.get(), barLeft, static_cast<int>(gauge.top), barRight,
                            static_cast<int>(gauge.Bottom()));
    const double middle = gauge.top + gauge.height / 2;
    EXPECT_NEAR(bar.first, middle - 0.1 * PAGE_UNITS_PER_CM, 2);
    EXPECT_NEAR(bar.second, middle + 0.1 * PAGE_UNITS_PER_CM, 2);
    // Nothing red beside the bar, and no bar on the wear strips.
    EXPECT_EQ(RedRows(page.get(), barRight + 5, static_cast<int>(gauge.top), barRight + 100,
                     static_cast<int>(gauge.Bottom())).first, -1);
    const VPageBox wear = PlacedBox(45, 12, 98);
    EXPECT_EQ(RedRows(page.get(), static_cast<int>(wear.left), static_cast<int>(wear.top),
                     static_cast<int>(wear.Right()), static_cast<int>(wear.Bottom())).first, -1);
    // The event columns, their position texts reading up from the event strip's base line.
    const VPageBox events = PlacedBox(74, 26, 98);
    const auto columnAt = [&](double x)
    {
        const int column = static_cast<int>(events.left + axes.XToDevice(x));
        const int base = static_cast<int>(events.Bottom() - 0.1 * PAGE_UNITS_PER_CM);
        return CountInk(page.get(), column - 15, base - 40, column + 15, base - 2) > 0;
    };
    EXPECT_TRUE(columnAt(km->GetOverstep(0)->GetExactCoord()));
    EXPECT_TRUE(columnAt(km->GetOverstep(1)->GetExactCoord()));
    EXPECT_FALSE(columnAt(1300));
}

// The Отжатия labels show the absolute value under ЦДИ-436/р, the signed one otherwise; the cant labels stay.
TEST_F(VExtra2230Sheet, LimitLabelsFollowTheInstructionOfTheBuild)
{
    const auto labels = [&](const wchar_t* instruction)
    {
        VScopedDetectOption scoped(L"INSTRUCTION", instruction);
        const TempFolder out;
        VKESPExtraGraph2230 sheet(platform::ToWide(out.Path()), Temp(), L"ride");
        VScopedDetectOption keep(L"INSTRUCTION", L"ЦДИ-436/р");
        const VCairoSurface page = DrawPage(sheet, 101, "E_101_0.tmp");
        std::vector<std::vector<std::uint32_t>> rows;
        // The labels stand right of the strips, left of the name boxes.
        for (const VPageBox& strip : {PlacedBox(15, 6, 98), PlacedBox(21, 6, 98)})
        {
            std::vector<std::uint32_t> pixels;
            for (int y = static_cast<int>(strip.top); y < static_cast<int>(strip.Bottom()); ++y)
                for (int x = static_cast<int>(strip.Right()) + 2; x < static_cast<int>(strip.Right() + 0.75 * PAGE_UNITS_PER_CM); ++x)
                    pixels.push_back(PixelOf(page.get(), x, y));
            rows.push_back(pixels);
        }
        return rows;
    };
    const auto i436 = labels(L"ЦДИ-436/р");
    const auto cp617 = labels(L"ЦП-617");
    EXPECT_NE(i436[0], cp617[0]) << "Отжатия: \"5\" and \"-5\"";
    EXPECT_EQ(i436[1], cp617[1]) << "Подуклонка: \"1/20\", \"1/12\", \"1/60\"";
}

// The sheet's files carry its names; building it fixes the process's base font and glyph sizes at 0.25 cm whatever
// they were.
TEST_F(VExtra2230Sheet, DocumentsCarryTheSheetsNames)
{
    BASE_FONT_SIZE::Mutable().SetValue(0.5);
    BASE_GLYPH_SIZE::Mutable().SetValue(0.4);
    VKESPExtraGraph2230 sheet(Out(), L"", L"X");
    EXPECT_EQ(sheet.GetDocumentFileName(), L"X_ДОП_2230.pdf");
    EXPECT_EQ(sheet.GetPageFileName(2, L"12"), L"X_ДОП_2230_12_(2).pdf");
    EXPECT_EQ(sheet.GetPageImageFileName(2, L"12"), L"X_ДОП_2230_12_(2).png");
    EXPECT_EQ(sheet.GetTempFileName(2, L"12"), L"E_12_2.tmp");
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    sheet.WriteCombinedDocument();
    EXPECT_EQ(PdfPageCount(folder.Path() / "out" / "X_ДОП_2230.pdf"), 1);
    EXPECT_EQ(BASE_FONT_SIZE::Instance().GetValue(), 0.25);
    EXPECT_EQ(BASE_GLYPH_SIZE::Instance().GetValue(), 0.25);
}

// The cant norms stand at their slopes: 1/20, 1/12 and 1/60 are 5, 8.33 and 1.67 % on the cant strip's 10 % per cm
// with 5 at mid-height, each line on the whole device unit nearest its place. The strip is drawn again ten times
// taller, so that the line's place shows to a tenth of a unit.
TEST_F(VExtra2230Sheet, CantNormLinesStandAtTheirSlopes)
{
    VProbe2230 sheet(Out(), Temp(), L"ride");
    ASSERT_TRUE(DrawPage(sheet, 101, "E_101_0.tmp"));
    const VPageBox cant = PlacedBox(21, 6, 98);
    constexpr double magnify = 10;
    constexpr int width = 300;
    for (const double value : {5.0, 100.0 / 12, 100.0 / 60})
    {
        SCOPED_TRACE(value);
        const double y = cant.top + cant.height / 2 - (value - 5) / 10 * PAGE_UNITS_PER_CM;
        // Six units around the line, from the middle of the strip.
        const double top = y - 3;
        VCairoSurface band;
        StoreSurface(band, cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, static_cast<int>(6 * magnify)));
        VCairoContext context;
        AttachContext(context, cairo_create(band.get()));
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_scale(context.get(), 1, magnify);
        cairo_translate(context.get(), -(cant.left + cant.width / 2), -top);
        sheet.Draw(context.get());
        // The rows of the line: those with more ink than halfway between the emptiest and the fullest row (a
        // vertical grid line inks every row alike).
        std::vector<int> ink;
        for (int row = 0; row < 6 * magnify; ++row)
            ink.push_back(CountInk(band.get(), 0, row, width - 1, row));
        const auto [least, most] = std::minmax_element(ink.begin(), ink.end());
        ASSERT_GT(*most, *least + width / 8);
        double sum = 0;
        int rows = 0;
        for (int row = 0; row < static_cast<int>(ink.size()); ++row)
            if (ink[row] > (*least + *most) / 2)
            {
                sum += row;
                ++rows;
            }
        EXPECT_NEAR((sum / rows + 0.5) / magnify + top, y, 0.6);
    }
}
