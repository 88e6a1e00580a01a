/*
 * Rewrites the running-surface irregularities of a ride: single oversteps into msr_impulse_jag and
 * one summary row per kilometre into msr_short_jag. IMPULSE_LISTS drives the first part, tying
 * each parameter code to its base, rail and progress text; WAVE_RANGES drives the columns of the
 * second through MakeKilometreRow. Both tables are cleared first, both parts share one row object
 * and one progress range, and the counter is set when the rows are in.
 */
#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"

#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"

namespace
{
// One overstep list: its key in the map, and what its rows take from the list and not from the
// overstep itself.
struct VImpulseList
{
    std::int32_t code;
    // Measuring base in metres, stored as it is in the range column.
    double base;
    bool left;
    const wchar_t* text;
};

// Rows are written in this order. Code, base and rail must agree within an entry, as nothing below
// checks them against each other.
constexpr VImpulseList IMPULSE_LISTS[] = {
    {PRM_IMPULSE_LEFT_OVERSTEP02, 0.2, true, L"Экспорт импульсных неровностей (диапазон 0.2м, левая сторона)"},
    {PRM_IMPULSE_LEFT_OVERSTEP07, 0.7, true, L"Экспорт импульсных неровностей (диапазон 0.7м, левая сторона)"},
    {PRM_IMPULSE_LEFT_OVERSTEP10, 1.0, true, L"Экспорт импульсных неровностей (диапазон 1.0м, левая сторона)"},
    {PRM_IMPULSE_LEFT_OVERSTEP15, 1.5, true, L"Экспорт импульсных неровностей (диапазон 1.5м, левая сторона)"},
    {PRM_IMPULSE_RIGHT_OVERSTEP02, 0.2, false, L"Экспорт импульсных неровностей (диапазон 0.2м, правая сторона)"},
    {PRM_IMPULSE_RIGHT_OVERSTEP07, 0.7, false, L"Экспорт импульсных неровностей (диапазон 0.7м, правая сторона)"},
    {PRM_IMPULSE_RIGHT_OVERSTEP10, 1.0, false, L"Экспорт импульсных неровностей (диапазон 1.0м, правая сторона)"},
    {PRM_IMPULSE_RIGHT_OVERSTEP15, 1.5, false, L"Экспорт импульсных неровностей (диапазон 1.5м, правая сторона)"},
};

// The wave ranges of a kilometre row: their base and the infix of their columns.
constexpr std::pair<std::int32_t, const char*> WAVE_RANGES[] = {{15, "long"}, {7, "mid"}, {2, "short"}};

// Fills the row of one kilometre. Side 1 is the right rail and -1 the left. Column names are put
// together from the infix: base 7 with infix mid gives val_avg_mid_r, val_sko_mid_r and so on, six
// columns per range and eighteen in all, so a changed infix needs changed database columns.
void MakeKilometreRow(VDbRowWriter& row, std::int64_t trailId, const VRailJaggyKm& km)
{
    row.Assign("msr_short_jag");
    row.AddInt("msr_trail_id", trailId);
    row.AddWideString("km", km.name);
    for (const auto& [base, infix] : WAVE_RANGES)
    {
        // A string, because two character pointers cannot be joined with +.
        const std::string range = infix;
        row.AddDouble("val_avg_" + range + "_r", km.GetMean(1, base), 6);
        row.AddDouble("val_sko_" + range + "_r", km.GetSko(1, base), 6);
        row.AddDouble("val_avg_" + range + "_l", km.GetMean(-1, base), 6);
        row.AddDouble("val_sko_" + range + "_l", km.GetSko(-1, base), 6);
        // The maximum and the pass count are not split by rail.
        row.AddDouble("jag_max_" + range, WaveTableMax(km, base), 6);
        row.AddDouble("run_count_" + range, static_cast<double>(GetGrindingPassCount(km, base)), 6);
    }
    row.AddDouble("jag_index_r", km.GetRailStateIndex(1), 6);
    row.AddDouble("jag_index_l", km.GetRailStateIndex(-1), 6);
    row.AddProgramVersionAndDate("prog_version");
}
} // namespace

std::wstring WriteImpulseIrregularityRecordsToDatabase(boost::shared_ptr<VIBDatabase> database,
                                                       VIBTransaction& transaction, const VImpulseOverstepLists& lists,
                                                       std::int64_t trailId, VProgressInterface* progress,
                                                       const VRailJaggyKmList& kilometres)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблиц импульсных неровностей", {"msr_impulse_jag", "msr_short_jag"}, "impulse_count",
                        "impulse_date");
            std::uint64_t total = 0;
            // A missing code counts as an empty list. Two lists of 3 and 5 oversteps with 12
            // kilometres give a range of 20.
            for (const VImpulseList& list : IMPULSE_LISTS)
                if (const auto found = lists.find(list.code); found != lists.end())
                    total += found->second.size();
            total += kilometres.kilometres.size();
            frame.SetRange(total);
            frame.SetPosition(0);
            const VSideIds sides(frame);
            VDbRowWriter row;
            for (const VImpulseList& list : IMPULSE_LISTS)
            {
                frame.SetMessage(list.text);
                const auto found = lists.find(list.code);
                if (found == lists.end())
                    continue;
                for (const VBasicOverstepPtr& overstep : found->second)
                {
                    // An empty pointer is passed over before the calls below would go through it.
                    if (!overstep)
                        continue;
                    row.Assign("msr_impulse_jag");
                    row.AddInt("msr_trail_id", trailId);
                    sides.Add(row, list.left);
                    row.AddDouble("abscoord", overstep->GetCoord(), 6);
                    row.AddDouble("val", overstep->GetValue(), 6);
                    row.AddDouble("len", overstep->GetLength(), 6);
                    row.AddDouble("range", list.base, 6);
                    row.AddDouble("porog", overstep->GetNorma(), 6);
                    row.AddWideString("comment", overstep->GetCommentText());
                    frame.Insert(row);
                    ProgressStep(progress, 0);
                }
            }
            frame.SetMessage(L"Экспорт покилометровых характеристик неровностей на поверхности катания");
            for (const VRailJaggyKm& km : kilometres.kilometres)
            {
                MakeKilometreRow(row, trailId, km);
                frame.Insert(row);
                ProgressStep(progress, 0);
            }
            // Names both tables, so kilometre rows are counted with the oversteps; it has to come
            // after the inserts.
            frame.SetCounterOfTables("impulse_count", "impulse_date", {"msr_impulse_jag", "msr_short_jag"});
            return L"";
        });
}
