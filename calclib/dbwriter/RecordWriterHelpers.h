#pragma once

// What the table writers that walk a list of records share: the side-track filter, the warning about speeds by
// order that came from no passport, and the progress line of every hundredth record with the cancel test.

#include <cstdint>
#include <optional>
#include <vector>

#include "calclib/overstep/VBasicOverstep.h"

class VDataSet;
class VDbRowWriter;
class VOverstepList;
class VTableWriterFrame;

// Whether a result at an absolute coordinate lies on an exit to a side track of the ride: the ride point nearest
// to it (clamped to the ends) is inside an exit entry of the sideway list. A ride whose coordinates or sideway
// list are not loaded has no such results.
bool IsOnSideTrackExit(VDataSet& ride, double coord);

// The warning of the writers that compute their results under the speeds by order, when those came from no
// passport: "Скорость по приказу отсутствует; расчет <what> будет произведен под скорость по умолчанию".
void WarnOfDefaultSpeeds(VDataSet& ride, const wchar_t* what);

// With a progress box and i a multiple of 100: line 0 the text, shown, " из " and count, bar 0 at shown. Then
// whether a cancel is requested (never without a progress box).
bool ShowRecordAndCheckCancel(VTableWriterFrame& frame, const wchar_t* text, std::uint64_t i, std::uint64_t shown,
                              std::uint64_t count);

// The oversteps of a data-set list in its order, as the record writers take them.
std::vector<VBasicOverstepPtr> OverstepVector(const VOverstepList& list);

// The ids of the two rails' sides in enu_side ("Л" left, "П" right), looked up once for the rows of a writer, so
// that a row binds its side's id in place of a sub-select the server would run for each row. A side that the table
// lacks is written as NULL, as the sub-select gave it.
class VSideIds
{
public:
    explicit VSideIds(VTableWriterFrame& frame);
    // The side's "enu_side_id" into the row.
    void Add(VDbRowWriter& row, bool left) const;

private:
    std::optional<std::int64_t> left;
    std::optional<std::int64_t> right;
};
