// The result lists of the main window under the test display: the rows and texts they show for oversteps,
// kilometres, control areas and rail gaps, their bands and separators, and the saved column widths.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <wx/fileconf.h>
#include <wx/frame.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "kesp/acquisition/VFileConfig.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/ui/VKespCtrlAreaList.h"
#include "kesp/ui/VKespKmList.h"
#include "kesp/ui/VKespOvrList.h"
#include "kesp/ui/VKespZazorList.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
// Fixes the speeds at 120/80, which the speed column is later compared with, and sets no
// restriction itself; a test that needs one calls Restrict before the overstep goes into a list.
boost::shared_ptr<VTestOverstep> Overstep(std::int32_t km, float m, int type, std::size_t degree)
{
    auto overstep = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    overstep->wayCoord = VWayCoord(km, m);
    overstep->kind = static_cast<std::uint32_t>(type);
    overstep->degree = degree;
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    return overstep;
}

// Restricts both speeds to 60, which a kilometre row shows as "60/60". For a degree 3 or 4 row
// this also moves the text from the warning colour to the error colour.
void Restrict(VTestOverstep& overstep)
{
    overstep.restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
}

// Gives the text as UTF-8, so that cells with Cyrillic text compare equal to the narrow literals
// of this file.
std::string Cell(const wxListCtrl& list, long row, int column)
{
    return list.GetItemText(row, column).utf8_string();
}

// Gives each test its own configuration, parent window and instruction. Lists read these, so a
// test that needs another setting or instruction puts it in force before it builds its list.
class KespLists : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // At 4, the highest setting, plain degree 2 oversteps are listed too. With a lower one
        // their rows would be missing and the row numbers the tests expect would shift.
        StartKespConfig(folder.Wide()).IndicateOvrs.value = 4;
        frame = new wxFrame(nullptr, wxID_ANY, "lists");
        instruction = std::make_unique<VInstructionGuard>(L"ЦП-515");
    }
    // The lists are children of the frame and go with it, which is why the tests create them with
    // new and hold plain pointers.
    void TearDown() override { DestroyMadeWindow(frame); }

    TempFolder folder;
    wxFrame* frame = nullptr;
    std::unique_ptr<VInstructionGuard> instruction;
};
} // namespace

TEST_F(KespLists, TheIndicationSettingDecidesWhichOverstepsAreListed)
{
    struct Case
    {
        // Used only in the trace, to tell which overstep and setting a failed row count belongs
        // to.
        const char* name;
        int type;
        std::size_t degree;
        bool close;
        bool restricting;
        // The lowest setting IndicateOvrs (0 to 4) from which it is listed; 5 never.
        int from;
    };
    // A restriction outweighs the degree: degree 2 alone is listed from 4, with a restriction from
    // 0. Being close to the upper degree lowers the setting by one: degree 3 goes from 2 to 1,
    // degree 2 from 4 to 3.
    const std::vector<Case> cases{
        {"degree 4", 1, 4, false, false, 0},          {"restricting degree 2", 1, 2, false, true, 0},
        {"type 29", 29, 1, false, false, 0},          {"type 45", 45, 0, false, false, 0},
        {"close degree 3", 1, 3, true, false, 1},     {"gap type 21", 21, 0, false, false, 1},
        {"gap type 22", 22, 2, false, false, 1},      {"degree 3", 1, 3, false, false, 2},
        {"close degree 2", 1, 2, true, false, 3},     {"degree 2", 1, 2, false, false, 4},
        {"degree 1", 1, 1, false, false, 5},
    };
    for (int setting = 0; setting <= 4; ++setting)
    {
        // Set before the list is built and left alone while rows are added, so each list sees one
        // setting only.
        GetKespConfig().IndicateOvrs.value = setting;
        auto* list = new VKespOvrList(frame, wxID_ANY);
        // Counts up over the cases of one setting. Settings 0 to 4 end with 4, 7, 8, 9 and 10
        // rows; the eleventh case, degree 1, never adds one.
        long expectedRows = 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at setting " + std::to_string(setting));
            auto overstep = Overstep(100, 5, c.type, c.degree);
            overstep->closeToUpper = c.close;
            if (c.restricting)
                Restrict(*overstep);
            list->AddOverstep(overstep);
            if (c.from <= setting)
                ++expectedRows;
            // Checked after every single overstep, so a wrongly listed one cannot be balanced by a
            // later one wrongly left out.
            EXPECT_EQ(list->GetItemCount(), expectedRows);
            EXPECT_EQ(list->GetOverstepCount(), static_cast<std::size_t>(expectedRows));
        }
        list->Destroy();
    }
}

TEST_F(KespLists, OverstepRowsShowTheirTextsColoursAndBandsAndSeparatorsHoldNoOverstep)
{
    auto* list = new VKespOvrList(frame, 127);
    EXPECT_EQ(list->GetColumnCount(), 10);
    EXPECT_EQ(list->GetMinSize().GetWidth(), 790);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list->GetColumn(9, header);
    EXPECT_EQ(header.GetText().utf8_string(), "примечания");
    EXPECT_EQ(header.GetWidth(), 150);

    // Five oversteps and a separator follow, as rows 0 to 5: three on kilometre 123, one on 124,
    // the separator as row 4, then 124 again.
    auto restricting = Overstep(123, 456.6f, 1, 3);
    Restrict(*restricting);
    restricting->AddComment(L"мост");
    auto excluded = Overstep(123, 700, 1, 2);
    Restrict(*excluded);
    excluded->Exclude(L"исключено");
    auto third = Overstep(123, 900, 1, 3);
    auto nextKm = Overstep(124, 10, 1, 4);
    auto afterSeparator = Overstep(124, 20, 1, 2);
    list->AddOverstep(restricting);
    list->AddOverstep(excluded);
    list->AddOverstep(third);
    list->AddOverstep(nextKm);
    list->AddSeparator();
    list->AddOverstep(afterSeparator);
    // Stops the test on a wrong count, since everything below addresses rows by number.
    ASSERT_EQ(list->GetItemCount(), 6);

    EXPECT_EQ(Cell(*list, 0, 0), "123");
    // The metre is rounded to the nearest whole one: 456.6 gives 457.
    EXPECT_EQ(Cell(*list, 0, 1), "457");
    EXPECT_EQ(Cell(*list, 0, 2), WStringToUtf8(restricting->GetTypeText()));
    EXPECT_EQ(Cell(*list, 0, 5), "3");
    EXPECT_EQ(Cell(*list, 0, 7), "120/80");
    EXPECT_EQ(Cell(*list, 0, 8), WStringToUtf8(restricting->GetRestrictionSpeedsText()));
    // Without this the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(Cell(*list, 0, 8).empty());
    EXPECT_EQ(Cell(*list, 0, 9), "мост");
    // An excluded restricting overstep: no restriction shown, no degree.
    EXPECT_EQ(Cell(*list, 1, 8), "");
    EXPECT_EQ(Cell(*list, 1, 5), "");
    // A separator fills all ten columns with dashes.
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(Cell(*list, 4, column), "-----");

    const VThemeColours& colours = list->GetColours();
    // A restricting degree-3 overstep in the error colour, a plain degree 3 or 4 in the warning colour.
    EXPECT_EQ(list->GetRowTextColour(0), colours.GetColour(0));
    EXPECT_EQ(list->GetRowTextColour(2), colours.GetColour(1));
    EXPECT_EQ(list->GetRowTextColour(3), colours.GetColour(1));
    // Row 5 is a plain degree 2 overstep and keeps the ordinary text colour.
    EXPECT_EQ(list->GetRowTextColour(5), colours.GetColour(3));
    // One kilometre is one band; the next kilometre and the row after a separator start a new one.
    const wxColour first = colours.GetColour(5);
    const wxColour second = colours.GetColour(6);
    // If the theme gave both bands one colour, the checks below would pass without showing any
    // banding.
    ASSERT_NE(first, second);
    EXPECT_EQ(list->GetRowBackground(0), first);
    EXPECT_EQ(list->GetRowBackground(1), first);
    EXPECT_EQ(list->GetRowBackground(2), first);
    EXPECT_EQ(list->GetRowBackground(3), second);
    // Row 5 is on kilometre 124 like row 3, yet has the other band: the separator between them
    // switches it, and with two colours the third band is the first colour again.
    EXPECT_EQ(list->GetRowBackground(5), first);

    // The details of a row find its overstep; a separator has none.
    EXPECT_TRUE(list->Select(3));
    EXPECT_EQ(list->GetSelectedRow(), 3);
    EXPECT_EQ(list->GetOverstep(3), nextKm);
    EXPECT_EQ(list->GetOverstep(5), afterSeparator);
    // Row 3 was selected just before. Trying to select the separator fails and also drops that
    // selection, so no details of an earlier row stay behind.
    EXPECT_FALSE(list->Select(4));
    EXPECT_EQ(list->GetSelectedRow(), -1);
    // Row 6 is one past the last row.
    EXPECT_FALSE(list->Select(6));

    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetOverstepCount(), 0U);
    // After Clear the former row numbers are out of range and give null.
    EXPECT_EQ(list->GetOverstep(0), nullptr);
}

// A row shown ahead to a standing car, which the ride then places elsewhere, shows the ride's row in its own place;
// one withdrawn goes, the rows after it moving up with their oversteps and the selection with them; an overstep no
// row shows is no row to replace.
TEST_F(KespLists, ARowShownAheadIsReplacedInItsPlaceOrWithdrawn)
{
    auto* list = new VKespOvrList(frame, wxID_ANY);
    auto before = Overstep(8, 700, 1, 2);
    auto ahead = Overstep(8, 797, 1, 3);
    auto after = Overstep(8, 900, 1, 2);
    auto withdrawn = Overstep(9, 10, 1, 2);
    auto last = Overstep(9, 50, 1, 2);
    // Rows 0 to 4 in this order, all on setting 4, where degree 2 is listed.
    for (const auto& overstep : {before, ahead, after, withdrawn, last})
        list->AddOverstep(overstep);
    // Three things differ from the row shown ahead: the metre (803 for 797), the degree and the
    // restriction. The cell, the colour and the overstep behind row 1 must all follow.
    auto ride = Overstep(8, 803, 1, 4);
    Restrict(*ride);
    EXPECT_TRUE(list->ReplaceOverstep(ahead, ride));
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetOverstep(1), ride);
    EXPECT_EQ(Cell(*list, 1, 1), "803");
    EXPECT_EQ(list->GetRowTextColour(1), list->GetColours().GetColour(0));
    // The neighbour keeps its row: a replacement neither inserts nor removes one.
    EXPECT_EQ(list->GetOverstep(2), after);

    // The last row is selected because it lies behind the one withdrawn next. Row 3 goes, so the
    // selection must move from 4 to 3 to stay on the same overstep.
    EXPECT_TRUE(list->Select(4));
    // A null replacement means withdrawal.
    EXPECT_TRUE(list->ReplaceOverstep(withdrawn, nullptr));
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetOverstepCount(), 4U);
    EXPECT_EQ(list->GetOverstep(3), last);
    EXPECT_EQ(Cell(*list, 3, 1), "50");
    EXPECT_EQ(list->GetSelectedRow(), 3);
    EXPECT_EQ(list->GetOverstep(4), nullptr);

    // Both oversteps left the list above, one replaced and one withdrawn, so neither is found
    // again and the four rows stay untouched.
    EXPECT_FALSE(list->ReplaceOverstep(ahead, ride));
    EXPECT_FALSE(list->ReplaceOverstep(withdrawn, nullptr));
    EXPECT_EQ(list->GetItemCount(), 4);

    // The control areas alike.
    auto* areas = new VKespCtrlAreaList(frame, wxID_ANY);
    // Four areas here, as rows 0 to 3, without the one at metre 900. Withdrawing row 2 therefore
    // brings the last area from 3 to 2.
    for (const auto& area : {before, ahead, withdrawn, last})
        areas->AddControlArea(area);
    EXPECT_TRUE(areas->ReplaceControlArea(ahead, ride));
    EXPECT_EQ(areas->GetArea(1), ride);
    EXPECT_EQ(Cell(*areas, 1, 1), "803");
    EXPECT_TRUE(areas->ReplaceControlArea(withdrawn, nullptr));
    ASSERT_EQ(areas->GetItemCount(), 3);
    EXPECT_EQ(areas->GetArea(2), last);
    EXPECT_FALSE(areas->ReplaceControlArea(withdrawn, nullptr));
}

TEST_F(KespLists, PenaltiesAreADashUnderCP617)
{
    // In force before the list is built and until the test ends, over the ЦП-515 of the fixture.
    VInstructionGuard cp617(L"ЦП-617");
    auto* list = new VKespOvrList(frame, wxID_ANY);
    auto overstep = Overstep(5, 0, 1, 3);
    // A penalty other than zero, so the dash cannot come from there being nothing to show.
    overstep->penalty = 40;
    list->AddOverstep(overstep);
    EXPECT_EQ(Cell(*list, 0, 6), "-");
}

namespace
{
// Builds a kilometre with the speeds 120/80 and three frames. The oversteps are held by shared
// pointer, so the kilometre and the test refer to the same objects.
std::shared_ptr<VKESPKmData> Km(std::int32_t number, const std::wstring& distance, const std::wstring& pchu,
                                std::initializer_list<VBasicOverstepPtr> oversteps)
{
    auto km = std::make_shared<VKESPKmData>();
    km->km = number;
    // Tests that rate a kilometre under another instruction overwrite this before adding it to a
    // list.
    km->instruction = 1;
    km->pchName = distance;
    km->pchuNum = pchu;
    km->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    // Only the first and last frame give the measured length: 998.6 - 3 = 995.6 m, which the
    // distance column shows as 996.
    for (double coord : {1000.0 * number + 3, 1000.0 * number + 120, 1000.0 * number + 998.6})
    {
        auto frame = boost::make_shared<VKmFrameRecord>();
        frame->absCoord = coord;
        km->frames.push_back(frame);
    }
    for (const VBasicOverstepPtr& overstep : oversteps)
        km->oversteps.push_back(overstep);
    return km;
}
} // namespace

// A kilometre row shown ahead to a standing car shows the ride's kilometre in its place once the ride gives it;
// a kilometre no row shows is no row to replace.
TEST_F(KespLists, AKilometreRowShownAheadShowsTheRidesKilometreInItsPlace)
{
    auto* list = new VKespKmList(frame, 131);
    auto restricting = Overstep(7, 300, 1, 4);
    Restrict(*restricting);
    // Shown without oversteps, while the ride's kilometre 7 has a restricting one. The amount "1"
    // and the speeds "60/60" can thus only come from the replacement.
    const auto shown = Km(7, L"ПЧ-1", L"ПЧУ-2", {});
    list->AddKm(Km(6, L"ПЧ-1", L"ПЧУ-2", {}));
    list->AddKm(shown);
    list->AddKm(Km(8, L"ПЧ-1", L"ПЧУ-2", {}));
    const auto ride = Km(7, L"ПЧ-1", L"ПЧУ-2", {restricting});
    EXPECT_TRUE(list->ReplaceKm(*shown, *ride));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(*list, 1, 0), "7");
    EXPECT_EQ(Cell(*list, 1, 4), "1");
    EXPECT_EQ(Cell(*list, 1, 6), "60/60");
    EXPECT_EQ(Cell(*list, 1, 7), WStringToUtf8(GetKmMarkText(*ride)));
    EXPECT_EQ(Cell(*list, 2, 0), "8");
    // Kilometre 9 was never added.
    EXPECT_FALSE(list->ReplaceKm(*Km(9, L"ПЧ-1", L"ПЧУ-2", {}), *ride));
    list->Clear();
    // Kilometre 7 had a row until Clear; afterwards it is as unknown as kilometre 9.
    EXPECT_FALSE(list->ReplaceKm(*ride, *shown));
}

// A kilometre row shown ahead that the ride does not keep goes, the rows after it moving up; one no row shows is no
// row to remove.
TEST_F(KespLists, AKilometreRowShownAheadThatTheRideDoesNotKeepIsRemoved)
{
    auto* list = new VKespKmList(frame, 131);
    const auto shown = Km(7, L"ПЧ-1", L"ПЧУ-2", {});
    list->AddKm(Km(6, L"ПЧ-1", L"ПЧУ-2", {}));
    list->AddKm(shown);
    list->AddKm(Km(8, L"ПЧ-1", L"ПЧУ-2", {}));
    EXPECT_TRUE(list->RemoveKm(*shown));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Cell(*list, 0, 0), "6");
    EXPECT_EQ(Cell(*list, 1, 0), "8");
    // The row is already gone, so a second removal finds nothing.
    EXPECT_FALSE(list->RemoveKm(*shown));
    // Both kilometres are built afresh here and neither is the object that was added. The row is
    // still found, so it is matched by what the kilometre holds, not by its address. It also shows
    // that row 8 can be found after moving up.
    EXPECT_TRUE(list->ReplaceKm(*Km(8, L"ПЧ-1", L"ПЧУ-2", {}), *Km(8, L"ПЧ-1", L"ПЧУ-2", {})));
    EXPECT_EQ(list->GetItemCount(), 2);
}

// The car running back over a kilometre it measured in the section before is shown it ahead again, of the same number
// and start: the ride's kilometre takes the place of the row shown in the section the car is in, or withdraws it,
// and the row of the section before stays as it was.
TEST_F(KespLists, AKilometreShownAheadAfterTheCarTurnsBackIsReplacedInTheSectionItIsShownIn)
{
    auto* list = new VKespKmList(frame, 131);
    auto restricting = Overstep(7, 300, 1, 4);
    Restrict(*restricting);
    // Has a restricting overstep, unlike the kilometre that replaces the later row. If the
    // replacement hit this row, its amount in column 4 would change.
    list->AddKm(Km(7, L"ПЧ-1", L"ПЧУ-2", {restricting}));
    const std::string before = Cell(*list, 0, 4);
    list->AddSeparator();
    const auto shown = Km(7, L"ПЧ-1", L"ПЧУ-2", {});
    list->AddKm(shown);
    const auto ride = Km(7, L"ПЧ-1", L"ПЧУ-2", {});
    EXPECT_TRUE(list->ReplaceKm(*shown, *ride));
    // The rows are now the old kilometre, the separator and the replaced kilometre.
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(*list, 0, 4), before);
    EXPECT_EQ(Cell(*list, 2, 0), "7");
    // Added as a fourth row and taken out again, so the count returns to 3 and the row before the
    // separator keeps its amount.
    const auto again = Km(7, L"ПЧ-1", L"ПЧУ-2", {restricting});
    list->AddKm(again);
    EXPECT_TRUE(list->RemoveKm(*again));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(*list, 0, 0), "7");
    EXPECT_EQ(Cell(*list, 0, 4), before);
    EXPECT_EQ(Cell(*list, 2, 0), "7");
}

TEST_F(KespLists, KilometreRowsShowAmountsRestrictionsMarksNotesAndTheirDistance)
{
    auto* list = new VKespKmList(frame, 131);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list->GetColumn(5, header);
    // The header names the three sums under ЦП-515; under ЦП-617 the same column has a shorter
    // title and is 100 wide.
    EXPECT_EQ(header.GetText().utf8_string(), "баллы (грк/крв/доп)");
    EXPECT_EQ(header.GetWidth(), 250);

    auto degree2 = Overstep(7, 100, 1, 2);
    auto degree3 = Overstep(7, 200, 1, 3);
    auto restricting = Overstep(7, 300, 1, 4);
    Restrict(*restricting);
    // Types 53 and 54 have no degree here; they appear in the notes column as "Ш10" and "К100".
    auto w10 = Overstep(7, 400, 53, 0);
    auto k100 = Overstep(7, 500, 54, 0);
    const auto plain = Km(6, L"ПЧ-1", L"ПЧУ-2", {});
    const auto busy = Km(7, L"ПЧ-1", L"ПЧУ-2", {degree2, degree3, restricting, w10, k100});
    const auto other = Km(8, L"ПЧ-3", L"ПЧУ-1", {});
    list->AddKm(plain);
    list->AddKm(busy);
    list->AddKm(other);
    ASSERT_EQ(list->GetItemCount(), 3);

    EXPECT_EQ(Cell(*list, 1, 0), "7");
    EXPECT_EQ(Cell(*list, 1, 1), std::to_string(degree2->GetAmount()));
    EXPECT_EQ(Cell(*list, 1, 2), std::to_string(degree3->GetAmount()));
    // Of the five oversteps only the restricting one counts here.
    EXPECT_EQ(Cell(*list, 1, 4), "1");
    EXPECT_EQ(Cell(*list, 1, 6), "60/60");
    EXPECT_EQ(Cell(*list, 1, 8), "Ш10 К100");
    EXPECT_EQ(Cell(*list, 0, 8), "");
    // The number in brackets is the measured length, 996 for the frames that Km builds.
    EXPECT_EQ(Cell(*list, 0, 9), "ПЧ-1/ПЧУ-2 (996)");
    EXPECT_EQ(Cell(*list, 1, 7), WStringToUtf8(GetKmMarkText(*busy)));
    // The total and the three sums of the sets.
    EXPECT_EQ(Cell(*list, 0, 5), WStringToUtf8(std::to_wstring(GetTotalPenalty(*plain)) + L" (" +
                                               std::to_wstring(GetMainPenalty(*plain)) + L"/" +
                                               std::to_wstring(GetCurvePenalty(*plain)) + L"/" +
                                               std::to_wstring(GetExtraPenalty(*plain)) + L")"));
    // One distance and ПЧУ is one band.
    EXPECT_EQ(list->GetRowBackground(0), list->GetRowBackground(1));
    // Kilometre 8 belongs to another distance and ПЧУ, so the band changes although the kilometres
    // follow one another.
    EXPECT_NE(list->GetRowBackground(1), list->GetRowBackground(2));
}

TEST_F(KespLists, KilometreMarksAndTheScoreColumnUnderCP617)
{
    // Under ЦДИ-436/р a km with a restricting main-geometry overstep is rated 2, one without oversteps 5.
    auto* rated = new VKespKmList(frame, wxID_ANY);
    auto restricting = Overstep(3, 10, 1, 4);
    Restrict(*restricting);
    for (const auto& km : {Km(3, L"ПЧ", L"1", {restricting}), Km(4, L"ПЧ", L"1", {})})
    {
        // The rating follows the instruction stored in the kilometre, not the one in force, which
        // is still ЦП-515. It must be set before AddKm, which fills the row.
        km->instruction = 2;
        rated->AddKm(km);
    }
    EXPECT_EQ(Cell(*rated, 0, 7), "Неуд.");
    EXPECT_EQ(rated->GetRowTextColour(0), rated->GetColours().GetColour(0));
    EXPECT_EQ(Cell(*rated, 1, 7), "Отл.");
    EXPECT_EQ(rated->GetRowTextColour(1), rated->GetColours().GetColour(3));

    VInstructionGuard cp617(L"ЦП-617");
    // A second list is needed: the title and width of the score column depend on the instruction
    // in force when the list is built.
    auto* list = new VKespKmList(frame, wxID_ANY);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list->GetColumn(5, header);
    EXPECT_EQ(header.GetText().utf8_string(), "баллы");
    EXPECT_EQ(header.GetWidth(), 100);
    const auto km = Km(9, L"ПЧ", L"1", {});
    km->instruction = 3;
    list->AddKm(km);
    EXPECT_EQ(Cell(*list, 0, 5), std::to_string(km->GetKmScore()));
    // A km rated 5 keeps the text colour.
    ASSERT_EQ(km->GetKmRating(), 5);
    EXPECT_EQ(Cell(*list, 0, 7), "Отл.");
    EXPECT_EQ(list->GetRowTextColour(0), list->GetColours().GetColour(3));
}

TEST_F(KespLists, ControlAreasShowValueNormAndDelta)
{
    auto* list = new VKespCtrlAreaList(frame, 133);
    auto area = Overstep(11, 250.4f, 1, 0);
    // Values are shown with two decimals and the delta is value minus norm: 12.345 - 10 = 2.345,
    // shown as 2.35.
    area->value = 12.345;
    area->norma = 10;
    area->AddComment(L"в норме");
    list->AddControlArea(area);
    EXPECT_EQ(Cell(*list, 0, 0), "11");
    EXPECT_EQ(Cell(*list, 0, 1), "250");
    EXPECT_EQ(Cell(*list, 0, 3), "12.35");
    EXPECT_EQ(Cell(*list, 0, 4), "10.00");
    EXPECT_EQ(Cell(*list, 0, 5), "2.35");
    EXPECT_EQ(Cell(*list, 0, 6), "в норме");
    EXPECT_EQ(list->GetArea(0), area);
}

TEST_F(KespLists, GapsOfBothRailsWithinAMetreShareARowAndTheLastGapIsShown)
{
    // Side -1 is the left rail and 1 the right one; a gap with side 0 gives no row.
    struct Gap
    {
        std::int32_t side;
        float value;
        double coord;
    };
    struct Case
    {
        const char* name;
        std::vector<Gap> gaps;
        // Per row: left, right, step.
        std::vector<std::vector<std::string>> rows;
    };
    // Gaps of opposite rails share a row when less than a metre apart, whichever comes first: 0.8
    // m pairs, 1.5 m does not. The step is the rounded distance from the row before, so 1.5 m
    // gives "2" and 0.6 m gives "1"; the first row has none.
    const std::vector<Case> cases{
        {"left then right 0.8 m on", {{-1, 12, 1000.0}, {1, 8, 1000.8}}, {{"12", "8", ""}}},
        {"left then right 1.5 m on", {{-1, 12, 1000.0}, {1, 8, 1001.5}}, {{"12", "", ""}, {"", "8", "2"}}},
        {"two left gaps 0.6 m apart", {{-1, 12, 1000.0}, {-1, 9, 1000.6}}, {{"12", "", ""}, {"9", "", "1"}}},
        {"a pair, then a single last gap",
         {{1, 7, 2000.0}, {-1, 6, 2000.4}, {-1, 15, 2025.0}},
         {{"6", "7", ""}, {"15", "", "25"}}},
        {"a side of 0 is ignored", {{0, 5, 10.0}, {1, 4, 12.0}}, {{"", "4", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* list = new VKespZazorList(frame, 132);
        for (const Gap& gap : c.gaps)
        {
            VKespGapRecord record;
            record.side = gap.side;
            record.value = gap.value;
            record.coord = gap.coord;
            record.dpp = static_cast<std::int32_t>(gap.coord * 4);
            // Every record gets metre 123.6, so each row must show 124 whatever the gaps are.
            record.wayCoord = VWayCoord(static_cast<std::int32_t>(gap.coord / 1000), 123.6f);
            list->AddGap(record);
        }
        // Checked straight after the last gap, which must already have its row although a partner
        // for it could still come.
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(c.rows.size()));
        for (std::size_t row = 0; row < c.rows.size(); ++row)
        {
            SCOPED_TRACE(row);
            const long r = static_cast<long>(row);
            EXPECT_EQ(Cell(*list, r, 1), "124");
            EXPECT_EQ(Cell(*list, r, 2), c.rows[row][0]);
            EXPECT_EQ(Cell(*list, r, 3), c.rows[row][1]);
            EXPECT_EQ(Cell(*list, r, 4), c.rows[row][2]);
        }
        list->Destroy();
    }
}

TEST_F(KespLists, APairKeepsThePlaceOfItsFirstGapAndAClearStartsAfresh)
{
    auto* list = new VKespZazorList(frame, 132);
    VKespGapRecord left;
    left.side = -1;
    left.value = 11.6f;
    left.coord = 500;
    left.dpp = 2000;
    left.wayCoord = VWayCoord(1, 500);
    left.moveDirection = 1;
    left.carOrientation = -1;
    // A copy, changed below in side, value, coordinate, dpp and direction. At 500.9 it is 0.9 m
    // from the left gap and joins its row, and the differing fields show whose values the row
    // keeps.
    VKespGapRecord right = left;
    right.side = 1;
    right.value = 3;
    right.coord = 500.9;
    right.dpp = 2004;
    right.moveDirection = 0;
    list->AddGap(left);
    list->AddGap(right);
    const VKespGapRow* row = list->GetGapRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->left, 11.6f);
    EXPECT_FLOAT_EQ(row->right, 3);
    EXPECT_EQ(row->dpp, 2000U);
    EXPECT_DOUBLE_EQ(row->coord, 500);
    EXPECT_EQ(row->moveDirection, 1);
    // Rounding is for display only: the cell shows 12 while the row still holds 11.6.
    EXPECT_EQ(Cell(*list, 0, 2), "12");
    EXPECT_EQ(Cell(*list, 0, 5), "2000");

    list->AddSeparator();
    // The separator takes row 1 but has no gap behind it.
    EXPECT_EQ(list->GetGapRow(1), nullptr);
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetGapCount(), 0U);
    // If the list still remembered the gap at 500, this one would show a step of 8500; after Clear
    // it is a first row again and shows none.
    left.coord = 9000;
    list->AddGap(left);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(Cell(*list, 0, 4), "");
}

TEST_F(KespLists, ColumnWidthsAreSavedAndRestoredFromTheFirstMissingKeyOn)
{
    auto* saved = new VKespKmList(frame, wxID_ANY);
    saved->SetColumnWidth(0, 77);
    saved->SetColumnWidth(1, 10);
    const fs::path file = folder.Path() / ".kespgeometry";
    {
        wxFileConfig config(wxEmptyString, wxEmptyString, platform::ToWide(file), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        SaveListColumnWidths(*saved, config, L"KmList");
        // Puts the file on disk before VFileConfig reads it below.
        config.Flush();
    }
    VFileConfig geometry(platform::ToWide(file));
    // Each column has its own key, the list name followed by the column number. Column 9 was not
    // touched and is saved with its initial width of 200.
    EXPECT_EQ(GetTextRef(geometry.tree, L"KmList_0"), L"77");
    EXPECT_EQ(GetTextRef(geometry.tree, L"KmList_9"), L"200");

    auto* restored = new VKespKmList(frame, wxID_ANY);
    RestoreListColumnWidths(*restored, geometry.tree, L"KmList");
    EXPECT_EQ(restored->GetColumnWidth(0), 77);
    // A stored width below 25 gives 25.
    EXPECT_EQ(restored->GetColumnWidth(1), 25);

    // Column 3 missing (or not a text): it and every later column keep their widths.
    for (bool missing : {true, false})
    {
        SCOPED_TRACE(missing);
        VTagTree tree;
        // Column 4 has a stored width in both passes. It still keeps its 50, since restoring ends
        // at column 3 and does not skip over it.
        for (int column : {0, 1, 2, 4})
            tree.SetString(L"KmList_" + std::to_wstring(column), L"90");
        if (!missing)
            tree.SetInt(L"KmList_3", 90);
        auto* partly = new VKespKmList(frame, wxID_ANY);
        RestoreListColumnWidths(*partly, tree, L"KmList");
        EXPECT_EQ(partly->GetColumnWidth(2), 90);
        EXPECT_EQ(partly->GetColumnWidth(3), 50);
        EXPECT_EQ(partly->GetColumnWidth(4), 50);
    }
}

TEST_F(KespLists, APositionRowShowsItsTextKilometreAndMetre)
{
    auto* list = new VKespListCtrl(frame, wxID_ANY);
    list->InsertColumn(0, "объект");
    list->InsertColumn(1, "км");
    list->InsertColumn(2, "м");
    // The text, the kilometre and the metre go into columns 0, 1 and 2, so these must exist first.
    // Metre 17.5 is rounded up to 18.
    list->AddTextAtPosition(L"Мост", VWayCoord(44, 17.5f));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(Cell(*list, 0, 0), "Мост");
    EXPECT_EQ(Cell(*list, 0, 1), "44");
    EXPECT_EQ(Cell(*list, 0, 2), "18");
    // The kilometre is also kept as the data of the row.
    EXPECT_EQ(list->GetRowData(0), 44);
}

TEST_F(KespLists, ABatchShowsEveryRowAndScrollsOnceToTheLast)
{
    auto* list = new VKespOvrList(frame, wxID_ANY);
    list->SetSize(790, 200);
    // The window must be on the display for the list to have a visible page to scroll.
    frame->Show();
    {
        // The inner block sets the length of the batch: its end hands the collected rows to the
        // control.
        VKespListBatch batch(*list);
        for (int i = 0; i < 500; ++i)
            list->AddOverstep(Overstep(100 + i / 10, static_cast<float>(i), 1, 4));
        // The control learns of the rows when the batch ends.
        EXPECT_EQ(list->GetItemCount(), 0);
        // The list's own count already has the rows that the control does not know of yet.
        EXPECT_EQ(list->GetRowCount(), 500);
    }
    EXPECT_EQ(list->GetItemCount(), 500);
    EXPECT_EQ(Cell(*list, 499, 1), "499");
    // Lets pending window events run before the scroll position is read.
    PumpEvents();
    // The first visible row plus the rows of a page must reach the end: with 10 rows a page, the
    // top row is 489 or later.
    EXPECT_GE(list->GetTopItem() + list->GetCountPerPage(), 499);
}

TEST_F(KespLists, NewRowsDoNotMoveAListTheUserWorksInAndDoOnceTheFocusLeaves)
{
    auto* list = new VKespOvrList(frame, wxID_ANY);
    // Only there to take the focus away from the list later.
    auto* other = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 300), wxSize(100, 50));
    list->SetSize(790, 200);
    frame->Show();
    frame->Raise();
    for (int i = 0; i < 5; ++i)
        list->AddOverstep(Overstep(100, static_cast<float>(i), 1, 4));
    list->SetFocus();
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents();
    // Without the focus the list would follow its new rows, and the check of the top row below
    // would mean nothing.
    ASSERT_TRUE(list->HasFocus());
    for (int i = 5; i < 300; ++i)
        list->AddOverstep(Overstep(100, static_cast<float>(i), 1, 4));
    PumpEvents();
    // The 295 rows added meanwhile have not moved the view from the selected row.
    EXPECT_EQ(list->GetTopItem(), 0);
    other->SetFocus();
    PumpEvents();
    // Losing the focus is followed by one more row, number 300, and the list is then expected at
    // its end.
    list->AddOverstep(Overstep(101, 0, 1, 4));
    PumpEvents();
    EXPECT_GE(list->GetTopItem() + list->GetCountPerPage(), 300);
}
