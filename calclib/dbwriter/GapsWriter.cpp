/*
 * Rewrites the rail gaps of a ride as rows of two tables and sets their counter.
 * WriteGapsToDatabase clears the tables, loads the gap lists together with coordinates,
 * temperatures and side tracks, and runs through a table of four sources, two per rail. Each gap
 * carries an index into the ride's data, and that one index gives its coordinate, its temperature
 * and whether it lies on a side track. The frame works on the caller's transaction and progress
 * display, and the lambda's result goes back through RunTableWriter.
 */
#include "calclib/dbwriter/GapsWriter.h"

#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSidewayList.h"

#include <cstdio>

namespace
{
// The pattern must take exactly two size_t values, in the order i, count; the buffer has room for
// 255 characters and the terminator.
std::wstring Format(const wchar_t* pattern, std::size_t i, std::size_t count)
{
    wchar_t text[256];
    std::swprintf(text, std::size(text), pattern, i, count);
    return text;
}
} // namespace

const VSidewayList& LoadRideSideways(VDataSet& ride)
{
    // A ride without side tracks has no block: its list stays empty.
    if (ride.HasBlock(PRM_SIDEWAYS))
        ride.Load(PRM_SIDEWAYS);
    return ride.GetSidewayList();
}

std::wstring WriteGapsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                 std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            // Cleared before looking for gaps, so a ride that has none keeps no rows of an earlier
            // run.
            frame.Clear(L"Очистка таблиц зазоров", {"msr_zaz", "msr_zaz_magn"}, "zaz_count", "zaz_date");
            frame.SetMessage(L"Загрузка зазоров");

            // -1 asks for the left rail and 1 for the right; code 0 stands for no source and is
            // passed over by the tests below.
            const std::int32_t leftCode = GetZazorSourceCode(-1);
            const std::int32_t rightCode = GetZazorSourceCode(1);
            bool any = false;
            for (const std::int32_t code :
                 {leftCode, rightCode, std::int32_t{PRM_MAG_ZAZOR_LEFT}, std::int32_t{PRM_MAG_ZAZOR_RIGHT}})
                any = any || (code != 0 && ride->HasBlock(code));
            if (any)
            {
                ride->Load(PRM_ABS_COORD);
                // All four are tried even if just one has a block; what really came in is asked
                // later through IsLoaded.
                for (const std::int32_t code :
                     {leftCode, rightCode, std::int32_t{PRM_MAG_ZAZOR_LEFT}, std::int32_t{PRM_MAG_ZAZOR_RIGHT}})
                    if (code != 0)
                        ride->Load(code);
                const std::int32_t leftTemperature = GetTemperatureSourceCode(-1);
                const std::int32_t rightTemperature = GetTemperatureSourceCode(1);
                if (leftTemperature != 0)
                    ride->Load(leftTemperature);
                if (rightTemperature != 0)
                    ride->Load(rightTemperature);
                const VSidewayList& sideways = LoadRideSideways(*ride);

                struct VGapSource
                {
                    std::int32_t code;
                    const char* table;
                    bool left;
                    const wchar_t* text;
                    std::int32_t temperature;
                };
                // The order here is the order of the rows. The optical and the magnetic list of a
                // rail share the temperature of that rail.
                const VGapSource sources[] = {
                    {leftCode, "msr_zaz", true, L"Загрузка оптических зазоров (левая нить) :: запись %zu из %zu",
                     leftTemperature},
                    {rightCode, "msr_zaz", false, L"Загрузка оптических зазоров (правая нить) :: запись %zu из %zu",
                     rightTemperature},
                    {PRM_MAG_ZAZOR_LEFT, "msr_zaz_magn", true,
                     L"Загрузка магнитных зазоров (левая нить) :: запись %zu из %zu", leftTemperature},
                    {PRM_MAG_ZAZOR_RIGHT, "msr_zaz_magn", false,
                     L"Загрузка магнитных зазоров (правая нить) :: запись %zu из %zu", rightTemperature},
                };
                const auto loaded = [&](std::int32_t code) { return code != 0 && ride->IsLoaded(code); };
                if (loaded(leftCode) || loaded(rightCode) || loaded(PRM_MAG_ZAZOR_LEFT) || loaded(PRM_MAG_ZAZOR_RIGHT))
                {
                    std::uint64_t total = 0;
                    for (const VGapSource& source : sources)
                        total += loaded(source.code) ? ride->GetZazorList(source.code).GetCount() : 0;
                    frame.SetRange(total);
                    const VAbsCoordData& coord = ride->GetAbsCoord();
                    const VSideIds sides(frame);
                    VDbRowWriter row;
                    // Gaps of the sources already done. With two lists of 250 and 130 gaps the
                    // range is 380, and gap 100 of the second list sets the position to 250 + 100
                    // = 350.
                    std::uint64_t offset = 0;
                    for (const VGapSource& source : sources)
                    {
                        if (!loaded(source.code))
                            continue;
                        const VZazorList& gaps = ride->GetZazorList(source.code);
                        // Null when the rail has no loaded temperature; its rows then go in
                        // without the temperature column.
                        const VParameter* temperature =
                            loaded(source.temperature) ? &ride->GetParameter(source.temperature) : nullptr;
                        const std::size_t count = gaps.GetCount();
                        for (std::size_t i = 0; i < count; ++i)
                        {
                            // The display is refreshed at gaps 0, 100, 200 and so on, while
                            // cancellation is tested at each gap.
                            if (progress != nullptr && i % 100 == 0)
                            {
                                frame.SetMessage(Format(source.text, i, count));
                                frame.SetPosition(offset + i);
                            }
                            if (frame.IsCancelled())
                                return OperationCanceledMarker;
                            const VZazor& gap = gaps.GetItem(i);
                            // Must precede the uses of the index below. With 5000 coordinates the
                            // index 4999 passes and 5000 does not; a bad index costs this one gap,
                            // with a log line, and the rest go on.
                            if (gap.index < 0 || static_cast<std::uint64_t>(gap.index) >= coord.GetCount())
                            {
                                WriteLog(LogLevelError, L"Зазор " + std::to_wstring(i) + L" пропущен: индекс (" +
                                                            std::to_wstring(gap.index) +
                                                            L") за пределами границ файла");
                                continue;
                            }
                            const auto index = static_cast<std::uint64_t>(gap.index);
                            if (sideways.IsOnSideway(index))
                                continue;
                            row.Assign(source.table);
                            row.AddInt("msr_trail_id", trailId);
                            row.AddDouble("abscoord", coord.GetItem(index), 6);
                            row.AddDouble("val", gap.GetValue(), 6);
                            sides.Add(row, source.left);
                            row.AddInt("exclude", gap.corrupt);
                            // The temperature parameter can be shorter than the coordinates, so
                            // the index is tested against its own length.
                            if (temperature != nullptr && index < temperature->GetCount())
                                row.AddDoubleOrNull("temperature", temperature->GetItem(index), 6);
                            frame.QueueInsert(row);
                        }
                        // The full count, skipped gaps included, to match the total.
                        offset += count;
                    }
                    frame.SetPosition(total);
                }
            }
            // Stands outside the block so that a ride without gaps also gets its counter and date.
            frame.SetCounter("zaz_count", "zaz_date", "msr_zaz");
            return L"";
        });
}
