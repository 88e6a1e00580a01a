/*
 * Runs regular expression searches over three small logs that are written and loaded afresh for
 * each test. Hits starts a search and turns its results into short strings that name the log and
 * the record, so a test can compare matches and order at once. A search replaces the results of
 * the one before, which lets a test run many requests on the same data.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/VException.h"
#include "ostif/VLogData.h"
#include "ostif/tests/LogFolderFixture.h"

namespace
{
const VDateTime Stamp(2024, 5, 6, 7, 8, 9, 10);

class LogSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteProgramLog(folder.Path() / "admin[20240506.070809.1].log",
                        {
                            {L"Открыта БАЗА данных", LogLevelInfo, Stamp},
                            {L"Connection LOST", LogLevelError, Stamp},
                            {L"кот", LogLevelDebug, Stamp},
                            {L"первая\nвторая", LogLevelWarn, Stamp},
                            {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", LogLevelInfo, Stamp},
                        });
        WriteProgramLog(folder.Path() / "admin[20240507.000000.2].log", {{L"база снова", LogLevelInfo, Stamp}});
        WriteProgramLog(folder.Path() / "brenk[20240101.000000.3].log", {{L"импорт базы", LogLevelInfo, Stamp}});
        data.LoadFolder(folder.Wide(), nullptr);
        data.Filter(true, true, true, true, true);
    }

    // "key/name#index" of every hit, in order.
    std::vector<std::wstring> Hits(const std::wstring& request)
    {
        data.Search(request, nullptr);
        std::vector<std::wstring> hits;
        for (const VLogData::SearchResult& hit : data.GetSearchResults())
            hits.push_back(hit.key + L"/" + hit.name + L"#" + std::to_wstring(hit.record->index));
        return hits;
    }

    TempFolder folder;
    VLogData data;
};
} // namespace

TEST_F(LogSearch, FindsByExpressionInReadingOrder)
{
    struct Case
    {
        std::wstring request;
        std::vector<std::wstring> hits;
    };
    // Hits follow the descending file order: brenk before admin, and the admin log of 7 May before
    // that of 6 May. Case is ignored both ways for Cyrillic, so "баз" finds "БАЗА" and "КОТ" finds
    // "кот". The dot also crosses the line break inside a record, as the request for
    // "ПЕРВАЯ.*ВТОРАЯ" shows.
    const std::vector<Case> cases = {
        {L"баз", {L"brenk/20240101.000000.3#0", L"admin/20240507.000000.2#0", L"admin/20240506.070809.1#0"}},
        {L"connection lost", {L"admin/20240506.070809.1#1"}},
        {L"nect", {L"admin/20240506.070809.1#1"}},
        {L"к.т", {L"admin/20240506.070809.1#2"}},
        {L"^к\\w{2}$", {L"admin/20240506.070809.1#2"}},
        {L"КОТ", {L"admin/20240506.070809.1#2"}},
        {L"ПЕРВАЯ.*ВТОРАЯ", {L"admin/20240506.070809.1#3"}},
        {L"вторая", {L"admin/20240506.070809.1#3"}},
        {L"нет такого", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.request));
        EXPECT_EQ(Hits(c.request), c.hits);
    }
}

TEST_F(LogSearch, HiddenRecordsAreSearchedToo)
{
    // This empties the shown lists, so a hit proves that the search goes through all records of a
    // log.
    data.Filter(false, false, false, false, false);
    EXPECT_EQ(Hits(L"lost").size(), 1u);
}

TEST_F(LogSearch, InvalidExpressionThrowsAndLeavesNoHits)
{
    // There must be hits to begin with, or the empty list at the end would not show that the
    // failed search cleared them.
    ASSERT_FALSE(Hits(L"баз").empty());
    try
    {
        data.Search(L"баз(", nullptr);
        FAIL() << "no error";
    }
    catch (const VException& error)
    {
        // Positions count from 1: the request has four characters, and the missing parenthesis is
        // noticed just past the last one.
        EXPECT_NE(error.GetDetails().find(L"позиция 5"), std::wstring::npos) << WStringToUtf8(error.GetDetails());
    }
    EXPECT_TRUE(data.GetSearchResults().empty());
}

// Nested repetition fails on the final "b" only after trying every split of the run of "a": without a bound
// that is 2^40 steps. That one record is passed over; the others are searched.
TEST_F(LogSearch, RecordBeyondTheMatchingBoundIsPassedOverAndCounted)
{
    // The other two alternatives match records read before and after the costly one, so their hits
    // show that the search carried on. "импорт базы" does not contain "база" and is rightly
    // absent.
    const std::wstring request = L"^(a+)+$|кот|база";
    EXPECT_EQ(Hits(request), (std::vector<std::wstring>{L"admin/20240507.000000.2#0", L"admin/20240506.070809.1#0",
                                                        L"admin/20240506.070809.1#2"}));
    // Search returns the number of records passed over, counted anew each time: the plain request
    // after it gives 0.
    EXPECT_EQ(data.Search(request, nullptr), 1u);
    EXPECT_EQ(data.Search(L"кот", nullptr), 0u);
}
