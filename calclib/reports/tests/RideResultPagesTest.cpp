/*
 * Writes single messages into the result pages of a ride and reads the files back, checking names,
 * heads, rows and feet. The first message for a page creates it with its head, later ones add
 * rows, and WriteRideResultPages puts the foot on the pages that exist. Rows therefore come first
 * and closing last. The row count starts at the opening of the table body and needs no foot, so it
 * works on open and closed pages alike. The heads draw on the installed track situation, which has
 * to be in place before the first write.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"

namespace
{
// For messages that are not about an overstep; those are built with OfOverstep. The default place,
// 100 km 0 m, serves the tests that do not look at the coordinate.
VKespMessageData Event(std::int32_t kind, const std::wstring& text, VWayCoord at = {100, 0})
{
    VKespMessageData message;
    message.kind = kind;
    message.text = text;
    message.wayCoord = at;
    return message;
}

// The test framework builds a new fixture for each test, so pages of one test are not seen by
// another and the files in the folder can be counted exactly.
class RideResultPages : public testing::Test
{
protected:
    void SetUp() override { InstallRideSituation(); }

    void Write(const VKespMessageData& message) { WriteRideResultPage(message, folder.Wide(), L"ride", nullptr); }
    std::filesystem::path Page(const wchar_t* suffix) const
    {
        return folder.Path() / platform::ToPath(L"ride" + std::wstring(suffix));
    }

    TempFolder folder;
};
} // namespace

TEST_F(RideResultPages, EveryMessageBecomesARowOfThePageOfItsKindAndGroup)
{
    Write(Event(MESSAGE_APRINFO_EVENT, L"Мост - конец"));
    Write(Event(MESSAGE_APRINFO_EVENT, L"Километр 104: 1100 м"));
    Write(Event(MESSAGE_MARK, L"Стрелка"));
    // Nine oversteps, with group 1 given twice so that a page has to take a second row. They must
    // reappear as 2 + 2 + 1 + 4 rows on the four overstep pages below.
    for (int group : {1, 1, 5, 6, 2, 0, 3, 4, 8})
        Write(VKespMessageData::OfOverstep(Grouped(group)));
    // Neither the empty kind nor the on-board end of ride is written anywhere.
    Write(Event(MESSAGE_NONE, L"x"));
    Write(Event(MESSAGE_END_OF_RIDE, L"x"));

    const std::map<std::wstring, std::size_t> rows{
        {L"_aprinfo_log.html", 2}, {L"_marks.html", 1},     {L"_ovr_geometry.html", 2},
        {L"_ovr_express.html", 2}, {L"_ovr_extra.html", 1}, {L"_ovr_service.html", 4},
    };
    // Going through the whole page table rather than the expected rows also proves that pages
    // without a message were not created.
    for (const VRideResultPage& page : RIDE_RESULT_PAGES)
    {
        SCOPED_TRACE(page.suffix);
        const auto it = rows.find(page.suffix);
        if (it == rows.end())
        {
            EXPECT_FALSE(std::filesystem::exists(Page(page.suffix)));
            continue;
        }
        // Read before closing: the head must already be complete, and present once however many
        // rows followed it.
        const std::wstring text = ReadPage(Page(page.suffix));
        EXPECT_EQ(text.rfind(L"<!DOCTYPE html>\r\n", 0), 0u);
        EXPECT_EQ(CountOf(text, L"<title>" + std::wstring(page.title) + L"</title>"), 1u);
        EXPECT_EQ(CountOf(text, L"<h3>" + std::wstring(page.title) + L"</h3>\r\n\r\n"), 1u);
        EXPECT_EQ(CountOf(text, L"<p><strong>Направление:</strong> 10101 (Москва - Тверь)<br>\r\n"
                                L"<strong>Путь:</strong> 1<br>\r\n"),
                  1u);
        EXPECT_EQ(CountOf(text, L"<tbody>"), 1u);
        EXPECT_EQ(BodyRows(text), it->second);
    }
    // The six pages of the map and nothing else, which would also reveal a file under a name
    // outside the page table.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 6);

    // Closing must leave the rows in place and add the foot directly after the last of them.
    WriteRideResultPages(folder.Wide(), L"ride");
    for (const auto& [suffix, count] : rows)
    {
        const std::wstring text = ReadPage(Page(suffix.c_str()));
        EXPECT_EQ(CountOf(text, L"</tbody></table>"), 1u) << suffix;
        EXPECT_TRUE(text.ends_with(L"</tr>\r\n</tbody></table>\r\n</body>\r\n</html>\r\n\r\n")) << suffix;
    }
    // No kilometre was written, and closing does not create a page for it.
    EXPECT_FALSE(std::filesystem::exists(Page(L"_kmresult.html")));
}

TEST_F(RideResultPages, EventRowsShowTheRoundedWayCoordinateAndTheEscapedText)
{
    // 345.6 m must be shown as 346 m. The text holds angle brackets, an ampersand and quotes,
    // which would break the markup if they were written as they are.
    Write(Event(MESSAGE_MARK, L"<b>Мост & \"Ока\"</b>", {12, 345.6f}));
    const std::wstring text = ReadPage(Page(L"_marks.html"));
    EXPECT_EQ(CountOf(text, L"</p><table><thead><tr><th>координата</th><th>событие</th></thead><tbody>\r\n"
                            L"<tr><td>12 км 346 м</td><td class=left>&lt;b&gt;Мост &amp; &quot;Ока&quot;&lt;/b&gt;"
                            L"</td></tr>\r\n"),
              1u);
}

TEST_F(RideResultPages, AnExcludedOverstepShowsNoPointsAndNoRestrictionButItsOrderSpeeds)
{
    // Coordinate 1500 gives the way coordinate 101 km 500 m, since the helper takes 1000 m off;
    // the rows below begin with it.
    auto overstep = Grouped(OVERSTEP_GROUP_MAIN, 1500);
    overstep->speeds = VSpeeds(120, 80);
    overstep->restrictionSpeeds = VSpeeds(60, 60);
    overstep->penalty = 50;
    overstep->AddComment(L"<мост>");
    Write(VKespMessageData::OfOverstep(overstep));
    // The same object is written before and after the exclusion, so the two rows can differ only
    // by what the exclusion changes.
    overstep->Exclude(L"исключено");
    Write(VKespMessageData::OfOverstep(overstep));

    const std::wstring text = ReadPage(Page(L"_ovr_geometry.html"));
    EXPECT_EQ(CountOf(text, L"<table><thead><tr><th>координата</th><th>префикс</th><th>тип</th><th>разм</th>"
                            L"<th>длина</th><th>к-во</th><th>степ</th><th>баллы</th><th>приказ</th><th>огр-е</th>"
                            L"<th>примечания</th></tr></thead><tbody>\r\n"),
              1u);
    // These texts are taken after the exclusion and yet must match both rows, so type, value,
    // length, amount and degree are not touched by it.
    const std::wstring head = L"<tr><td>101 км 500 м</td><td></td><td class=left>" + overstep->GetTypeText() +
                              L"</td><td>" + overstep->GetValueText() + L"</td><td>" + overstep->GetLengthText() +
                              L"</td><td>" + overstep->GetAmountText() + L"</td><td class=left>" +
                              overstep->GetDegreeText() + L"</td>";
    // The order speeds stand in both rows; the exclusion blanks the points before them and the
    // restriction after them.
    const std::wstring speeds = L"<td>" + VSpeeds(120, 80).ToText() + L"</td>";
    EXPECT_EQ(CountOf(text, head + L"<td>50</td>" + speeds + L"<td>60/60</td><td class=left>&lt;мост&gt;</td></tr>"),
              1u);
    // The match stops at the opening of the remarks cell, leaving the remarks of an excluded
    // overstep open.
    EXPECT_EQ(CountOf(text, head + L"<td>&nbsp;</td>" + speeds + L"<td>&nbsp;</td><td class=left>"), 1u);
}

TEST_F(RideResultPages, RideNamesCannotLeaveTheFolder)
{
    const std::filesystem::path inner = folder.Path() / "inner";
    // The folder has to be made first, as writing into a missing one is an error.
    std::filesystem::create_directories(inner);
    // The name tries to climb to the parent folder and holds separators. The leading "../" becomes
    // two underscores, the slash and the colon one each, giving "__a_b_c".
    WriteRideResultPage(Event(MESSAGE_MARK, L"Пикет"), platform::ToWide(inner), L"../a/b:c", nullptr);
    WriteRideResultPages(platform::ToWide(inner), L"../a/b:c");
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(inner))
        names.push_back(platform::ToWide(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::wstring>{L"__a_b_c_marks.html"});
    // The parent still holds just the inner folder, so nothing was written beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(RideResultPages, ASecondCloseAddsNoSecondFoot)
{
    Write(Event(MESSAGE_MARK, L"Пикет"));
    Write(VKespMessageData::OfOverstep(Grouped(OVERSTEP_GROUP_EXTRA)));
    WriteRideResultPages(folder.Wide(), L"ride");
    // Kept from between the two closings, so that the end of the test can compare the whole text
    // and not just count the foot.
    const std::wstring closed = ReadPage(Page(L"_marks.html"));
    WriteRideResultPages(folder.Wide(), L"ride");
    for (const wchar_t* suffix : {L"_marks.html", L"_ovr_extra.html"})
    {
        SCOPED_TRACE(suffix);
        const std::wstring text = ReadPage(Page(suffix));
        EXPECT_EQ(CountOf(text, L"</tbody></table>"), 1u);
        EXPECT_EQ(CountOf(text, L"</body>"), 1u);
        EXPECT_TRUE(text.ends_with(L"</html>\r\n\r\n"));
    }
    EXPECT_EQ(ReadPage(Page(L"_marks.html")), closed);
}

TEST_F(RideResultPages, APageThatCannotBeWrittenIsAnErrorThatNamesIt)
{
    // Gives the text of the error, or an empty string if the action succeeds. Exceptions of other
    // types pass through and fail the test.
    const auto errorOf = [](const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const VException& error)
        {
            return error.GetText();
        }
        return std::wstring();
    };
    // A folder that is not there, and a folder standing where the page should be.
    const std::wstring missing = platform::ToWide(folder.Path() / "missing");
    EXPECT_EQ(errorOf([&] { WriteRideResultPage(Event(MESSAGE_MARK, L"Пикет"), missing, L"ride", nullptr); }),
              L"Не удалось записать страницу результатов поездки " + missing + L"/ride_marks.html");
    // A folder with the page's own name exists as a path but cannot be opened as a file, so both
    // writing and closing fail on it.
    std::filesystem::create_directories(Page(L"_aprinfo_log.html"));
    EXPECT_NE(errorOf([&] { Write(Event(MESSAGE_APRINFO_EVENT, L"Мост")); }), L"");
    // The other pages are written and closed as before, the page that cannot be named in the error.
    Write(Event(MESSAGE_MARK, L"Пикет"));
    EXPECT_EQ(BodyRows(ReadPage(Page(L"_marks.html"))), 1u);
    // Closing reports the blocked page by its full path, though another page can still be closed.
    EXPECT_EQ(errorOf([&] { WriteRideResultPages(folder.Wide(), L"ride"); }),
              L"Не удалось записать страницу результатов поездки " +
                  platform::ToWide(folder.Path() / "ride_aprinfo_log.html"));
    // The marks page has its foot although the call ended in an error, so one blocked page does
    // not keep it from being finished.
    EXPECT_TRUE(ReadPage(Page(L"_marks.html")).ends_with(L"</tbody></table>\r\n</body>\r\n</html>\r\n\r\n"));
}
