#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"

namespace
{
struct VImpulseListPlace
{
    std::size_t list;
    double base;
    bool left;
    const wchar_t* text;
};

// The left lists first, each side by growing base.
constexpr VImpulseListPlace ImpulseOrder[] = {
    {0, 0.2, true, L"Экспорт импульсных неровностей (диапазон 0.2м, левая сторона)"},
    {2, 0.7, true, L"Экспорт импульсных неровностей (диапазон 0.7м, левая сторона)"},
    {4, 1.0, true, L"Экспорт импульсных неровностей (диапазон 1.0м, левая сторона)"},
    {6, 1.5, true, L"Экспорт импульсных неровностей (диапазон 1.5м, левая сторона)"},
    {1, 0.2, false, L"Экспорт импульсных неровностей (диапазон 0.2м, правая сторона)"},
    {3, 0.7, false, L"Экспорт импульсных неровностей (диапазон 0.7м, правая сторона)"},
    {5, 1.0, false, L"Экспорт импульсных неровностей (диапазон 1.0м, правая сторона)"},
    {7, 1.5, false, L"Экспорт импульсных неровностей (диапазон 1.5м, правая сторона)"},
};
} // namespace

std::wstring WriteImpulseIrregularityRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                             std::int64_t trailId, VProgressInterface* progress,
                                             const VImpulseLists& lists)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблиц импульсных неровностей", {"msr_impulse_jag", "msr_short_jag"}, "", "");
            std::uint64_t total = 0;
            for (const auto& list : lists)
                total += list.size();
            frame.SetRange(total);
            std::uint64_t position = 0;
            VDbRowWriter row;
            for (const VImpulseListPlace& place : ImpulseOrder)
            {
                frame.SetMessage(place.text);
                for (const VBasicOverstepPtr& overstep : lists[place.list])
                {
                    const VBasicOverstep& o = *overstep;
                    row.Assign("msr_impulse_jag");
                    row.AddInt("msr_trail_id", trailId);
                    row.AddExpression("enu_side_id", place.left ? "(select id from enu_side where s_name='Л')"
                                                                : "(select id from enu_side where s_name='П')");
                    row.AddDouble("abscoord", o.GetCoord(), 6);
                    row.AddDouble("val", o.GetValue(), 6);
                    row.AddDouble("len", o.GetLength(), 6);
                    row.AddDouble("range", place.base, 6);
                    row.AddDouble("porog", o.GetNorma(), 6);
                    row.AddWideString("comment", o.GetCommentText());
                    frame.Insert(row);
                    frame.SetPosition(++position);
                }
            }
            return L"";
        });
}
