#pragma once

// The names that the EKASUI imports and the bring-up of the database for them share: the road column and its tables,
// the tables of a source id, and how long their steps wait for what another connection holds.

#include <string>
#include <vector>

// How long the bring-up and the marking of the rows stored before the road column (EkasuiRoadMarks.h) wait for what
// another connection holds (an uncommitted change of a road, which the new foreign keys wait for at the commit, or
// of a row to mark) before they give up and the import goes on without them.
inline constexpr unsigned char EkasuiStructureLockWaitSeconds = 5;

// Why a step of theirs failed, for the user, while its error is handled (the program log gets the server's text).
std::wstring EkasuiStructureRefusal();

// The road column: the ADM_ROAD id of the road whose package stored the row.
inline constexpr char EkasuiRoadColumn[] = "ekasui_road_id";
// The tables of the road column, lower case, in the order of sql/create.sql.
const std::vector<std::string>& EkasuiRoadColumnTables();
// Whether the table (in any letter case) is one of them.
bool IsEkasuiRoadColumnTable(const std::string& table);
// The tables of a source id, each with its index IDX_<TABLE>_BPD, lower case, in the order of sql/create.sql.
const std::vector<std::string>& EkasuiSourceIdTables();
