#pragma once

// The GORS passport CSV import tests' situation: the suite's database with ways, track distances and their
// distance sections valid today, CSV tables written by the passport test kit into the test's folder, the import
// in a lent transaction and the log it writes.

#include "brenk/gors/csv/VGorsCsvImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/platform/WidePaths.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The day written as one that the database refuses (past the end of the month before), which the import reckons as
// the day itself: the reads of every way at once fail, and each way's own query runs.
inline std::chrono::year_month_day RefusedFormOf(const std::chrono::year_month_day& day)
{
    using namespace std::chrono;
    const year_month before = year_month(day.year(), day.month()) - months(1);
    const auto last = static_cast<unsigned>(year_month_day_last(before.year(), month_day_last(before.month())).day());
    return {before.year(), before.month(), std::chrono::day(static_cast<unsigned>(day.day()) + last)};
}

inline const char* const kDirection = "Д'4--";
inline const char* const kWay = "№1'--";

// A progress display that runs the hook once, when the import sets up the bar of the given count (from 1): the files'
// first, then the periods' of the files walked first (before their ways are taken), then the deletes' and rows'.
class VHookAtABar : public VQuietProgress
{
public:
    VHookAtABar(int bar, std::function<void()> hook) : bar(bar), hook(std::move(hook)) {}
    void SetRange(unsigned, unsigned) override
    {
        if (++ranges == bar)
            hook();
    }

private:
    int bar;
    std::function<void()> hook;
    int ranges = 0;
};

class GorsCsvDbTest : public GorsDbTest
{
protected:
    void SetUp() override { SetUpOfKind(VDatabaseKind::Server); }
    void SetUpOfKind(VDatabaseKind kind)
    {
        GorsDbTest::SetUpOfKind(kind);
        Exec("delete from adm_distantion");
    }

    void AddDistance(int id, const std::string& code)
    {
        Exec("insert into adm_distantion (id, adm_road_id, code, name, start_date) values (" + std::to_string(id) +
             ", (select id from adm_road where code = '1'), '" + code + "', 'ПЧ-" + code + "', '2000-01-01')");
    }

    // A distance section of the way in its distance-section period valid today.
    void AddSection(int periodId, int wayId, int distanceId, const std::string& start, const std::string& end)
    {
        Exec("update or insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (" +
             std::to_string(periodId) + ", " + std::to_string(wayId) + ", '2000-01-01', '9999-12-31') matching (id)");
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (" +
             std::to_string(periodId) + ", " + std::to_string(distanceId) + ", " + start + ", " + end + ")");
    }

    std::wstring Write(const std::string& name, const VGorsCsvTable& table)
    {
        const std::filesystem::path path = folder / name;
        WriteGorsCsv(path, table);
        return platform::ToWide(path);
    }

    // The switches of an import that runs over a connection of its own, as another program's: the
    // ways of the direction kDirection, each by its id and code, on track distance 7 over km 5 to 12.5, and the
    // switch file of each way's rows; the file's path and the connection.
    struct VSwitchImport
    {
        std::wstring path;
        boost::shared_ptr<VIBDatabase> own;
    };
    VSwitchImport SwitchImportOfItsOwn(const std::vector<std::pair<int, std::string>>& ways,
                                       const std::vector<std::vector<std::string>>& rows)
    {
        AddDistance(1, "7");
        std::vector<VGorsCsvWay> file;
        for (const auto& [id, code] : ways)
        {
            AddWay(1, kDirection, 0, id, code);
            AddSection(id, id, 1, "5, 0", "12, 500");
            file.push_back({"Москва — Курск", kDirection, code, {{"7", rows}}});
        }
        return {Write("стрелки.csv", {"Стрелочные переводы", 2, file, {}}), ConnectAnother()};
    }

    // The import in a transaction of the test's own, as the editor lends its transaction, committed after.
    VGorsCsvTotals Import(const std::vector<std::wstring>& paths)
    {
        VIBTransaction lent;
        const VGorsCsvTotals totals = ImportGorsPassportCsv(*context.database, lent, paths, nullptr);
        context.database->Commit(lent);
        return totals;
    }

    // The requests of the import in a transaction begun before it, as the editor lends its begun transaction,
    // committed after; its totals into totals.
    std::int64_t RequestsOfBegunImport(const std::vector<std::wstring>& paths, VGorsCsvTotals& totals)
    {
        VIBTransaction lent;
        context.database->StartTransaction(lent);
        const std::uint64_t before = context.database->Requests();
        totals = ImportGorsPassportCsv(*context.database, lent, paths, nullptr);
        const auto requests = static_cast<std::int64_t>(context.database->Requests() - before);
        context.database->Commit(lent);
        return requests;
    }

    // The connection's counts so far of the table's records (its name in upper case): counts sums columns of the
    // record statistics r.
    long long RecordCounts(const std::string& counts, const std::string& table)
    {
        return std::stoll(Rows("select coalesce(sum(" + counts +
                               "), 0) from mon$table_stats t join mon$record_stats r on r.mon$stat_id = "
                               "t.mon$record_stat_id join mon$attachments a on a.mon$stat_id = t.mon$stat_id where "
                               "a.mon$attachment_id = current_connection and t.mon$stat_group = 1 and "
                               "t.mon$table_name = '" +
                               table + "'")
                              .at(0));
    }
    // The records of the table that the connection has read so far.
    long long RecordsRead(const std::string& table)
    {
        return RecordCounts("r.mon$record_idx_reads + r.mon$record_seq_reads", table);
    }

    // The log's visible texts written since the test began.
    std::vector<std::wstring> LogSince(std::size_t first) const
    {
        std::vector<std::wstring> texts;
        for (std::size_t i = first; i < GetProgramLog().GetVisibleCount(); ++i)
            texts.push_back(GetProgramLog().GetVisibleRecord(i).GetText());
        return texts;
    }

    static std::string Today(int daysBack = 0)
    {
        using namespace std::chrono;
        const auto now = floor<days>(system_clock::now()) - days(daysBack);
        const year_month_day day(now);
        char text[16];
        std::snprintf(text, sizeof text, "%04i-%02u-%02u", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        return text;
    }
};

// The period dates as "YYYY-MM-DD".
#define DATES "cast(start_date as varchar(10)), cast(end_date as varchar(10))"

inline VGorsCsvWay Way(std::vector<VGorsCsvDistance> distances)
{
    return {"Москва — Курск", kDirection, kWay, std::move(distances)};
}
