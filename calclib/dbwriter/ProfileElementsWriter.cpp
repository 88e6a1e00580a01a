/*
 * Replaces the rows of msr_profile_elem for one ride with one row per profile element. The outer
 * function clears the table first, loads the elements only if the ride has the profile marks
 * block, and passes them to the row loop, which takes the GPS positions from the same ride. The
 * counters are set from the table last, so they are reached only when the loop returns an empty
 * text.
 */
#include "calclib/dbwriter/ProfileElementsWriter.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VSlopeList.h"

namespace
{
// Each of the three values has its own flag, so a position without altitude still gives its
// latitude and longitude, and the altitude column is not added to the row.
void AddGps(VDbRowWriter& row, VDataSet& ride, double coord, const char* latitude, const char* longitude,
            const char* altitude)
{
    const VGpsRecord gps = ride.GetGpsAtCoord(coord);
    if (gps.hasLatitude)
        row.AddDoubleOrNull(latitude, gps.latitude, 6);
    if (gps.hasLongitude)
        row.AddDoubleOrNull(longitude, gps.longitude, 6);
    if (gps.hasAltitude)
        row.AddDoubleOrNull(altitude, gps.altitude, 6);
}
} // namespace

std::wstring InsertProfileElementRows(VTableWriterFrame& frame, VDataSet& ride, const VSlopeList& elements)
{
    const std::uint64_t count = elements.GetCount();
    frame.SetRange(count);
    VDbRowWriter row;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        frame.SetMessage(L"Загрузка разметки профиля :: запись " + std::to_wstring(i + 1) + L" из " +
                         std::to_wstring(count));
        frame.SetPosition(i);
        // The cancel is checked before the row is built, so a cancelled run stops between two
        // elements.
        if (frame.IsCancelled())
            return OperationCanceledMarker;
        const VSlope& element = elements.GetItem(i);
        row.Assign("msr_profile_elem");
        row.AddInt("msr_trail_id", frame.GetTrailId());
        row.AddDouble("start_abs", element.startX, 6);
        row.AddDouble("end_abs", element.endX, 6);
        row.AddDouble("start_height", element.startHeight, 6);
        row.AddDouble("end_height", element.endHeight, 6);
        row.AddWideString("type_elem", element.IsCurve() ? L"кривая" : L"прямая");
        AddGps(row, ride, element.startX, "latitude_start", "longitude_start", "altitude_start");
        AddGps(row, ride, element.endX, "latitude_end", "longitude_end", "altitude_end");
        row.AddDouble("uklon", element.GetGradient(), 6);
        if (element.IsCurve())
            row.AddDouble("radius", element.GetRadius(), 6);
        // The change of gradient exists only between two neighbouring straights. With gradients 5
        // and then 8 the second row gets 3; the first element, a curve and a straight right after
        // a curve get no razn_ukl.
        if (i > 0 && !element.IsCurve() && !elements.GetItem(i - 1).IsCurve())
            row.AddDouble("razn_ukl", element.GetGradient() - elements.GetItem(i - 1).GetGradient(), 6);
        row.AddProgramVersionAndDate("prog_version");
        frame.Insert(row);
    }
    frame.SetPosition(count);
    return L"";
}

std::wstring WriteProfileElementsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                            VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы разметки профиля", {"msr_profile_elem"}, "prof_count", "prof_date");
            // Without profile marks, or without their elements, the counters say there are none.
            if (ride->HasBlock(PRM_PROF_MARKS))
            {
                frame.SetMessage(L"Загрузка разметки профиля");
                frame.SetPosition(0);
                if (ride->Load(PRM_PROFILE_SLOPE_ELEMENT))
                {
                    const std::wstring result =
                        InsertProfileElementRows(frame, *ride, ride->GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT));
                    // A non-empty text, the cancel marker included, leaves before the counters are
                    // set.
                    if (!result.empty())
                        return result;
                }
            }
            frame.SetCounter("prof_count", "prof_date", "msr_profile_elem");
            return L"";
        });
}
