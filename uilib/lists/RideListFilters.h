#pragma once

// The tests by which the ride lists pick the rides that suit the main window's selection: the range of ride dates,
// the direction kind and the way sections chosen in the tree of main ways, and the path of the node chosen in the
// tree of station ways.

#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

#include <wx/datetime.h>

#include <string>
#include <vector>

struct VNamedItem;

// With the date filter on, the calendar day of the ride lies in the closed range of the two days; a zero ride date
// or one that is no calendar day never does.
bool PassesDateFilter(const VDateTime& rideDate, const wxDateTime& first, const wxDateTime& last, bool useDates);

// The selected direction kind and the ride's direction type are both above 0 (station ways), or both 0 or below.
bool SameDirectionKind(int selectionKind, int rideDirType);

// The same direction and way codes, and the ride's section overlaps the selected one (touching ends count).
bool MatchesWaySection(const VNamedItem& selected, const std::wstring& dir, const std::wstring& way,
                       const VWaySection& ride);

// The texts of a station-tree path: the chosen node first, then its ancestors below the root.
std::vector<std::wstring> SplitStationPath(const std::wstring& path);

// The station, park and way of a station-way ride against the path of a node at the depth (1 station, 2 park,
// 3 way; 0 the root, which every ride suits). A path shorter than the depth, or another depth, suits none.
bool MatchesStationPath(int depth, const std::vector<std::wstring>& parts, const std::wstring& stCode,
                        const std::wstring& stName, const std::wstring& park, const std::wstring& way);
