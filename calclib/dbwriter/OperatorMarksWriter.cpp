/*
 * Replaces the operator marks, kilometre lengths and sleeper marks stored for one ride with those
 * of its data set. VTableWriterFrame clears the tables, inserts the rows and shows progress, all
 * in the caller's transaction. The operator marks go first, and two neighbouring kilometre posts
 * among them yield a length row; the sleeper marks follow. The counters in msr_trail are zeroed at
 * the start and counted again from the stored rows at the end, so the last update must follow the
 * inserts. A cancel leaves before that update.
 */
#include "calclib/dbwriter/OperatorMarksWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

#include <cstdio>
#include <set>

namespace
{
// Positions in the flags of a mark. A mark bounds a kilometre when flag 6 is set and flag 0 is
// clear.
constexpr std::size_t KM_POST_FLAG = 6;
constexpr std::size_t PLAIN_FLAG = 0;

// With the prefix the code is padded with zeros to ten characters, "0x" included: 0x1a2b gives
// "0x00001a2b", and without it "1a2b". The # flag adds no "0x" to a zero, but the caller drops
// zero codes before it formats them.
std::wstring Hex(std::uint32_t code, bool prefixed)
{
    char text[32];
    std::snprintf(text, sizeof(text), prefixed ? "%0#10x" : "%x", code);
    return StringToWString(text);
}
} // namespace

std::wstring WriteOperatorMarksToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress)
{
    return RunTableWriter([&]() -> std::wstring {
        VTableWriterFrame frame(database, transaction, trailId, progress);
        const std::string id = std::to_string(trailId);
        frame.Clear(L"Очистка таблиц меток", {"msr_opmark", "msr_nst_km", "msr_spala_marker"}, "", "");
        frame.Execute("update msr_trail set opmark_count=0, opmark_date=NULL, "
                      "spala_marker_count=0, spala_marker_date=NULL where id=" + id + ";");

        if (ride->HasBlock(PRM_OP_MARKS) || ride->HasBlock(PRM_RFID))
        {
            ride->Load(PRM_OP_MARKS);
            ride->Load(PRM_RFID);
            frame.SetMessage(L"Загрузка меток оператора");
            const VOpMarkList& marks = ride->GetOpMarkList();
            const VSpalaMarkerList& sleepers = ride->GetSpalaMarkerList();
            // A sleeper list that is loaded but empty passes too; both loops then do nothing.
            if (marks.GetCount() > 0 || sleepers.loaded)
            {
                const std::uint64_t m = marks.GetCount();
                const std::uint64_t s = sleepers.GetCount();
                // Both lists share one progress range, which is why the sleeper loop adds m to its
                // position.
                frame.SetRange(m + s);
                const VAbsCoordData& coord = ride->GetAbsCoord();
                VDbRowWriter row;
                // A previousCoord of 0 means that no post has been met yet, so the first post
                // starts a length and stores nothing.
                std::int32_t previousKm = 0;
                double previousCoord = 0;
                for (std::uint64_t i = 0; i < m; ++i)
                {
                    if (i % 100 == 0)
                    {
                        frame.SetMessage(L"Загрузка меток оператора :: запись " + std::to_wstring(i) + L" из " +
                                         std::to_wstring(m));
                        frame.SetPosition(i);
                    }
                    if (frame.IsCancelled())
                        return OperationCanceledMarker;
                    const VOpMark& mark = marks.GetItem(i);
                    // A mark without a coordinate is logged and left out without failing the step.
                    // It also leaves the remembered post as it was.
                    if (mark.index >= coord.GetCount())
                    {
                        WriteLog(LogLevelError, L"Метка " + std::to_wstring(i) + L" пропущена: индекс (" +
                                                    std::to_wstring(mark.index) + L") за пределами границ файла");
                        continue;
                    }
                    const double abs = coord.GetItem(mark.index);
                    row.Assign("msr_opmark");
                    row.AddInt("msr_trail_id", trailId);
                    row.AddDouble("abscoord", abs, 6);
                    row.AddInt("enu_opmark_type_id", mark.GetTypeId());
                    frame.Insert(row);
                    if (mark.flags[KM_POST_FLAG] && !mark.flags[PLAIN_FLAG])
                    {
                        const VWayCoord way = ride->GetAprinfo().GetWayCoord(abs);
                        // Rounds to the nearest kilometre, because a post may lie just before or
                        // just after the boundary: 12 km 980 m and 13 km 20 m both give 13.
                        const std::int32_t km = way.km + (way.m > 500 ? 1 : 0);
                        // Needs two posts in a row with numbers rising by one. Posts 13 at 1000.0
                        // and 14 at 2003.5 store km 13 with len 1003.5; after 13 a post 15 stores
                        // nothing but becomes the next start.
                        if (previousCoord != 0 && km == previousKm + 1)
                        {
                            row.Assign("msr_nst_km");
                            row.AddInt("msr_trail_id", trailId);
                            row.AddInt("km", km - 1);
                            row.AddDouble("len", abs - previousCoord, 6);
                            row.AddExpression("data", "select date_trail from msr_trail where id = " + id);
                            row.AddString("ignore", "F");
                            frame.Insert(row);
                        }
                        previousKm = km;
                        previousCoord = abs;
                    }
                }
                std::set<std::uint32_t> written;
                for (std::uint64_t j = 0; j < s; ++j)
                {
                    if (j % 100 == 0)
                    {
                        frame.SetMessage(L"Загрузка меток шпал :: запись " + std::to_wstring(j) + L" из " +
                                         std::to_wstring(s));
                        frame.SetPosition(j + m);
                    }
                    if (frame.IsCancelled())
                        return OperationCanceledMarker;
                    const VSpalaMarker& sleeper = sleepers.GetItem(j);
                    const auto code = static_cast<std::uint32_t>(sleeper.value);
                    // Tested before the code is remembered, so a mark out of range does not block
                    // a later one with the same code.
                    if (sleeper.index >= coord.GetCount())
                    {
                        WriteLog(LogLevelWarn, L"Метка шпалы " + std::to_wstring(j) + L" пропущена: индекс (" +
                                                   std::to_wstring(sleeper.index) + L") за пределами границ файла");
                        continue;
                    }
                    if (code == 0)
                    {
                        WriteLog(LogLevelWarn, L"Пустая метка шпалы");
                        continue;
                    }
                    // The first mark with a code wins; insert reports false for a repeat.
                    if (!written.insert(code).second)
                    {
                        WriteLog(LogLevelWarn, L"Пропущена дублирующаяся метка шпалы " + Hex(code, false));
                        continue;
                    }
                    row.Assign("msr_spala_marker");
                    row.AddInt("msr_trail_id", trailId);
                    row.AddDouble("abscoord", coord.GetItem(sleeper.index), 6);
                    row.AddWideString("name", Hex(code, true));
                    frame.Insert(row);
                }
                frame.SetPosition(m + s);
            }
        }
        // The counts come from the tables, so skipped marks are not in them. The dates are set
        // even when the ride has neither block.
        const std::string now = FormatSqlDateTime(VDateTime::Now());
        const std::string later = FormatSqlDateTime(VDateTime::Now());
        frame.Execute("update msr_trail set opmark_count = (select count(id) from msr_opmark where msr_trail_id=" +
                      id + "), opmark_date = '" + now +
                      "', spala_marker_count = (select count(id) from msr_spala_marker where msr_trail_id=" + id +
                      "), spala_marker_date = '" + later + "' where id=" + id + ";");
        return L"";
    });
}
