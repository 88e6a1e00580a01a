// The sheet base: file names, the page geometry of the margins, the header line, the policy decision and the
// option-dependent texts.

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace
{

// Device units per cm at 300 dpi.
constexpr double UNITS = 300 / 2.54;

// Every test starts from the default detection options, so a scoped option in a test states just
// what departs from them. The folder gives the sheets an output path. No test here draws a
// kilometre: the checks cover what a sheet, a header line or a policy answers on its own.
class SheetBase : public testing::Test
{
protected:
    void SetUp() override { InstallDefaultDetectOptions(); }
    TempFolder folder;
};

} // namespace

// The calls pass the number first and the label second, and the name turns them round: (2, "12")
// gives X_12_2. The two values differ, so a name built in argument order, X_2_12, would fail.
TEST_F(SheetBase, FileNamesPutLabelFirstAndNumberSecond)
{
    const VTestSheet sheet(platform::ToWide(folder.Path()), L"", L"X");
    EXPECT_EQ(sheet.GetDocumentFileName(), L"X.pdf");
    EXPECT_EQ(sheet.GetPageFileName(2, L"12"), L"X_12_2.pdf");
    EXPECT_EQ(sheet.GetPageImageFileName(2, L"12"), L"X_12_2.png");
    // The temporary name does not take the document name X. It starts with the test sheet's own
    // prefix T, and the output tests look for their ride file images under that prefix.
    EXPECT_EQ(sheet.GetTempFileName(2, L"12"), L"T_12_2.tmp");
}

// 29.7 cm * 300 / 2.54 = 3507.874 units and 21 cm gives 2480.315. The sheet keeps the fractions;
// whole pixels, 3508 by 2480, appear first in the images.
TEST_F(SheetBase, PageIsLandscapeA4At300Dpi)
{
    const VTestSheet sheet(platform::ToWide(folder.Path()), L"", L"X");
    EXPECT_NEAR(sheet.GetWidth(), 3507.874, 1e-3);
    EXPECT_NEAR(sheet.GetHeight(), 2480.315, 1e-3);
    EXPECT_EQ(sheet.GetPageCount(), 0u);
}

// The left edges move while the right edge stays, so the fields get narrower by what the margin
// gains: the header starts at 118 units with the 1 cm margin and at 177 with 1.5 cm.
TEST_F(SheetBase, LargeLeftMarginMovesTheLeftEdgesHalfACentimetre)
{
    struct Case
    {
        const wchar_t* largeMargin;
        double left; // cm
    };
    for (const Case& c : std::vector<Case>{{L"Нет", 1.0}, {L"Да", 1.5}})
    {
        SCOPED_TRACE(testing::Message() << c.left);
        // The option must be in force before the sheet is made, as the areas are read right after
        // construction with nothing drawn in between.
        VScopedDetectOption margin(L"LARGE_LEFT_MARGIN", c.largeMargin);
        const VTestSheet sheet(platform::ToWide(folder.Path()), L"", L"X");
        const double page = sheet.GetWidth();
        EXPECT_EQ(sheet.Header().GetX(), std::floor(c.left * UNITS));
        EXPECT_EQ(sheet.Header().GetY(), 0);
        // The right margin of 1.5 cm is taken off too: floor(3507.874 - 295.276) = 3212 for the 1
        // cm margin and floor(3507.874 - 354.331) = 3153 for the large one.
        EXPECT_EQ(sheet.Header().GetWidth(), std::floor(page / UNITS * UNITS - (c.left + 1.5) * UNITS));
        EXPECT_EQ(sheet.Header().GetHeight(), std::floor(0.4 * UNITS));
        // The page-number box stays at the right edge.
        EXPECT_EQ(sheet.PageNumberBox().GetX(), std::floor(28.2 * UNITS));
        EXPECT_EQ(sheet.PageNumberBox().GetWidth(), std::floor(1.5 * UNITS));
        for (const VArea* strip : {&sheet.StripA(), &sheet.StripB()})
        {
            // The strips lie inside the left margin. With 1 cm they start at 0.1 cm (11 units) and
            // end at 0.8 cm, which leaves 0.2 cm before the working field; the large margin moves
            // them to 70 units.
            EXPECT_EQ(strip->GetX(), std::floor((c.left - 0.9) * UNITS));
            EXPECT_EQ(strip->GetY(), std::floor(0.4 * UNITS));
            EXPECT_EQ(strip->GetWidth(), std::floor(0.7 * UNITS));
        }
        EXPECT_EQ(sheet.StripA().GetHeight(), std::floor(14.5 * UNITS));
        EXPECT_EQ(sheet.StripB().GetHeight(), std::floor(18.5 * UNITS));
        // A full-width row of the working field.
        EXPECT_EQ(sheet.Situation().GetX(), std::floor(c.left * UNITS));
        // The left edge is cut to a whole unit, and the fmod term gives the width back the
        // fraction lost there. For 1 cm: 3212.598 + 0.110 = 3212.708, cut to 3212.
        EXPECT_EQ(sheet.Situation().GetWidth(), std::floor((29.7 - c.left - 1.5) * UNITS + std::fmod(c.left * UNITS, 1)));
    }
}

// Unset fields leave their brackets and separators in the line. An unset ride date prints as
// zeros, unlike the kilometre's date, which is set at construction.
TEST_F(SheetBase, HeaderLineBeforeAnyKilometre)
{
    VKESPHeaderProvider header;
    ASSERT_EQ(header.GetLineCount(), 1u);
    const std::wstring line = header.GetLine(0);
    // Built from the provider's own date and not from a second look at the clock, so a minute that
    // passes in between cannot make the texts differ.
    const std::wstring time =
        (boost::wformat(L"%02i.%02i.%04i") % header.kmDateTime.day % header.kmDateTime.month % header.kmDateTime.year)
            .str();
    // The kilometre date-time is the construction time.
    EXPECT_EQ(header.kmDateTime.year, VDateTime::Now().year);
    // rfind from position 0 tests that the line begins with this text: with no maker, the colon
    // comes first.
    EXPECT_EQ(line.rfind(L": ПО ", 0), 0u) << line;
    EXPECT_NE(line.find(L"(БПД от ) <><" + time), std::wstring::npos) << line;
    EXPECT_NE(line.find(L"><Обр><Назад><00-0000 ><Проезд:00.00.0000 00:00 >"), std::wstring::npos) << line;
}

TEST_F(SheetBase, HeaderLineOfAKilometre)
{
    VKESPHeaderProvider header;
    header.carMaker = L"ВНИИЖТ";
    header.carModel = L"ЦНИИ-4";
    header.carNumber = L"7";
    header.instruction = L"ЦП-617";
    header.chief = L"Иванов";
    header.passportDate = L"01.02.2025";
    header.kmText = L"ПЧ-3";
    header.kmDateTime = VDateTime(2025, 5, 14, 9, 41);
    header.direction = 1;
    header.movement = 1;
    header.rideDateTime = VDateTime(2025, 5, 14, 9, 30);
    header.rideKind = L"раб";
    header.duplicate = true;
    const std::wstring line = header.GetLine(0);
    EXPECT_EQ(line.substr(0, line.find(L" ПО ")), L"ВНИИЖТ:");
    // The month and year go with the ride's date: in the empty header above they are 00-0000
    // although the kilometre's date is set. The text between "ПО" and the closing bracket is not
    // compared.
    EXPECT_NE(line.find(L"] (ЦП-617) ЦНИИ-4: 7 (Иванов) (БПД от 01.02.2025) <ПЧ-3><14.05.2025 09:41><Прям><Вперед>"
                        L"<05-2025 раб><Проезд:14.05.2025 09:30 Дубликат>"),
              std::wstring::npos)
        << line;
}

TEST_F(SheetBase, CorruptStretchesShowOnlyWhenAsked)
{
    {
        VScopedDetectOption show(L"SHOW_CORRUPT_GRAPH", L"Да");
        EXPECT_EQ(VKESPGraph::GetCorruptGraphColour(), 0xff000040u);
    }
    VScopedDetectOption show(L"SHOW_CORRUPT_GRAPH", L"Нет");
    EXPECT_EQ(VKESPGraph::GetCorruptGraphColour(), 0u);
}

TEST_F(SheetBase, LevelTextsAreAbsoluteUnder436)
{
    {
        VScopedDetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
        EXPECT_EQ(VKESPGraph::FormatLevelText(-15.4), L"15");
        // 1.25 is exact in binary and lies halfway between two results, so rounding to even gives
        // 1.2. The -1.26 below is no tie and gives -1.3.
        EXPECT_EQ(VKESPGraph::FormatFixedText(-1.25, 1), L"1.2");
    }
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    EXPECT_EQ(VKESPGraph::FormatLevelText(-15.4), L"-15");
    EXPECT_EQ(VKESPGraph::FormatFixedText(-1.26, 1), L"-1.3");
}

TEST_F(SheetBase, PoliciesSelectKilometresByTheirOverstepsAndRating)
{
    // Each call makes a new overstep, so excluding one below does not touch those of the other
    // cases.
    const auto pit = [](std::size_t degree, int penalty, VSpeeds restriction = VSpeeds()) {
        return KmOverstep(5, degree, penalty, restriction, 1100, 1110); // "Пр.лв", group 1
    };
    auto excluded = pit(2, 1);
    excluded->Exclude(L"исключено");
    const VSpeeds slower(VSpeed(60), VSpeed(60));
    struct Case
    {
        const char* name;
        std::vector<VBasicOverstepPtr> oversteps;
        const wchar_t* policy;
        bool geometry; // group 1 with the degree-3 test
        bool extra;    // group 2
    };
    // The same kilometre is asked twice, for group 1 with the degree-3 test and for group 2
    // without it. A group-1 overstep or restriction therefore selects it for the first alone,
    // while a bad rating selects it for both, as it belongs to the kilometre and not to a group.
    const std::vector<Case> cases = {
        {"every km", {}, L"все", true, true},
        {"none", {pit(2, 1)}, L"нет", false, false},
        {"an unknown policy text", {pit(2, 1)}, L"всегда", false, false},
        {"a group-1 overstep", {pit(2, 1)}, L"с отступлениями", true, false},
        {"only an excluded one", {excluded}, L"с отступлениями", false, false},
        {"a restriction", {pit(4, 0, slower)}, L"с ограничениями скорости", true, false},
        {"no restriction", {pit(2, 1)}, L"с ограничениями скорости", false, false},
        {"a good km with a degree-3 overstep", {pit(3, 0)}, L"с неудовлетворительной оценкой", true, false},
        {"a good km", {pit(2, 1)}, L"с неудовлетворительной оценкой", false, false},
        {"a restricted km rated 2", {pit(4, 0, slower)}, L"с неудовлетворительной оценкой", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VKESPKmData km = KmWith(INSTRUCTION_436, VSpeeds(VSpeed(120), VSpeed(80)), c.oversteps);
        EXPECT_EQ(VTestSheet::PolicySelects(c.policy, km, 1, true), c.geometry);
        EXPECT_EQ(VTestSheet::PolicySelects(c.policy, km, 2, false), c.extra);
    }
}

TEST_F(SheetBase, AKilometreThatWasNotRatedCountsAsUnsatisfactory)
{
    VKESPKmData km = KmWith(INSTRUCTION_436, VSpeeds(VSpeed(120), VSpeed(80)), {});
    km.AddOverstep(KmOverstep(KM_CORRUPT_TYPE, 0));
    // A rating of 0 stands for "not rated" here. Without this check the test could pass on an
    // ordinary bad rating.
    ASSERT_EQ(km.GetKmRating(), 0);
    EXPECT_TRUE(VTestSheet::PolicySelects(L"с неудовлетворительной оценкой", km, 2, false));
}
