#pragma once

// The rows of four sections of the repair estimate document: the oversteps of the repaired range
// ("grkfpo.deviations"), the kilometre grades ("grkfpo.kilometers"), the pickets ("ctrfpo.picket") and the wear
// sections ("ctrfpo.wearsections") of the curves. A row's fields are keyed "section.row.field"; the field names,
// their kinds and their order are what the SDMI export reads back. Each writer adds 1 to the row counter per row.

#include <cstdint>
#include <memory>
#include <string>

class VAprinfo;
class VBasicOverstep;
class VDataSet;
class VKmResultRow;
class VTagTree;

// One row of the overstep: its place, way coordinate, type, degree, value, restriction, side, exclusion, penalty
// points, position, norm and the flags of curve, bridge, switch and insulated joint. The export option set must be
// initialised (its check raises its error otherwise). True.
bool WriteRepairDeviationRow(VTagTree& tree, const std::wstring& section, const VAprinfo& aprinfo,
                             const VBasicOverstep& overstep, std::uint64_t& rowCounter);

// One row of the scored kilometre section: its place, kilometre and metres, the division codes at its middle, the
// score, the rating letter and the restriction speeds. True.
bool WriteRepairKmRow(VTagTree& tree, const std::wstring& section, const VAprinfo& aprinfo, const VKmResultRow& row,
                      std::uint64_t& rowCounter);

// One row per picket of the curve at the position of the curve marking, with the curve's position as "id"; none
// when the wear or the gauge does not load. True.
bool WriteRepairPicketRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                           std::uint64_t position, std::uint64_t& rowCounter);

// One row per wear section of the curve at the position (those of the thrust rail first), with the curve's
// position as "id". True.
bool WriteRepairWearSectionRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                                std::uint64_t position, std::uint64_t& rowCounter);
