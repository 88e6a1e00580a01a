#pragma once

// Side wear of the stock rail of the ride's switches (RAIL_SWITCHES). Each switch of the a-priori data is moved to
// where the operator marked its switch point, and the side wear of the working face of the rail on the switch's
// side (PPR_IZN_INT_LEFT for a left switch, PPR_IZN_INT_RIGHT for a right one) is gathered over the switch's
// extent. The list writes the result as an HTML page with a wear chart and a scheme per switch, or as a CSV table.

#include <cstdint>
#include <deque>
#include <limits>
#include <string>

#include "baselib/time/VDateTime.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"
#include "calclib/signal/VPoint.h"

class VAprinfo;
class VAbsCoordData;
class VOpMarkList;
class VParameter;

class VSwitchWear
{
public:
    explicit VSwitchWear(const VAprinfoSwitchRecord& record);

    // Gathers one point per frame from the extent start up to, not including, the extent end; nothing when an
    // end lies outside the ride or both ends fall on one frame. Corrupt frames become points but do not count.
    void Accumulate(const VParameter& wear, const VAbsCoordData& coords);

    // The canvas scripts of the page; index is the switch's position in the whole list.
    std::wstring SchemeCanvasHtml(std::uint64_t index) const;
    // Empty when the switch has no points.
    std::wstring WearChartCanvasHtml(std::uint64_t index) const;

    const VAprinfoSwitchRecord& GetRecord() const { return record; }
    // Where the switch point is taken to be, m: the passport point o unless a mark moved it.
    double GetCoord() const { return coord; }
    void SetCoord(double x) { coord = x; }
    // The number of points that are not corrupt.
    double GetCount() const { return static_cast<double>(count); }
    double GetSum() const { return sum; }
    double GetMin() const { return minimum; }
    double GetMax() const { return maximum; }
    // The extent of the passport switch shifted by the move of its switch point.
    double GetExtentStart() const;
    double GetExtentEnd() const;
    const std::wstring& GetNumber() const { return record.num; }
    std::int32_t GetSide() const { return record.side; }
    const VPointSequence& GetPoints() const { return points; }

private:
    VAprinfoSwitchRecord record;
    double coord = 0;
    VPointSequence points;
    std::uint64_t count = 0;
    double sum = 0;
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
};

class VSwitchWearList
{
public:
    VSwitchWearList() = default;
    VSwitchWearList(const VAprinfo& aprinfo, const std::wstring& carText);

    // Appends one switch per present switch of the a-priori data, in its order; for a new, empty list.
    void Fill(const VAprinfo& aprinfo, const std::wstring& carText);
    // Every switch-point mark (left, right, and the two of the rail profile meter) moves the nearest switch.
    void CorrectByMarks(const VOpMarkList& marks, const VAbsCoordData& coords);
    // The switch nearest to x (the first of equally near ones) takes x as its coordinate when it is nearer than
    // MAX_SWITCH_CORRECTION_DISTANCE (m); the option is read at every call.
    void CorrectSwitch(double x);
    // Fill, CorrectByMarks, and the wear of the switch's side gathered for every left and right switch. True.
    bool Load(const VAprinfo& aprinfo, const std::wstring& carText, const VOpMarkList& marks,
              const VAbsCoordData& coords, const VParameter& leftWear, const VParameter& rightWear);

    // "Боковой износ рамного рельса стрелочных переводов" of the switches with wear points; heading is the text
    // above the tables (the ride file name). False when the file cannot be written.
    bool SwitchWearReportHtml(const std::wstring& path, const VAprinfo& aprinfo, const std::wstring& heading,
                              std::wstring* refusal = nullptr) const;
    // The same switches as a table with the list separator of the user's settings, a text that holds the separator,
    // a double quote or a line break quoted; the third argument is unused. False when the file cannot be written.
    bool SwitchWearTableCsv(const std::wstring& path, const VAprinfo& aprinfo, const std::wstring& text,
                            std::wstring* refusal = nullptr) const;

    std::uint64_t GetCount() const { return switches.size(); }
    // std::out_of_range past the count.
    const VSwitchWear& GetItem(std::uint64_t i) const { return switches.at(i); }
    VSwitchWear& GetItem(std::uint64_t i) { return switches.at(i); }
    const VDateTime& GetRideDate() const { return rideDate; }
    const std::wstring& GetDirectionText() const { return directionText; }
    const std::wstring& GetCarText() const { return carText; }

private:
    VDateTime rideDate;
    std::wstring directionText;
    std::wstring carText;
    std::deque<VSwitchWear> switches;
};
