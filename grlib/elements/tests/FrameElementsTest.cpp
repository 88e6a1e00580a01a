/*
 * Checks the elements around a graph (frames, names, headers, page number, legend, ride list,
 * texts) by rendering them on small canvases and reading back the pixels. Some tests measure the
 * box or the count of the ink, which works because sizes in centimetres turn into known pixel
 * counts. Others draw the expected text themselves with the same font and text calls and require
 * that no pixel differs. Elements share areas, counters and text providers with the test, so a
 * test can change that state after construction and render the same element again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementTexts.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VLegendElement.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// Runs the constructor call and passes only if it throws a std::runtime_error with the expected
// start of the message. An exception of another kind is not caught here and reaches the test
// framework, which fails the whole test.
void ExpectNullPointer(const std::function<void()>& construct)
{
    try
    {
        // Reaching the next statement means that nothing was thrown. ADD_FAILURE records this
        // without stopping, so the remaining constructors of the calling test are still tried.
        construct();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check; the rest of the message, which may differ from one argument to another, is
        // left open.
        EXPECT_EQ(std::string(error.what()).rfind("Null pointer ", 0), 0u) << error.what();
    }
}

// Rows of ink in one column of the image, counted within [y0, y1).
int InkRows(const VTestCanvas& image, int x, int y0, int y1)
{
    // The box passed to the canvas includes both corners, hence x twice for a single column and y1
    // - 1 for the last row: 0 and 30 cover rows 0 to 29.
    return image.CountInk(x, y0, x, y1 - 1);
}
} // namespace

// The result -1 marks refused text and cannot be mistaken for a value, as accepted numbers are
// never negative. A sign alone, a second sign, a leading space and any trailing character are
// refused, while one sign before a valid number is read, so "-0" gives 0.
TEST(ElementTexts, ParseNonNegativeIntTakesOnlyWholeNonNegativeNumbers)
{
    // 2147483647 is the largest 32-bit int and must still pass; one more must be refused and not
    // wrap round. The twenty nines do not fit even into 64 bits, so parsing into a wider type
    // first needs its own overflow check.
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"0", 0},
        {L"120", 120},
        {L"+7", 7},
        {L"-0", 0},
        {L"2147483647", 2147483647},
        {L"", -1},
        {L"+", -1},
        {L"-5", -1},
        {L"12a", -1},
        {L" 12", -1},
        {L"1.5", -1},
        {L"2147483648", -1},
        {L"99999999999999999999", -1},
        {L"--1", -1},
    };
    // The texts are plain ASCII, so narrowing them character by character for the failure message
    // loses nothing.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseNonNegativeInt(text), expected) << std::string(text.begin(), text.end());
}

TEST(ElementFonts, FacesAreMadeOnceAndDiffer)
{
    // These compare pointers: a second call must hand out the same face object, and regular and
    // bold must not share one.
    EXPECT_EQ(GetFontArial(), GetFontArial());
    EXPECT_EQ(cairo_font_face_status(GetFontArialNarrowBold()), CAIRO_STATUS_SUCCESS);
    EXPECT_NE(GetFontArial(), GetFontArialBold());
    EXPECT_NE(GetFontArialNarrow(), GetFontArialNarrowBold());
    EXPECT_EQ(cairo_toy_font_face_get_weight(GetFontArialBold()), CAIRO_FONT_WEIGHT_BOLD);
    // The toy face reports the family name it was created with, so this holds even on a machine
    // where that font is not installed and another one is substituted. EXPECT_STREQ compares the
    // characters, not the addresses.
    EXPECT_STREQ(cairo_toy_font_face_get_family(GetFontArialNarrow()), "Arial Narrow");
}

TEST(Element, StartsActiveAndAnswersTheDefaults)
{
    VBackgroundElement element(0xffffffff);
    EXPECT_TRUE(element.IsActive());
    EXPECT_FALSE(element.QueryFlag());
    // The background does not claim the point, although it paints the whole clip.
    EXPECT_FALSE(element.HitTest(1, 1));
    EXPECT_EQ(element.GetDrawOrder(), 0);
}

// Each call passes one null and keeps the other arguments valid, so the error can come only from
// the reference under test.
TEST(FrameElements, MissingRequiredReferencesAreRefused)
{
    auto area = MakeTestArea(0, 0, 10, 10);
    auto device = MakeTestDevice();
    auto counter = std::make_shared<std::uint64_t>(1);
    ExpectNullPointer([&] { VAreaFrameElement(nullptr, device, 0.2, 15); });
    ExpectNullPointer([&] { VAreaFrameElement(area, nullptr, 0.2, 15); });
    ExpectNullPointer([&] { VAreaNameElement(nullptr, device, L"x"); });
    ExpectNullPointer([&] { VAreaNameElement(area, nullptr, L"x"); });
    ExpectNullPointer([&] { VHeaderElement(nullptr, device); });
    ExpectNullPointer([&] { VHeaderElement(area, nullptr); });
    ExpectNullPointer([&] { VPageNumberElement(nullptr, device, counter); });
    ExpectNullPointer([&] { VPageNumberElement(area, nullptr, counter); });
    ExpectNullPointer([&] { VPageNumberElement(area, device, nullptr); });
    // An empty ride list and a null current ride are allowed here. The object is built outside
    // ExpectNullPointer, so an exception from it would fail the test and not count as an expected
    // refusal.
    auto info = std::make_shared<VGraphInfo>(L"", std::vector<std::shared_ptr<VDataSet>>{}, nullptr, L"", L"", L"");
    ExpectNullPointer([&] { VGraphHeaderElement(area, nullptr, info); });
    ExpectNullPointer([&] { VGraphHeaderElement(area, device, nullptr); });
    ExpectNullPointer([&] { VDataSetsElement(nullptr, device, info); });
    ExpectNullPointer([&] { VDataSetsElement(area, device, nullptr); });
    ExpectNullPointer([&] { VTextElement(area, device, nullptr); });
    ExpectNullPointer([&] { VTextElement(area, nullptr, std::make_shared<VUserTextProvider>()); });
}

TEST(FrameElements, DrawLeavesTheContextAsItFoundIt)
{
    auto area = MakeTestArea(20, 10, 100, 50);
    auto device = MakeTestDevice();
    // Held in a variable of its own because it is rendered again after the loop, still without any
    // line.
    auto header = std::make_shared<VHeaderElement>(area, device);
    const std::vector<std::shared_ptr<VElement>> elements = {
        std::make_shared<VAreaFrameElement>(area, device, 0.2, 15),
        std::make_shared<VAreaNameElement>(area, device, L"Уровень"),
        header,
        std::make_shared<VPageNumberElement>(area, device, std::make_shared<std::uint64_t>(3)),
    };
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        // A new canvas for each element keeps state left behind by one from being blamed on the
        // next; the index in the messages tells which element failed.
        VTestCanvas image(200, 100);
        elements[i]->Draw(image.Context());
        cairo_matrix_t matrix;
        cairo_get_matrix(image.Context(), &matrix);
        double left, top, right, bottom;
        // The extents come back in user space, so they reveal a leftover scale as well as a
        // leftover clip: with a scale of 2 still set, the width would read 100 and not 200.
        cairo_clip_extents(image.Context(), &left, &top, &right, &bottom);
        EXPECT_EQ(matrix.x0, 0) << i;
        EXPECT_EQ(matrix.y0, 0) << i;
        EXPECT_EQ(right - left, 200) << i;
        EXPECT_EQ(bottom - top, 100) << i;
        // A cairo context keeps its first error, so one look at the end covers all the calls made
        // by Draw.
        EXPECT_EQ(cairo_status(image.Context()), CAIRO_STATUS_SUCCESS) << i;
    }
    // A header without lines draws nothing.
    VTestCanvas image(200, 100);
    header->Render(image.Context());
    EXPECT_TRUE(image.Ink().Empty());
}

TEST(FrameElements, BackgroundPaintsTheWholeClip)
{
    VTestCanvas image(30, 20);
    // Red, green and blue sit in the upper three bytes of the colour, so 0x00ff00ff is read back
    // as the pixel 0x00ff00. The two pixels checked are opposite corners of the 30 by 20 image.
    VBackgroundElement(0x00ff00ff).Render(image.Context());
    EXPECT_EQ(image.Pixel(0, 0), 0x00ff00u);
    EXPECT_EQ(image.Pixel(29, 19), 0x00ff00u);
}

TEST(FrameElements, FrameDrawsTheChosenSidesAndWidensWhileTheAreaIsActive)
{
    auto area = MakeTestArea(20, 10, 100, 50);
    auto device = MakeTestDevice();
    VAreaFrameElement frame(area, device, 0.2, FRAME_TOP | FRAME_BOTTOM);

    VTestCanvas image(200, 100);
    frame.Render(image.Context());
    // The area spans x 20 to 120 and y 10 to 60. Column 70 is its middle, rows 0 to 29 hold only
    // the top side and rows 40 to 99 only the bottom one. The width is 0.02 cm * 100 = 2 rows.
    EXPECT_EQ(InkRows(image, 70, 0, 30), 2); // 0.2 mm at 100 units per cm
    EXPECT_EQ(InkRows(image, 70, 40, 100), 2);
    EXPECT_EQ(image.CountInk(0, 15, 199, 54), 0); // no left or right side
    // The sides end flush with the area, covering columns 20 to 119, which is its full width of
    // 100 pixels without overhang.
    EXPECT_EQ(image.Ink().left, 20);
    EXPECT_EQ(image.Ink().right, 119);

    // The frame was built before this call, so it has to look at the area's state when it renders,
    // not when it is constructed.
    area->SetActive(true);
    VTestCanvas active(200, 100);
    frame.Render(active.Context());
    EXPECT_EQ(InkRows(active, 70, 0, 30), 4); // 0.4 mm whatever the stored width

    VTestCanvas all(200, 100);
    // Uses a new area because the first one is active by now and would widen the lines.
    VAreaFrameElement(MakeTestArea(20, 10, 100, 50), device, 0.2, FRAME_ALL).Render(all.Context());
    // Looks at the two columns on either side of each vertical edge, x = 20 and x = 120. Rows 30
    // to 39 stay clear of the top and bottom sides, so only a vertical side can leave ink there.
    EXPECT_GT(all.CountInk(19, 30, 20, 39), 0);
    EXPECT_GT(all.CountInk(119, 30, 120, 39), 0);
}

TEST(FrameElements, AreaNameBoxesTheLeftMarginWithTheNameCentredVertically)
{
    auto area = MakeTestArea(200, 20, 150, 60);
    VTestCanvas image(400, 100);
    VAreaNameElement(area, MakeTestDevice(), L"Рихт").Render(image.Context());
    // The box reaches from the left edge of the surface to the area's left edge at 200, and from
    // the area's top at 20 to its bottom at 80. The row bounds 19 and 80 include the width of the
    // lines.
    const VInkBox box = image.Ink();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 200);
    EXPECT_EQ(box.top, 19);
    EXPECT_EQ(box.bottom, 80);
    // Searches a few pixels inside the box, so that its border is not taken for text.
    const VInkBox text = image.Ink(3, 23, 196, 76);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.left, 10);
    // The area's middle is 20 + 60 / 2 = 50. The tolerance is needed because the ink of the
    // letters need not be centred exactly on that row.
    EXPECT_NEAR((text.top + text.bottom) / 2.0, 50, 4);
    EXPECT_EQ(image.CountInk(201, 0, 399, 99), 0);
}

TEST(FrameElements, HeaderCentresItsLinesOneAndAHalfHeightsApart)
{
    auto area = MakeTestArea(20, 10, 260, 100);
    VHeaderElement header(area, MakeTestDevice());
    header.AddLine(L"Ведомость");
    header.AddLine(L"км 12");
    VTestCanvas image(300, 140);
    header.Render(image.Context());
    // Row 41 parts the two lines. If the font or the spacing changes so that a line crosses it,
    // both ink boxes become wrong and the split has to move too.
    const VInkBox first = image.Ink(0, 0, 299, 41);
    const VInkBox second = image.Ink(0, 42, 299, 139);
    ASSERT_FALSE(first.Empty());
    ASSERT_FALSE(second.Empty());
    // The centre is 20 + 260 / 2 = 150; ink and measured text width can differ slightly, hence the
    // two pixels.
    EXPECT_NEAR((first.left + first.right) / 2.0, 150, 2);
    EXPECT_NEAR((second.left + second.right) / 2.0, 150, 2);
    // Only a lower bound on the spacing: the bottom of the ink is not exactly the baseline, as a
    // letter like "д" reaches below it.
    EXPECT_GT(second.bottom - first.bottom, 20);
}

TEST(FrameElements, PageNumberShowsTheCounterAtTheBottomRight)
{
    auto area = MakeTestArea(10, 10, 200, 80);
    auto device = MakeTestDevice();
    auto counter = std::make_shared<std::uint64_t>(1);
    VPageNumberElement number(area, device, counter);
    VTestCanvas image(240, 100);
    number.Render(image.Context());
    const auto expected = DrawReference(240, 100,
                                        [&](cairo_t* context)
                                        {
                                            SetFont(context, GetFontArialBold(), 25);
                                            cairo_text_extents_t extents;
                                            TextExtents(context, L"Л: 1", &extents);
                                            // The text ends 10 pixels (0.1 cm) before the area's
                                            // right edge and its baseline lies 10 above the
                                            // bottom: x = 200 - width, y = 80. The width depends
                                            // on the font, so the font must be set before
                                            // measuring.
                                            cairo_move_to(context, 10 + 200 - extents.width - 10, 10 + 80 - 10);
                                            ShowText(context, L"Л: 1");
                                        });
    EXPECT_EQ(image.CountDifferences(*expected), 0);
    // Two blank images would also match, so ink is required as well.
    EXPECT_FALSE(image.Ink().Empty());

    *counter = 12;
    VTestCanvas later(240, 100);
    // The element shares the counter and must read it at each render; a number copied in the
    // constructor would give the same picture again.
    number.Render(later.Context());
    EXPECT_GT(later.CountDifferences(image), 0);
}

TEST(FrameElements, LegendListsTheNamesOfProvidersWithPointsInTheirColours)
{
    auto area = MakeTestArea(10, 10, 300, 120);
    auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 1);
    axes->SetYLegend(L"мм");
    auto first = std::make_shared<VTestPoints>(L"Ширина", std::vector<VTestPoint>{{0, 1}});
    auto empty = std::make_shared<VTestPoints>(L"Пусто", std::vector<VTestPoint>{});
    auto third = std::make_shared<VTestPoints>(L"Уровень", std::vector<VTestPoint>{{0, 2}});
    ExpectNullPointer([] { VLegendElement(nullptr, true); });

    for (const bool title : {false, true})
    {
        SCOPED_TRACE(title);
        VLegendElement legend(axes, title);
        legend.AddItem(first, 0xff0000ff);
        // This provider has no points, so it must take up no line: the reference below puts the
        // third name directly after the first.
        legend.AddItem(empty, 0x00ff00ff);
        legend.AddItem(third, 0x0000ffff);
        VTestCanvas image(330, 150);
        legend.Render(image.Context());
        const auto expected = DrawReference(330, 150,
                                            [&](cairo_t* context)
                                            {
                                                SetFont(context, GetFontArial(), 25);
                                                int line = 1;
                                                const auto show = [&](const std::wstring& text, VColour colour)
                                                {
                                                    cairo_text_extents_t extents;
                                                    TextExtents(context, text, &extents);
                                                    SetSourceColour(context, colour);
                                                    cairo_move_to(context, 10 + 10, 10 + (extents.height + 1) * line++);
                                                    ShowText(context, text);
                                                };
                                                if (title)
                                                    show(L"мм", 0x000000ff);
                                                show(L"Ширина", 0xff0000ff);
                                                show(L"Уровень", 0x0000ffff);
                                            });
        EXPECT_EQ(image.CountDifferences(*expected), 0);
        EXPECT_GT(image.CountInk(0, 0, 329, 149), 0);
    }
}

namespace
{
// Draws each text with its face, right-aligned 0.1 cm before the area's right edge, on the lines of the ride
// list.
std::unique_ptr<VTestCanvas> RideLinesReference(const VArea& area, int width, int height,
                                               const std::vector<std::pair<std::wstring, bool>>& lines)
{
    return DrawReference(width, height,
                         [&](cairo_t* context)
                         {
                             for (std::size_t i = 0; i < lines.size(); ++i)
                             {
                                 // The face is chosen before measuring because bold text has other
                                 // extents, and the right-aligned start depends on them.
                                 SetFont(context, lines[i].second ? GetFontArialBold() : GetFontArial(), 25);
                                 cairo_text_extents_t extents;
                                 TextExtents(context, lines[i].first, &extents);
                                 // With a height of 18 and the area's top at 10, the baselines are
                                 // 10 + 28 = 38 and 10 + 56 = 66. Each line is placed by its own
                                 // height.
                                 cairo_move_to(context, area.GetX() + area.GetWidth() - extents.width - 10,
                                               area.GetY() + (10 + extents.height) * static_cast<double>(i + 1));
                                 ShowText(context, lines[i].first);
                             }
                         });
}
} // namespace

TEST(FrameElements, RideLinesShowTheCurrentRideInBold)
{
    // Declared before the data sets, so it is destroyed after the vector that holds them.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStep(10.0);
    std::vector<std::shared_ptr<VDataSet>> rides;
    for (const char* name : {"first.c4f", "second.c4f"})
    {
        ride.Write(folder.Path() / name);
        rides.push_back(std::make_shared<VDataSet>());
        // The assertion ends the test at once if a file does not open, so no unopened ride gets
        // into the drawing.
        ASSERT_TRUE(rides.back()->Open(platform::ToWide(folder.Path() / name), VFileOpenMode::Read));
    }
    auto area = MakeTestArea(10, 10, 700, 120);
    auto device = MakeTestDevice();
    // The second pass has no current ride, and then no line may be bold.
    for (const auto& current : {rides[1], std::shared_ptr<VDataSet>()})
    {
        auto info = std::make_shared<VGraphInfo>(L"Уровень", rides, current, L"Москва", L"1", L"14.05.2025");
        // Must hold before the two lines are indexed below.
        ASSERT_EQ(info->GetRideLines().size(), 2u);
        SCOPED_TRACE(info->GetCurrentIndex());
        VTestCanvas image(720, 140);
        VDataSetsElement(area, device, info).Render(image.Context());
        // The wording is taken from the info itself, so this checks position and face, not the
        // text. The bold flag of the second line is set only in the pass where rides[1] is
        // current.
        const auto expected = RideLinesReference(
            *area, 720, 140, {{info->GetRideLines()[0], false}, {info->GetRideLines()[1], current != nullptr}});
        EXPECT_EQ(image.CountDifferences(*expected), 0);
        EXPECT_FALSE(image.Ink().Empty());
    }
}

TEST(FrameElements, GraphTitleStandsAtTheTopLeftInBold)
{
    auto area = MakeTestArea(10, 10, 900, 60);
    auto info = std::make_shared<VGraphInfo>(L"Уровень", std::vector<std::shared_ptr<VDataSet>>{}, nullptr, L"Москва",
                                             L"1", L"14.05.2025");
    VTestCanvas image(920, 80);
    VGraphHeaderElement(area, MakeTestDevice(), info).Render(image.Context());
    const auto expected = DrawReference(920, 80,
                                        [&](cairo_t* context)
                                        {
                                            SetFont(context, GetFontArialBold(), 25);
                                            cairo_text_extents_t extents;
                                            TextExtents(context, info->GetTitle(), &extents);
                                            // The baseline is one text height plus 10 pixels below
                                            // the area's top, so a text of height 20 stands at y =
                                            // 40, starting at x = 20.
                                            cairo_move_to(context, 10 + 10, 10 + 10 + extents.height);
                                            ShowText(context, info->GetTitle());
                                        });
    EXPECT_EQ(image.CountDifferences(*expected), 0);
    EXPECT_FALSE(image.Ink().Empty());
}

TEST(FrameElements, TextElementShowsTheFirstLineAtTheBottomRightOrNothing)
{
    auto area = MakeTestArea(10, 10, 400, 80);
    auto lines = std::make_shared<VUserTextProvider>();
    VTextElement element(area, MakeTestDevice(), lines);
    VTestCanvas empty(420, 100);
    element.Render(empty.Context());
    EXPECT_TRUE(empty.Ink().Empty());

    // Added after construction and after a first render, so the element has to ask the shared
    // provider each time it draws.
    lines->AddLine(L"Корреляция: 0.9731");
    lines->AddLine(L"вторая");
    VTestCanvas image(420, 100);
    element.Render(image.Context());
    const auto expected = DrawReference(420, 100,
                                        [&](cairo_t* context)
                                        {
                                            SetFont(context, GetFontArial(), 25);
                                            cairo_text_extents_t extents;
                                            TextExtents(context, L"Корреляция: 0.9731", &extents);
                                            cairo_move_to(context, 10 + 400 - extents.width - 10, 10 + 80 - 10);
                                            ShowText(context, L"Корреляция: 0.9731");
                                        });
    // The reference holds only the first line, so any ink from the second one would count as a
    // difference.
    EXPECT_EQ(image.CountDifferences(*expected), 0);
}
