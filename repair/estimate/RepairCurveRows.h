#pragma once

// The curve rows of the repair estimate document: for a curve of the curve marking (CURVE_MARKS) of the ride after
// the repair, one row of the curve table ("ctrfpo.curvestable") and one row per circular part ("ctrfpo.element").
// A row's fields are keyed "section.row.field" (MakeIndexedKey); the rows of one curve carry its position in the
// curve list as "id". The figures come from the curve model over the ride's data and its a-priori data.
//
// A speed-area list without areas where a first area is read raises std::out_of_range, which ends the writing; the
// fields written before stay in the tree.

#include <cstdint>
#include <memory>
#include <string>

class VDataSet;
class VTagTree;

// One row of the curve at the position: its place, extent, radius, elevation, ramp, wear and gauge figures, speed
// categories, unbalanced accelerations, estimate, permitted speeds, the ride date and the curve card as a PNG
// picture ("image", left out when the card renders to nothing). Adds 1 to the row counter; true.
bool WriteRepairCurveRow(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                         std::uint64_t position, std::uint64_t& rowCounter);

// One row per circular part of the curve at the position, adding 1 to the row counter for each; a curve without a
// circular part writes nothing. True.
bool WriteRepairCurveElementRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                                 std::uint64_t position, std::uint64_t& rowCounter);
