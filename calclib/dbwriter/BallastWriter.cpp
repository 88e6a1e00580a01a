/*
 * Turns the ballast and conicity oversteps of one ride into database rows. Inside a single
 * RunTableWriter call the ride's earlier rows of the three tables are cleared, then the left arm,
 * the right arm, the box filling and the conicity are inserted in that order, and the table
 * counter is set last. One row object passes through the Make functions, which refill it from the
 * table name on before the frame inserts it. Empty overstep pointers yield no row, and conicity
 * oversteps are matched with their extra data by order alone.
 */
#include "calclib/dbwriter/BallastWriter.h"

#include "baselib/progress/ProgressHelpers.h"
#include "baselib/types/Directions.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/signal/VBallast.h"

namespace
{
// A passport radius of 50000 marks a straight.
constexpr double STRAIGHT_RADIUS = 50000;

// The kind is read from the two derived overstep types, tried in turn. Any other overstep gives 0,
// which SleeperKindToCrosstieTypeId turns into its default id 2.
std::int32_t SleeperKindOf(const VBasicOverstep& overstep)
{
    if (const auto* arm = dynamic_cast<const VBallastArmOverstep*>(&overstep))
        return arm->GetSleeperKind();
    if (const auto* fill = dynamic_cast<const VBallastDepthOverstep*>(&overstep))
        return fill->GetSleeperKind();
    return 0;
}

// An overstep that is not of the arm gives 0. MakePrismRow asks for the side only when the radius
// is not that of a straight.
std::int32_t CurveSideOf(const VBasicOverstep& overstep)
{
    const auto* arm = dynamic_cast<const VBallastArmOverstep*>(&overstep);
    return arm != nullptr ? arm->GetThread() : 0;
}

void MakePrismRow(VDbRowWriter& row, std::int64_t trailId, const VBasicOverstep& overstep, const VSideIds& sides,
                  bool left)
{
    row.Assign("MSR_BALLAST_PRISM");
    row.AddInt("msr_trail_id", trailId);
    sides.Add(row, left);
    row.AddInt("enu_crosstie_type_id", SleeperKindToCrosstieTypeId(SleeperKindOf(overstep)));
    row.AddDouble("start_abs", overstep.GetStart(), 6);
    row.AddDouble("end_abs", overstep.GetEnd(), 6);
    row.AddDouble("val_min", overstep.GetValue(), 6);
    const VSpeed speed = overstep.GetSpeeds().GetMaxSpeed();
    // An unset speed is stored as -1, so the column gets a number in either case.
    row.AddInt("speed_max", speed.IsSet() ? speed.GetValue() : -1);
    row.AddProgramVersionAndDate("prog_version");
    // The comparison is exact: a radius of precisely 50000 leaves both radius and riht out of the
    // row, while a radius of 800 writes both.
    if (overstep.GetBpdRadius() != STRAIGHT_RADIUS)
    {
        row.AddDouble("radius", overstep.GetBpdRadius(), 6);
        row.AddWideString("riht", SideShortText(CurveSideOf(overstep)));
    }
}

void MakeBoxFillRow(VDbRowWriter& row, std::int64_t trailId, const VBasicOverstep& overstep)
{
    row.Assign("MSR_CROSSTIE_BOX_FILL");
    row.AddInt("msr_trail_id", trailId);
    row.AddInt("enu_crosstie_type_id", SleeperKindToCrosstieTypeId(SleeperKindOf(overstep)));
    row.AddInt("enu_ballast_type_id", 1);
    row.AddDouble("start_abs", overstep.GetStart(), 6);
    row.AddDouble("end_abs", overstep.GetEnd(), 6);
    row.AddDouble("val", overstep.GetValue(), 6);
    row.AddProgramVersionAndDate("prog_version");
    // The same straight rule as in MakePrismRow, but a curve adds its radius alone, without a
    // side.
    if (overstep.GetBpdRadius() != STRAIGHT_RADIUS)
        row.AddDouble("radius", overstep.GetBpdRadius(), 6);
}

void MakeConicityRow(VDbRowWriter& row, std::int64_t trailId, const VBasicOverstep& overstep,
                     const VEquivalentConicityItem& extra)
{
    row.Assign("msr_equiv_taper");
    row.AddInt("msr_trail_id", trailId);
    row.AddDouble("start_abs", overstep.GetStart(), 6);
    row.AddDouble("end_abs", overstep.GetEnd(), 6);
    row.AddDouble("abscoord", overstep.GetCoord(), 6);
    row.AddDouble("val", overstep.GetValue(), 6);
    row.AddDouble("porog", overstep.GetNorma(), 6);
    // Each flag decides whether its columns enter the row at all: without a left cant,
    // podukl_max_l and podukl_avg_l are not named, so no zero passes for a measured value.
    if (extra.hasCantLeft)
    {
        row.AddDouble("podukl_max_l", extra.cantLeftMax, 6);
        row.AddDouble("podukl_avg_l", extra.cantLeftMean, 6);
    }
    if (extra.hasCantRight)
    {
        row.AddDouble("podukl_max_r", extra.cantRightMax, 6);
        row.AddDouble("podukl_avg_r", extra.cantRightMean, 6);
    }
    if (extra.hasWidth)
    {
        row.AddDouble("width_avg", extra.widthMean, 6);
        row.AddDouble("width_max", extra.widthMax, 6);
    }
    if (extra.hasAltitude)
        row.AddDoubleOrNull("altitude", extra.altitude, 6);
    if (extra.hasLatitude)
        row.AddDoubleOrNull("latitude", extra.latitude, 6);
    if (extra.hasLongitude)
        row.AddDoubleOrNull("longitude", extra.longitude, 6);
}
} // namespace

std::int32_t SleeperKindToCrosstieTypeId(std::int32_t kind)
{
    // The ids do not follow the kinds: kind 2 gives id 3, while id 2 goes to the kinds not listed,
    // among them the 0 of SleeperKindOf.
    switch (kind)
    {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 17;
    default:
        return 2;
    }
}

std::wstring WriteBallastRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                           const VBallastSources& sources, std::int64_t trailId,
                                           VProgressInterface* progress)
{
    // The lambda itself returns only the empty string, so the text of a failed statement can reach
    // the caller only through RunTableWriter.
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            // Clearing precedes the inserts, so that a repeated export replaces the rows of this
            // ride instead of adding to them.
            frame.Clear(L"Очистка таблиц параметров балластной призмы", {"MSR_BALLAST_PRISM"}, "ballast_count",
                        "ballast_date");
            frame.Clear(L"Очистка таблиц заполнения шпальных ящиков", {"MSR_CROSSTIE_BOX_FILL"}, "", "");
            frame.Clear(L"Очистка таблиц отступлений по эквивалентной конусности", {"msr_equiv_taper"}, "", "");

            const std::vector<VEquivalentConicityItem>& extras = sources.conicityData.GetItems();
            // The conicity share is the number of extra items, not of oversteps, because empty
            // oversteps have no extra item and take no step. Arms of 3 and 2, 4 box fillings and 1
            // extra item give a range of 10.
            frame.SetRange(sources.boxFill.GetCount() + sources.armRight.GetCount() + sources.armLeft.GetCount() +
                           extras.size());
            ProgressUpdate(progress);
            const VSideIds sides(frame);
            VDbRowWriter row;
            struct VPrismSide
            {
                const VOverstepList& list;
                bool left;
                const wchar_t* text;
            };
            for (const VPrismSide& side :
                 {VPrismSide{sources.armLeft, true, L"Экспорт параметров балластной призмы (левая нить) :: запись "},
                  VPrismSide{sources.armRight, false,
                             L"Экспорт параметров балластной призмы (правая нить) :: запись "}})
            {
                const std::size_t count = side.list.GetCount();
                for (std::size_t i = 0; i < count; ++i)
                {
                    // The number shown is the position in the list, empty entries included: with
                    // the second of three entries empty, the last one still reads 3 of 3.
                    frame.SetMessage(side.text + std::to_wstring(i + 1) + L" из " + std::to_wstring(count));
                    if (!side.list.GetItem(i))
                        continue;
                    MakePrismRow(row, trailId, *side.list.GetItem(i), sides, side.left);
                    frame.Insert(row);
                    ProgressStep(progress, 0);
                }
            }
            const std::size_t fills = sources.boxFill.GetCount();
            for (std::size_t i = 0; i < fills; ++i)
            {
                frame.SetMessage(L"Экспорт параметров заполнения шпальных ящиков :: запись " + std::to_wstring(i + 1) +
                                 L" из " + std::to_wstring(fills));
                if (!sources.boxFill.GetItem(i))
                    continue;
                MakeBoxFillRow(row, trailId, *sources.boxFill.GetItem(i));
                frame.Insert(row);
                ProgressStep(progress, 0);
            }
            frame.SetMessage(L"Экспорт параметров эквивалентной конусности");
            // The extra data leave out empty overstep pointers, so the two lists are walked side by side.
            std::size_t l = 0;
            // The index l moves only when a row is made. For oversteps A, empty, B with extra
            // items a, b, A takes a, the empty one leaves l at 1, and B takes b; advancing l for
            // the empty one would leave B without its item.
            for (const VBasicOverstepPtr& overstep : sources.conicity)
            {
                if (!overstep)
                    continue;
                // Keeps the index inside the extra data: once the items run out, the remaining
                // oversteps are not stored.
                if (l >= extras.size())
                    break;
                MakeConicityRow(row, trailId, *overstep, extras[l++]);
                frame.Insert(row);
                ProgressStep(progress, 0);
                ProgressUpdate(progress);
            }
            // Comes after the last insert because it is given the three tables together and needs
            // their rows in place.
            frame.SetCounterOfTables("ballast_count", "ballast_date",
                                     {"msr_ballast_prism", "msr_crosstie_box_fill", "msr_equiv_taper"});
            return L"";
        });
}
